// The page view's logic without QML. Against the demo server on 127.0.0.1: the one status its
// loader goes through for each way a page comes or does not (from the server, the cache, after
// faults, offline with and without a stored copy, without a session), and the message that goes
// with it. Against a server that sends pages no real server should: a Tree without its node, and
// process pages without columns whose parent is always another such page; neither may make the
// view ask again and again. Bounded in time (every wait has its limit, the recording shell stops
// at 100 pages) and in address space.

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

#include "DemoServer.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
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
    QSignalSpy tabBar { &shell, &NavigatorShell::tabBarRequested };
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

    std::unique_ptr<DemoServer> demo;

    // A live session on the server at url, as a logon that went through leaves it.
    void logOnTo(const QString &url, const QString &session, int startNode)
    {
        prefs->setUrl(url);
        prefs->reset();
        auto user = User::create();
        user->setStartNode(startNode);
        auto r = LogonResponse::create();
        r->setSessionId(session);
        r->setUserData(user);
        r->setSettings(Settings::create());
        prefs->setLogonResponse(r);
    }

    void logOnToDemo() { logOnTo(demo->baseUrl().toString(), demo->openSession("DEMO", "demo"), 1000); }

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
                // A new logon logs the last session off first.
                if (request.body().contains("logoff>"))
                    return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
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
        prefs->setPassword(QStringLiteral("pw"));
        // Pages are stored per server and user.
        prefs->setDomain(QStringLiteral("DEMO"));
        prefs->setUsername(QStringLiteral("demo"));

        demo = std::make_unique<DemoServer>(DemoServerOptions {});
        QString error;
        QVERIFY2(demo->start(&error), qPrintable(error));
    }

    void init()
    {
        auto store = Preferences::openStore();
        store->clear();
        store->sync();
        treeRequests = 0;
    }

    void cleanup()
    {
        demo->setNetworkOff(false);
        OfflinePages::instance()->serverAnswered();
    }

    void cleanupTestCase()
    {
        Preferences::destroyInstanceForTests();
    }

    void statusFollowsThePage_data()
    {
        using S = PageLoader::Status;
        QTest::addColumn<QString>("before"); // what is done before the page is asked for
        QTest::addColumn<int>("faults"); // SOAP faults of the next getTree calls
        QTest::addColumn<QList<PageLoader::Status>>("statuses");
        QTest::addColumn<QString>("message"); // the message's id, or its first line's
        QTest::addColumn<int>("requests"); // getTree calls the page made
        QTest::addColumn<bool>("banner");
        // After Retry with the server as it should be; a stored copy is asked for afresh instead.
        QTest::addColumn<S>("retried");
        // clang-format off
        QTest::newRow("from the server") << "" << 0 << QList<S> { S::Loading, S::Shown } << "" << 1 << false << S::Shown;
        QTest::newRow("from the cache") << "cache" << 0 << QList<S> { S::Shown } << "" << 0 << false << S::Shown;
        QTest::newRow("three faults, then the page") << "" << 3 << QList<S> { S::Loading, S::Shown } << "" << 4 << false << S::Shown;
        QTest::newRow("four faults") << "" << 4 << QList<S> { S::Loading, S::Failed } << "PAGE_FAILED" << 4 << false << S::Shown;
        QTest::newRow("unreachable, not stored") << "offline" << 0 << QList<S> { S::Loading, S::NotStored } << "OFFLINE_NOT_STORED" << 0 << false << S::Shown;
        QTest::newRow("unreachable, stored") << "store offline" << 0 << QList<S> { S::Loading, S::ShownFromStore } << "" << 0 << true << S::Shown;
        QTest::newRow("nobody logged on") << "log off" << 0 << QList<S> { S::NoSession } << "PAGE_NO_SESSION" << 0 << false << S::NoSession;
        // clang-format on
    }

    void statusFollowsThePage()
    {
        QFETCH(QString, before);
        QFETCH(int, faults);
        QFETCH(QList<PageLoader::Status>, statuses);
        QFETCH(QString, message);
        QFETCH(int, requests);
        QFETCH(bool, banner);
        QFETCH(PageLoader::Status, retried);
        constexpr int page = 1100;
        // A store of the row's own.
        prefs->setUsername(QString::fromLatin1(QTest::currentDataTag()));
        logOnToDemo();
        if (before.contains(QLatin1String("cache")) || before.contains(QLatin1String("store"))) {
            PageViewController first;
            first.setViewData(page);
            QTRY_COMPARE_WITH_TIMEOUT(first.currentPage(), page, 10000);
            QVERIFY(prefs->sk()->getCachedTree(page));
            QVERIFY(OfflinePages::instance()->hasStoredPage(page));
            if (before.contains(QLatin1String("store")))
                prefs->sk()->resetCache();
        }
        if (before.contains(QLatin1String("offline")))
            QVERIFY(demo->setNetworkOff(true));
        if (before == QLatin1String("log off"))
            prefs->loggedOff();
        demo->resetCounters();
        demo->setFailNext(QStringLiteral("getTree"), faults, DemoServer::Failure::SoapFault);

        PageViewController view;
        PageLoader *loader = view.loader();
        QList<PageLoader::Status> seen;
        connect(loader, &PageLoader::statusChanged, this, [&] { seen << loader->status(); });
        const auto done = [loader] { return loader->status() != PageLoader::Loading; };
        view.setViewData(page);
        QVERIFY(QTest::qWaitFor(done, 15000));
        QCOMPARE(seen, statuses);
        QCOMPARE(demo->requestCount(QStringLiteral("getTree")), requests);
        QCOMPARE(loader->message().section(QLatin1Char('\n'), 0, 0),
            message.isEmpty() ? QString() : qtTrId(qPrintable(message)));
        QCOMPARE(!loader->offlineBanner().isEmpty(), banner);
        const bool shown = statuses.last() == PageLoader::Shown || statuses.last() == PageLoader::ShownFromStore;
        QCOMPARE(view.currentPage(), shown ? page : -1);
        QCOMPARE(view.pageState(), QString::fromLatin1(PageViewController::PROCESS_VIEW));
        // A failure says why below its first line.
        if (statuses.last() == PageLoader::Failed)
            QVERIFY2(!loader->message().section(QLatin1Char('\n'), 1).isEmpty(), qPrintable(loader->message()));

        // Retry (a stored copy: the server answers again), with the server back and answering.
        demo->setNetworkOff(false);
        if (loader->status() == PageLoader::ShownFromStore)
            view.refreshStoredPage();
        else
            loader->retry();
        QTRY_COMPARE_WITH_TIMEOUT(loader->status(), retried, 15000);
        // Without a session nothing is asked, not even on a Retry.
        if (retried == PageLoader::NoSession)
            QCOMPARE(demo->requestCount(QStringLiteral("getTree")), 0);
        if (retried == PageLoader::Shown) {
            QCOMPARE(view.currentPage(), page);
            QCOMPARE(loader->message(), QString());
            QCOMPARE(loader->offlineBanner(), QString());
        }
    }

    // A fault of that page: said, and nothing more asked, recorded or saved.
    void replyWithoutItsNode()
    {
        logOnTo(base(), QStringLiteral("s3ss10n"), 1);
        secrets->calls = 0;
        mode = Mode::NoNode;
        prefs->setPath({ PathElement(1, QStringLiteral("Top")) });
        RecordingShell shell;
        PageViewController view;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("holds no node"));
        view.setViewData(500);
        QTRY_COMPARE_WITH_TIMEOUT(view.loader()->message(), qtTrId("PAGE_NO_NODE"), 10000);
        QCOMPARE(view.loader()->status(), PageLoader::NoContent);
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
        logOnTo(base(), QStringLiteral("s3ss10n"), 1);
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
        QTRY_VERIFY_WITH_TIMEOUT(!shown.back()->loader()->message().isEmpty(), 10000);
        QTest::qWait(200);
        QCOMPARE(int(shown.size()), PageViewController::MAX_FALLBACKS + 1);
        QCOMPARE(treeRequests, PageViewController::MAX_FALLBACKS + 1);
        QCOMPARE(shown.back()->loader()->message(), qtTrId("PAGE_NO_CONTENT"));
        QCOMPARE(shown.back()->loader()->status(), PageLoader::NoContent);
        QCOMPARE(shown.back()->currentPage(), 100 + PageViewController::MAX_FALLBACKS);
    }
};

QTEST_GUILESS_MAIN(TestPageViewController)
#include "tst_pageviewcontroller.moc"
