/*
 * Runs the demo server: start() loads or generates the content, opens the port, fills in the WSDL
 * and builds the service, and handle() then routes each request by its path below the base path.
 * SOAP calls go through handleSoap(), which counts them, reads their arguments by the WSDL's
 * parts, applies injected failures and otherwise asks the DemoService for a result that the reply
 * writer turns into XML. Answers to SOAP calls travel through a callback, since a logon finishes
 * later than the request that started it and replies may be delayed. The fault injection settings,
 * counters and recorded arguments live in this object and outlast stop().
 */
#include "DemoServer.h"

#include "DemoContentGenerator.h"
#include "DemoHttpServer.h"
#include "PasswordCheckPool.h"
#include "SoapReplyWriter.h"
#include "SoapRequest.h"
#include "WsdlSchema.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDemo, "skarnel.demo")

namespace {

const QString SHIPPED_CONTENT = QStringLiteral(":/skarnel-demo/content/demo.xml");
const QString CONTRACT = QStringLiteral(":/skarnel-demo/sk.wsdl");
const QString SOAP_PATH = QStringLiteral("classes/Soap/FrontEnd.php");
const QString FILE_PATH = QStringLiteral("modules/file/action.php/");
const QString LAUNCH_PATH = QStringLiteral("flex/Skarnel.php");
// The session's name in both places it travels: as a cookie on SOAP calls and as a query item on
// file downloads.
const QByteArray SESSION_NAME = "SK_SESSION";
const QByteArray XML_TYPE = "text/xml; charset=utf-8";

// clang-format off
const QStringList OPERATIONS = {
    QStringLiteral("retrieveStats"),     QStringLiteral("getFileList"),     QStringLiteral("logon"),
    QStringLiteral("getDepartmentTree"), QStringLiteral("getElementPermissions"), QStringLiteral("searchNodes"),
    QStringLiteral("registerVisit"),     QStringLiteral("getPages"),        QStringLiteral("sendMail"),
    QStringLiteral("logoff"),            QStringLiteral("deleteFavorite"),  QStringLiteral("getResourceStatus"),
    QStringLiteral("addFavorite"),       QStringLiteral("getLastFault"),    QStringLiteral("getDirectories"),
    QStringLiteral("inspectElement"),    QStringLiteral("getTree"),         QStringLiteral("getGroupMembers"),
    QStringLiteral("getUser"),
};
// clang-format on

QByteArray reasonPhrase(int status)
{
    // Covers the statuses a Reply is given in this code; any other number gets the phrase for 500.
    // The 503 reply does not pass through here, as faultResponse() receives its status line ready
    // made.
    switch (status) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    default:
        return "Internal Server Error";
    }
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

// Ensures a slash at both ends: "demo" becomes "/demo/" and an empty path becomes "/". handle()
// relies on this when it cuts the base path off a request, and baseUrl() when SOAP_PATH is
// appended to it.
QString normalisedBasePath(QString path)
{
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return path;
}

// Returns the first cookie of that name, or a null string when there is none. Comparing with the
// '=' included keeps a longer name with the same beginning from matching.
QString cookieValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &pair : value.split(';')) {
            const QByteArray trimmed = pair.trimmed();
            if (trimmed.startsWith(name + '='))
                return QString::fromLatin1(trimmed.mid(name.size() + 1));
        }
    }
    return {};
}

// A complete HTTP response carrying a SOAP fault, for answers given before a request is parsed.
QByteArray faultResponse(
    const QByteArray &status, const QString &code, const QString &message, const QByteArray &headers = {})
{
    // Extra headers are pasted in as they are, so each must bring its own "\r\n". Content-Length
    // is taken from the encoded bytes of the body.
    const QByteArray body = SoapReplyWriter::fault(code, message);
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + XML_TYPE + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

} // namespace

DemoServer::DemoServer(const DemoServerOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    m_options.basePath = normalisedBasePath(m_options.basePath);
}

DemoServer::~DemoServer() = default;

