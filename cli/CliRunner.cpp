/*
 * Turns a command line into one session with the service and its result into text and an exit
 * status. parse() fills an Options that run() relies on without checking again, so it has to
 * succeed first. run() logs on, hands the reply to runCommand() and logs off unless told
 * otherwise. Calls to the service go through wait(), which turns an asynchronous token into a
 * blocking result and leaves the last fault and the server-failed mark in members; run() and
 * call() read these afterwards. JSON leaves through print(), while messages go to the error
 * stream.
 */
#include "CliRunner.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "core/LogScrubber.h"
#include "core/PrintableText.h"
#include "services/http/AsyncToken.h"
#include "services/http/NetworkSettings.h"
#include "services/http/RecordJson.h"
#include "services/http/Sk.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"

namespace {

// A name added here needs its own argument count in parse() and its own branch in runCommand().
// Without them it takes the last case of both: at least one argument, and the first argument run
// as an operation name.
const QStringList COMMANDS = { "logon", "tree", "search", "favorites", "filelink", "call" };

} // namespace

// The figures repeat values held elsewhere: the exit statuses are those of enum Exit, and the 3 s
// is CLOSING_LOGOFF_MS. Change them together.
QString CliRunner::usage()
{
    return QStringLiteral(
        "Usage: skarnel-cli --url BASE [--domain D] --user U (--password-stdin | --password-env VAR)\n"
        "                   [--pretty | --compact] [--keep-session] [--timeout S] [--deadline S] COMMAND [ARGS]\n"
        "Commands:\n"
        "  logon                      print the logon response\n"
        "  tree ID                    print the page of node ID (0: the user's start node)\n"
        "  search TEXT [text|info|both]\n"
        "  favorites                  print the user's favourites\n"
        "  filelink ID LABEL          print the URL of an attached document\n"
        "  call OPERATION [ARG...]    call any operation; arguments as its WSDL types say\n"
        "  offline list|show ID|clear the app's offline page store (no password; see offline)\n"
        "Output: JSON, indented on a terminal and compact otherwise (--pretty, --compact choose).\n"
        "The run logs off at its end (within 3 s; not after the server failed a call); --keep-session\n"
        "leaves the session open (a printed file URL needs it).\n"
        "Each call ends after --timeout seconds without a byte (default 60) and after --deadline seconds\n"
        "in all (default 120).\n"
        "Exit status: 0 ok, 2 fault, 3 logon refused, 64 bad usage.\n");
}

