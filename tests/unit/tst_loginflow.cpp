#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "DemoServer.h"
#include "common/EnglishTexts.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/offline/OfflineStore.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/User.h"
#include "utils/BlockerHandler.h"
#include "views/LoginFlow.h"

Q_DECLARE_METATYPE(SecretStore::Status)

namespace {

const QString PASSWORD = QStringLiteral("password");
// Nothing listens here.
const QString UNREACHABLE = QStringLiteral("http://127.0.0.1:1/sk2/");

QVariant resultOf(AsyncToken *token)
{
    QSignalSpy result(token, &AsyncToken::result);
    QSignalSpy fault(token, &AsyncToken::fault);
    if (!QTest::qWaitFor([&] { return result.count() + fault.count() > 0; }, 15000) || fault.count())
        return QVariant();
    return result.at(0).at(0);
}

// What the flow asked the app to show, with the store as it was at that moment.
struct Shown
{
    int node = 0;
    int element = 0;
    // The secret store's operations so far: a save before the page writes the password.
    QStringList secretOperations;
    QString storedUser;
};

} // namespace

// The login flow without a screen: the preferences over a store in memory, against the demo
// server on the loopback interface.
class TestLoginFlow : public QObject
{
    Q_OBJECT

    DemoServer demo { DemoServerOptions() };
    QTemporaryDir offlineRoot;
    Preferences *prefs = nullptr;
    MemorySecretStore *secrets = nullptr;
    std::unique_ptr<LoginFlow> flow;
    QList<Shown> shown;
    int passwordWanted = 0;

    QString base() const { return demo.baseUrl().toString(); }

