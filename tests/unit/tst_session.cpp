#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "DemoServer.h"
#include "common/EnglishTexts.h"
#include "core/LogScrubber.h"
#include "core/MemorySecretStore.h"
#include "preferences/Preferences.h"
#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"
#include "utils/BlockerHandler.h"

namespace {

// Nothing listens here: a client made by reset() must not reach any real server.
const QString UNREACHABLE = QStringLiteral("http://127.0.0.1:1/sk2/");

// Opened anew for each look, so that it shows what the preferences wrote meanwhile.
std::unique_ptr<QSettings> store()
{
    return Preferences::openStore();
}

QSharedPointer<LogonResponse> response(const QString &session, int startNode)
{
    auto user = User::create();
    user->setStartNode(startNode);
    user->setUsername(QStringLiteral("demo"));
    auto r = LogonResponse::create();
    r->setSessionId(session);
    r->setUserData(user);
    r->setSettings(Settings::create());
    return r;
}

// Names of the propertyChange events a spy caught, in order.
QStringList announced(const QSignalSpy &spy)
{
    QStringList names;
    for (const auto &args : spy)
        names.append(args.at(1).toString());
    return names;
}

// A demo server of its own on 127.0.0.1, for the logon, the logoff and what they were sent.
struct Demo
{
    DemoServer server { DemoServerOptions() };
    Demo()
    {
        QString error;
        if (!server.start(&error))
            qFatal("demo server: %s", qPrintable(error));
    }
    QString base() const { return server.baseUrl().toString(); }
};

// The answer a token brings, or an invalid QVariant for a fault or no answer.
QVariant resultOf(AsyncToken *token)
{
    if (!token)
        return QVariant();
    QSignalSpy result(token, &AsyncToken::result);
    QSignalSpy fault(token, &AsyncToken::fault);
    if (!QTest::qWaitFor([&] { return result.count() + fault.count() > 0; }, 15000) || fault.count())
        return QVariant();
    return result.at(0).at(0);
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    Preferences *prefs = nullptr;
    MemorySecretStore *secrets = nullptr;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The texts as the user reads them, so that messages can be compared whole.
        QVERIFY(installEnglishTexts(this));
    }

