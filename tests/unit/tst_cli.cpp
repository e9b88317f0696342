// skarnel-cli as a process against a real HTTP server on 127.0.0.1, and its JSON writer.

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "services/http/RecordJson.h"
#include "services/http/_Super_Sk.h"
#include "services/http/soap/SoapReplyDecoder.h"
#include "services/valueObjects/Record.h"
#include "tst_soap_support.h"

using namespace SoapTest;

namespace {

// What one finished program left behind. An exitCode of -1 means that it could not be started or
// that it crashed, so it can't be mistaken for one of the program's own codes such as 0, 2, 3 or
// 64.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Resolved from the directory of the test binary, not from the working directory, so the test can
// be started from anywhere. It does depend on the layout of the build tree: two directories up,
// then cli/.
QString cliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../cli/skarnel-cli");
}

// Runs a program to its end with stdinData as its whole standard input. The entries of env are
// laid over the inherited environment and replace variables of the same name.
Run runProgram(const QString &program, const QStringList &arguments, const QByteArray &stdinData = QByteArray(),
    const QMap<QString, QString> &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(program, arguments);
    if (!p.waitForStarted())
        return {};
    p.write(stdinData);
    // The program sees the end of its input once stdinData has been delivered; without this, one
    // that reads up to the end would wait until the timeout.
    p.closeWriteChannel();
    // The server answers from this thread's event loop, so wait through it.
    QSignalSpy finished(&p, &QProcess::finished);
    // QProcess::waitForFinished() would block this thread: the program would wait for a reply that
    // the server can't send, and the test for a program that can't finish.
    finished.wait(20000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError() };
}

Run runCli(
    const QStringList &arguments, const QByteArray &stdinData = QByteArray(), const QMap<QString, QString> &env = {})
{
    return runProgram(cliPath(), arguments, stdinData, env);
}

// The options that every successful logon needs. Callers append further options and then the
// command. Only the name of the variable is passed, never the password itself; initTestCase sets
// the default variable.
QStringList logonArgs(const Server &server, const QString &passwordVar = QStringLiteral("SK_TEST_PW"))
{
    return { "--url", server.base(), "--domain", "SKDOM", "--user", "anna", "--password-env", passwordVar };
}