bool DemoServer::start(QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        stop();
        return false;
    };
    if (m_http)
        return fail(QStringLiteral("the server is already running"));

    // Content and contract are read before the port is opened, so a bad content file fails without
    // a client ever having been able to connect.
    std::optional<DemoContent> content;
    QString failure;
    if (m_options.syntheticNodes > 0)
        content = DemoContentGenerator::generate(m_options.syntheticNodes, &failure);
    else
        content
            = DemoContent::load(m_options.contentFile.isEmpty() ? SHIPPED_CONTENT : m_options.contentFile, &failure);
    if (!content)
        return fail(failure);

    QFile contract(CONTRACT);
    if (!contract.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the contract is not built in"));
    const QByteArray wsdlTemplate = contract.readAll();

    m_http = std::make_unique<DemoHttpServer>(
        [this](const QHttpServerRequest &request, QTcpSocket *socket) { handle(request, socket); });
    // Both refusals are built in advance as whole HTTP responses, because they are sent for
    // requests that never reach handle().
    RequestLimits limits;
    limits.maxBodyBytes = m_options.maxRequestBytes;
    limits.maxBufferedBytes = m_options.maxBufferedRequestBytes;
    limits.tooLargeReply = faultResponse("413 Payload Too Large", QStringLiteral("SOAP-ENV:Client"),
        QStringLiteral("Bad Request: request larger than %1 bytes").arg(m_options.maxRequestBytes));
    limits.busyReply = faultResponse("503 Service Unavailable", QStringLiteral("SOAP-ENV:Server"),
        QStringLiteral("Service Unavailable: the server holds as many requests as it can, try again"),
        "Retry-After: 1\r\n");
    // Must come before the WSDL is filled in: with port 0 the real port is known only now, and
    // baseUrl() puts it into the endpoint. Requests are not served yet, since isRunning() also
    // wants the service, which is created last.
    m_port = m_http->listenBounded(m_options.listenAddress, m_options.port, limits, &failure);
    if (m_port == 0)
        return fail(QStringLiteral("cannot listen on %1 port %2: %3")
                        .arg(m_options.listenAddress.toString())
                        .arg(m_options.port)
                        .arg(failure));

    const QString endpoint = baseUrl().toString() + SOAP_PATH;
    m_wsdl = wsdlTemplate;
    // The contract's comments speak of the placeholders, which the published copy no longer has.
    m_wsdl = QString::fromUtf8(m_wsdl)
                 .remove(QRegularExpression(
                     QStringLiteral("<!--.*?-->\\n?"), QRegularExpression::DotMatchesEverythingOption))
                 .toUtf8();
    // The quotes are replaced as well so that the value also fits inside a double-quoted
    // attribute.
    m_wsdl.replace("@TARGET_NAMESPACE@", SoapReplyWriter::escape(m_options.targetNamespace).replace('"', "&quot;"));
    m_wsdl.replace("@ENDPOINT@", SoapReplyWriter::escape(endpoint).replace('"', "&quot;"));
    m_schema = std::make_unique<WsdlSchema>();
    if (!m_schema->parse(m_wsdl, &failure))
        return fail(failure);
    // Checked in both directions, here and in the next loop, so that the contract and OPERATIONS
    // name the same set. An operation added to only one of them keeps the server from starting.
    for (const QString &op : m_schema->operationNames()) {
        if (!OPERATIONS.contains(op))
            return fail(QStringLiteral("the contract has an operation this server does not implement: %1").arg(op));
    }
    for (const QString &op : OPERATIONS) {
        if (!m_schema->operation(op))
            return fail(QStringLiteral("the contract lacks the operation %1").arg(op));
    }
    // setNetworkOff() may have been called before the start. The port is opened first and closed
    // again here, so that its number is known and the same one can be reopened later.
    if (m_networkOff)
        m_http->setAccepting(false);
    m_writer = std::make_unique<SoapReplyWriter>(*m_schema, m_options.targetNamespace);
    m_service = std::make_unique<DemoService>(std::move(*content), m_options.sessionIdleMs);
    // Tells a password check begun before a restart that the service it belonged to is gone; see
    // the callback in handleSoap().
    ++m_generation;
    // Kept across stop() and reused by the next start.
    if (!m_passwords)
        m_passwords = std::make_unique<PasswordCheckPool>();
    return true;
}