    void init()
    {
        auto s = store();
        s->clear();
        s->sync();
        Preferences::destroyInstanceForTests();
        auto memory = std::make_unique<MemorySecretStore>();
        secrets = memory.get();
        prefs = Preferences::createInstance(
            std::move(memory), QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml"));
        prefs->setUrl(UNREACHABLE);
    }

    void cleanupTestCase() { Preferences::destroyInstanceForTests(); }

private:
    // Logs on the way the login screen does: the form's values, then the answer handed over.
    bool logOnTo(const Demo &demo, const QString &username, const QString &password)
    {
        prefs->setUrl(demo.base());
        prefs->setDomain(QStringLiteral("DEMO"));
        prefs->setUsername(username);
        prefs->setPassword(password);
        const auto r = qSharedPointerObjectCast<LogonResponse>(resultOf(prefs->logon()).value<RecordRef>());
        if (!r || r->sessionId() == QLatin1String("0"))
            return false;
        prefs->setLogonResponse(r);
        return prefs->sessionLive();
    }
    bool secretsSettled()
    {
        return QTest::qWaitFor([this] { return secrets->pending(QStringLiteral("password")) == 0; }, 5000);
    }

private slots:

    void constants()
    {
        QCOMPARE(QLatin1String(Preferences::fileAction), QLatin1String("modules/file/action.php"));
        QCOMPARE(QLatin1String(Preferences::sessionName), QLatin1String("SK_SESSION"));
        QCOMPARE(prefs->sessionID(), QStringLiteral("0"));
        QVERIFY(!prefs->sk());
        QVERIFY(!prefs->settings());
        QVERIFY(!prefs->userData());
    }

    void getFileLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");

        const QString web = QStringLiteral("https://www.example.org/a b?x=1&SK_SESSION=no#top");
        // clang-format off
        QTest::newRow("http: status unchanged")
            << "http://127.0.0.1:1/sk2/" << "http" << "Guide" << 5 << web << web;
        QTest::newRow("http: empty status") << "http://127.0.0.1:1/sk2/" << "http" << "Guide" << 5 << "" << "";
        QTest::newRow("file")
            << "http://127.0.0.1:1/sk2/" << "file" << "report.pdf" << 17 << ""
            << "http://127.0.0.1:1/sk2/modules/file/action.php/report.pdf?SK_SESSION=s3cr3t&id=17";
        QTest::newRow("file: url without final slash")
            << "http://127.0.0.1:1/sk2" << "file" << "report.pdf" << 17 << ""
            << "http://127.0.0.1:1/sk2/modules/file/action.php/report.pdf?SK_SESSION=s3cr3t&id=17";
        QTest::newRow("file: negative id")
            << "http://127.0.0.1:1/sk2/" << "file" << "a.pdf" << -3 << ""
            << "http://127.0.0.1:1/sk2/modules/file/action.php/a.pdf?SK_SESSION=s3cr3t&id=-3";
        // A label must stay one path segment: it can neither climb out of the file action nor add
        // or replace query parameters.
        QTest::newRow("file: slash in label")
            << "http://127.0.0.1:1/sk2/" << "file" << "../../etc/passwd" << 1 << ""
            << "http://127.0.0.1:1/sk2/modules/file/action.php/..%2F..%2Fetc%2Fpasswd?SK_SESSION=s3cr3t&id=1";
        QTest::newRow("file: query characters in label")
            << "http://127.0.0.1:1/sk2/" << "file" << "x.pdf?SK_SESSION=evil&id=9#f" << 2 << ""
            << "http://127.0.0.1:1/sk2/modules/file/action.php/x.pdf%3FSK_SESSION%3Devil%26id%3D9%23f?SK_SESSION=s3cr3t&id=2";
        QTest::newRow("file: space and non-ASCII")
            << "http://127.0.0.1:1/sk2/" << "file" << "Kvalitet æø.pdf" << 4 << ""
            << "http://127.0.0.1:1/sk2/modules/file/action.php/Kvalitet%20%C3%A6%C3%B8.pdf?SK_SESSION=s3cr3t&id=4";
        QTest::newRow("other type is a file")
            << "http://127.0.0.1:1/sk2/" << "doc" << "n.txt" << 8 << "http://ignored.example/"
            << "http://127.0.0.1:1/sk2/modules/file/action.php/n.txt?SK_SESSION=s3cr3t&id=8";
    }

