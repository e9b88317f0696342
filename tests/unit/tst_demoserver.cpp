// The demo server over real HTTP: the file action's checks, fault injection, content loading,
// session expiry and the handling of bad requests.

#include "DemoContentGenerator.h"
#include "DemoPassword.h"
#include "DemoServer.h"
#include "SoapReplyWriter.h"
#include "WsdlSchema.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The published contract, as the server reads it.
bool readContract(WsdlSchema &schema)
{
    QFile contract(QStringLiteral(SKARNEL_SOURCE_DIR "/contract/sk.wsdl"));
    if (!contract.open(QIODevice::ReadOnly))
        return false;
    QByteArray wsdl = contract.readAll();
    // The contract is a template, so its placeholders need values before parsing. The tests that
    // build a SoapReplyWriter pass the same "urn:test" as namespace.
    wsdl.replace("@TARGET_NAMESPACE@", "urn:test").replace("@ENDPOINT@", "http://127.0.0.1/");
    QString failure;
    if (!schema.parse(wsdl, &failure)) {
        qWarning("contract: %s", qPrintable(failure));
        return false;
    }
    // Guards against a parse that succeeds but loses operations. Adding an operation to the
    // contract, or removing one, means changing this number too.
    return schema.operationNames().size() == 19;
}

// What a test keeps of a reply after the reply object is gone. Status 0 means that no HTTP status
// arrived, as when the connection was closed without an answer.
struct Response
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Builds an rpc-style SOAP 1.1 call. Operation and arguments are inserted as they stand, so text
// in them must already be escaped; the tests with damaged input make use of that.
QByteArray envelope(const QByteArray &operation, const QByteArray &arguments)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:"
        + operation + '>' + arguments + "</ns1:" + operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The standard call of these tests. It needs no session, so a 200 for node 1000 also serves as
// proof that a server is still working after rough treatment.
QByteArray getTreeCall(int node)
{
    return envelope("getTree",
        "<nodeId xsi:type=\"xsd:int\">" + QByteArray::number(node)
            + "</nodeId><recursive xsi:type=\"xsd:boolean\">true</recursive>");
}

// Reads through to the end of the document or the first error; atEnd turns true in both cases, so
// the loop also ends on broken input.
bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

const QString DEMO_CONTENT = QStringLiteral(SKARNEL_SOURCE_DIR "/server/content/demo.xml");

} // namespace

// Drives demo servers that run inside the test process, one or more per test. Because of that, the
// helpers wait by running the event loop (QSignalSpy, qWait, the QTRY macros) instead of blocking,
// or the server could not answer. get, soap and logon go through QNetworkAccessManager, while
// rawSoap and requestsOnTheWire use a plain socket where the exact bytes or the closing of the
// connection matter. Tests whose names end in _data supply the rows for the function of the same
// name.
class TestDemoServer : public QObject
{
    Q_OBJECT

private:
    QNetworkAccessManager m_nam;

    // Waits up to 10 s for the reply and takes it over: it is deleted later, so the caller must
    // not use the pointer afterwards. After a timeout the result holds whatever had arrived by
    // then.
    Response wait(QNetworkReply *reply)
    {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished sends no second signal, and waiting for one would cost
        // the full 10 s.
        if (!reply->isFinished())
            finished.wait(10000);
        Response r;
        // Without an HTTP status the attribute is invalid and toInt gives 0.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.body = reply->readAll();
        r.error = reply->error();
        reply->deleteLater();
        return r;
    }

    Response get(const QUrl &url) { return wait(m_nam.get(QNetworkRequest(url))); }