// The HTTP side goes first, so that no request comes in while the rest is taken down, and the
// writer goes before the schema it was constructed with. Calling this on a stopped server does
// nothing more than reset empty pointers.
void DemoServer::stop()
{
    m_http.reset();
    m_service.reset();
    m_writer.reset();
    m_schema.reset();
    m_port = 0;
}

bool DemoServer::isRunning() const
{
    // The HTTP server alone is not enough: start() creates it well before the service, which
    // handle() needs.
    return m_http && m_service;
}

QUrl DemoServer::baseUrl() const
{
    if (m_port == 0)
        return {};
    QHostAddress host = m_options.listenAddress;
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4)
        host = QHostAddress(QHostAddress::LocalHost);
    else if (host == QHostAddress::AnyIPv6)
        host = QHostAddress(QHostAddress::LocalHostIPv6);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    url.setPort(m_port);
    url.setPath(m_options.basePath);
    return url;
}

void DemoServer::setSessionIdleMs(qint64 ms)
{
    // Stored as well as applied, so that a later start() uses the new value too.
    m_options.sessionIdleMs = ms;
    if (m_service)
        m_service->sessions().setIdleTimeout(ms);
}

bool DemoServer::setNetworkOff(bool off)
{
    // Remembered even without a running server. handle() checks the flag too, because closing the
    // listening port does not end connections that are already open. The result is false only when
    // the port could not be opened again.
    m_networkOff = off;
    return !m_http || m_http->setAccepting(!off);
}

// Replaces whatever was still queued for the operation; n = 0 just clears it. Each later call of
// the operation takes one entry, ahead of the periodic failures set in the options.
void DemoServer::setFailNext(const QString &operation, int n, Failure failure)
{
    auto &queue = m_failNext[operation];
    queue.clear();
    for (int i = 0; i < n; ++i)
        queue.append(failure);
}

int DemoServer::requestCount(const QString &operation) const
{
    // An empty name asks for the total over all calls, which includes those whose body could not
    // be parsed.
    return operation.isEmpty() ? m_callNumber : m_counts.value(operation);
}

QStringList DemoServer::lastRequestArguments(const QString &operation) const
{
    return m_lastArguments.value(operation);
}

QList<RecordedMail> DemoServer::sentMails() const
{
    return m_service ? m_service->sentMails() : QList<RecordedMail>();
}

void DemoServer::resetCounters()
{
    // The periodic failures count from this number as well: with failEvery = 3, the third call
    // after a reset is the next one to fail. Failures still queued by setFailNext() are dropped
    // too.
    m_callNumber = 0;
    m_counts.clear();
    m_lastArguments.clear();
    m_failNext.clear();
}

// Opens a session without a password check. The result is a null string when the server is stopped
// or the user is unknown.
QString DemoServer::openSession(const QString &domain, const QString &username)
{
    if (!m_service)
        return {};
    const auto *user = m_service->content().findUser(domain, username);
    return user ? m_service->sessions().open(user->id) : QString();
}

int DemoServer::liveSessionCount() const
{
    return m_service ? m_service->sessions().liveCount() : 0;
}

// Does nothing for a socket that is null or no longer connected, which is normal for a delayed
// answer whose client has left.
void DemoServer::send(QTcpSocket *socket, const Reply &reply)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    // Apart: joining them would copy a body of megabytes once more.
    socket->write(head);
    socket->write(reply.body);
    // Closes only after the pending bytes are written, in keeping with the "Connection: close"
    // header; one connection carries one reply.
    socket->disconnectFromHost();
}