    void getFileLink()
    {
        QFETCH(QString, url);
        // clang-format on
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(int, id);
        QFETCH(QString, status);
        QFETCH(QString, expected);

        prefs->setUrl(url);
        prefs->setLogonResponse(response(QStringLiteral("s3cr3t"), 1000));
        auto link = Link::create();
        link->setType(type);
        link->setLabel(label);
        link->setId(id);
        link->setStatus(status);
        QCOMPARE(prefs->getFileLink(link.data()), expected);
        if (type != QLatin1String("http")) {
            // Every character the server sent ends up percent-encoded in the one path segment.
            const QUrl parsed(expected, QUrl::StrictMode);
            QVERIFY(parsed.isValid());
            const QString path = parsed.path(QUrl::FullyEncoded);
            QCOMPARE(path.section(QLatin1Char('/'), 0, -2), QStringLiteral("/sk2/modules/file/action.php"));
            QCOMPARE(QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8()), label);
            QCOMPARE(QUrlQuery(parsed).queryItemValue(QStringLiteral("id")), QString::number(id));
        }
    }

    void getFileLinkCarriesTheCurrentSession()
    {
        auto link = Link::create();
        link->setType(QStringLiteral("file"));
        link->setLabel(QStringLiteral("r.pdf"));
        link->setId(1);
        QCOMPARE(prefs->getFileLink(link.data()), UNREACHABLE + "modules/file/action.php/r.pdf?SK_SESSION=0&id=1");
        prefs->setLogonResponse(response(QStringLiteral("a+b/c="), 1000));
        const QUrl parsed(prefs->getFileLink(link.data()));
        QCOMPARE(QUrlQuery(parsed).queryItemValue(QStringLiteral("SK_SESSION"), QUrl::FullyDecoded),
            QStringLiteral("a+b/c="));
        QCOMPARE(QUrlQuery(parsed).queryItemValue(QStringLiteral("id")), QStringLiteral("1"));
        // Not a link: nothing to open.
        QCOMPARE(prefs->getFileLink(nullptr), QString());
        QCOMPARE(prefs->getFileLink(prefs), QString());
    }

    void logonAnnouncesEveryTimeButStartNodeOnChange()
    {
        QSignalSpy changes(prefs, &Preferences::propertyChange);
        QSignalSpy startNodeNotify(prefs, &Preferences::startNodeChanged);
        QSignalSpy sessionNotify(prefs, &Preferences::sessionIDChanged);

        const auto first = response(QStringLiteral("one"), 1000);
        prefs->reset();
        prefs->setLogonResponse(first);
        QCOMPARE(announced(changes), QStringList({ "settings", "userData", "sessionID", "startNode" }));
        QCOMPARE(prefs->settings(), first->settings());
        QCOMPARE(prefs->userData(), first->userData());
        QCOMPARE(prefs->sessionID(), QStringLiteral("one"));
        QCOMPARE(prefs->startNode(), 1000);
        // Each event carries the preferences, the old and the new value.
        QCOMPARE(changes.at(2).at(0).value<QObject *>(), prefs);
        QVERIFY(changes.at(2).at(2).toString().isEmpty());
        QCOMPARE(changes.at(2).at(3).toString(), QStringLiteral("one"));
        QCOMPARE(changes.at(3).at(2).toInt(), 0);
        QCOMPARE(changes.at(3).at(3).toInt(), 1000);

        changes.clear();
        const auto second = response(QStringLiteral("two"), 1000);
        prefs->reset();
        prefs->setLogonResponse(second);
        QCOMPARE(announced(changes), QStringList({ "settings", "userData", "sessionID" }));
        QCOMPARE(prefs->userData(), second->userData());
        QCOMPARE(startNodeNotify.count(), 1);
        // Each logon: once by reset() for the bindings, once by the response.
        QCOMPARE(sessionNotify.count(), 4);

        // The very same response again still announces the first three.
        changes.clear();
        prefs->setLogonResponse(second);
        QCOMPARE(announced(changes), QStringList({ "settings", "userData", "sessionID" }));
        QCOMPARE(changes.at(0).at(2).value<QObject *>(), changes.at(0).at(3).value<QObject *>());

        // Another start node is announced.
        changes.clear();
        prefs->setLogonResponse(response(QStringLiteral("three"), 1300));
        QCOMPARE(announced(changes), QStringList({ "settings", "userData", "sessionID", "startNode" }));
        QCOMPARE(prefs->startNode(), 1300);
    }

    void logonResponseFromQml()
    {
        // QML hands the response over as the raw record; the preferences keep it alive themselves.
        auto r = response(QStringLiteral("q"), 1100);
        QPointer<User> user = r->userData();
        prefs->logonResponse(r.data());
        QCOMPARE(prefs->sessionID(), QStringLiteral("q"));
        QCOMPARE(prefs->startNode(), 1100);
        r.reset();
        QVERIFY(user);
        QCOMPARE(prefs->userData(), user.data());

        // Anything that is not a response is ignored.
        QSignalSpy changes(prefs, &Preferences::propertyChange);
        prefs->logonResponse(nullptr);
        prefs->logonResponse(prefs);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(prefs->sessionID(), QStringLiteral("q"));
    }

    void resetMakesANewClientAndForgetsTheLogon()
    {
        prefs->setUrl(QStringLiteral("http://127.0.0.1:1/other"));
        prefs->reset();
        QPointer<Sk> first = prefs->sk();
        QVERIFY(first);
        QCOMPARE(first->url(), QStringLiteral("http://127.0.0.1:1/other/"));
        QVERIFY(first->username().isNull());
        QVERIFY(first->password().isNull());

        prefs->setLogonResponse(response(QStringLiteral("live"), 1000));
        QVERIFY(prefs->settings());

        QSignalSpy changes(prefs, &Preferences::propertyChange);
        QSignalSpy sessionNotify(prefs, &Preferences::sessionIDChanged);
        prefs->reset();
        // The old client stays only to log its session off, and goes once that is answered
        // (here at once: nothing listens).
        QVERIFY(prefs->sk() != first);
        QTRY_VERIFY(!first);
        QCOMPARE(prefs->closingClients(), 0);
        QVERIFY(prefs->sk());
        QVERIFY(!prefs->settings());
        QVERIFY(!prefs->userData());
        QVERIFY(prefs->sessionID().isNull());
        QCOMPARE(changes.count(), 0);
        // Bindings learn that the session is gone; no change event is sent.
        QCOMPARE(sessionNotify.count(), 1);
        // The start node belongs to the last logon's user until the next one.
        QCOMPARE(prefs->startNode(), 1000);
    }

    void loggedOffEndsTheSession()
    {
        prefs->setDomain(QStringLiteral("DEMO"));
        prefs->setUsername(QStringLiteral("demo"));
        prefs->setPassword(QStringLiteral("demo"));
        prefs->setCurrentPage(1220);
        prefs->setActiveElement(2);
        prefs->reset();
        Sk *client = prefs->sk();
        const auto r = response(QStringLiteral("sess"), 1000);
        prefs->setLogonResponse(r);
        prefs->savePreferences();
        QVERIFY(store()->contains(QStringLiteral("url")));
        QTRY_VERIFY(secrets->secrets.contains(QStringLiteral("password")));

        QSignalSpy changes(prefs, &Preferences::propertyChange);
        prefs->loggedOff();

        QCOMPARE(prefs->sessionID(), QStringLiteral("0"));
        QCOMPARE(prefs->currentPage(), 0);
        QCOMPARE(prefs->activeElement(), 0);
        QCOMPARE(prefs->startNode(), 0);
        QCOMPARE(store()->allKeys(), QStringList());
        QTRY_VERIFY(!secrets->secrets.contains(QStringLiteral("password")));
        QCOMPARE(announced(changes), QStringList({ "activeElement", "startNode", "sessionID" }));
        QCOMPARE(changes.last().at(2).toString(), QStringLiteral("sess"));
        QCOMPARE(changes.last().at(3).toString(), QStringLiteral("0"));

        // What the form shows, the client and the last logon's records stay.
        QCOMPARE(prefs->url(), UNREACHABLE);
        QCOMPARE(prefs->domain(), QStringLiteral("DEMO"));
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QCOMPARE(prefs->password(), QStringLiteral("demo"));
        QVERIFY(prefs->rememberMe());
        QCOMPARE(prefs->sk(), client);
        QCOMPARE(prefs->settings(), r->settings());
        QCOMPARE(prefs->userData(), r->userData());
    }

    void loggedOffLeavesNoRecordForTheNextStart()
    {
        prefs->setDomain(QStringLiteral("DEMO"));
        prefs->setUsername(QStringLiteral("demo"));
        prefs->setLogonResponse(response(QStringLiteral("sess"), 1000));
        prefs->savePreferences();
        prefs->loggedOff();

        // Next start: no saved record, so the shipped provisioning file answers (and does not log on).
        Preferences::destroyInstanceForTests();
        prefs = Preferences::createInstance(
            std::make_unique<MemorySecretStore>(), QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml"));
        QVERIFY(!prefs->loadAndCheckPreferences());
        QCOMPARE(prefs->url(), QString::fromUtf8(Preferences::DEFAULT_URL));
        QCOMPARE(prefs->currentPage(), 0);
    }

    // Editing the form while logged on takes effect at the next logon only: the session's
    // requests, document links and saves keep to its own server and user.
    void formEditsWaitForTheNextLogon()
    {
        Demo a, b;
        QVERIFY(logOnTo(a, QStringLiteral("demo"), QStringLiteral("demo")));
        const QString session = prefs->sessionID();
        QCOMPARE(
            prefs->sessionNote(), qtTrId("LOGIN_SESSION_NOTE").arg(QUrl(a.base()).authority(), QStringLiteral("demo")));

        prefs->setUrl(b.base());
        prefs->setDomain(QStringLiteral("OTHER"));
        prefs->setUsername(QStringLiteral("jmueller"));
        prefs->setPassword(QStringLiteral("typed"));

        QCOMPARE(prefs->sk()->url(), a.base());
        auto link = Link::create();
        link->setType(QStringLiteral("file"));
        link->setLabel(QStringLiteral("r.pdf"));
        link->setId(7);
        QCOMPARE(prefs->getFileLink(link.data()),
            a.base() + QStringLiteral("modules/file/action.php/r.pdf?SK_SESSION=") + session + QStringLiteral("&id=7"));
        prefs->setCurrentPage(1100);
        prefs->savePreferences();
        QCOMPARE(store()->value("url").toString(), a.base());
        QCOMPARE(store()->value("username").toString(), QStringLiteral("demo"));
        QCOMPARE(store()->value("domain").toString(), QStringLiteral("DEMO"));
        QCOMPARE(store()->value("currentPage").toInt(), 1100);
        QVERIFY(secretsSettled());
        QCOMPARE(secrets->secrets.value(QStringLiteral("password")), QStringLiteral("demo"));
        QCOMPARE(b.server.requestCount(), 0);

        // The next logon goes where the form says, and closes the old session first.
        QVERIFY(logOnTo(b, QStringLiteral("jmueller"), QStringLiteral("Nordhavn-2026")));
        QCOMPARE(prefs->sk()->url(), b.base());
        QTRY_COMPARE(a.server.requestCount(QStringLiteral("logoff")), 1);
        QCOMPARE(a.server.lastRequestArguments(QStringLiteral("logoff")), QStringList({ session }));
    }

    // A logon while logged on logs the old session off first, without holding up the screen;
    // a refused logon leaves no session, so nothing is logged off for it afterwards.
    void sessionsAreClosed()
    {
        Demo a;
        BlockerHandler::reset();
        QVERIFY(logOnTo(a, QStringLiteral("demo"), QStringLiteral("demo")));
        const QString first = prefs->sessionID();
        QCOMPARE(a.server.liveSessionCount(), 1);

        prefs->setPassword(QStringLiteral("wrong"));
        AsyncToken *refused = prefs->logon();
        QVERIFY(!prefs->sessionLive());
        // Only the new logon holds the blocker, not the old session's logoff.
        QCOMPARE(BlockerHandler::count(), 1);
        QCOMPARE(prefs->closingClients(), 1);
        QVERIFY(resultOf(refused).isValid());
        QTRY_COMPARE(a.server.requestCount(QStringLiteral("logoff")), 1);
        QCOMPARE(a.server.lastRequestArguments(QStringLiteral("logoff")), QStringList({ first }));
        QTRY_COMPARE(a.server.liveSessionCount(), 0);
        QTRY_COMPARE(prefs->closingClients(), 0);

        // Refused again: there is no session to log off, nor for the log-off button.
        QVERIFY(resultOf(prefs->logon()).isValid());
        prefs->logoff();
        QTest::qWait(100);
        QCOMPARE(a.server.requestCount(QStringLiteral("logoff")), 1);
        QCOMPARE(BlockerHandler::count(), 0);
    }

    // A launch link that arrives during a session waits for its end: nothing of the session
    // changes. The log-off puts it into the form, as a login screen created then would find it.
    void linkDuringASessionWaitsForItsEnd()
    {
        Demo a;
        QVERIFY(logOnTo(a, QStringLiteral("demo"), QStringLiteral("demo")));
        prefs->setCurrentPage(1100);
        prefs->savePreferences();
        QVERIFY(secretsSettled());
        const QStringList keys = store()->allKeys();
        const int secretCalls = secrets->calls;
        QSignalSpy notices(prefs, &Preferences::linkNoticeChanged);

        prefs->loadFromUrl(
            QStringLiteral("http://other.example:8080/sk2/flex/Skarnel.php?domain=OD&login=bob&start=77"));
        QCOMPARE(prefs->url(), a.base());
        QCOMPARE(prefs->domain(), QStringLiteral("DEMO"));
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QCOMPARE(prefs->password(), QStringLiteral("demo"));
        QCOMPARE(prefs->currentPage(), 1100);
        QVERIFY(prefs->sessionLive());
        QCOMPARE(store()->allKeys(), keys);
        QCOMPARE(store()->value("url").toString(), a.base());
        QCOMPARE(secrets->calls, secretCalls);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(prefs->linkNotice(),
            qtTrId("LINK_STAGED").arg(QStringLiteral("bob"), QStringLiteral("other.example:8080")));
        // Saves of the session's next pages still save the session's record.
        prefs->savePreferences();
        QCOMPARE(store()->value("username").toString(), QStringLiteral("demo"));

        QSignalSpy applied(prefs, &Preferences::linkApplied);
        prefs->logoff();
        QCOMPARE(applied.count(), 1);
        QCOMPARE(prefs->url(), QStringLiteral("http://other.example:8080/sk2/"));
        QCOMPARE(prefs->domain(), QStringLiteral("OD"));
        QCOMPARE(prefs->username(), QStringLiteral("bob"));
        QCOMPARE(prefs->password(), QString());
        QCOMPARE(prefs->currentPage(), 77);
        QCOMPARE(prefs->linkNotice(), QString());
        QVERIFY(prefs->loadAndCheckPreferences());
        QVERIFY(store()->allKeys().isEmpty());
    }

    // Log on pressed while a link waits: that logon is the next one, and it uses the link.
    void waitingLinkIsUsedByTheNextLogon()
    {
        Demo a, b;
        QVERIFY(logOnTo(a, QStringLiteral("demo"), QStringLiteral("demo")));
        prefs->loadFromUrl(b.base() + QStringLiteral("flex/Skarnel.php?domain=DEMO&login=jmueller"));
        QVERIFY(resultOf(prefs->logon()).isValid());
        QCOMPARE(prefs->sk()->url(), b.base());
        QCOMPARE(b.server.lastRequestArguments(QStringLiteral("logon")), QStringList({ "DEMO", "jmueller", "" }));
        QCOMPARE(prefs->username(), QStringLiteral("jmueller"));
        QCOMPARE(prefs->linkNotice(), QString());
        QTRY_COMPARE(a.server.requestCount(QStringLiteral("logoff")), 1);
    }

    // A link that arrives while a logon is out waits for its answer; a refusal lets it in.
    void linkDuringALogonWaitsForItsAnswer()
    {
        Demo a;
        a.server.setDelayMs(200);
        prefs->setUrl(a.base());
        prefs->setUsername(QStringLiteral("demo"));
        prefs->setPassword(QStringLiteral("wrong"));
        AsyncToken *token = prefs->logon();
        prefs->loadFromUrl(QStringLiteral("http://other.example/sk2/flex/Skarnel.php?domain=OD&login=bob"));
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QVERIFY(!prefs->linkNotice().isEmpty());
        QVERIFY(resultOf(token).isValid());
        QCOMPARE(prefs->username(), QStringLiteral("bob"));
        QCOMPARE(prefs->url(), QStringLiteral("http://other.example/sk2/"));
        QCOMPARE(prefs->linkNotice(), QString());
    }

    void sessionNeverReachesTheLog()
    {
        prefs->setLogonResponse(response(QStringLiteral("Zq81sessionXy"), 1000));
        QVERIFY(!LogScrubber::scrub(QStringLiteral("id Zq81sessionXy in a line"))
                     .contains(QStringLiteral("Zq81sessionXy")));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