    void make()
    {
        flow.reset();
        Preferences::destroyInstanceForTests();
        auto memory = std::make_unique<MemorySecretStore>();
        memory->delayMs = 5;
        secrets = memory.get();
        prefs = Preferences::createInstance(
            std::move(memory), QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml"));
        flow = std::make_unique<LoginFlow>(prefs);
        shown.clear();
        passwordWanted = 0;
        connect(flow.get(), &LoginFlow::pageWanted, this, [this](int node, int element) {
            shown.append({ node, element, secrets->started, Preferences::openStore()->value("username").toString() });
        });
        connect(flow.get(), &LoginFlow::passwordWanted, this, [this] { ++passwordWanted; });
    }

    // A record as an earlier run saved it; password none leaves protected storage without one.
    void writeRecord(int currentPage, int activeElement, const std::optional<QString> &password)
    {
        auto store = Preferences::openStore();
        store->setValue("url", base());
        store->setValue("username", "demo");
        store->setValue("domain", "DEMO");
        store->setValue("currentPage", currentPage);
        store->setValue("activeElement", activeElement);
        store->sync();
        if (password)
            secrets->secrets.insert(PASSWORD, *password);
    }

    // The pages an earlier run kept of these nodes, for reading offline.
    bool storePages(const QList<int> &ids)
    {
        Sk sk(base());
        const auto logon
            = qSharedPointerObjectCast<LogonResponse>(resultOf(sk.logon("DEMO", "demo", "demo")).value<RecordRef>());
        if (!logon)
            return false;
        OfflineStore store(OfflinePages::instance()->root(), OfflineAccount::of(base(), "DEMO", "demo"));
        store.setStartNode(logon->userDataRef()->startNode());
        for (int id : ids) {
            const auto tree = qSharedPointerObjectCast<Tree>(resultOf(sk.getTree(id, true)).value<RecordRef>());
            if (!tree || !store.storePage(tree))
                return false;
        }
        resultOf(sk.logoff(logon->sessionId()));
        return true;
    }

    bool reaches(LoginFlow::State state, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return flow->state() == state; }, ms);
    }

    // The last page the flow asked for, once the blocker is down.
    Shown lastShown()
    {
        if (!QTest::qWaitFor([] { return BlockerHandler::count() == 0; }, 15000))
            qWarning("the busy blocker stayed up");
        return shown.isEmpty() ? Shown { -1, -1, {}, {} } : shown.last();
    }

    void fillForm(const QString &url, const QString &password)
    {
        prefs->setUrl(url);
        prefs->setDomain("DEMO");
        prefs->setUsername("demo");
        prefs->setPassword(password);
    }

    bool wroteThePassword(const Shown &s) const { return s.secretOperations.contains("write password"); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(installEnglishTexts(this));
        QString error;
        QVERIFY2(demo.start(&error), qPrintable(error));
        QVERIFY(offlineRoot.isValid());
        OfflinePages::instance()->setRoot(offlineRoot.path());
    }

    void init()
    {
        auto store = Preferences::openStore();
        store->clear();
        store->sync();
        demo.resetCounters();
        BlockerHandler::reset();
        make();
    }

    void cleanup() { QVERIFY(!OfflinePages::instance()->offline()); }

    void cleanupTestCase()
    {
        flow.reset();
        Preferences::destroyInstanceForTests();
    }

    // A logon the screen starts by itself returns to the saved page and saves nothing before;
    // one the user starts saves first and shows the start node, or the page of a launch link
    // that filled the form.
    void whereALogonLeads_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("element");
        QTest::addColumn<bool>("savedFirst");
        // clang-format off
        QTest::newRow("a saved record, by itself")        << "saved"   << 1220 << 2 << false;
        QTest::newRow("the button")                       << "none"    << 1000 << 0 << true;
        QTest::newRow("the button after a refused record") << "refused" << 1000 << 0 << true;
        QTest::newRow("the button after a launch link")    << "link"    << 1220 << 0 << true;
        // clang-format on
    }
    void whereALogonLeads()
    {
        QFETCH(QString, before);
        QFETCH(int, node);
        QFETCH(int, element);
        QFETCH(bool, savedFirst);
        if (before == "saved" || before == "refused")
            writeRecord(1220, 2, before == "saved" ? "demo" : "outdated");
        flow->screenCreated();
        if (before == "refused") {
            QVERIFY(reaches(LoginFlow::Refused));
            QCOMPARE(flow->message(), qtTrId("LOGIN_ERROR"));
            QVERIFY(shown.isEmpty());
            prefs->setPassword("demo");
        }
        if (before == "link") {
            prefs->loadFromUrl(base() + "flex/Skarnel.php?domain=DEMO&login=demo&start=1220");
            QCOMPARE(flow->state(), LoginFlow::LinkInForm);
            prefs->setPassword("demo");
        }
        if (before != "saved") {
            prefs->setUrl(base());
            flow->logOn();
            QCOMPARE(flow->message(), QString());
        }
        QVERIFY(reaches(LoginFlow::Live));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].node, node);
        QCOMPARE(shown[0].element, element);
        QCOMPARE(wroteThePassword(shown[0]), savedFirst);
        if (savedFirst)
            QCOMPARE(shown[0].storedUser, QStringLiteral("demo"));
        QCOMPARE(demo.requestCount("logon"), before == "refused" ? 2 : 1);
        QVERIFY(flow->canLogOff());
    }

    // The logon the screen asks for at its creation waits for the saved password under the busy
    // blocker, then goes out with it.
    void theSavedPasswordIsReadFirst()
    {
        writeRecord(1220, 1, "demo");
        secrets->hold = true;
        flow->screenCreated();
        QCOMPARE(flow->state(), LoginFlow::ReadingPassword);
        QCOMPARE(BlockerHandler::count(), 1);
        QTest::qWait(50);
        QCOMPARE(demo.requestCount(), 0);
        QVERIFY(!prefs->sk());
        secrets->release();
        QVERIFY(reaches(LoginFlow::Live));
        QCOMPARE(demo.lastRequestArguments("logon"), QStringList({ "DEMO", "demo", "demo" }));
        QCOMPARE(lastShown().node, 1220);
    }

    // A password that protected storage does not give: nothing goes out without it, one line says
    // that it must be typed, and a tap on Log on without it sends nothing either.
    void aSavedPasswordThatCannotBeRead_data()
    {
        QTest::addColumn<SecretStore::Status>("status");
        // clang-format off
        QTest::newRow("no entry")            << SecretStore::Status::NotFound;
        QTest::newRow("locked")              << SecretStore::Status::AccessDenied;
        QTest::newRow("refused by the user") << SecretStore::Status::AccessDeniedByUser;
        QTest::newRow("no keychain")         << SecretStore::Status::NoBackend;
        QTest::newRow("other")               << SecretStore::Status::OtherError;
        // clang-format on
    }
    void aSavedPasswordThatCannotBeRead()
    {
        QFETCH(SecretStore::Status, status);
        writeRecord(1220, 1, std::nullopt);
        secrets->failWith = status;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the saved password could not be read"));
        flow->screenCreated();
        QVERIFY(reaches(LoginFlow::PasswordNeeded));
        QCOMPARE(flow->passwordNote(), SecretStore::describe(status));
        // One line: the keychain's own line stays empty.
        QCOMPARE(prefs->keychainMessage(), QString());
        QCOMPARE(flow->message(), QString());
        QCOMPARE(BlockerHandler::count(), 0);

        flow->logOn();
        QCOMPARE(passwordWanted, 1);
        QCOMPARE(flow->state(), LoginFlow::PasswordNeeded);
        QTest::qWait(50);
        QCOMPARE(demo.requestCount(), 0);
        QVERIFY(!prefs->sk());

        secrets->failWith = SecretStore::Status::Ok;
        prefs->setPassword("demo");
        flow->logOn();
        QCOMPARE(flow->passwordNote(), QString());
        QVERIFY(reaches(LoginFlow::Live));
        QCOMPARE(lastShown().node, 1000);
    }

    // Every refused or failed logon says so; an address that is no server's changes nothing.
    void failuresSaySo_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("failNext");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cause");
        // clang-format off
        QTest::newRow("refused")     << "demo" << -1 << int(LoginFlow::Refused)     << "LOGIN_ERROR" << "FAULT_CREDENTIALS";
        // The server that never answered comes first, with why; no word of the credentials.
        QTest::newRow("unreachable") << UNREACHABLE << -1 << int(LoginFlow::Unreachable) << "=Cannot reach 127.0.0.1:1: connection refused" << "LOGIN_CHECK_CONNECTION";
        QTest::newRow("SOAP fault")  << "demo" << int(DemoServer::Failure::SoapFault) << int(LoginFlow::Failed) << "LOGIN_ERROR" << "";
        QTest::newRow("no server")   << "file:///etc/" << -1 << int(LoginFlow::Idle) << "LOGIN_URL_INVALID" << "";
        // clang-format on
    }
    void failuresSaySo()
    {
        QFETCH(QString, url);
        QFETCH(int, failNext);
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(QString, cause);
        fillForm(url == "demo" ? base() : url, QTest::currentDataTag() == QLatin1String("refused") ? "wrong" : "demo");
        if (failNext >= 0)
            demo.setFailNext("logon", 1, DemoServer::Failure(failNext));
        if (url.startsWith("file:"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused a server address"));
        flow->logOn();
        QVERIFY(reaches(LoginFlow::State(state)));
        QVERIFY(QTest::qWaitFor([&] { return !flow->message().isEmpty(); }, 15000));
        QCOMPARE(flow->message(), message.startsWith('=') ? message.mid(1) : qtTrId(message.toLatin1()));
        if (!cause.isEmpty())
            QVERIFY2(flow->cause().startsWith(qtTrId(cause.toLatin1()).section('%', 0, 0)), qPrintable(flow->cause()));
        QVERIFY(shown.isEmpty());
        QVERIFY(!flow->canLogOff());
        // The next logon starts with the label hidden.
        prefs->setUrl(base());
        prefs->setPassword("demo");
        flow->logOn();
        QCOMPARE(flow->message(), QString());
        QVERIFY(reaches(LoginFlow::Live));
        QCOMPARE(lastShown().node, 1000);
    }

    // A log-off empties the password; a link that waited for the session's end goes into the
    // form then, and the next logon shows its page.
    void logOff()
    {
        fillForm(base(), "demo");
        flow->logOn();
        QVERIFY(reaches(LoginFlow::Live));
        lastShown();
        flow->logOff();
        QCOMPARE(flow->state(), LoginFlow::Idle);
        QCOMPARE(prefs->password(), QString());
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QVERIFY(!flow->canLogOff());

        prefs->setPassword("demo");
        flow->logOn();
        QVERIFY(reaches(LoginFlow::Live));
        lastShown();
        // Another server's link (the same one by another name): it waits for the session's end.
        QUrl other = demo.baseUrl();
        other.setHost("localhost");
        prefs->loadFromUrl(other.toString() + "flex/Skarnel.php?domain=DEMO&login=jmueller&start=1100");
        QCOMPARE(flow->state(), LoginFlow::LinkWaiting);
        prefs->setPassword("Nordhavn-2026");
        flow->logOff();
        QCOMPARE(flow->state(), LoginFlow::LinkInForm);
        QCOMPARE(prefs->username(), QStringLiteral("jmueller"));
        // The one typed for the link while it waited.
        QCOMPARE(prefs->password(), QStringLiteral("Nordhavn-2026"));
        flow->logOn();
        QVERIFY(reaches(LoginFlow::Live));
        QCOMPARE(demo.lastRequestArguments("logon"), QStringList({ "DEMO", "jmueller", "Nordhavn-2026" }));
        QCOMPARE(lastShown().node, 1100);
    }

    // The saved record's server cannot be reached at start: its stored pages instead of the
    // error. A tap then says that the server is still unreachable; once it answers, the app logs
    // on by itself and stays on the page in front, saving nothing before.
    void offlineStart()
    {
        QVERIFY(storePages({ 1000, 1200, 1220 }));
        writeRecord(1220, 1, "demo");
        OfflinePages *offline = OfflinePages::instance();
        offline->setProbeInterval(3600 * 1000);
        QVERIFY(demo.setNetworkOff(true));
        flow->screenCreated();
        QVERIFY(reaches(LoginFlow::Offline));
        QCOMPARE(flow->message(), QString());
        QVERIFY(!flow->offlineNote().isEmpty());
        QVERIFY(flow->canLogOff());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].node, 1220);
        QCOMPARE(shown[0].element, 1);
        QCOMPARE(prefs->startNode(), 1000);

        flow->logOn();
        QVERIFY(QTest::qWaitFor([&] { return !flow->message().isEmpty(); }, 15000));
        QVERIFY2(flow->message().startsWith(QStringLiteral("Cannot reach 127.0.0.1:")), qPrintable(flow->message()));
        QCOMPARE(flow->cause(), qtTrId("LOGIN_CHECK_CONNECTION"));
        QCOMPARE(flow->state(), LoginFlow::Offline);
        QCOMPARE(shown.size(), 1);

        const int operations = secrets->started.size();
        QVERIFY(demo.setNetworkOff(false));
        offline->setProbeInterval(50);
        offline->probeNow();
        QVERIFY(reaches(LoginFlow::Live));
        QCOMPARE(lastShown().node, 1220);
        QCOMPARE(shown.last().element, 1);
        QCOMPARE(shown.last().secretOperations.size(), operations);
        QVERIFY(!offline->offline());
        offline->setProbeInterval(OfflinePages::PROBE_INTERVAL_MS);
    }
};

QTEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