// Checks go from the options to the command and its arguments, and the first failure sets *error
// and returns false. *o may then be partly filled, so it is usable only after true.
bool CliRunner::parse(const QStringList &argv, Options *o, QString *error)
{
    QCommandLineParser p;
    // Everything after the command is an argument, so a negative number such as -5 can be passed
    // to an operation. The price is that options must come first: "logon --pretty" counts as logon
    // with one argument and is refused.
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption url(QStringLiteral("url"), QString(), QStringLiteral("BASE"));
    const QCommandLineOption domain(QStringLiteral("domain"), QString(), QStringLiteral("D"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("U"));
    const QCommandLineOption stdinPw(QStringLiteral("password-stdin"));
    const QCommandLineOption envPw(QStringLiteral("password-env"), QString(), QStringLiteral("VAR"));
    const QCommandLineOption pretty(QStringLiteral("pretty"));
    const QCommandLineOption compact(QStringLiteral("compact"));
    const QCommandLineOption keepSession(QStringLiteral("keep-session"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption deadline(QStringLiteral("deadline"), QString(), QStringLiteral("SECONDS"));
    p.addOptions({ url, domain, user, stdinPw, envPw, pretty, compact, keepSession, timeout, deadline });
    if (!p.parse(argv)) {
        *error = p.errorText();
        return false;
    }
    if (p.isSet(pretty) && p.isSet(compact)) {
        *error = QStringLiteral("give at most one of --pretty and --compact");
        return false;
    }
    o->format = p.isSet(pretty) ? Format::Pretty : p.isSet(compact) ? Format::Compact : Format::Auto;
    o->keepSession = p.isSet(keepSession);
    // Both limits take the same path through pointers to the option and its target. An option that
    // is not given leaves the -1 from Options, which run() reads as "keep the default"; a negative
    // value from parseSeconds() is an error.
    for (const auto &[option, ms] :
        { std::pair { &timeout, &o->timeoutMs }, std::pair { &deadline, &o->deadlineMs } }) {
        if (!p.isSet(*option))
            continue;
        *ms = NetworkSettings::parseSeconds(p.value(*option));
        if (*ms < 0) {
            *error = QStringLiteral("--%1 must be a number of seconds from 0.001 to %2")
                         .arg(option->names().first())
                         .arg(NetworkSettings::MAX_SECONDS);
            return false;
        }
    }
    o->url = p.value(url);
    o->domain = p.isSet(domain) ? p.value(domain) : QString(QLatin1String(""));
    o->user = p.value(user);
    const QStringList pos = p.positionalArguments();
    if (o->url.isEmpty() || o->user.isEmpty()) {
        *error = QStringLiteral("--url and --user are required");
        return false;
    }
    const QUrl parsed(o->url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https") || parsed.host().isEmpty()) {
        *error = QStringLiteral("--url must be an http or https URL");
        return false;
    }
    if (!o->url.endsWith(QLatin1Char('/')))
        o->url += QLatin1Char('/');
    // The two flags are equal when both or neither are given, so one comparison refuses both
    // cases.
    if (p.isSet(stdinPw) == p.isSet(envPw)) {
        *error = QStringLiteral("give exactly one of --password-stdin and --password-env");
        return false;
    }
    if (pos.isEmpty() || !COMMANDS.contains(pos.first())) {
        *error = pos.isEmpty() ? QStringLiteral("no command given")
                               : QStringLiteral("unknown command %1").arg(pos.first());
        return false;
    }
    o->command = pos.first();
    o->arguments = pos.mid(1);
    const int n = int(o->arguments.size());
    // The last case is "call", the only command left after the check against COMMANDS; it needs at
    // least the operation name. How many arguments the operation itself takes is known only after
    // the logon, in call().
    const bool countOk = o->command == u"logon" || o->command == u"favorites" ? n == 0
        : o->command == u"tree"                                               ? n == 1
        : o->command == u"search"                                             ? n == 1 || n == 2
        : o->command == u"filelink"                                           ? n == 2
                                                                              : n >= 1;
    if (!countOk) {
        *error = QStringLiteral("wrong number of arguments for %1").arg(o->command);
        return false;
    }
    // Starts as true so that commands without an ID pass. Because of this test, runCommand() can
    // convert the ID again without looking for failure.
    bool ok = true;
    if (o->command == u"tree" || o->command == u"filelink")
        o->arguments.first().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("ID must be an integer");
        return false;
    }
    // The comparison is exact and case-sensitive, so "Text" is refused. With one argument the type
    // stays open here and runCommand() uses "text".
    if (o->command == u"search" && n == 2 && !QStringList({ "text", "info", "both" }).contains(o->arguments.at(1))) {
        *error = QStringLiteral("search type must be text, info or both");
        return false;
    }

    // The password comes last, so a usage error is reported without waiting for standard input or
    // consuming a line from it.
    if (p.isSet(envPw)) {
        // Only an unset variable is refused. One that is set but empty passes and gives an empty
        // password.
        const QByteArray var = p.value(envPw).toLocal8Bit();
        if (!qEnvironmentVariableIsSet(var.constData())) {
            *error = QStringLiteral("environment variable %1 is not set").arg(p.value(envPw));
            return false;
        }
        o->password = qEnvironmentVariable(var.constData());
    } else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the password from standard input");
            return false;
        }
        QByteArray line = in.readLine();
        // Only line endings are removed, so "secret \r\n" keeps its trailing space as part of the
        // password. Input that ends at once gives an empty line, hence an empty password.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        o->password = QString::fromUtf8(line);
    }
    return true;
}

// Blocks in a nested event loop until the token reports a result or a fault. On a fault it returns
// false, leaves *result untouched and keeps the fault in m_fault, where call() looks for its kind.
bool CliRunner::wait(AsyncToken *token, QVariant *result, bool report)
{
    QEventLoop loop;
    bool ok = false;
    // The loop is the context object of both connections, so they end with it on return. A later
    // signal therefore cannot reach the lambdas, which hold references to this call's locals.
    QObject::connect(token, &AsyncToken::result, &loop, [&](const QVariant &v) {
        *result = v;
        ok = true;
        loop.quit();
    });
    QObject::connect(token, &AsyncToken::fault, &loop, [&](const ServiceFault &f) {
        m_fault = f;
        // These kinds mean that the exchange itself failed, so run() will not spend more time on a
        // logoff. Other faults leave the mark alone. Nothing resets it, so one such failure counts
        // for the rest of the run.
        switch (f.kind()) {
        case ServiceFault::Kind::TimedOut:
        case ServiceFault::Kind::Unreachable:
        case ServiceFault::Kind::Network:
        case ServiceFault::Kind::Tls:
        case ServiceFault::Kind::Refused:
            m_serverFailed = true;
            break;
        default:
            break;
        }
        loop.quit();
    });
    loop.exec();
    if (!ok && report)
        m_err << "skarnel-cli: " << PrintableText::line(m_fault.message(), PrintableText::MESSAGE_LENGTH) << Qt::endl;
    return ok;
}