// Gives an array or an object, whichever the text holds. Unreadable text leaves a warning in the
// test log and yields an empty object, so the caller's next comparison fails on a missing value.
QJsonValue json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("bad JSON: %s", qPrintable(error.errorString()));
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// Works on the raw text because QJsonObject sorts its keys and so loses the order in which they
// were written. It needs indented output, so callers must run the program with --pretty; compact
// text gives an empty list.
QStringList keysInOrder(const QByteArray &objectText)
{
    // top-level keys only: those indented by two blanks
    QStringList keys;
    // MultilineOption lets ^ match at the start of every line. Exactly two blanks must precede the
    // quote, so a nested key with deeper indentation doesn't match.
    static const QRegularExpression re(QStringLiteral("^  \"([^\"]+)\":"), QRegularExpression::MultilineOption);
    auto it = re.globalMatch(QString::fromUtf8(objectText));
    while (it.hasNext())
        keys.append(it.next().captured(1));
    return keys;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Most tests decode in the child process, but jsonWriter decodes records in this one.
        Record::registerMetaTypes();
        // A skip in initTestCase skips the whole class, jsonWriter included, although that test
        // starts no process.
        if (!QFile::exists(cliPath()))
            QSKIP("skarnel-cli is not built");
        // runProgram copies the environment of this process at each start, so every later run
        // inherits the variable.
        qputenv("SK_TEST_PW", "Tulip-42");
    }

    void logon()
    {
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        // keysInOrder below relies on the indentation that --pretty gives.
        const Run r = runCli(logonArgs(server) << "--pretty"
                                               << "logon");
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = json(r.out).toObject();
        QCOMPARE(o.value("sessionId").toString(), QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        QCOMPARE(o.value("userData").toObject().value("ID").toInt(), 101);
        // The group has to arrive as an array of numbers; strings "10" and "20" would not compare
        // equal.
        QCOMPARE(o.value("userData").toObject().value("group").toArray(), QJsonArray({ 10, 20 }));
        QCOMPARE(o.value("settings").toObject().value("favorite").toArray().size(), 2);
        QCOMPARE(keysInOrder(r.out), QStringList({ "sessionId", "userData", "settings" }));
        // the password came from the environment and went to the server
        QCOMPARE(
            canonicalXml(server.calls().first().body), canonicalXml(data(QStringLiteral("php/request-logon.xml"))));
    }

    // The password contains & and <, which XML reserves, so the request is right only if they are
    // escaped on the way. The input ends with a line break, as typed or echoed input does.
    void passwordFromStandardInput()
    {
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        const Run r
            = runCli({ "--url", server.base(), "--domain", "SKDOM", "--user", "jmueller", "--password-stdin", "logon" },
                "s3cr&t<pw>\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(canonicalXml(server.calls().first().body),
            canonicalXml(data(QStringLiteral("php/request-logon-jmueller.xml"))));
    }

    void treeOfTheStartNode()
    {
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        server.replies.insert(QStringLiteral("getTree"), { 200, data(QStringLiteral("php/getTree-process.xml")) });
        const Run r = runCli(logonArgs(server) << "--pretty"
                                               << "tree"
                                               << "0");
        QCOMPARE(r.exitCode, 0);
        // paths() also lists the fetch of the service description, while calls() begins with the
        // logon. That is why getTree is call 1 below although it is third in this list. No reply
        // for logoff is set up in this test, yet the run has to end with 0.
        QCOMPARE(server.paths(), QStringList({ "/sk2/sk.wsdl", "logon", "getTree", "logoff" }));
        // 0 means the start node, and the page view's second argument is true
        QCOMPARE(canonicalXml(server.calls().at(1).body),
            canonicalXml(data(QStringLiteral("php/request-getTree-main.xml")))
                .replaceInStrings("text:false", "text:true"));
        const QJsonObject node = json(r.out).toObject().value("node").toObject();
        QCOMPARE(node.value("id").toInt(), 210);
        // The label keeps the markup as the server sent it, and displayLabel is the readable form
        // added beside it: the two paragraphs Sales and Europe become two lines.
        QCOMPARE(node.value("label").toString(), QStringLiteral("<p>Sales</p><p>Europe</p>"));
        QCOMPARE(node.value("displayLabel").toString(), QStringLiteral("Sales\nEurope"));
        // QCOMPARE compares doubles with a small relative tolerance, so this doesn't depend on the
        // last digit printed.
        QCOMPARE(node.value("widthratio").toDouble(), 0.33333333333333);
        const QJsonArray bullets = node.value("node").toArray().at(0).toObject().value("bullet").toArray();
        QCOMPARE(bullets.size(), 3);
        QCOMPARE(bullets.at(0).toObject().value("displayLabel").toString(),
            QStringLiteral("\u25E6 Use the current price list"));
        // The first and the third bullet are checked as a pair: one has a link, the other doesn't.
        // A writer that put out null for an absent field would fail on the third.
        QVERIFY(bullets.at(0).toObject().contains("link"));
        QVERIFY(!bullets.at(2).toObject().contains("link")); // absent fields are left out
        QCOMPARE(keysInOrder(r.out), QStringList({ "style", "node", "path", "pathids" }));
    }

    void search()
    {
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        server.replies.insert(QStringLiteral("searchNodes"), { 200, data(QStringLiteral("php/searchNodes.xml")) });
        const Run r = runCli(logonArgs(server) << "search"
                                               << "lead"
                                               << "both");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(
            canonicalXml(server.calls().at(1).body), canonicalXml(data(QStringLiteral("php/request-searchNodes.xml"))));
        // This command prints a bare array, while tree prints an object. If the shape were wrong,
        // toArray() would give an empty array and the size check would fail.
        const QJsonArray hits = json(r.out).toArray();
        QCOMPARE(hits.size(), 3);
        // The second hit is used, so id and parent are seen to come from the same element beyond
        // the first.
        QCOMPARE(hits.at(1).toObject().value("id").toInt(), 5002);
        QCOMPARE(hits.at(1).toObject().value("parent").toInt(), 211);
    }

    // Indented for a person at a terminal, one line for a program; either can be asked for.
    void outputFormat_data()
    {
        // The columns are the extra options, whether standard output is a terminal, and whether
        // indented output is expected. Each kind of output is tried with its default and with the
        // option that reverses it.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("pretty");
        // clang-format off
        QTest::newRow("pipe") << QStringList() << false << false;
        QTest::newRow("pipe, --pretty") << QStringList { "--pretty" } << false << true;
        QTest::newRow("terminal") << QStringList() << true << true;
        QTest::newRow("terminal, --compact") << QStringList { "--compact" } << true << false;
        // clang-format on
    }
    void outputFormat()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, terminal);
        QFETCH(bool, pretty);
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        // The + binds tighter than <<, so the command lands behind the options, for example ...
        // --compact logon.
        QStringList arguments = logonArgs(server) + options << "logon";
        if (terminal) {
            // script(1) gives the program a pseudo-terminal as its standard output.
            if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
                QSKIP("script(1) is not installed");
            // script takes the command as one string and hands it to a shell, so every argument is
            // quoted to stay whole. Single quotes suffice only while no argument contains one
            // itself.
            QStringList quoted;
            for (const QString &a : std::as_const(arguments))
                quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
            // With -e, script returns the exit code of the program it ran, which the check below
            // needs; -q keeps its own start and end messages out of the output, and /dev/null
            // takes the recording.
            arguments
                = QStringList { "-qec", cliPath() + QLatin1Char(' ') + quoted.join(QLatin1Char(' ')), "/dev/null" };
        }
        const Run r = terminal ? runProgram(QStringLiteral("script"), arguments) : runCli(arguments);
        QCOMPARE(r.exitCode, 0);
        // The line break at the very end belongs to both formats. Once it is trimmed, any that
        // remains comes from indentation, which is what the last check looks for.
        const QByteArray text = r.out.trimmed();
        QCOMPARE(
            json(text).toObject().value("sessionId").toString(), QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        // A terminal turns each line break into \r\n. The pattern begins at the \n, so it fits
        // both piped and terminal output.
        QCOMPARE(text.contains("\n  \"sessionId\": "), pretty);
        QCOMPARE(text.contains('\n'), pretty);
    }

    void prettyAndCompactTogether()
    {
        const Run r = runCli({ "--url", "http://127.0.0.1:1/", "--user", "u", "--password-env", "SK_TEST_PW",
            "--pretty", "--compact", "logon" });
        // No server is set up for this run: the conflict has to be found from the arguments alone.
        QCOMPARE(r.exitCode, 64);
        QVERIFY(r.err.contains("at most one of --pretty and --compact"));
    }

    void favoritesAndFileLink()
    {
        // One server serves all the runs of this test, so the logoff counts below add up from run
        // to run.
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        server.replies.insert(QStringLiteral("logoff"), { 200, data(QStringLiteral("php/logoff.xml")) });
        Run r = runCli(logonArgs(server) << "favorites");
        QCOMPARE(r.exitCode, 0);
        const QJsonArray favorites = json(r.out).toArray();
        QCOMPARE(favorites.size(), 2);
        // 220 stands before 212, so the list must keep the order of the settings; sorting by id
        // would turn it round.
        QCOMPARE(favorites.at(0).toObject().value("id").toInt(), 220);
        QCOMPARE(favorites.at(1).toObject().value("id").toInt(), 212);

        // The label holds a non-ASCII letter, a blank, a slash and a question mark, each of which
        // would damage the URL if left as it is.
        r = runCli(logonArgs(server) << "filelink"
                                     << "7002"
                                     << "Prüf liste/../x?.txt");
        QCOMPARE(r.exitCode, 0);
        // The label has to stay a single path segment: an unescaped / would split it and let ..
        // climb a directory, and an unescaped ? would start the query early. So ü becomes %C3%BC,
        // the blank %20, / %2F and ? %3F.
        QCOMPARE(r.out.trimmed(),
            (server.base()
                + QStringLiteral("modules/file/action.php/Pr%C3%BCf%20liste%2F..%2Fx%3F.txt"
                                 "?SK_SESSION=4cf72b76b9a9be5f7f47904434919fd1&id=7002"))
                .toUtf8());
        // Every run logs off at its end, with its own session...
        QCOMPARE(server.paths().count(QStringLiteral("logoff")), 2);
        // The last call is the logoff of the second run. It must carry the session from the logon
        // reply, or the server could not tell which one to end.
        QVERIFY(server.calls().last().body.contains("<sessionId"));
        QVERIFY(server.calls().last().body.contains("4cf72b76b9a9be5f7f47904434919fd1"));
        // ...unless the session is to outlive it, as the printed file URL needs.
        r = runCli(logonArgs(server) << "--keep-session"
                                     << "filelink"
                                     << "7002"
                                     << "x.txt");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("SK_SESSION=4cf72b76b9a9be5f7f47904434919fd1"));
        // Still 2, from the two runs before: the third one sent no logoff.
        QCOMPARE(server.paths().count(QStringLiteral("logoff")), 2);
        // A refused logon has no session to end.
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon-refused.xml")) });
        r = runCli(logonArgs(server) << "logon");
        // A refusal has an exit code of its own, so a script can tell it from a fault (2) and from
        // wrong usage (64).
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(server.paths().count(QStringLiteral("logoff")), 2);
    }

    void callAnyOperation()
    {
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        // Arguments of call arrive as text and are converted to the types that the operation
        // declares; 102 has to become an int here. The outcomes test shows what happens when that
        // can't be done.
        const Run r = runCli(logonArgs(server) << "call"
                                               << "getUser"
                                               << "102");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(
            canonicalXml(server.calls().at(1).body), canonicalXml(data(QStringLiteral("php/request-getUser.xml"))));
        QCOMPARE(json(r.out).toObject().value("lastName").toString(), QStringLiteral("Müller"));
    }

    // Sorts the ways a run can fail by exit code: 3 for a refused logon, 2 for a fault or an
    // unreadable reply, 64 for a command that doesn't fit the operation it names.
    void outcomes_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("logonReply");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrPart");
        // clang-format off
        QTest::newRow("refused") << QStringList { "tree", "0" } << "php/logon-refused.xml" << 3 << "logon refused";
        // The expected text comes from the body of the fault, so the program has to read the body
        // of an HTTP 500 reply and not just report the status.
        QTest::newRow("fault") << QStringList { "tree", "999" } << "php/logon.xml" << 2 << "Unknown node 999";
        // The reply comes with status 200 but breaks off in the middle, and is reported like a
        // fault, not as a refused logon.
        QTest::newRow("fault at logon") << QStringList { "logon" } << "hostile-truncated.xml" << 2 << "truncated";
        QTest::newRow("call: unknown operation")
            << QStringList { "call", "nosuch" } << "php/logon.xml" << 64 << "no operation nosuch";
        QTest::newRow("call: wrong type")
            << QStringList { "call", "getUser", "abc" } << "php/logon.xml" << 64 << "must be of type int";
        // getTree takes two arguments and gets one, so this run ends before the getTree reply set
        // up below is asked for.
        QTest::newRow("call: wrong count")
            << QStringList { "call", "getTree", "1" } << "php/logon.xml" << 64 << "takes 2 argument(s)";
        // clang-format on
    }

    void outcomes()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, logonReply);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrPart);
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(logonReply) });
        // Set up for every row, but only the "fault" row gets as far as asking for it.
        server.replies.insert(QStringLiteral("getTree"), { 500, data(QStringLiteral("php/getTree-unknown.xml")) });
        const Run r = runCli(logonArgs(server) + command);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(stderrPart.toUtf8()), r.err.constData());
        // Even though the command was tree, a refused run prints the logon reply, whose session id
        // "0" marks the refusal. The other failures have no such check on their output.
        if (exitCode == 3)
            QCOMPARE(json(r.out).toObject().value("sessionId").toString(), QStringLiteral("0"));
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Kept apart so that rows can leave it out or combine it: most rows are a complete command
        // line with a single mistake.
        const QStringList pw { "--password-env", "SK_TEST_PW" };
        // clang-format off
        QTest::newRow("no arguments") << QStringList();
        // Nothing is set up to answer at these addresses; each row has to be rejected on its
        // arguments alone.
        QTest::newRow("no user") << (QStringList { "--url", "http://127.0.0.1:1/sk2/" } + pw + QStringList { "logon" });
        QTest::newRow("no password") << QStringList { "--url", "http://127.0.0.1:1/sk2/", "--user", "a", "logon" };
        QTest::newRow("two passwords") << (QStringList {
                                               "--url", "http://127.0.0.1:1/", "--user", "a", "--password-stdin" }
            + pw + QStringList { "logon" });
        // The option is there but names a variable that doesn't exist. This must count as a
        // mistake, not as an empty password.
        QTest::newRow("unset variable") << QStringList { "--url", "http://127.0.0.1:1/", "--user", "a",
            "--password-env", "SK_NOT_SET_ANYWHERE", "logon" };
        // Well-formed as a URL, but with the file scheme, so it can't be the address of a server.
        QTest::newRow("not a url") << (QStringList { "--url", "file:///etc/passwd", "--user", "a" } + pw
            + QStringList { "logon" });
        QTest::newRow("unknown command") << (QStringList { "--url", "http://127.0.0.1:1/", "--user", "a" } + pw
            + QStringList { "fly" });
        QTest::newRow("tree without id") << (QStringList { "--url", "http://127.0.0.1:1/", "--user", "a" } + pw
            + QStringList { "tree" });
        QTest::newRow("tree id not a number")
            << (QStringList { "--url", "http://127.0.0.1:1/", "--user", "a" } + pw + QStringList { "tree", "x" });
        // The type "all" is not known, whereas the search test passes "both".
        QTest::newRow("bad search type") << (QStringList { "--url", "http://127.0.0.1:1/", "--user", "a" } + pw
            + QStringList { "search", "x", "all" });
        // clang-format on
        const QStringList logon { "--url", "http://127.0.0.1:1/", "--user", "a", "--password-env", "SK_TEST_PW" };
        // clang-format off
        QTest::newRow("timeout not a number") << (logon + QStringList { "--timeout", "soon", "logon" });
        QTest::newRow("timeout of 0") << (logon + QStringList { "--timeout", "0", "logon" });
        // A day has 24 * 3600 = 86400 seconds, so 86401 is the first value beyond it.
        QTest::newRow("deadline of more than a day") << (logon + QStringList { "--deadline", "86401", "logon" });
        // Whether logon is read as the value or as the command, the other one is then missing.
        QTest::newRow("deadline without a value") << (logon + QStringList { "--deadline", "logon" });
        // The password itself is not accepted as an argument; it is named by a variable or read
        // from standard input.
        QTest::newRow("unknown option") << (QStringList {
                                                "--url", "http://127.0.0.1:1/", "--user", "a", "--password", "pw" }
            + QStringList { "logon" });
        // clang-format on
    }

    void badUsage()
    {
        QFETCH(QStringList, arguments);
        const Run r = runCli(arguments);
        QCOMPARE(r.exitCode, 64);
        // The usage text goes to standard error and standard output stays empty, so a program
        // reading JSON from a pipe never receives help text in its place.
        QVERIFY(r.err.contains("Usage: skarnel-cli"));
        QVERIFY(r.out.isEmpty());
    }

    // Tests the writer directly, without a process or server: a stored reply is decoded and
    // written back as JSON, so the exact text can be compared, including the order of keys and
    // what is left out.
    void jsonWriter()
    {
        // The decoder has to be told which type to expect. It is taken from the description of the
        // operation, so the test follows that description if it changes.
        const OperationInfo *op = _Super_Sk::operation(u"getTree");
        SoapReplyDecoder::ResultType type;
        type.kind = op->resultKind;
        type.recordType = op->resultType;
        ServiceFault fault;
        const QVariant tree = SoapReplyDecoder::decode(data(QStringLiteral("doclit-getTree.xml")), type, &fault);
        // Checked first, because a failed decode would otherwise show up below only as puzzling
        // differences in the text.
        QVERIFY(!fault.isFault());
        // An indent of 0 gives the one-line form that the comparisons below expect. In the label
        // the character reference &#8211; stays as sent, while displayLabel holds the dash itself.
        const QByteArray text = RecordJson::write(tree, 0);
        QVERIFY(text.startsWith("{\"style\":[{\"id\":2,\"lineColor\":0,\"bgColor\":2046559,\"depth\":true,"));
        // never-sent doubles (NaN) and absent strings are left out; sent empty strings stay
        QVERIFY(
            text.contains("\"label\":\"Offer &#8211; contract\",\"displayLabel\":\"Offer \u2013 contract\",\"id\":212,"
                          "\"style\":3,\"type\":\"column\",\"deftext\":false"));
        // An empty string that was sent is information and stays, unlike a null string, which is
        // left out of a record.
        QVERIFY(text.contains("\"info\":\"\",\"node\":["));
        // A value that stands alone can't be left out as a field can, so an invalid variant
        // becomes null; so does the null string inside the list below, which keeps the positions
        // of its neighbours.
        QCOMPARE(RecordJson::write(QVariant()), QByteArray("null"));
        QCOMPARE(
            RecordJson::write(QVariant(QVariantList { 1, QString(), "a\"b" }), 0), QByteArray("[1,null,\"a\\\"b\"]"));
    }
};

// Creates a QCoreApplication, which the event loop, QProcess and applicationDirPath() need, and
// requires no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