void DemoServer::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QUrl url = request.url();
    // Left encoded until the file label has been cut out below, so that an encoded slash or
    // percent sign in a label cannot be mistaken for part of the route.
    const QString path = url.path(QUrl::FullyEncoded);
    const auto method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get;
    // The answer for any path that no branch below recognises.
    Reply reply { 404, "text/plain; charset=utf-8", "Not found\n", {} };

    if (m_networkOff) {
        socket->abort();
        return;
    }
    if (!isRunning() || !path.startsWith(m_options.basePath)) {
        send(socket, reply);
        return;
    }
    const QString rest = path.mid(m_options.basePath.size());
    // The WSDL has two addresses: its own file name, and the SOAP path with a "wsdl" query item,
    // which counts only for GET. A POST to the SOAP path is a call whatever its query says.
    if (rest == QLatin1String("sk.wsdl")
        || (rest == SOAP_PATH && get && url.hasQuery() && QUrlQuery(url).hasQueryItem(QStringLiteral("wsdl")))) {
        reply = get ? wsdlReply() : Reply { 405, "text/plain; charset=utf-8", "Use GET\n", {} };
    } else if (rest == SOAP_PATH) {
        if (method != QHttpServerRequest::Method::Post) {
            reply = Reply { 405, "text/plain; charset=utf-8", "SOAP calls use POST\n", {} };
        } else {
            // The answer can come after the client has hung up and the socket is deleted; the
            // guarded pointer is then null instead of dangling.
            const QPointer<QTcpSocket> peer(socket);
            handleSoap(request, [this, peer](const QString &operation, const Reply &reply, bool drop) {
                // Captures everything by value because it may run long after this function has
                // returned. The network flag is read when it runs, so switching the network off
                // during a delay cuts off the waiting replies as well.
                auto finish = [this, peer, reply, drop, operation] {
                    if (peer && (drop || m_networkOff))
                        peer->abort();
                    else
                        send(peer, reply);
                    // Queued: a listener may stop the server, which must not happen inside its handler.
                    QMetaObject::invokeMethod(
                        this, [this, operation] { emit callHandled(operation); }, Qt::QueuedConnection);
                };
                // The socket is the timer's context: if it is deleted during the delay, the timer
                // never calls finish, and callHandled is not emitted for that call.
                if (m_options.delayMs > 0 && peer)
                    QTimer::singleShot(m_options.delayMs, peer, finish);
                else
                    finish();
            });
            return;
        }
    } else if (rest.startsWith(FILE_PATH)) {
        reply = get ? handleFile(request, QUrl::fromPercentEncoding(rest.mid(FILE_PATH.size()).toUtf8()))
                    : Reply { 405, "text/plain; charset=utf-8", "Use GET\n", {} };
    } else if (rest == LAUNCH_PATH || rest.isEmpty()) {
        reply = get ? launchPage(request) : Reply { 405, "text/plain; charset=utf-8", "Use GET\n", {} };
    }
    send(socket, reply);
}

DemoServer::Reply DemoServer::wsdlReply() const
{
    return Reply { 200, XML_TYPE, m_wsdl, {} };
}

// Records the fault with the service before building the reply, so a running service is required.
// SOAP 1.1 sends faults with HTTP status 500, whether the client or the server is to blame.
DemoServer::Reply DemoServer::soapFault(const QString &operation, const SoapFault &fault)
{
    m_service->recordFault(operation, fault);
    return Reply { 500, XML_TYPE, SoapReplyWriter::fault(fault.faultcode(), fault.message), {} };
}