    // An HTTP error is not treated as a failure here. Faults come with status 500, and the tests
    // read status and body alike.
    Response soap(DemoServer &server, const QByteArray &body)
    {
        QNetworkRequest request(server.baseUrl().resolved(QUrl(QStringLiteral("classes/Soap/FrontEnd.php"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        return wait(m_nam.post(request, body));
    }

    // Returns the session identifier from the reply. A refused logon yields "0", and a reply
    // without the element yields an empty string, so a test has to look at the value to know that
    // it is logged on.
    QString logon(DemoServer &server, const QByteArray &user = "demo", const QByteArray &password = "demo")
    {
        const Response r = soap(server,
            envelope("logon",
                "<domain>DEMO</domain><username>" + user + "</username><password>" + password + "</password>"));
        static const QRegularExpression id(QStringLiteral("<sessionId xsi:type=\"xsd:string\">([^<]*)</sessionId>"));
        return id.match(QString::fromUtf8(r.body)).captured(1);
    }

    std::unique_ptr<DemoServer> startServer(DemoServerOptions options = {})
    {
        // The shipped demo content is filled in only when the caller chose neither a file nor a
        // synthetic tree. A test of the server's own default therefore has to create the
        // DemoServer itself.
        if (options.contentFile.isEmpty() && options.syntheticNodes == 0)
            options.contentFile = DEMO_CONTENT;
        auto server = std::make_unique<DemoServer>(options);
        QString error;
        if (!server->start(&error)) {
            // Returns nullptr after the warning, and callers check for it. The warning fails the
            // test on its own as well, through the rule set in init.
            qWarning("cannot start the demo server: %s", qPrintable(error));
            return nullptr;
        }
        return server;
    }

    // A SOAP call over a plain socket, without QNetworkAccessManager's resending of requests whose
    // connection closed: the bytes the server sent before it closed the connection.
    QByteArray rawSoap(DemoServer &server, const QByteArray &body)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        // The two error texts differ from an empty result on purpose: an empty result means that
        // the server closed the connection without sending a byte, which the drop tests expect.
        if (!socket.waitForConnected(5000))
            return "not connected";
        // Content-Length has to match the body exactly, since it tells the server where the
        // request ends.
        socket.write("POST " + server.baseUrl().path().toUtf8()
            + "classes/Soap/FrontEnd.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Content-Type: text/xml; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        // The state is looked at first because a connection that is already closed would not
        // signal disconnected again.
        if (socket.state() == QAbstractSocket::ConnectedState && !closed.wait(10000))
            return "still connected";
        // Adds what may still lie in the socket's buffer after the last readyRead.
        return received + socket.readAll();
    }

    QUrl fileUrl(DemoServer &server, const QString &label, const QString &session, const QString &id)
    {
        // Built as the client builds it: label and session inserted verbatim.
        return QUrl(server.baseUrl().toString() + QStringLiteral("modules/file/action.php/") + label
            + QStringLiteral("?SK_SESSION=") + session + QStringLiteral("&id=") + id);
    }

private slots:
    // Makes any warning logged during a test fail it. Set before each test, because Qt Test drops
    // the pattern when a test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void fileAction_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("session"); // "live", "none", "bogus" or "ended"
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");

        // clang-format off
        QTest::newRow("pdf") << "Price list 2026.pdf" << "live" << "8002" << 200 << QByteArray("application/pdf");
        QTest::newRow("text with a non-ASCII label") << "Prüfprotokoll Wareneingang.txt" << "live" << "8019" << 200
                                                     << QByteArray("text/plain; charset=utf-8");
        // The encoded and the plain form of a label must lead to the same file.
        QTest::newRow("percent-encoded label") << "Price%20list%202026.pdf" << "live" << "8002" << 200
                                               << QByteArray("application/pdf");
        QTest::newRow("no session") << "Price list 2026.pdf" << "none" << "8002" << 403 << QByteArray();
        QTest::newRow("unknown session") << "Price list 2026.pdf" << "bogus" << "8002" << 403 << QByteArray();
        QTest::newRow("ended session") << "Price list 2026.pdf" << "ended" << "8002" << 403 << QByteArray();
        QTest::newRow("unknown id") << "Price list 2026.pdf" << "live" << "8999" << 404 << QByteArray();
        // The content has a link with this identifier but no file behind it, so a valid session
        // still gets 404.
        QTest::newRow("linked file that is missing") << "Old quality manual 2019.pdf" << "live" << "8099" << 404
                                                     << QByteArray();
        // The identifier exists, but the label has to be the one that belongs to it; the
        // identifier alone does not open the file.
        QTest::newRow("label of another file") << "Quality manual.pdf" << "live" << "8002" << 404 << QByteArray();
        QTest::newRow("path in the label") << "../../../../etc/passwd" << "live" << "8002" << 404 << QByteArray();
        QTest::newRow("id not a number") << "Price list 2026.pdf" << "live" << "abc" << 404 << QByteArray();
        // Fixes the order of the checks: the session comes before the file, so a caller without
        // one gets 403 and does not learn whether the identifier exists.
        QTest::newRow("unknown session and unknown id") << "x.pdf" << "bogus" << "1" << 403 << QByteArray();
        // clang-format on
    }

    void fileAction()
    {
        QFETCH(QString, label);
        QFETCH(QString, session);
        QFETCH(QString, id);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        auto server = startServer();
        QVERIFY(server);
        // Stays empty for "none", which sends the SK_SESSION parameter without a value.
        QString sessionId;
        if (session == QLatin1String("live") || session == QLatin1String("ended"))
            sessionId = logon(*server);
        // Has the shape of a real identifier, 32 hexadecimal digits, so it is refused for being
        // unknown and not for its form.
        if (session == QLatin1String("bogus"))
            sessionId = QStringLiteral("0123456789abcdef0123456789abcdef");
        // Logs on and off again, so that the identifier was once valid; the 403 expected
        // afterwards shows that it no longer is.
        if (session == QLatin1String("ended"))
            soap(*server, envelope("logoff", "<sessionId>" + sessionId.toLatin1() + "</sessionId>"));

        const Response r = get(fileUrl(*server, label, sessionId, id));
        QCOMPARE(r.status, status);
        if (status == 200) {
            QCOMPARE(r.contentType, contentType);
            if (contentType == "application/pdf") {
                // A PDF starts with its version line and ends with an end-of-file marker, so both
                // together show that the file arrived whole.
                QVERIFY(r.body.startsWith("%PDF-1."));
                QVERIFY(r.body.trimmed().endsWith("%%EOF"));
            } else {
                QVERIFY(QString::fromUtf8(r.body).contains(QStringLiteral("Prüfprotokoll")));
            }
        }
    }

    void sessionExpiresWhenIdle()
    {
        DemoServerOptions options;
        // Short enough for a quick test, but the pauses below depend on it: 150 ms must stay
        // clearly under it and 600 ms clearly over it.
        options.sessionIdleMs = 400;
        auto server = startServer(options);
        QVERIFY(server);
        const QString session = logon(*server);
        QCOMPARE(session.size(), 32);
        const QUrl url = fileUrl(*server, QStringLiteral("Quality manual.pdf"), session, QStringLiteral("8004"));
        // Each use counts as activity: used every 150 ms it outlives the idle time several times.
        for (int i = 0; i < 6; ++i) {
            // Six uses 150 ms apart span 900 ms, more than twice the 400 ms limit, while no single
            // pause reaches it. A limit counted from the logon would fail in the course of the
            // loop.
            QCOMPARE(get(url).status, 200);
            QTest::qWait(150);
        }
        QTest::qWait(600);
        QCOMPARE(get(url).status, 403);
        // Expired for good: neither a file nor a per-user call revives it.
        QCOMPARE(get(url).status, 403);
        // The same user can log on again after the expiry.
        QCOMPARE(logon(*server).size(), 32);
    }

    void sessionIdentifiersAreRandom()
    {
        auto server = startServer();
        QVERIFY(server);
        const QString a = logon(*server);
        const QString b = logon(*server);
        // The fixed shape of 32 lower-case hexadecimal digits is what other tests rely on when
        // they check an identifier by its length.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch());
        QVERIFY(a != b);
        // A wrong password and an unknown user get the same answer, "0", so the reply does not
        // tell which of the two was wrong.
        QCOMPARE(logon(*server, "demo", "wrong"), QStringLiteral("0"));
        QCOMPARE(logon(*server, "nobody", "demo"), QStringLiteral("0"));
    }

    void sessionsOpenedForTests()
    {
        auto server = startServer();
        QVERIFY(server);
        // An unknown user gets no session, which the null string shows. The count of 1 further
        // down confirms that this attempt left nothing behind.
        QCOMPARE(server->openSession(QStringLiteral("DEMO"), QStringLiteral("nobody")), QString());
        // The domain is given in small letters although the content spells it DEMO, so its case
        // must not matter here.
        const QString session = server->openSession(QStringLiteral("demo"), QStringLiteral("jmueller"));
        QCOMPARE(session.size(), 32);
        QCOMPARE(server->liveSessionCount(), 1);
        QCOMPARE(
            get(fileUrl(*server, QStringLiteral("Quality manual.pdf"), session, QStringLiteral("8004"))).status, 200);
        const Response r = soap(*server, envelope("logoff", "<sessionId>" + session.toLatin1() + "</sessionId>"));
        // The logoff reports true for a session opened without a logon call, so such a session is
        // as good as any other.
        QVERIFY(r.body.contains("<return xsi:type=\"xsd:boolean\">true</return>"));
        QCOMPARE(server->liveSessionCount(), 0);
    }

    void faultInjection_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("every");
        // clang-format off
        QTest::newRow("fail-every") << "fail" << 3;
        QTest::newRow("fault-every") << "fault" << 2;
        QTest::newRow("garbage-every") << "garbage" << 3;
        QTest::newRow("drop-every") << "drop" << 2;
        // clang-format on
    }

    void faultInjection()
    {
        QFETCH(QString, flag);
        QFETCH(int, every);
        DemoServerOptions options;
        // Just one kind of fault is switched on in a row, and 0 leaves the others off.
        options.failEvery = flag == QLatin1String("fail") ? every : 0;
        options.faultEvery = flag == QLatin1String("fault") ? every : 0;
        options.garbageEvery = flag == QLatin1String("garbage") ? every : 0;
        options.dropEvery = flag == QLatin1String("drop") ? every : 0;
        auto server = startServer(options);
        QVERIFY(server);

        // Runs through two full periods: with every = 3, calls 3 and 6 are disturbed and 1, 2, 4
        // and 5 must be answered normally.
        for (int call = 1; call <= 2 * every; ++call) {
            const bool injected = call % every == 0;
            if (flag == QLatin1String("drop")) {
                // Uses the plain socket because QNetworkAccessManager may send a request again
                // when its connection closes, which would shift the count of calls.
                const QByteArray received = rawSoap(*server, getTreeCall(1000));
                // A dropped call gets nothing at all, not even a status line.
                if (injected)
                    QCOMPARE(received, QByteArray());
                else
                    QVERIFY2(received.startsWith("HTTP/1.1 200 OK\r\n"), received.left(100).constData());
                continue;
            }
            const Response r = soap(*server, getTreeCall(1000));
            if (!injected) {
                QCOMPARE(r.status, 200);
                QVERIFY(r.body.contains("<ns1:getTreeResponse>"));
            } else if (flag == QLatin1String("fail")) {
                QCOMPARE(r.status, 500);
                // This kind is a bare HTTP error. The missing SOAP fault is what tells it apart
                // from the next kind, which has the same status.
                QVERIFY(!r.body.contains("Fault"));
            } else if (flag == QLatin1String("fault")) {
                QCOMPARE(r.status, 500);
                QVERIFY(r.body.contains("<faultcode>SOAP-ENV:Server</faultcode>"));
                QVERIFY(wellFormed(r.body));
            } else if (flag == QLatin1String("garbage")) {
                // Status and content type look like a good answer, and only the body is broken, so
                // a client can notice it no earlier than in parsing.
                QCOMPARE(r.status, 200);
                QCOMPARE(r.contentType, QByteArray("text/xml; charset=utf-8"));
                QVERIFY(!wellFormed(r.body));
            }
        }
        // Disturbed calls are counted too, and the exact number shows that no call was sent twice.
        QCOMPARE(server->requestCount(QStringLiteral("getTree")), 2 * every);
    }

    void delay()
    {
        DemoServerOptions options;
        options.delayMs = 300;
        auto server = startServer(options);
        QVERIFY(server);
        QElapsedTimer timer;
        timer.start();
        const Response r = soap(*server, getTreeCall(1000));
        QCOMPARE(r.status, 200);
        // Only the lower limit is checked, since a busy machine may take longer.
        QVERIFY2(timer.elapsed() >= 300, qPrintable(QString::number(timer.elapsed())));
    }

    void failNextCountsPerOperation()
    {
        auto server = startServer();
        QVERIFY(server);
        // Applies to the next two getTree calls only, so the third one below succeeds without any
        // reset.
        server->setFailNext(QStringLiteral("getTree"), 2, DemoServer::Failure::SoapFault);
        // Other operations are not affected.
        QVERIFY(!logon(*server).isEmpty());
        QCOMPARE(soap(*server, getTreeCall(1000)).status, 500);
        QCOMPARE(soap(*server, getTreeCall(1000)).status, 500);
        QCOMPARE(soap(*server, getTreeCall(1000)).status, 200);
        QCOMPARE(server->requestCount(QStringLiteral("getTree")), 3);
        QCOMPARE(server->requestCount(QStringLiteral("logon")), 1);
        // The count without a name covers all operations: one logon and three getTree calls, the
        // failed ones included.
        QCOMPARE(server->requestCount(), 4);
        // Arguments are recorded as text in the order of the call, so the node number and the flag
        // appear as "1000" and "true".
        QCOMPARE(server->lastRequestArguments(QStringLiteral("getTree")),
            QStringList({ QStringLiteral("1000"), QStringLiteral("true") }));

        // Sent over the plain socket for the same reason as in faultInjection: a repeated request
        // would no longer meet the failure, which is set for one call.
        server->setFailNext(QStringLiteral("searchNodes"), 1, DemoServer::Failure::Drop);
        QCOMPARE(rawSoap(*server,
                     envelope("searchNodes",
                         "<searchText>risk</searchText><searchType>info</searchType>"
                         "<maxResults>0</maxResults>")),
            QByteArray());
        // The arguments are recorded even when the call is made to fail.
        QCOMPARE(server->lastRequestArguments(QStringLiteral("searchNodes")),
            QStringList({ QStringLiteral("risk"), QStringLiteral("info"), QStringLiteral("0") }));
    }

    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("faultstring");
        QTest::addColumn<int>("status");
        // clang-format off
        QTest::newRow("not XML") << QByteArray("hello") << "Bad Request" << 500;
        QTest::newRow("empty") << QByteArray() << "Bad Request" << 500;
        // 200 bytes end inside the envelope's start tag, well before the body.
        QTest::newRow("truncated") << getTreeCall(1000).left(200) << "Bad Request" << 500;
        QTest::newRow("not an envelope") << QByteArray("<a><b/></a>") << "Bad Request: not a SOAP 1.1 envelope" << 500;
        QTest::newRow("empty body") << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                  "<e:Body/></e:Envelope>")
                                    << "Bad Request: no operation" << 500;
        // The entity would grow to just 4 x 10 = 40 characters, so the refusal has to come from
        // the DTD itself and not from a size limit.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                          "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><getUser>"
                          "<userId>&b;</userId></getUser></e:Body></e:Envelope>")
            << "Bad Request: DTDs are not accepted" << 500;
        // The fault repeats the operation's name as the caller sent it.
        QTest::newRow("unknown operation") << envelope("dropTables", "") << "Unknown operation dropTables" << 500;
        // Arguments are checked against the type the contract gives them, and the message names
        // the argument and quotes the value.
        QTest::newRow("integer argument not a number")
            << envelope("getTree", "<nodeId>abc</nodeId><recursive>true</recursive>") << "nodeId: \"abc\" is not an integer" << 500;
        QTest::newRow("boolean argument not a boolean")
            << envelope("registerVisit", "<nodeId>1000</nodeId><mainPage>maybe</mainPage>")
            << "mainPage: \"maybe\" is not a boolean" << 500;
        // clang-format on
        QByteArray deep = "<x>";
        // Opens 100 elements without closing them. The expected message is the one about
        // complexity, so the nesting must be refused before the reader reaches the end and finds
        // the tags unclosed.
        for (int i = 0; i < 100; ++i)
            deep += "<y>";
        // clang-format off
        QTest::newRow("nested too deeply") << envelope("getUser", deep) << "Bad Request: request too complex" << 500;
        // The padding alone is 2,097,152 bytes, twice the limit of 1,048,576. This is the one row
        // answered with 413 instead of 500, still with a SOAP fault in the body.
        QTest::newRow("too large") << envelope("getUser", "<userId>1</userId><pad>" + QByteArray(2 * 1024 * 1024, 'x') + "</pad>")
                                   << "Bad Request: request larger than 1048576 bytes" << 413;
        // getTree works without a session, but favourites belong to a user, so this call needs
        // one.
        QTest::newRow("favourite without a session") << envelope("addFavorite", "<nodeId>1000</nodeId>")
                                                     << "Not logged on" << 500;
        // clang-format on
    }

    void badRequests()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, faultstring);
        QFETCH(int, status);
        auto server = startServer();
        QVERIFY(server);
        const Response r = soap(*server, body);
        QCOMPARE(r.status, status);
        // Even the answer to a broken request must be proper XML, since some faults repeat parts
        // of that request.
        QVERIFY(wellFormed(r.body));
        // The closing tag is left out of the comparison on purpose: the fault may go on after the
        // expected text, as with "Bad Request" followed by details.
        QVERIFY2(r.body.contains("<faultcode>SOAP-ENV:Client</faultcode><faultstring>" + faultstring.toUtf8()),
            r.body.constData());
        // The server is still there.
        QCOMPARE(soap(*server, getTreeCall(1000)).status, 200);
    }

    // A request reaches the handler once it is whole, however it is cut into pieces on the way;
    // with a transfer coding its end shows only in the body, which the parser then reads as it
    // comes. Bytes after the one request a connection serves are not taken as a second one. A
    // request that could never be served is answered as soon as its head shows it, not when the
    // connection's lifetime ends. The server goes on serving either way.
    void requestsOnTheWire_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<int>("served");
        const QByteArray call = getTreeCall(1000);
        const QByteArray post = "POST /sk2/classes/Soap/FrontEnd.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: text/xml; charset=utf-8\r\n";
        // Ends with the blank line that closes the head, so the rows can cut a request exactly
        // between head and body or add further headers to post instead.
        const QByteArray head = post + "Content-Length: " + QByteArray::number(call.size()) + "\r\n\r\n";
        const QByteArray whole = head + call;
        QList<QByteArray> bytes;
        // Makes one piece of each byte of the head; the body follows in a single piece, as the row
        // is about the head.
        for (char c : head)
            bytes.append(QByteArray(1, c));
        bytes.append(call);
        // Two chunks and the closing one of length 0. Chunk sizes are written in hexadecimal, so
        // the first 100 bytes are announced as 64.
        const QByteArray chunks = QByteArray::number(100, 16) + "\r\n" + call.left(100) + "\r\n"
            + QByteArray::number(call.size() - 100, 16) + "\r\n" + call.mid(100) + "\r\n0\r\n\r\n";
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray tooLarge = "HTTP/1.1 413 Payload Too Large\r\n";
        // clang-format off
        QTest::newRow("at once") << QList<QByteArray> { whole } << ok << 1;
        QTest::newRow("head, then body") << QList<QByteArray> { head, call } << ok << 1;
        QTest::newRow("the head byte by byte") << bytes << ok << 1;
        QTest::newRow("the body's last byte alone") << QList<QByteArray> { whole.chopped(1), whole.right(1) } << ok << 1;
        // The first chunk takes 4 + 100 + 2 = 106 bytes with its size line and line end, so the
        // cut at 150 falls inside the second chunk.
        QTest::newRow("chunked") << QList<QByteArray> { post + "Transfer-Encoding: chunked\r\n\r\n" + chunks.left(150), chunks.mid(150) } << ok << 1;
        // Both requests go out in one write, yet only one may be counted and one answer may come
        // back.
        QTest::newRow("a second request after it") << QList<QByteArray> { whole + whole } << ok << 1;
        QTest::newRow("99,999,999,999 bytes announced, none sent")
            << QList<QByteArray> { post + "Content-Length: 99999999999\r\n\r\n" } << tooLarge << 0;
        // A length that no 64-bit integer can hold must still count as too large, and not as
        // missing or as some smaller number after an overflow.
        QTest::newRow("a length beyond 64 bits")
            << QList<QByteArray> { post + "Content-Length: 999999999999999999999999\r\n\r\n" } << tooLarge << 0;
        // The head has no closing blank line, so the server must answer on the size alone without
        // waiting for the end.
        QTest::newRow("a 20 MB header") << QList<QByteArray> { post + "X-Padding: " + QByteArray(20 * 1000 * 1000, 'a') }
                                        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large\r\n") << 0;
        // clang-format on
    }

    void requestsOnTheWire()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, statusLine);
        QFETCH(int, served);
        auto server = startServer();
        QVERIFY(server);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(5000));
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
        // Set up before the first write, so that a close during the sending is noticed as well.
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        for (const QByteArray &piece : pieces) {
            socket.write(piece);
            // Waiting runs the event loop, which sends the piece and lets the server read it
            // before the next one follows. The byte-by-byte row has far more than ten pieces and
            // gets 2 ms each to keep the test short.
            QTest::qWait(pieces.size() > 10 ? 2 : 50);
        }
        // Well below the 60 s after which a stalled connection is cut anyway.
        QTRY_VERIFY_WITH_TIMEOUT(received.contains("\r\n\r\n"), 5000);
        QVERIFY2(received.startsWith(statusLine), received.left(200).constData());
        QVERIFY(received.contains("Connection: close"));
        // Only a served request is followed up to the close; by then everything has arrived, so a
        // second answer would show in the count of status lines.
        if (served > 0) {
            QVERIFY(closed.count() > 0 || closed.wait(10000));
            QCOMPARE(received.count("HTTP/1.1 "), 1);
        }
        // Gives up what may still wait to be sent, such as the rest of the 20 MB header.
        socket.abort();
        // Requests refused on their head never reach an operation, so they are not counted.
        QCOMPARE(server->requestCount(), served);
        QCOMPARE(soap(*server, getTreeCall(1000)).status, 200);
    }

    // What a connection sets up goes with it: each used to leave its 60 s lifetime timer behind
    // (some 500 bytes for a minute after every request, 25,000 of them at 140 logon cycles a
    // second).
    void connectionsLeaveNothingBehind()
    {
        auto server = startServer();
        QVERIFY(server);
        // The objects are counted as children of this thread's event dispatcher, which is why the
        // test depends on the server running in the same thread.
        auto *dispatcher = QAbstractEventDispatcher::instance();
        QVERIFY(dispatcher);
        // Taken with the server already started, so what the server itself needs is not counted as
        // left behind.
        const qsizetype before = dispatcher->children().size();
        for (int i = 0; i < 50; ++i)
            QVERIFY(rawSoap(*server, getTreeCall(1000)).startsWith("HTTP/1.1 200 OK\r\n"));
        // One object left per connection would make 50 more. The margin of 5 allows for unrelated
        // objects, and the check is repeated because closed connections are cleaned up from the
        // event loop.
        QTRY_VERIFY2_WITH_TIMEOUT(dispatcher->children().size() < before + 5,
            qPrintable(QStringLiteral("%1 objects more").arg(dispatcher->children().size() - before)), 5000);
    }

    // Damaged requests, reproducibly: each is answered (a result or a fault), none stops the server.
    void mutatedRequestsAreAnswered()
    {
        auto server = startServer();
        QVERIFY(server);
        const QList<QByteArray> originals = {
            getTreeCall(1100),
            envelope(
                "searchNodes", "<searchText>lead</searchText><searchType>both</searchType><maxResults>0</maxResults>"),
            envelope("getLastFault", "<codes><item>400</item><item>500</item></codes>"),
        };
        // The fixed seed gives the same damage on every run, so a failure can be repeated.
        // Changing the order or number of the calls to random changes all requests after that
        // point.
        QRandomGenerator random(4711);
        for (int i = 0; i < 150; ++i) {
            // Takes the three originals in turn, which makes 50 damaged versions of each.
            QByteArray body = originals.at(i % originals.size());
            // One to four changes per request. A single change removes at most 8 bytes, so the
            // body, several hundred bytes long, is never empty and bounded always gets a positive
            // size.
            for (int n = 1 + random.bounded(4); n > 0; --n) {
                const int at = random.bounded(int(body.size()));
                switch (random.bounded(3)) {
                case 0:
                    body[at] = char(random.bounded(256));
                    break;
                case 1:
                    body.remove(at, 1 + random.bounded(8));
                    break;
                default:
                    // Repeats up to 12 bytes from elsewhere in the body, which tends to produce
                    // doubled or misplaced pieces of markup rather than mere noise.
                    body.insert(at, body.mid(random.bounded(int(body.size())), 12));
                }
            }
            const Response r = soap(*server, body);
            // Some changes do no harm, for instance inside a text value, so a normal answer is
            // allowed. Any other status, including 0 for no answer, fails the test.
            QVERIFY2(r.status == 200 || r.status == 500, qPrintable(QString::number(r.status)));
            QVERIFY(r.status == 200 || r.body.contains("<faultcode>"));
        }
        QCOMPARE(soap(*server, getTreeCall(1000)).status, 200);
    }

    void otherPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contains");
        // clang-format off
        QTest::newRow("WSDL") << "sk.wsdl" << 200 << QByteArray("classes/Soap/FrontEnd.php\"/>");
        // The endpoint gives out the contract only when asked for it with ?wsdl; a plain GET, as
        // in the next row, is refused with 405.
        QTest::newRow("WSDL from the endpoint") << "classes/Soap/FrontEnd.php?wsdl" << 200
                                                << QByteArray("<wsdl:service name=\"sk\">");
        QTest::newRow("GET on the endpoint") << "classes/Soap/FrontEnd.php" << 405 << QByteArray();
        QTest::newRow("launch page") << "flex/Skarnel.php" << 200
                                     << QByteArray("flex/Skarnel.php?domain=DEMO&amp;login=demo&amp;start=1000\"");
        // The values must come back still percent-encoded, or the & in u%26v would turn into a
        // separator. The separators themselves appear as &amp; because the link stands in HTML.
        QTest::newRow("launch page for a link") << "flex/Skarnel.php?domain=D%20X&login=u%26v&start=1210" << 200
                                                << QByteArray("flex/Skarnel.php?domain=D%20X&amp;login=u%26v&amp;start=1210\"");
        QTest::newRow("unknown path") << "index.php" << 404 << QByteArray();
        QTest::newRow("outside the base path") << "../other/sk.wsdl" << 404 << QByteArray();
        // clang-format on
    }

    void otherPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contains);
        auto server = startServer();
        QVERIFY(server);
        const Response r = get(QUrl(server->baseUrl().toString() + path));
        QCOMPARE(r.status, status);
        // Rows that expect an error carry an empty text, which every body contains, so for them
        // the status alone decides.
        QVERIFY2(r.body.contains(contains), r.body.left(400).constData());
        if (path == QLatin1String("sk.wsdl")) {
            QVERIFY(!r.body.contains("@ENDPOINT@"));
            QVERIFY(!r.body.contains("@TARGET_NAMESPACE@"));
            // The address must be that of the running server with its actual port, as a client
            // finds the endpoint from it.
            QVERIFY(r.body.contains(server->baseUrl().toString().toUtf8() + "classes/Soap/FrontEnd.php\"/>"));
        }
    }

    void malformedContentIsAClearError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // A valid user whose start node is 1, for rows that need to get past the checks on users.
        // Ten rounds keep the hashing quick.
        const QByteArray user = "<users><user id=\"1\" username=\"demo\" domain=\"DEMO\" startNode=\"1\" password=\""
            + DemoPassword::hash(QStringLiteral("demo"), 10).toLatin1() + "\"/></users>";
        // clang-format off
        QTest::newRow("not XML") << QByteArray("<skarnel-content><node id=\"1\">") << "line 1: Premature end of document";
        QTest::newRow("wrong root") << QByteArray("<content/>") << "the root element must be <skarnel-content>";
        QTest::newRow("no node") << QByteArray("<skarnel-content/>") << "the content has no <node>";
        QTest::newRow("duplicate id")
            << QByteArray("<skarnel-content>\n<node id=\"1\">\n<node id=\"2\"/>\n<node id=\"2\"/></node></skarnel-content>")
            << "line 4: identifier 2 is used twice";
        QTest::newRow("bad boolean") << QByteArray("<skarnel-content><node id=\"1\" writeable=\"yes\"/></skarnel-content>")
                                     << "writeable=\"yes\" is not true or false";
        QTest::newRow("bad number") << QByteArray("<skarnel-content><node id=\"x1\"/></skarnel-content>")
                                    << "id=\"x1\" is not a 32-bit integer";
        QTest::newRow("undefined style") << QByteArray("<skarnel-content><node id=\"1\" style=\"7\"/></skarnel-content>")
                                         << "element 1: style 7 is not defined";
        QTest::newRow("password in clear")
            << QByteArray("<skarnel-content><users><user id=\"1\" username=\"demo\" password=\"demo\" startNode=\"1\"/>"
                          "</users><node id=\"1\"/></skarnel-content>")
            << "user demo: password must be a hash";
        // Only node 2 exists, while the user starts at node 1.
        QTest::newRow("start node missing")
            << QByteArray("<skarnel-content>" + user + "<node id=\"2\"/></skarnel-content>")
            << "user demo: start node 1 does not exist";
        QTest::newRow("attached file missing")
            << QByteArray("<skarnel-content><files><file id=\"5\" label=\"a.pdf\" src=\"nothere.pdf\" "
                          "contentType=\"application/pdf\"/></files><node id=\"1\"/></skarnel-content>")
            << "file 5: cannot read nothere.pdf";
        QTest::newRow("unknown element") << QByteArray("<skarnel-content><nodes/></skarnel-content>")
                                         << "unexpected element <nodes>";
        // clang-format on
    }

    void malformedContentIsAClearError()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("content.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes the buffered text to disk before the server reads the file.
        file.close();

        DemoServerOptions options;
        options.contentFile = path;
        DemoServer server(options);
        QString error;
        QVERIFY(!server.start(&error));
        // The message starts with the file's path, so the reader knows which file to correct.
        QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!server.isRunning());
        // A failed start leaves the server as if it had never been started: not running and
        // without a port.
        QCOMPARE(server.port(), quint16(0));
    }

    void missingContentFile()
    {
        DemoServerOptions options;
        options.contentFile = QStringLiteral("/nonexistent/content.xml");
        DemoServer server(options);
        QString error;
        QVERIFY(!server.start(&error));
        QVERIFY2(error.startsWith(QStringLiteral("/nonexistent/content.xml: ")), qPrintable(error));
    }

    void portInUse()
    {
        auto first = startServer();
        QVERIFY(first);
        DemoServerOptions options;
        options.contentFile = DEMO_CONTENT;
        // The first server stays alive to the end of the test, so its port is certain to be taken.
        options.port = first->port();
        DemoServer second(options);
        QString error;
        QVERIFY(!second.start(&error));
        QVERIFY2(
            error.contains(QStringLiteral("cannot listen on 127.0.0.1 port %1").arg(first->port())), qPrintable(error));
    }

    void builtInContentWithoutAFile()
    {
        DemoServerOptions options;
        // Created directly, because startServer would fill in the demo file and so never reach the
        // built-in content.
        DemoServer server(options);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QCOMPARE(soap(server, getTreeCall(1000)).status, 200);
    }

    void syntheticTree()
    {
        QString error;
        // Generates the tree here to examine its nodes directly. The server below is told to make
        // one of the same size, and its reply is asked for by this tree's root.
        const auto content = DemoContentGenerator::generate(5000, &error);
        QVERIFY2(content, qPrintable(error));
        QCOMPARE(content->nodes.size(), 5000);
        // Every node hangs below the top; columns sit on process pages and carry bullets.
        int columns = 0;
        for (const auto &n : content->nodes) {
            // A node's path starts at the top of the tree, so a node that is cut off would show
            // another first identifier.
            QCOMPARE(content->pathIds(n.id).first(), content->rootId);
            if (n.type == QLatin1String("column")) {
                ++columns;
                QCOMPARE(content->nodes.value(n.parent).type, QStringLiteral("process"));
                QCOMPARE(n.bullets.size(), 3);
            }
        }
        // Makes sure that a good part of the 5000 nodes are columns with their bullets, so the
        // reply is not merely a list of plain nodes.
        QVERIFY(columns > 2000);
        DemoServerOptions options;
        options.syntheticNodes = 5000;
        auto server = startServer(options);
        QVERIFY(server);
        QVERIFY(!logon(*server).isEmpty());
        const Response r = soap(*server, getTreeCall(content->rootId));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains("<label xsi:type=\"xsd:string\">Synthetic map</label>"));
    }

    // The demo content with jmueller's password stored with the most rounds a stored form may
    // name, so that checking it takes a noticeable while (some 0.3 s, Qt's PBKDF2 some 2 s).
    QString slowLogonContent(QTemporaryDir &dir)
    {
        QFile source(DEMO_CONTENT);
        if (!source.open(QIODevice::ReadOnly))
            return {};
        QByteArray content = source.readAll();
        // Group 1 covers everything up to the opening quote of jmueller's password, and the rest
        // matches the old stored form, so only that value is replaced.
        static const QRegularExpression jmueller(
            QStringLiteral("(username=\"jmueller\" domain=\"DEMO\"\\s+password=\")[^\"]+"));
        const QString slow = DemoPassword::hash(QStringLiteral("slow-pw"), 1000000);
        // The \1 puts the captured attributes back in front of the new value; without it the user
        // name and domain would be lost.
        content = QString::fromUtf8(content).replace(jmueller, QStringLiteral("\\1") + slow).toUtf8();
        // Its attached documents are named relative to it.
        QFile::link(
            QFileInfo(DEMO_CONTENT).absolutePath() + QStringLiteral("/files"), dir.filePath(QStringLiteral("files")));
        // Leaving the function closes the file, so its content is on disk before a server reads
        // it. The folder belongs to the caller and has to outlive the server that uses it.
        QFile out(dir.filePath(QStringLiteral("slow.xml")));
        if (!content.contains(slow.toLatin1()) || !out.open(QIODevice::WriteOnly)
            || out.write(content) != content.size())
            return {};
        // Reached only if the new password is really in the text and all of it was written. In the
        // other cases the empty name tells the caller that preparing the content failed.
        return out.fileName();
    }

    // Sends the same request as soap but returns at once, so that a test can act while the answer
    // is outstanding. The reply goes to wait later, which also deletes it.
    QNetworkReply *postSoap(DemoServer &server, const QByteArray &body)
    {
        QNetworkRequest request(server.baseUrl().resolved(QUrl(QStringLiteral("classes/Soap/FrontEnd.php"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
        return m_nam.post(request, body);
    }

    // A logon's password check runs beside the event loop: other calls are answered meanwhile,
    // and the logon's answer comes when the check is done.
    void logonDoesNotHoldUpOtherCalls()
    {
        QTemporaryDir dir;
        DemoServerOptions options;
        options.contentFile = slowLogonContent(dir);
        QVERIFY(!options.contentFile.isEmpty());
        auto server = startServer(options);
        QVERIFY(server);
        QNetworkReply *logon = postSoap(*server,
            envelope("logon", "<domain>DEMO</domain><username>jmueller</username><password>slow-pw</password>"));
        // Makes sure that the server has taken the logon before the tree is asked for; otherwise
        // the tree could simply have arrived first and the test would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(QStringLiteral("logon")), 1, 5000);
        QVERIFY(!logon->isFinished());
        const Response tree = wait(postSoap(*server, getTreeCall(1000)));
        QCOMPARE(tree.status, 200);
        // Holds only while the check takes longer than a getTree call, which is why the content
        // has the slow password.
        QVERIFY2(!logon->isFinished(), "the logon was answered before a call that came after it");
        const Response r = wait(logon);
        QCOMPARE(r.status, 200);
        // A refused logon also has status 200, so the identifier must be looked at: "0" would mean
        // refused.
        QVERIFY(!r.body.contains("<sessionId xsi:type=\"xsd:string\">0</sessionId>"));
        QCOMPARE(server->liveSessionCount(), 1);
    }

    // A server stopped, or gone, while a password check is under way answers nothing more and
    // opens no session; the check's answer finds nothing it could touch.
    void stoppedDuringALogon_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("stopped") << false;
        QTest::newRow("destroyed") << true;
    }

    void stoppedDuringALogon()
    {
        QFETCH(bool, destroyed);
        QTemporaryDir dir;
        DemoServerOptions options;
        options.contentFile = slowLogonContent(dir);
        auto server = startServer(options);
        QVERIFY(server);
        QNetworkReply *logon = postSoap(*server,
            envelope("logon", "<domain>DEMO</domain><username>jmueller</username><password>slow-pw</password>"));
        // From here on the password check is under way, which is the moment the test wants to
        // interrupt.
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(QStringLiteral("logon")), 1, 5000);
        if (destroyed) {
            server.reset();
        } else {
            server->stop();
            QString error;
            // Starting again gives the late result of the check a running server it could wrongly
            // reach, which is harder than leaving the server stopped.
            QVERIFY2(server->start(&error), qPrintable(error)); // anew, on another port
        }
        const Response r = wait(logon);
        QVERIFY(r.error != QNetworkReply::NoError);
        // The connection ends without a status line, so the client sees a network error and not an
        // HTTP one.
        QCOMPARE(r.status, 0);
        // After reset the pointer is empty, and there is no server left to ask about sessions.
        if (server) {
            QTest::qWait(500); // the check's answer, had it gone anywhere
            QCOMPARE(server->liveSessionCount(), 0);
        }
    }

    void passwords()
    {
        // The password has characters that are special in XML, as the stored form is kept in an
        // XML attribute. A hundred rounds are plenty for a test and keep it fast.
        const QString stored = DemoPassword::hash(QStringLiteral("s3cr&t<pw>"), 100);
        QVERIFY(!stored.contains(QStringLiteral("s3cr")));
        QVERIFY(DemoPassword::verify(QStringLiteral("s3cr&t<pw>"), stored));
        // One character short must fail, so the whole password counts.
        QVERIFY(!DemoPassword::verify(QStringLiteral("s3cr&t<pw"), stored));
        QVERIFY(!DemoPassword::verify(QString(), stored));
        // The salt differs each time.
        QVERIFY(DemoPassword::hash(QStringLiteral("x"), 100) != DemoPassword::hash(QStringLiteral("x"), 100));
        // Text that is not a stored form is recognised as such, which is how the content loader
        // can refuse a password in clear.
        QVERIFY(!DemoPassword::isValidHash(QStringLiteral("demo")));
        // Has the right layout but names 0 rounds, so the numbers are checked and not just the
        // layout.
        QVERIFY(!DemoPassword::isValidHash(QStringLiteral("pbkdf2-sha256$0$00$00")));
        // The standard's key (PBKDF2-HMAC-SHA256 of "password" with the salt "salt", 4096 rounds),
        // so stored forms stay valid whichever implementation derives it.
        QVERIFY(DemoPassword::verify(QStringLiteral("password"),
            QStringLiteral(
                "pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a")));
    }

    // Every document link of the shipped demo opens, every internal link leads to a page, and the
    // pages have the shapes the app is shown with.
    void shippedContentIsConsistent()
    {
        QString error;
        const auto content = DemoContent::load(DEMO_CONTENT, &error);
        QVERIFY2(content, qPrintable(error));
        const auto *top = content->node(content->rootId);
        QVERIFY(top);
        QCOMPARE(top->type, QStringLiteral("mainpage"));
        QVERIFY(top->children.size() >= 8 && top->children.size() <= 12);
        QCOMPARE(content->findUser(QStringLiteral("DEMO"), QStringLiteral("demo"))->startNode, content->rootId);
        QVERIFY(DemoPassword::verify(
            QStringLiteral("demo"), content->findUser(QStringLiteral("DEMO"), QStringLiteral("demo"))->passwordHash));

        QSet<QString> linkTypes;
        int processPagesWithoutColumns = 0;
        // QVERIFY2 in a lambda leaves only the lambda. The failure is still recorded, but the
        // loops below go on to the next link.
        auto checkLink = [&](const DemoContent::Link &l, int where) {
            linkTypes.insert(l.type);
            if (l.type == QLatin1String("file") || l.type == QLatin1String("linkfile")) {
                // A file link either has its file or says openly that it is missing. The second
                // case is wanted, since fileAction asks for such a document and expects 404.
                const bool present = content->files.contains(l.id);
                QVERIFY2(present || l.status == QLatin1String("missing"), qPrintable(QString::number(where)));
                if (present)
                    QCOMPARE(l.label, content->files.value(l.id).label);
            } else if (l.status.startsWith(QLatin1String("@BASE@"))) {
                // Drops the six characters of @BASE@ and reads the start parameter from the rest.
                // A missing or unreadable number becomes 0, which the next line looks up like any
                // other node.
                const QString start = QUrlQuery(QUrl(l.status.mid(6))).queryItemValue(QStringLiteral("start"));
                QVERIFY2(content->node(start.toInt()), qPrintable(l.status));
            }
        };
        for (const auto &n : content->nodes) {
            for (const auto &l : n.links)
                checkLink(l, n.id);
            for (const auto &b : n.bullets) {
                if (b.link)
                    checkLink(*b.link, b.id);
            }
            if (n.type == QLatin1String("process")) {
                // A process page has either no columns at all or between three and eight; the
                // count of those without must be at least one, so that both shapes occur.
                if (n.children.isEmpty())
                    ++processPagesWithoutColumns;
                else
                    QVERIFY2(n.children.size() >= 3 && n.children.size() <= 8, qPrintable(QString::number(n.id)));
            }
        }
        for (const char *type : { "file", "linkfile", "http", "transaction" })
            QVERIFY2(linkTypes.contains(QLatin1String(type)), type);
        QVERIFY(processPagesWithoutColumns >= 1);
        bool flat = false, gradient = false, dark = false, light = false;
        // Each style sets one flag of each pair: the conditional expression picks the variable
        // that is then assigned.
        for (const auto &s : content->styles) {
            (s.depth ? gradient : flat) = true;
            // Takes red, green and blue from a 0xRRGGBB number and weighs them by how bright they
            // appear. White, 0xFFFFFF, gives 255 and counts as light; pure blue, 0x0000FF, gives
            // 0.114 x 255 = 29 and counts as dark.
            const int r = (s.bgColor >> 16) & 0xFF, g = (s.bgColor >> 8) & 0xFF, b = s.bgColor & 0xFF;
            (0.299 * r + 0.587 * g + 0.114 * b < 128 ? dark : light) = true;
        }
        QVERIFY(flat && gradient && dark && light);
    }

    void writerRejectsWhatTheContractLacks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("field not in the type") << "getUser" << QVariant(QVariantMap{{QStringLiteral("nickname"), 1}})
                                               << "field nickname is not in type User";
        // Keys are matched against the fields in name order: unknown names before, between and after them.
        QTest::newRow("unknown field sorting first")
            << "getUser" << QVariant(QVariantMap { { QStringLiteral("AAA"), 1 }, { QStringLiteral("ID"), 1 } })
            << "field AAA is not in type User";
        // The unknown adminx begins with the known admin and sorts right behind it, so comparing
        // only the beginnings of names would let it through.
        QTest::newRow("unknown field among known ones")
            << "getUser"
            << QVariant(QVariantMap { { QStringLiteral("ID"), 1 }, { QStringLiteral("admin"), true },
                   { QStringLiteral("adminx"), true }, { QStringLiteral("email"), QString() } })
            << "field adminx is not in type User";
        QTest::newRow("unknown field sorting last")
            << "getUser" << QVariant(QVariantMap { { QStringLiteral("username"), 1 }, { QStringLiteral("zzz"), 1 } })
            << "field zzz is not in type User";
        // The wrong field sits one level down, and the message must name the type of that inner
        // record, not that of the whole reply.
        QTest::newRow("field of another type")
            << "getTree"
            << QVariant(QVariantMap { { QStringLiteral("node"), QVariantMap { { QStringLiteral("shape"), 1 } } } })
            << "field shape is not in type Treenode";
        QTest::newRow("text for an integer") << "getUser" << QVariant(QVariantMap{{QStringLiteral("ID"), QStringLiteral("x")}})
                                             << "ID: x is not a 32-bit integer";
        // 2 to the power of 40 fits the variant's 64 bits but not the contract's 32, and must be
        // refused instead of being cut off to 0.
        QTest::newRow("integer out of range") << "getUser" << QVariant(QVariantMap{{QStringLiteral("ID"), qlonglong(1) << 40}})
                                              << "is not a 32-bit integer";
        QTest::newRow("record for a list") << "searchNodes" << QVariant(QVariantMap()) << "a list must be a QVariantList";
        QTest::newRow("list for a record") << "getTree" << QVariant(QVariantList()) << "a Tree must be a record";
        QTest::newRow("text for a boolean") << "logoff" << QVariant(QStringLiteral("yes")) << "not a boolean";
        QTest::newRow("unknown operation") << "getEverything" << QVariant(true) << "not in the WSDL";
        // clang-format on
    }

    void writerRejectsWhatTheContractLacks()
    {
        QFETCH(QString, operation);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        WsdlSchema schema;
        QVERIFY(readContract(schema));
        // The writer gets the schema that readContract filled; the schema is declared first and so
        // outlives it.
        const SoapReplyWriter writer(schema, QStringLiteral("urn:test"));
        QString message;
        // On an error nothing of the reply is handed out, not even the part before the faulty
        // field.
        QCOMPARE(writer.response(operation, value, &message), QByteArray());
        QVERIFY2(message.contains(error), qPrintable(message));
    }

    // What each kind of value becomes on the wire, as PHP writes it.
    void writerWritesValues_data()
    {
        QTest::addColumn<QVariantMap>("user");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("element");
        const QString text = QStringLiteral("text");
        // clang-format off
        QTest::newRow("plain text") << QVariantMap { { "username", text } } << "username"
                                    << QByteArray("<username xsi:type=\"xsd:string\">text</username>");
        QTest::newRow("markup escaped, quotes not")
            << QVariantMap { { "username", QStringLiteral("<p>a & \"b\" 'c'</p>") } } << "username"
            << QByteArray("<username xsi:type=\"xsd:string\">&lt;p&gt;a &amp; \"b\" 'c'&lt;/p&gt;</username>");
        QTest::newRow("non-ASCII as UTF-8, escaped too")
            << QVariantMap { { "username", QString::fromUtf8("J\xc3\xbcrgen & \xe2\x82\xac \xf0\x9f\x98\x80<") } }
            << "username"
            << QByteArray("<username xsi:type=\"xsd:string\">J\xc3\xbcrgen &amp; \xe2\x82\xac "
                          "\xf0\x9f\x98\x80&lt;</username>");
        QTest::newRow("only escapes") << QVariantMap { { "username", QStringLiteral("&&<>") } } << "username"
                                      << QByteArray("<username xsi:type=\"xsd:string\">&amp;&amp;&lt;&gt;</username>");
        // Empty, null and missing text all become the same empty element, so a client cannot tell
        // them apart.
        QTest::newRow("empty text") << QVariantMap { { "username", QString("") } } << "username"
                                    << QByteArray("<username xsi:type=\"xsd:string\"></username>");
        QTest::newRow("null text") << QVariantMap { { "username", QString() } } << "username"
                                   << QByteArray("<username xsi:type=\"xsd:string\"></username>");
        QTest::newRow("missing text") << QVariantMap {} << "username"
                                      << QByteArray("<username xsi:type=\"xsd:string\"></username>");
        QTest::newRow("number as text") << QVariantMap { { "username", 42 } } << "username"
                                        << QByteArray("<username xsi:type=\"xsd:string\">42</username>");
        QTest::newRow("flag as text") << QVariantMap { { "username", true } } << "username"
                                      << QByteArray("<username xsi:type=\"xsd:string\">true</username>");
        QTest::newRow("integer") << QVariantMap { { "ID", 7 } } << "ID"
                                 << QByteArray("<ID xsi:type=\"xsd:int\">7</ID>");
        QTest::newRow("negative integer")
            << QVariantMap { { "ID", INT_MIN } } << "ID" << QByteArray("<ID xsi:type=\"xsd:int\">-2147483648</ID>");
        // A 64-bit variant is fine as long as its value fits 32 bits; with the row before it, this
        // covers both ends of the range.
        QTest::newRow("64-bit integer in range") << QVariantMap { { "ID", qlonglong(INT_MAX) } } << "ID"
                                                 << QByteArray("<ID xsi:type=\"xsd:int\">2147483647</ID>");
        QTest::newRow("integer from text")
            << QVariantMap { { "ID", QStringLiteral("12") } } << "ID" << QByteArray("<ID xsi:type=\"xsd:int\">12</ID>");
        QTest::newRow("missing integer") << QVariantMap {} << "ID" << QByteArray("<ID xsi:type=\"xsd:int\">0</ID>");
        QTest::newRow("flag") << QVariantMap { { "admin", true } } << "admin"
                              << QByteArray("<admin xsi:type=\"xsd:boolean\">true</admin>");
        QTest::newRow("missing flag") << QVariantMap {} << "admin"
                                      << QByteArray("<admin xsi:type=\"xsd:boolean\">false</admin>");
        // The number in brackets is the count of items, which SOAP arrays state in their start
        // tag. The items keep the order of the list, 3 before 1.
        QTest::newRow("list of integers")
            << QVariantMap { { "group", QVariantList { 3, 1 } } } << "group"
            << QByteArray("<group SOAP-ENC:arrayType=\"xsd:ur-type[2]\" xsi:type=\"ns1:resargs\">"
                          "<item xsi:type=\"xsd:int\">3</item><item xsi:type=\"xsd:int\">1</item></group>");
        QTest::newRow("list from texts") << QVariantMap { { "group", QStringList { "5" } } } << "group"
                                         << QByteArray(
                                                "<group SOAP-ENC:arrayType=\"xsd:ur-type[1]\" xsi:type=\"ns1:resargs\">"
                                                "<item xsi:type=\"xsd:int\">5</item></group>");
        QTest::newRow("empty list") << QVariantMap { { "group", QVariantList() } } << "group"
                                    << QByteArray(
                                           "<group SOAP-ENC:arrayType=\"xsd:ur-type[0]\" xsi:type=\"ns1:resargs\"/>");
        QTest::newRow("missing list") << QVariantMap {} << "group"
                                      << QByteArray(
                                             "<group SOAP-ENC:arrayType=\"xsd:ur-type[0]\" xsi:type=\"ns1:resargs\"/>");
        // An invalid variant under the key gives a nil element, whereas a missing key, as in the
        // row before, gives an empty list.
        QTest::newRow("nil list") << QVariantMap { { "group", QVariant() } } << "group"
                                  << QByteArray("<group xsi:nil=\"true\"/>");
        // clang-format on
    }

    void writerWritesValues()
    {
        QFETCH(QVariantMap, user);
        QFETCH(QString, field);
        QFETCH(QByteArray, element);
        WsdlSchema schema;
        QVERIFY(readContract(schema));
        const SoapReplyWriter writer(schema, QStringLiteral("urn:test"));
        QString error;
        const QByteArray reply = writer.response(QStringLiteral("getUser"), user, &error);
        QVERIFY2(!reply.isEmpty(), qPrintable(error));
        const QByteArray name = field.toUtf8();
        // The blank after the name keeps a short field name from matching a longer one that begins
        // with it.
        const qsizetype start = reply.indexOf("<" + name + ' ');
        QVERIFY2(start >= 0, reply.constData());
        const qsizetype tagEnd = reply.indexOf('>', start);
        // A tag ending in "/>" is the whole element. Otherwise the element runs to the end of its
        // closing tag, which is three characters longer than the name: "</ID>" has 2 + 3 = 5.
        const qsizetype end
            = reply.at(tagEnd - 1) == '/' ? tagEnd + 1 : reply.indexOf("</" + name + '>', start) + name.size() + 3;
        QCOMPARE(reply.mid(start, end - start), element);
        // Every field of the type, in the contract's order, whatever the value holds.
        QVERIFY(reply.contains("<return xsi:type=\"ns1:User\"><username xsi:type=\"xsd:string\">"));
        // Looks at the last field and at how the reply closes, the counterpart to username as the
        // first field above, even though a row sets at most one of the fields.
        QVERIFY(reply.contains("<language xsi:type=\"xsd:string\">")
            && reply.endsWith("</language></return></ns1:getUserResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n"));
    }

    void doubles_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        // clang-format off
        QTest::newRow("integer") << 1.0 << QByteArray("1");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        QTest::newRow("half") << 0.5 << QByteArray("0.5");
        // Numbers are rounded to 14 significant digits, which also turns the binary
        // 0.30000000000000004 of 0.1 + 0.2 into 0.3 further down.
        QTest::newRow("third") << 1.0 / 3 << QByteArray("0.33333333333333");
        QTest::newRow("two thirds") << 2.0 / 3 << QByteArray("0.66666666666667");
        QTest::newRow("sum with binary noise") << 0.1 + 0.2 << QByteArray("0.3");
        QTest::newRow("small") << 0.0001 << QByteArray("0.0001");
        // From here down the exponent form is used, while 0.0001 in the row before is still
        // written out. A mantissa without decimals gets ".0", hence 1.0E-5.
        QTest::newRow("smaller") << 0.00001 << QByteArray("1.0E-5");
        QTest::newRow("small with digits") << 0.000012345 << QByteArray("1.2345E-5");
        QTest::newRow("hundred") << 100.0 << QByteArray("100");
        QTest::newRow("14 digits") << 12345678901234.0 << QByteArray("12345678901234");
        // Too long for 14 digits, so it switches to the exponent form with an explicit plus sign,
        // whereas the 14-digit number before it is written in full.
        QTest::newRow("large") << 1e15 << QByteArray("1.0E+15");
        QTest::newRow("negative") << -2.5 << QByteArray("-2.5");
        // clang-format on
    }

    void doubles()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(SoapReplyWriter::formatDouble(value), text);
    }
};

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