bool CliRunner::print(const QVariant &value)
{
    bool tooLarge = false;
    // Auto is settled here: indented when the process's standard output is a terminal, compact for
    // a pipe or a file. The test looks at stdout itself, not at m_out.
    const bool pretty = m_format == Format::Pretty || (m_format == Format::Auto && isatty(fileno(stdout)));
    const QList<QByteArray> json = RecordJson::writePieces(value, pretty ? 2 : 0, &tooLarge);
    if (tooLarge) {
        m_err << "skarnel-cli: the reply is too large to print: over 64 MB of JSON, or over 400,000 records "
                 "with those it shares written out wherever they stand"
              << Qt::endl;
        return false;
    }
    // Bytes as they are: no round trip through UTF-16 on the way out, and no copy to join the pieces.
    m_out.flush();
    // Writing to the device bypasses the stream's buffer, so that buffer had to be flushed first
    // or earlier text would appear after the JSON. A stream over a string has no device and takes
    // the pieces as text.
    for (const QByteArray &piece : json) {
        if (QIODevice *device = m_out.device())
            device->write(piece);
        else
            m_out << QString::fromUtf8(piece);
    }
    m_out << '\n';
    m_out.flush();
    return true;
}

// Returns a value of enum Exit. A failed or refused logon returns early, without a logoff; after
// an accepted one the command's status is kept and the logoff cannot change it.
int CliRunner::run(const Options &o)
{
    m_format = o.format;
    // Before the client exists: its connection takes the limits when it is made.
    SoapConnection::Limits limits = SoapConnection::defaultLimits();
    if (o.timeoutMs > 0)
        limits.inactivityTimeoutMs = o.timeoutMs;
    if (o.deadlineMs > 0)
        limits.deadlineMs = o.deadlineMs;
    SoapConnection::setDefaultLimits(limits);
    // Log lines (the SOAP layer's warnings) pass the scrubber: no password, no terminal controls.
    LogScrubber::install();
    // The password is registered before the client is made and the logon sent, so that log lines
    // from either already pass a scrubber that knows it.
    LogScrubber::setSecret("password", o.password);
    Sk sk(o.url, o.user, o.password);
    QVariant logonResult;
    if (!wait(sk.logon(o.domain, o.user, o.password), &logonResult))
        return Fault;
    // The cast gives null when the reply is a record of another type or no record at all, so this
    // one test covers both.
    const auto response = qSharedPointerObjectCast<LogonResponse>(logonResult.value<RecordRef>());
    if (!response) {
        m_err << "skarnel-cli: the logon reply holds no LogonResponse" << Qt::endl;
        return Fault;
    }
    // A refusal arrives as an ordinary reply whose session ID is "0" or empty, not as a fault. The
    // reply is still printed, and the exit status is 3 instead of 2.
    if (response->sessionId() == u"0" || response->sessionId().isEmpty()) {
        print(logonResult);
        m_err << "skarnel-cli: logon refused" << Qt::endl;
        return Refused;
    }
    // Must precede the command, since from here on the session ID may turn up in log lines.
    LogScrubber::addSessionId(response->sessionId());
    const int status = runCommand(sk, o, logonResult);
    // The session ends with the run: a session left open is one more for the server to keep. Its
    // answer changes nothing of what the run did, so it may take a few seconds at most, and a
    // server that already failed this run (silent, trickling, cut off, over a limit) is not asked
    // again: that would wait out a whole deadline once more.
    if (!o.keepSession) {
        if (m_serverFailed) {
            m_err << "skarnel-cli: the session is not logged off, as the server failed" << Qt::endl;
        } else {
            SoapConnection::Limits closing = sk.connection()->limits();
            // The smaller value wins, so the closing call never gets more time than the user
            // allowed. With --timeout 1 and the default deadline of 120 s, the limits become 1000
            // ms of silence and 3000 ms in all.
            closing.inactivityTimeoutMs = std::min(closing.inactivityTimeoutMs, CLOSING_LOGOFF_MS);
            closing.deadlineMs = std::min(closing.deadlineMs, CLOSING_LOGOFF_MS);
            sk.connection()->setLimits(closing);
            QVariant ignored;
            // Waits so that the request is sent before the client is destroyed, but reports no
            // failure. m_fault may be overwritten here, which is harmless because the status is
            // already settled.
            wait(sk.logoff(response->sessionId()), &ignored, false);
        }
    }
    return status;
}