// Calls respond once with the answer, usually before returning, but for a logon only when the
// password check is done, and not at all if the server has been stopped by then. The steps are
// ordered so that counting and recording arguments come before any failure, injected or real.
void DemoServer::handleSoap(const QHttpServerRequest &request, const Respond &respond)
{
    const int callNumber = ++m_callNumber;
    const QByteArray body = request.body();
    SoapRequest soap;
    QString parseError;
    // The size is tested first, so an oversized body is never parsed.
    const bool parsed = body.size() <= m_options.maxRequestBytes && soap.parse(body, &parseError);
    if (body.size() > m_options.maxRequestBytes)
        parseError = QStringLiteral("request larger than %1 bytes").arg(m_options.maxRequestBytes);
    const QString operation = parsed ? soap.operation() : QString();
    // A request that could not be parsed is counted under the empty name.
    ++m_counts[operation];
    // Holds references to locals, so it serves only the answers given before this function
    // returns; the logon callback uses its own copy of respond.
    auto answer = [&](const Reply &reply) { respond(operation, reply, false); };

    // At most one failure is chosen: a queued one first, then the periodic ones in the order
    // below. With failEvery = 2 and faultEvery = 3, call 3 gets a SOAP fault, while call 6, a
    // multiple of both, gets the HTTP error.
    std::optional<Failure> failure;
    auto queued = m_failNext.find(operation);
    if (queued != m_failNext.end() && !queued->isEmpty())
        failure = queued->takeFirst();
    else if (m_options.failEvery > 0 && callNumber % m_options.failEvery == 0)
        failure = Failure::HttpError;
    else if (m_options.faultEvery > 0 && callNumber % m_options.faultEvery == 0)
        failure = Failure::SoapFault;
    else if (m_options.garbageEvery > 0 && callNumber % m_options.garbageEvery == 0)
        failure = Failure::Garbage;
    else if (m_options.dropEvery > 0 && callNumber % m_options.dropEvery == 0)
        failure = Failure::Drop;

    // Arguments by the WSDL's parts, so tests can see what a client sent even when the call fails.
    const auto *op = parsed ? m_schema->operation(operation) : nullptr;
    QVariantList arguments;
    QStringList argumentTexts;
    std::optional<SoapFault> fault;
    if (!parsed) {
        fault = SoapFault { SoapFault::Code::Client, QStringLiteral("Bad Request: %1").arg(parseError) };
    } else if (!op) {
        fault = SoapFault { SoapFault::Code::Client, QStringLiteral("Unknown operation %1").arg(operation) };
    } else {
        // Stops after the first argument that does not fit its type. That argument is still
        // appended, as 0 or false, so the recorded texts end with it.
        for (int i = 0; i < op->input.size() && !fault; ++i) {
            const auto &part = op->input.at(i);
            const auto *arg = soap.argument(part.name, i);
            const bool absent = !arg || arg->nil;
            const QString text = absent ? QString() : arg->text.trimmed();
            switch (part.type.kind) {
            case WsdlSchema::Kind::Int: {
                bool ok = true;
                // A missing, nil or empty argument counts as 0; "12a" leaves ok false and raises
                // the fault.
                const int n = absent || text.isEmpty() ? 0 : text.toInt(&ok);
                if (!ok)
                    fault = SoapFault { SoapFault::Code::Client,
                        QStringLiteral("%1: \"%2\" is not an integer").arg(part.name, text) };
                arguments.append(n);
                argumentTexts.append(QString::number(n));
                break;
            }
            case WsdlSchema::Kind::Boolean: {
                // Accepts the four spellings of XML Schema's boolean, and takes a missing or empty
                // argument as false. Anything else, "TRUE" included, is a fault.
                const bool yes = text == QLatin1String("true") || text == QLatin1String("1");
                if (!yes && !text.isEmpty() && text != QLatin1String("false") && text != QLatin1String("0"))
                    fault = SoapFault { SoapFault::Code::Client,
                        QStringLiteral("%1: \"%2\" is not a boolean").arg(part.name, text) };
                arguments.append(yes);
                argumentTexts.append(yes ? QStringLiteral("true") : QStringLiteral("false"));
                break;
            }
            case WsdlSchema::Kind::List: {
                const QStringList items = absent ? QStringList() : arg->items;
                arguments.append(items);
                argumentTexts.append(items.join(u','));
                break;
            }
            default: {
                // A nil argument stays a null string, an empty one becomes "", as PHP tells NULL from "".
                const QString value = absent ? QString() : arg->text.isNull() ? QStringLiteral("") : arg->text;
                arguments.append(value);
                argumentTexts.append(value);
            }
            }
        }
        // Each parsed call of a known operation replaces the previous entry. Unparsed requests and
        // unknown operations leave the map as it was.
        m_lastArguments.insert(operation, argumentTexts);
    }

    // An injected failure wins over a fault of the request's own, and the operation itself is not
    // carried out: no logon, mail or favourite comes of a call that fails here.
    if (failure) {
        switch (*failure) {
        case Failure::HttpError:
            return answer(Reply { 500, "text/html; charset=utf-8",
                "<html><head><title>500 Internal Server Error</title></head>"
                "<body><h1>Internal Server Error</h1></body></html>\n",
                {} });
        case Failure::SoapFault:
            return answer(soapFault(operation,
                SoapFault { SoapFault::Code::Server, QStringLiteral("Injected fault on call %1").arg(callNumber) }));
        case Failure::Garbage:
            // Status 200 with XML that cannot be parsed: the return tag is never closed and its
            // attribute holds bare "&&<<". A client that goes by the status alone takes it for
            // success.
            return answer(Reply { 200, XML_TYPE,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
                "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><ns1:"
                    + operation.toUtf8() + "Response><return xsi:type=\"ns1:&&<</SOAP-ENV:Body>",
                {} });
        case Failure::Drop:
            // The empty reply is never sent, as the true flag makes handle() abort the connection.
            return respond(operation, {}, true);
        }
    }
    if (fault)
        return answer(soapFault(operation, *fault));

    // Takes copies of all that the call needs from the request, since a logon is completed after
    // the request is gone.
    DemoService::Call call;
    call.operation = operation;
    call.arguments = arguments;
    call.sessionId = cookieValue(request, SESSION_NAME);
    call.baseUrl = baseUrl().toString();
    if (operation == QLatin1String("logon")) {
        // The password check takes its key derivation's rounds on a worker thread; the event
        // loop serves the other calls meanwhile.
        const auto check = m_service->logonCheck(arguments.value(0).toString(), arguments.value(1).toString());
        // Arguments 0 and 1 select the stored hash, and argument 2 is the password tested against
        // it. The lambda is mutable because logonResult() is handed the captured call, whose
        // newSessionId resultReply() reads afterwards.
        m_passwords->check(arguments.value(2).toString(), check.storedHash, this,
            [this, generation = m_generation, check, call, respond](bool matches) mutable {
                // Running alone proves too little: after a stop and a new start there is a service
                // again, but not the one that made this check. The generation number tells them
                // apart.
                if (!isRunning() || generation != m_generation)
                    return; // stopped (or started anew) meanwhile: no answer, as from a server that went away
                const QVariant result = m_service->logonResult(check, matches, call);
                respond(call.operation, resultReply(call, result), false);
            });
        return;
    }
    const QVariant result = m_service->call(call, &fault);
    answer(fault ? soapFault(operation, *fault) : resultReply(call, result));
}

