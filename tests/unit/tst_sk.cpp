// Sk against a real HTTP server on 127.0.0.1 that publishes the contract's WSDL.

#include <QtTest>

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "services/http/CallResponder.h"
#include "services/http/HostCheckEvent.h"
#include "services/http/Sk.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "services/valueObjects/User.h"
#include "tst_soap_support.h"
#include "utils/BlockerHandler.h"

using namespace SoapTest;

Q_DECLARE_METATYPE(ServiceFault::Kind)

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (type != QtDebugMsg && g_previous)
        g_previous(type, context, message);
}

QSharedPointer<Tree> treeWithNode(int id)
{
    auto tree = Tree::create();
    auto node = Treenode::create();
    node->setId(id);
    tree->setFieldValue(tree->recordType().indexOf(u"node"), QVariant::fromValue(RecordRef(node)));
    return tree;
}

} // namespace

class TestSk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<ServiceFault>();
        Record::registerMetaTypes();
    }
    void init() { BlockerHandler::reset(); }

    void constructedWithUrlAlone()
    {
        const QString url = QStringLiteral("http://127.0.0.1:%1/sk2/").arg(LoopbackServer::closedPort());
        Sk sk(url);
        QCOMPARE(sk.url(), url);
        QVERIFY(sk.username().isNull());
        QVERIFY(sk.password().isNull());
        Sk withUser(QStringLiteral("http://127.0.0.1:1/sk2/"), QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(withUser.username(), QStringLiteral("anna"));
        QCOMPARE(withUser.password(), QStringLiteral("pw"));
        QCOMPARE(withUser.connection()->wsdlUrl(), QUrl(QStringLiteral("http://127.0.0.1:1/sk2/sk.wsdl")));
        QCOMPARE(withUser.connection()->endpoint(),
            QUrl(QStringLiteral("http://127.0.0.1:1/sk2/classes/Soap/FrontEnd.php")));
    }

    // The call made right after construction waits for the WSDL, then goes to our endpoint (not
    // the WSDL's address) in the form PHP's SoapClient uses.
    void callHeldWhileTheWsdlLoads()
    {
        Server server;
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
        Sk sk(server.base());
        QCOMPARE(sk.connection()->wsdlState(), SoapConnection::WsdlState::Loading);
        AsyncToken *token = sk.logon(QStringLiteral("SKDOM"), QStringLiteral("anna"), QStringLiteral("Tulip-42"));
        QVERIFY(token);
        QCOMPARE(token->parent(), &sk);
        QSignalSpy result(token, &AsyncToken::result);
        QSignalSpy fault(token, &AsyncToken::fault);
        QCOMPARE(BlockerHandler::count(), 1);
        QVERIFY(result.wait());
        QCOMPARE(fault.count(), 0);
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(server.paths(), QStringList({ "/sk2/sk.wsdl", "logon" }));

        const auto response = qSharedPointerObjectCast<LogonResponse>(result.first().first().value<RecordRef>());
        QVERIFY(response);
        QCOMPARE(response->sessionId(), QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        QCOMPARE(response->userDataRef()->startNode(), 100);

        const Received sent = server.calls().first();
        QCOMPARE(sent.soapAction, QStringLiteral("\"urn:sk#logon\""));
        QVERIFY(sent.contentType.startsWith(QStringLiteral("text/xml")));
        QCOMPARE(canonicalXml(sent.body), canonicalXml(data(QStringLiteral("php/request-logon.xml"))));
    }

    // The WSDL decides the form: the same call goes out document/literal wrapped.
    void documentLiteralService()
    {
        Server server;
        server.wsdl = data(QStringLiteral("sk-doclit.wsdl"));
        server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("doclit-logon.xml")) });
        Sk sk(server.base());
        AsyncToken *token = sk.logon(QStringLiteral("SKDOM"), QStringLiteral("anna"), QStringLiteral("Tulip-42"));
        QSignalSpy result(token, &AsyncToken::result);
        QVERIFY(result.wait());
        const Received sent = server.calls().first();
        QCOMPARE(sent.soapAction, QStringLiteral("\"urn:sk:doclit/logon\""));
        QCOMPARE(canonicalXml(sent.body), canonicalXml(data(QStringLiteral("request-doclit-logon.xml"))));
        const auto response = qSharedPointerObjectCast<LogonResponse>(result.first().first().value<RecordRef>());
        QVERIFY(response);
        QCOMPARE(response->userDataRef()->ID(), 101);
    }

    void wsdlFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("wsdl");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<ServiceFault::Kind>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::addColumn<QString>("detailPart");
        // clang-format off
        QTest::newRow("404") << 404 << QByteArray("not here") << false << ServiceFault::Kind::Http << "HTTP 404"
                             << "HTTP 404 Not Found";
        QTest::newRow("not a wsdl") << 200 << QByteArray("<html><body>Welcome</body></html>") << false
                                    << ServiceFault::Kind::Wsdl << "not usable" << "The service description is not usable";
        QTest::newRow("connection refused") << 200 << QByteArray() << true << ServiceFault::Kind::Unreachable
                                            << "Could not load the service description" << "Cannot reach 127.0.0.1:";
        // clang-format on
    }

    // Every held call ends in a fault; the next call tries to load the WSDL again.
    void wsdlFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, wsdl);
        QFETCH(bool, refused);
        QFETCH(ServiceFault::Kind, kind);
        QFETCH(QString, messagePart);
        QFETCH(QString, detailPart);
        Server server;
        const QByteArray good = server.wsdl;
        server.wsdlStatus = status;
        server.wsdl = wsdl;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        const QString base
            = refused ? QStringLiteral("http://127.0.0.1:%1/sk2/").arg(LoopbackServer::closedPort()) : server.base();
        Sk sk(base);
        AsyncToken *first = sk.getUser(102);
        AsyncToken *second = sk.getTree(100, true);
        QSignalSpy firstFault(first, &AsyncToken::fault);
        QSignalSpy secondFault(second, &AsyncToken::fault);
        QCOMPARE(BlockerHandler::count(), 2);
        QVERIFY(firstFault.wait());
        QTRY_COMPARE(secondFault.count(), 1);
        const ServiceFault f = firstFault.first().first().value<ServiceFault>();
        QCOMPARE(f.kind(), kind);
        QVERIFY2(f.message().contains(messagePart), qPrintable(f.message()));
        QVERIFY2(f.detail().startsWith(detailPart), qPrintable(f.detail()));
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(sk.connection()->wsdlState(), SoapConnection::WsdlState::Failed);
        QVERIFY(server.calls().isEmpty());

        if (refused)
            return;
        server.wsdlStatus = 200;
        server.wsdl = good;
        AsyncToken *retry = sk.getUser(102);
        QSignalSpy retried(retry, &AsyncToken::result);
        QVERIFY(retried.wait());
        QCOMPARE(server.paths(), QStringList({ "/sk2/sk.wsdl", "/sk2/sk.wsdl", "getUser" }));
    }

    // A server whose certificate nobody vouches for is not talked to: the WSDL never loads.
    void untrustedCertificateIsRefused()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        Server server;
        server.http.sslSetup(QSslCertificate(data(QStringLiteral("selfsigned-cert.pem"))),
            QSslKey(data(QStringLiteral("selfsigned-key.pem")), QSsl::Rsa));
        const quint16 port = server.http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        Sk sk(QStringLiteral("https://127.0.0.1:%1/sk2/").arg(port));
        AsyncToken *token = sk.getUser(102);
        QSignalSpy fault(token, &AsyncToken::fault);
        QVERIFY(fault.wait());
        const ServiceFault f = fault.first().first().value<ServiceFault>();
        QCOMPARE(f.kind(), ServiceFault::Kind::Tls);
        QVERIFY2(f.detail().startsWith(QStringLiteral("The certificate of 127.0.0.1:%1 was refused").arg(port)),
            qPrintable(f.detail()));
        QVERIFY(server.log.isEmpty());
    }

    void twoCallsOutstanding()
    {
        Server server;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        server.replies.insert(QStringLiteral("getTree"), { 500, data(QStringLiteral("php/getTree-unknown.xml")) });
        Sk sk(server.base());
        AsyncToken *user = sk.getUser(102);
        AsyncToken *tree = sk.getTree(999, true);
        QCOMPARE(BlockerHandler::count(), 2);
        QList<int> countsAtDelivery;
        auto note = [&] { countsAtDelivery.append(BlockerHandler::count()); };
        connect(user, &AsyncToken::result, this, note);
        connect(tree, &AsyncToken::fault, this, note);
        QTRY_COMPARE(countsAtDelivery.size(), 2);
        // the blocker goes down only with the second reply, whichever comes first
        QCOMPARE(countsAtDelivery, QList<int>({ 1, 0 }));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<ServiceFault::Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("soap fault in HTTP 500") << 500 << data(QStringLiteral("php/getTree-unknown.xml"))
                                                << ServiceFault::Kind::Soap << "SOAP-ENV:Client" << "Unknown node 999";
        QTest::newRow("HTTP 500 without fault") << 500 << QByteArray("<b>Fatal error</b>: out of memory")
                                                << ServiceFault::Kind::Http << "HTTP" << "getTree failed: HTTP 500";
        QTest::newRow("HTTP 503 empty") << 503 << QByteArray() << ServiceFault::Kind::Http << "HTTP"
                                        << "getTree failed: HTTP 503";
        QTest::newRow("200 not xml") << 200 << QByteArray("Fatal error") << ServiceFault::Kind::Malformed
                                     << "Malformed" << "not well-formed";
        QTest::newRow("200 empty") << 200 << QByteArray() << ServiceFault::Kind::Malformed << "Malformed"
                                   << "getTree failed: the reply is empty";
        QTest::newRow("truncated") << 200 << data(QStringLiteral("hostile-truncated.xml"))
                                   << ServiceFault::Kind::Malformed << "Malformed" << "truncated";
        QTest::newRow("entities") << 200 << data(QStringLiteral("hostile-entities.xml"))
                                  << ServiceFault::Kind::Refused << "Refused" << "DTD";
        // clang-format on
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(ServiceFault::Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Server server;
        server.replies.insert(QStringLiteral("getTree"), { status, reply });
        Sk sk(server.base());
        AsyncToken *token = sk.getTree(999, true);
        QSignalSpy fault(token, &AsyncToken::fault);
        QSignalSpy result(token, &AsyncToken::result);
        QVERIFY(fault.wait());
        QCOMPARE(result.count(), 0);
        const ServiceFault f = fault.first().first().value<ServiceFault>();
        QCOMPARE(f.kind(), kind);
        QCOMPARE(f.code(), code);
        QVERIFY2(f.message().contains(message), qPrintable(f.message()));
        QCOMPARE(token->lastFault(), f);
        QCOMPARE(BlockerHandler::count(), 0);
    }

    void networkError()
    {
        Server server;
        Sk sk(server.base());
        QSignalSpy loaded(sk.connection(), &SoapConnection::wsdlLoaded);
        QVERIFY(loaded.wait());
        sk.connection()->setEndpoint(
            QUrl(QStringLiteral("http://127.0.0.1:%1/x.php").arg(LoopbackServer::closedPort())));
        AsyncToken *token = sk.getUser(1);
        QSignalSpy fault(token, &AsyncToken::fault);
        QVERIFY(fault.wait());
        const ServiceFault f = fault.first().first().value<ServiceFault>();
        QCOMPARE(f.kind(), ServiceFault::Kind::Unreachable);
        QVERIFY2(f.detail().startsWith(QStringLiteral("Cannot reach 127.0.0.1:")), qPrintable(f.detail()));
        QCOMPARE(BlockerHandler::count(), 0);
    }

    void replyOverTheSizeLimit()
    {
        Server server;
        server.replies.insert(QStringLiteral("getTree"), { 200, data(QStringLiteral("php/getTree-process.xml")) });
        Sk sk(server.base());
        SoapConnection::Limits limits;
        limits.maxReplyBytes = 4096;
        sk.connection()->setLimits(limits);
        AsyncToken *token = sk.getTree(210, true);
        QSignalSpy fault(token, &AsyncToken::fault);
        QVERIFY(fault.wait());
        const ServiceFault f = fault.first().first().value<ServiceFault>();
        QCOMPARE(f.kind(), ServiceFault::Kind::Refused);
        QVERIFY2(f.message().contains(QStringLiteral("larger than 4096 bytes")), qPrintable(f.message()));
    }

    // Even a call that fails at once reports later, so handlers attached after the call hear it.
    void deliveryIsNeverSynchronous()
    {
        Server server;
        Sk sk(server.base());
        QSignalSpy loaded(sk.connection(), &SoapConnection::wsdlLoaded);
        QVERIFY(loaded.wait());
        AsyncToken *token = sk.invoke(QStringLiteral("getTree"), { QStringLiteral("not a number"), true });
        QSignalSpy fault(token, &AsyncToken::fault);
        AsyncToken *unknown = sk.invoke(QStringLiteral("noSuchOperation"), {});
        QSignalSpy unknownFault(unknown, &AsyncToken::fault);
        QCOMPARE(fault.count(), 0);
        QVERIFY(fault.wait());
        QCOMPARE(fault.first().first().value<ServiceFault>().kind(), ServiceFault::Kind::Usage);
        QTRY_COMPARE(unknownFault.count(), 1);
        QVERIFY(unknownFault.first().first().value<ServiceFault>().message().contains(u"noSuchOperation"));
        QVERIFY(server.calls().isEmpty());
    }

    void tokensAreDeletedAfterDelivery()
    {
        Server server;
        server.replies.insert(QStringLiteral("logoff"),
            { 200,
                QByteArrayLiteral(
                    "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><logoffResponse>"
                    "<return>true</return></logoffResponse></e:Body></e:Envelope>") });
        Sk sk(server.base());
        QPointer<AsyncToken> token = sk.logoff(QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1"));
        QVariant seen;
        connect(token, &AsyncToken::result, this, [&] { seen = token->lastResult(); });
        QTRY_VERIFY(!token);
        QCOMPARE(seen, QVariant(true));
    }

    void droppedClientTakesItsBlockersDown()
    {
        Server server;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        auto *sk = new Sk(server.base());
        QPointer<AsyncToken> token = sk->getUser(102);
        QCOMPARE(BlockerHandler::count(), 1);
        delete sk;
        QVERIFY(!token);
        QCOMPARE(BlockerHandler::count(), 0);
        QTest::qWait(50); // the server's late reply must find nobody
    }

    // A page asked for in the background never covers the screen, and going away with its
    // client takes down only the blockers that foreground calls raised.
    void backgroundCallsLeaveTheBlockerAlone()
    {
        Server server;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        server.replies.insert(QStringLiteral("getTree"), { 200, data(QStringLiteral("php/getTree-main.xml")) });
        {
            Sk sk(server.base());
            AsyncToken *page = sk.getTreeInBackground(100);
            QCOMPARE(BlockerHandler::count(), 0);
            QSignalSpy result(page, &AsyncToken::result);
            QVERIFY(result.wait(5000));
            QCOMPARE(BlockerHandler::count(), 0);
        }
        auto *sk = new Sk(server.base());
        BlockerHandler::addBlocker(); // someone else's wait, which must outlive the client
        sk->getTreeInBackground(100);
        sk->getUser(102);
        QCOMPARE(BlockerHandler::count(), 2);
        delete sk;
        QCOMPARE(BlockerHandler::count(), 1);
    }

    // A handler may drop the client that delivers to it, as a logon that replaces the session
    // drops the client of the one before.
    void handlerDropsTheClient()
    {
        Server server;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        auto *sk = new Sk(server.base());
        QPointer<Sk> alive(sk);
        AsyncToken *token = sk->getUser(102);
        connect(token, &AsyncToken::result, this, [sk] { delete sk; });
        QTRY_VERIFY(!alive);
        QCOMPARE(BlockerHandler::count(), 0);
    }

    // A caller that no longer wants an answer drops its call: its blocker goes at once, not when
    // the server answers, nothing is delivered, and the other calls go on.
    void abandonedCallDeliversNothing_data()
    {
        QTest::addColumn<bool>("sent");
        // clang-format off
        QTest::newRow("held for the WSDL") << false;
        QTest::newRow("sent, server silent") << true;
        // clang-format on
    }

    void abandonedCallDeliversNothing()
    {
        QFETCH(bool, sent);
        Server server;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        Sk sk(server.base());
        LoopbackServer silent;
        QVERIFY(silent.isListening());
        if (sent) {
            QSignalSpy loaded(sk.connection(), &SoapConnection::wsdlLoaded);
            QVERIFY(loaded.wait());
        }
        QPointer<AsyncToken> user = sk.getUser(102);
        QPointer<AsyncToken> tree;
        if (sent) {
            // Only the page call goes to the server that never answers; the other one is answered
            // first, so that its blocker cannot go down while the page call is being dropped.
            QTRY_COMPARE(server.calls().size(), 1);
            QTRY_VERIFY(!user);
            sk.connection()->setEndpoint(QUrl(silent.url(QStringLiteral("/x.php"))));
        }
        tree = sk.getTree(1000, true);
        // Held for the WSDL, the other call is still out too.
        const int blockers = BlockerHandler::count();
        QCOMPARE(blockers, sent ? 1 : 2);
        QSignalSpy treeResult(tree, &AsyncToken::result);
        QSignalSpy treeFault(tree, &AsyncToken::fault);
        if (sent)
            QTRY_COMPARE(silent.openConnections(), 1);

        QVERIFY(sk.abandon(tree));
        QCOMPARE(BlockerHandler::count(), blockers - 1);
        QVERIFY(!sk.abandon(tree));
        QVERIFY(!sk.abandon(nullptr));
        QCOMPARE(BlockerHandler::count(), blockers - 1);
        if (sent) // the transfer is stopped, not left running
            QTRY_COMPARE(silent.openConnections(), 0);
        QTRY_VERIFY(!tree);
        QTRY_COMPARE(BlockerHandler::count(), 0);
        QVERIFY(!user);
        QCOMPARE(treeResult.count() + treeFault.count(), 0);
        QCOMPARE(sk.connection()->outstandingCalls(), 0);
        QCOMPARE(server.calls().size(), 1); // the dropped call never reached the server that answers

        // A background call raised no blocker, so dropping it takes none down.
        BlockerHandler::addBlocker(); // someone else's wait
        QVERIFY(sk.abandon(sk.getTreeInBackground(1000)));
        QCOMPARE(BlockerHandler::count(), 1);
    }

    void callResponderHearsOnlyItsToken()
    {
        Server server;
        server.replies.insert(QStringLiteral("getUser"), { 200, data(QStringLiteral("php/getUser.xml")) });
        server.replies.insert(QStringLiteral("getTree"), { 200, data(QStringLiteral("php/getTree-main.xml")) });
        Sk sk(server.base());
        CallResponder responder;
        QSignalSpy result(&responder, &CallResponder::result);
        AsyncToken *old = sk.getUser(102);
        responder.setToken(old);
        AsyncToken *current = sk.getTree(0, true);
        responder.setToken(current);
        QSignalSpy oldResult(old, &AsyncToken::result);
        QSignalSpy currentResult(current, &AsyncToken::result);
        QTRY_COMPARE(oldResult.count() + currentResult.count(), 2);
        QCOMPARE(result.count(), 1);
        // QML gets the record as a plain object; the responder keeps it alive
        auto *tree = qobject_cast<Tree *>(result.first().first().value<QObject *>());
        QVERIFY(tree);
        QTRY_VERIFY(!responder.token());
        QCOMPARE(qobject_cast<Tree *>(responder.qmlLastResult().value<QObject *>()), tree);
        QCOMPARE(tree->nodeRef()->id(), 100);
    }

    void pageTreeCache()
    {
        Sk sk(QStringLiteral("http://127.0.0.1:1/sk2/"));
        QVERIFY(!sk.getCachedTree(12));
        const auto first = treeWithNode(12);
        sk.cacheTree(first);
        QCOMPARE(sk.getCachedTree(12), first);
        const auto second = treeWithNode(12);
        sk.cacheTree(second);
        QCOMPARE(sk.getCachedTree(12), second);
        sk.cacheTree(Tree::create()); // no node: nothing to key it by
        QCOMPARE(sk.cachedTreeCount(), 1);
        sk.resetCache();
        QVERIFY(!sk.getCachedTree(12));
    }

    // Asked for 0, the server sends the start node; the page is cached under the id it came with.
    void cachedUnderTheNodeIdSent()
    {
        Server server;
        server.replies.insert(QStringLiteral("getTree"), { 200, data(QStringLiteral("php/getTree-main.xml")) });
        Sk sk(server.base());
        AsyncToken *token = sk.getTree(0, true);
        QSignalSpy result(token, &AsyncToken::result);
        QVERIFY(result.wait());
        sk.cacheTree(qSharedPointerObjectCast<Tree>(result.first().first().value<RecordRef>()));
        QVERIFY(!sk.getCachedTree(0));
        QCOMPARE(sk.getCachedTree(100)->nodeRef()->id(), 100);
        QVERIFY(canonicalXml(server.calls().first().body).contains(QStringLiteral("text:0")));
    }

    void secretsStayOutOfTheLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("skarnel.*=true"));
        g_log.clear();
        g_previous = qInstallMessageHandler(captureMessages);
        {
            Server server;
            server.replies.insert(QStringLiteral("logon"), { 200, data(QStringLiteral("php/logon.xml")) });
            server.replies.insert(
                QStringLiteral("logoff"), { 500, QByteArray("bad 4cf72b76b9a9be5f7f47904434919fd1") });
            Sk sk(QStringLiteral("http://anna:Tulip-42@127.0.0.1:%1/sk2/").arg(server.port));
            QSignalSpy done(sk.logon(QStringLiteral("SKDOM"), QStringLiteral("anna"), QStringLiteral("Tulip-42")),
                &AsyncToken::result);
            QVERIFY(done.wait());
            QSignalSpy failed(sk.logoff(QStringLiteral("4cf72b76b9a9be5f7f47904434919fd1")), &AsyncToken::fault);
            QVERIFY(failed.wait());
        }
        qInstallMessageHandler(g_previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!g_log.isEmpty()); // the category did log
        for (const QString &line : g_log) {
            QVERIFY2(!line.contains(u"Tulip-42"), qPrintable(line));
            QVERIFY2(!line.contains(u"4cf72b76b9a9be5f7f47904434919fd1"), qPrintable(line));
        }
    }

    void hostCheckEvent()
    {
        const HostCheckEvent ready(HostCheckEvent::HOST_READY, QStringLiteral("srv.example.com"));
        QVERIFY(!ready.reason().isValid());
        QCOMPARE(ready.toString(),
            QStringLiteral("[HostCheckEvent host=\"srv.example.com\" reason=null "
                           "type=\"hostReady\" bubbles=false cancelable=false eventPhase=2]"));
        const HostCheckEvent error(HostCheckEvent::HOST_ERROR, QStringLiteral("h"), QVariant::fromValue(ready), true);
        QVERIFY(error.toString().contains(QStringLiteral("reason=[HostCheckEvent host=\"srv.example.com\"")));
        QVERIFY(error.toString().contains(QStringLiteral("type=\"hostError\" bubbles=true")));
        QCOMPARE(HostCheckEvent::HOST_NEED_LOGON, QStringLiteral("hostNeedLogon"));
    }
};

QTEST_GUILESS_MAIN(TestSk)
#include "tst_sk.moc"