// Expects the logon reply that run() has checked: the cast below is not tested again. Commands
// that need only that reply make no further call.
int CliRunner::runCommand(Sk &sk, const Options &o, const QVariant &logonResult)
{
    const auto response = qSharedPointerObjectCast<LogonResponse>(logonResult.value<RecordRef>());
    const QString &cmd = o.command;
    QVariant result;
    if (cmd == u"logon") {
        return print(logonResult) ? Ok : Fault;
    }
    if (cmd == u"favorites") {
        // Settings and their favourites may each be missing from the reply. Either case prints an
        // empty list, so a reader of the output gets an array and not an error.
        const auto settings = response->settingsRef();
        const auto favorites = settings ? settings->favoriteRef() : QSharedPointer<RecordList>();
        return print(favorites ? QVariant::fromValue(favorites) : QVariant(QVariantList())) ? Ok : Fault;
    }
    if (cmd == u"filelink") {
        // Label and session are encoded, so that neither can change the resource or the parameters.
        const QString label = QString::fromUtf8(QUrl::toPercentEncoding(o.arguments.at(1)));
        const QString session = QString::fromUtf8(QUrl::toPercentEncoding(response->sessionId()));
        // The ID is written from its integer value, not from the text typed, so "007" appears as
        // id=7. The URL carries the session ID, so it goes stale once run() logs off.
        m_out << o.url << "modules/file/action.php/" << label << "?SK_SESSION=" << session
              << "&id=" << o.arguments.at(0).toInt() << Qt::endl;
        return Ok;
    }
    if (cmd == u"tree") {
        int id = o.arguments.at(0).toInt();
        // ID 0 stands for the user's start node. If the reply carries no user data, 0 itself is
        // sent.
        if (id == 0 && response->userDataRef())
            id = response->userDataRef()->startNode();
        if (!wait(sk.getTree(id, true), &result))
            return Fault;
        return print(result) ? Ok : Fault;
    }
    if (cmd == u"search") {
        const QString type = o.arguments.size() > 1 ? o.arguments.at(1) : QStringLiteral("text");
        if (!wait(sk.searchNodes(o.arguments.at(0), type, 0), &result))
            return Fault;
        return print(result) ? Ok : Fault;
    }
    return call(sk, o.arguments.at(0), o.arguments.mid(1));
}

// Checks the arguments against the service description before anything is sent. Errors found here
// return Usage to run(), which still logs off.
int CliRunner::call(Sk &sk, const QString &operation, const QStringList &arguments)
{
    const WsdlDefinition *wsdl = sk.connection()->wsdl();
    // A missing service description is treated like an unknown operation.
    const WsdlDefinition::Operation *op = wsdl ? wsdl->operation(operation) : nullptr;
    if (!op) {
        m_err << "skarnel-cli: the service has no operation " << PrintableText::line(operation) << Qt::endl;
        return Usage;
    }
    if (arguments.size() != op->inputs.size()) {
        m_err << "skarnel-cli: " << operation << " takes " << op->inputs.size() << " argument(s):";
        // The names are the service description's.
        for (const auto &part : op->inputs)
            m_err << ' ' << PrintableText::line(part.name) << ':' << PrintableText::line(part.type.name);
        m_err << Qt::endl;
        return Usage;
    }
    QVariantList values;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &text = arguments.at(i);
        const QString type = op->inputs.at(i).type.name;
        bool ok = true;
        QVariant v;
        if (type == u"int" || type == u"short" || type == u"long") {
            v = text.toInt(&ok);
        } else if (type == u"boolean") {
            // Just these four spellings count; "yes" or "True" fails the check below and is
            // reported as a wrong type.
            ok = text == u"true" || text == u"false" || text == u"1" || text == u"0";
            v = text == u"true" || text == u"1";
        } else if (type == u"double" || type == u"float") {
            v = text.toDouble(&ok);
        } else if (op->inputs.at(i).type.ns != u"http://www.w3.org/2001/XMLSchema") {
            // a list: comma-separated, numbers sent as integers
            QVariantList items;
            // Empty items are dropped and the others trimmed, so "3,,4, x" becomes the numbers 3
            // and 4 and the text "x". An empty argument gives an empty list.
            for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool isInt = false;
                const int n = item.trimmed().toInt(&isInt);
                items.append(isInt ? QVariant(n) : QVariant(item.trimmed()));
            }
            v = items;
        } else {
            // Remaining types of the XML Schema namespace, strings among them, are passed on as
            // typed.
            v = text;
        }
        if (!ok) {
            m_err << "skarnel-cli: argument " << i + 1 << " (" << PrintableText::line(op->inputs.at(i).name)
                  << ") must be of type " << PrintableText::line(type) << Qt::endl;
            return Usage;
        }
        values.append(v);
    }
    QVariant result;
    // The values stand in the order of the operation's inputs. A fault of kind Usage is reported
    // as bad usage, status 64, while any other fault gives 2.
    if (!wait(sk.invoke(operation, values), &result))
        return m_fault.kind() == ServiceFault::Kind::Usage ? Usage : Fault;
    return print(result) ? Ok : Fault;
}
