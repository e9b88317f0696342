// The page view's logic against a server on 127.0.0.1 that sends pages no real server should:
// a Tree without its node, and process pages without columns whose parent is always another such
// page. Neither may make the view ask again and again. Bounded in time (every wait has its limit,
// the shell's stand-in stops at 100 pages) and in address space.

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <vector>

#include "Preferences.h"
#include "core/MemorySecretStore.h"
#include "services/http/Sk.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"
#include "tst_soap_support.h"
#include "ui/NavigatorShell.h"
#include "views/PageViewController.h"

namespace {

QByteArray treeReply(const QByteArray &node, const QByteArray &path, const QByteArray &pathids)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:sk\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:getTreeResponse>"
           "<return xsi:type=\"ns1:Tree\"><style SOAP-ENC:arrayType=\"xsd:ur-type[0]\" xsi:type=\"ns1:resargs\"/>"
        + node + "<path xsi:type=\"xsd:string\">" + path + "</path><pathids xsi:type=\"xsd:string\">" + pathids
        + "</pathids></return></ns1:getTreeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// A process page without columns, its parent the next identifier up.
QByteArray pageWithoutColumns(int id)
{
    const QByteArray n = QByteArray::number(id);
    const QByteArray node = "<node xsi:type=\"ns1:Treenode\"><label xsi:type=\"xsd:string\">Page " + n
        + "</label><node SOAP-ENC:arrayType=\"xsd:ur-type[0]\" xsi:type=\"ns1:resargs\"/><id xsi:type=\"xsd:int\">" + n
        + "</id><type xsi:type=\"xsd:string\">process</type></node>";
    return treeReply(node, "Parent|Page " + n, QByteArray::number(id + 1) + '|' + n);
}

// A shell that records what the Navigator asks of it, registered as the real shell registers.
struct RecordingShell
{
    NavigatorShell shell;
    QSignalSpy shows { &shell, &NavigatorShell::showNodeRequested };
    QSignalSpy pushes { &shell, &NavigatorShell::pushRequested };
    QSignalSpy backs { &shell, &NavigatorShell::backRequested };
    QSignalSpy tabs { &shell, &NavigatorShell::tabRequested };
    RecordingShell() { QVERIFY(shell.registerWithNavigator()); }
};

} // namespace

class TestPageViewController : public QObject
{
    Q_OBJECT

    enum class Mode { NoNode, Chain };
    Mode mode = Mode::NoNode;
    int treeRequests = 0;
    QHttpServer http;
    quint16 port = 0;
    Preferences *prefs = nullptr;
    MemorySecretStore *secrets = nullptr;

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/sk2/").arg(port); }

private slots:
    void initTestCase()
    {
#if !defined(__SANITIZE_ADDRESS__)
        // A regression that asks for pages without end fails here instead of filling the machine.
        const rlimit limit { 2048ul << 20, 2048ul << 20 };
        QCOMPARE(setrlimit(RLIMIT_AS, &limit), 0);
#endif
        QStandardPaths::setTestModeEnabled(true);
        const QByteArray wsdl = SoapTest::contractWsdl();
        http.route(QStringLiteral("/sk2/sk\\.wsdl"),
            [wsdl](const QHttpServerRequest &) { return QHttpServerResponse(QByteArrayLiteral("text/xml"), wsdl); });
        http.route(QStringLiteral("/sk2/classes/Soap/FrontEnd\\.php"), QHttpServerRequest::Method::Post,
            [this](const QHttpServerRequest &request) {
                ++treeRequests;
                static const QRegularExpression nodeId(QStringLiteral("<nodeId[^>]*>(-?\\d+)</nodeId>"));
                const int id = nodeId.match(QString::fromUtf8(request.body())).captured(1).toInt();
                const QByteArray body = mode == Mode::NoNode ? treeReply("", "A|B", "5|6") : pageWithoutColumns(id);
                return QHttpServerResponse(QByteArrayLiteral("text/xml; charset=utf-8"), body);
            });
        port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port);

        auto memory = std::make_unique<MemorySecretStore>();
        secrets = memory.get();
        prefs = Preferences::createInstance(std::move(memory), QStringLiteral("/nonexistent/login.xml"));
        prefs->setUrl(base());
        prefs->setPassword(QStringLiteral("pw"));
        prefs->reset();
        auto user = User::create();
        user->setStartNode(1);
        auto r = LogonResponse::create();
        r->setSessionId(QStringLiteral("s3ss10n"));
        r->setUserData(user);
        r->setSettings(Settings::create());
        prefs->setLogonResponse(r);
    }

    void init()
    {
        auto store = Preferences::openStore();
        store->clear();
        store->sync();
        treeRequests = 0;
    }

    void cleanupTestCase()
    {
        Preferences::destroyInstanceForTests();
    }

    // A fault of that page: said, and nothing more asked, recorded or saved.
    void replyWithoutItsNode()
    {
        mode = Mode::NoNode;
        prefs->setPath({ PathElement(1, QStringLiteral("Top")) });
        RecordingShell shell;
        PageViewController view;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("holds no node"));
        view.setViewData(500);
        QTRY_COMPARE_WITH_TIMEOUT(view.message(), qtTrId("PAGE_NO_NODE"), 10000);
        QTest::qWait(200);
        QCOMPARE(treeRequests, 1);
        QCOMPARE(shell.shows.count(), 0);
        QCOMPARE(shell.pushes.count(), 0);
        QCOMPARE(view.currentPage(), -1);
        QCOMPARE(prefs->path().size(), 1);
        QVERIFY(Preferences::openStore()->allKeys().isEmpty());
        QCOMPARE(secrets->calls, 0);
        QVERIFY(!prefs->sk()->getCachedTree(500));
    }

    // Every page hands over to a new parent: the view stops after MAX_FALLBACKS in a row and says so.
    void fallbacksInARowAreBounded()
    {
        mode = Mode::Chain;
        std::vector<std::unique_ptr<PageViewController>> shown;
        RecordingShell shell;
        std::function<void(int, const QVariant &)> show = [&](int id, const QVariant &context) {
            if (shown.size() >= 100)
                return;
            // As the shell does: the old view leaves the stack, a new one gets the node and the context.
            if (!shown.empty())
                shown.back()->leaveStack();
            auto view = std::make_unique<PageViewController>();
            view->setNavigationContext(context);
            view->setViewData(id);
            shown.push_back(std::move(view));
        };
        connect(&shell.shell, &NavigatorShell::showNodeRequested, this,
            [&show](int next, const QVariant &context) { show(next, context); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no columns and no page to fall back to"));
        show(100, QVariant());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.back()->message().isEmpty(), 10000);
        QTest::qWait(200);
        QCOMPARE(int(shown.size()), PageViewController::MAX_FALLBACKS + 1);
        QCOMPARE(treeRequests, PageViewController::MAX_FALLBACKS + 1);
        QCOMPARE(shown.back()->message(), qtTrId("PAGE_NO_CONTENT"));
        QCOMPARE(shown.back()->currentPage(), 100 + PageViewController::MAX_FALLBACKS);
    }
};

QTEST_GUILESS_MAIN(TestPageViewController)
#include "tst_pageviewcontroller.moc"