DemoServer::Reply DemoServer::resultReply(const DemoService::Call &call, const QVariant &result)
{
    const QString &operation = call.operation;
    QString writeError;
    const QByteArray envelope = m_writer->response(operation, result, &writeError);
    // An empty envelope means the result could not be written by the contract's types. The client
    // gets a SOAP fault with the reason instead of a reply that breaks the contract.
    if (envelope.isEmpty()) {
        qCWarning(lcDemo) << "reply does not fit the contract:" << writeError;
        return soapFault(
            operation, SoapFault { SoapFault::Code::Server, QStringLiteral("Internal error: %1").arg(writeError) });
    }
    Reply reply { 200, XML_TYPE, envelope, {} };
    // Set only when the call opened a session. The path confines the cookie to this server's base
    // path, from where cookieValue() reads it back on later calls.
    if (!call.newSessionId.isEmpty())
        reply.headers.append({ "Set-Cookie",
            SESSION_NAME + '=' + call.newSessionId.toLatin1() + "; Path=" + m_options.basePath.toUtf8()
                + "; HttpOnly" });
    return reply;
}

DemoServer::Reply DemoServer::handleFile(const QHttpServerRequest &request, const QString &label) const
{
    const QUrlQuery query(request.url());
    const QString session = query.queryItemValue(QString::fromLatin1(SESSION_NAME), QUrl::FullyDecoded);
    // Tested before the file is looked up, so that without a live session the answer is 403
    // whether or not the file exists.
    if (!m_service->sessionUser(session))
        return Reply { 403, "text/plain; charset=utf-8", "No live session\n", {} };
    bool ok = false;
    const int id = query.queryItemValue(QStringLiteral("id")).toInt(&ok);
    const auto &files = m_service->content().files;
    const auto it = ok ? files.constFind(id) : files.cend();
    // Both the identifier and the label in the path must match. A missing or non-numeric id also
    // ends here, because ok is then false and the iterator is already at the end.
    if (it == files.cend() || it->label != label)
        return Reply { 404, "text/plain; charset=utf-8", "No such file\n", {} };
    // The filename*= form takes UTF-8 in percent-encoding: a label "Plan A.pdf" is sent as
    // "Plan%20A.pdf".
    return Reply { 200, it->contentType, it->data,
        { { "Content-Disposition", "inline; filename*=UTF-8''" + QUrl::toPercentEncoding(it->label) } } };
}

DemoServer::Reply DemoServer::launchPage(const QHttpServerRequest &request) const
{
    const QString base = baseUrl().toString();
    // Each value is percent-encoded on its own, so that an '&' or '=' inside a name does not start
    // a new query item.
    auto launchLink = [&](const QString &domain, const QString &login, const QString &start) {
        QString link = base + LAUNCH_PATH + QStringLiteral("?domain=")
            + QString::fromLatin1(QUrl::toPercentEncoding(domain)) + QStringLiteral("&login=")
            + QString::fromLatin1(QUrl::toPercentEncoding(login));
        if (!start.isEmpty())
            link += QStringLiteral("&start=") + QString::fromLatin1(QUrl::toPercentEncoding(start));
        return link;
    };
    QStringList items;
    const QUrlQuery query(request.url());
    // With both domain and login given, the page offers just that one link, carrying start along
    // if present. Following a link from the list below therefore leads back here with a single
    // entry. Without them, each user of the content gets a link that opens at their start node.
    if (query.hasQueryItem(QStringLiteral("domain")) && query.hasQueryItem(QStringLiteral("login"))) {
        const QString link = launchLink(query.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("start"), QUrl::FullyDecoded));
        items.append(QStringLiteral("<li><a href=\"%1\">Open in Skarnel</a></li>").arg(htmlEscape(link)));
    } else {
        for (const auto &u : m_service->content().users) {
            const QString link = launchLink(u.domain, u.username, QString::number(u.startNode));
            items.append(
                QStringLiteral("<li><a href=\"%1\">%2 %3 (%4)</a></li>")
                    .arg(htmlEscape(link), htmlEscape(u.firstName), htmlEscape(u.lastName), htmlEscape(u.username)));
        }
    }
    const QString title
        = m_service->content().name.isEmpty() ? QStringLiteral("Skarnel demo server") : m_service->content().name;
    // All three values are passed in one arg() call, which replaces them in a single pass; a title
    // that contains "%2" therefore stays as it is. The items are inserted as markup, their texts
    // having been escaped when they were built.
    const QString html
        = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                         "<body><h1>%1</h1><p>Open the process documentation in the Skarnel app:</p>"
                         "<ul>%2</ul><p>Service description: <a href=\"%3\">%3</a></p></body></html>\n")
              .arg(htmlEscape(title), items.join(QString()), htmlEscape(base + QStringLiteral("sk.wsdl")));
    return Reply { 200, "text/html; charset=utf-8", html.toUtf8(), {} };
}
