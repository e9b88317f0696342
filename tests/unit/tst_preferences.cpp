#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "common/EnglishTexts.h"
#include "core/LogScrubber.h"
#include "core/MemorySecretStore.h"
#include "core/StorageNotices.h"
#include "preferences/Preferences.h"
#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "tst_soap_support.h"
#include "utils/BlockerHandler.h"

using namespace SoapTest;

// Lets a keychain status be a column of a data table.
Q_DECLARE_METATYPE(SecretStore::Status)

namespace {

QString dataFile(const char *name)
{
    // The macro must expand to a string literal, because it is joined to the next one at compile
    // time.
    return QStringLiteral(SKARNEL_TEST_DATA "/prefs/") + QLatin1String(name);
}

QString shippedProvisioningFile()
{
    // Read from the source tree itself, so a change to the shipped domain, user or start flag
    // shows up in the tests that expect DEMO and demo.
    return QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml");
}

// Opened anew for each look, so that it shows what the preferences wrote meanwhile.
std::unique_ptr<QSettings> store()
{
    return Preferences::openStore();
}

// The same key names the entry in the secret store and the plain-text one that older records hold
// in the settings file.
const QString PASSWORD = QStringLiteral("password");

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

    Preferences *prefs = nullptr;
    // Borrowed: the preferences own the store. The pointer is valid until the instance is
    // destroyed, and make() renews it together with prefs.
    MemorySecretStore *secrets = nullptr;

    // Stands for a new run of the program. What was already consulted in a run is remembered by
    // the instance, so a test that needs a second start calls this again; the settings file
    // survives, the secret store begins empty.
    Preferences *make(const QString &provisioning = shippedProvisioningFile())
    {
        // The old instance has to go first, since creating a second one throws.
        Preferences::destroyInstanceForTests();
        auto s = std::make_unique<MemorySecretStore>();
        // Taken before the move, after which s is null.
        secrets = s.get();
        prefs = Preferences::createInstance(std::move(s), provisioning);
        return prefs;
    }

    // Writes a record without going through the preferences, as if an earlier run had left it.
    void writeRecord(const QVariantMap &values)
    {
        auto s = store();
        for (auto it = values.begin(); it != values.end(); ++it)
            s->setValue(it.key(), it.value());
        // Forces the values into the file before the preferences open it through a QSettings
        // object of their own.
        s->sync();
    }

    // Until protected storage has answered everything asked of it.
    bool settled()
    {
        // Runs the event loop for up to five seconds, since the answers arrive through it. False
        // means that something is still out, so callers wrap the call in QVERIFY. After hold has
        // been set, release() must come first or the wait runs out.
        return QTest::qWaitFor([this] { return secrets->pending(PASSWORD) == 0; }, 5000);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(installEnglishTexts(this));
    }

    void init()
    {
        auto s = store();
        s->clear();
        s->sync();
        make();
        BlockerHandler::reset();
        StorageNotices::instance()->resetForTests();
    }

    void cleanupTestCase() { Preferences::destroyInstanceForTests(); }

    void initialValues()
    {
        QCOMPARE(prefs->url(), QString::fromUtf8(SKARNEL_DEFAULT_URL));
        QVERIFY(prefs->url().endsWith(QLatin1String("sk2/")));
        QCOMPARE(prefs->username(), QString());
        QCOMPARE(prefs->startNode(), 0);
        QCOMPARE(prefs->rememberMe(), true);
        // The text "0" stands for having no session, which is why sessionLive() is false below.
        QCOMPARE(prefs->sessionID(), QStringLiteral("0"));
        QVERIFY(prefs->path().isEmpty());
        QVERIFY(!prefs->sessionLive());
        QVERIFY(!prefs->passwordPending());
    }

    void secondConstructionFails()
    {
        try {
            Preferences::createInstance(std::make_unique<MemorySecretStore>(), QString());
            // Reached only if nothing was thrown.
            QFAIL("a second instance was created");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("This is a singleton. Use instance property"));
        }
        // The failed attempt leaves the first instance in place.
        QCOMPARE(Preferences::instance(), prefs);
    }

    void baseUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        // clang-format off
        QTest::newRow("without slash") << "http://h/sk2" << "http://h/sk2/";
        QTest::newRow("with slash") << "http://h/sk2/" << "http://h/sk2/";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }
    void baseUrl()
    {
        QFETCH(QString, url);
        prefs->setUrl(url);
        QTEST(prefs->baseUrl(), "base");
        QCOMPARE(prefs->url(), url);
    }

    void announcesRealChangesOnly()
    {
        QSignalSpy spy(prefs, &Preferences::propertyChange);
        prefs->setUsername(QStringLiteral("anna"));
        prefs->setUsername(QStringLiteral("anna"));
        prefs->setStartNode(7);
        prefs->setStartNode(7);
        prefs->setCurrentPage(12); // not announced
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).value<QObject *>(), prefs);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("username"));
        QCOMPARE(spy.at(0).at(2).toString(), QString());
        QCOMPARE(spy.at(0).at(3).toString(), QStringLiteral("anna"));
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("startNode"));
        QCOMPARE(spy.at(1).at(2).toInt(), 0);
        QCOMPARE(spy.at(1).at(3).toInt(), 7);

        // A path is announced at every assignment of a list, even an equal one.
        spy.clear();
        prefs->setPath({ PathElement(1, QStringLiteral("Top")) });
        prefs->setPath({ PathElement(1, QStringLiteral("Top")) });
        QCOMPARE(spy.count(), 2);
    }

    // While nobody is logged on, a link fills the form at once. (How links are taken apart is
    // tst_launchlink's table; staging during a session is in tst_session.)
    void launchLinkWhileLoggedOff_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("outcome"); // used, ignored or refused
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("activeElement");

        // The form holds http://srv/sk2/, ACME, anna, at column 2 of page 5.
        // clang-format off
        QTest::newRow("with start") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna&start=42"
                                    << "used" << 42 << 0;
        // Server, domain and user all match the form, so page 5 and column 2 still make sense and
        // are kept.
        QTest::newRow("without start keeps the page") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna"
                                                      << "used" << 5 << 2;
        // Naming the page that is already shown keeps the column too, whereas start=42 above puts
        // it back to 0.
        QTest::newRow("start of the page shown") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna&start=5"
                                                 << "used" << 5 << 2;
        // The position is a page of another server or user: the link's logon shows the start node.
        QTest::newRow("without start, other server") << "http://other/sk2/flex/Skarnel.php?domain=ACME&login=anna"
                                                     << "used" << 0 << 0;
        QTest::newRow("without start, other user") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=bo"
                                                   << "used" << 0 << 0;
        QTest::newRow("without start, other domain") << "http://srv/sk2/flex/Skarnel.php?domain=&login=anna"
                                                     << "used" << 0 << 0;
        // Leaving the domain out makes this no launch link at all. The row before has an empty
        // "domain=", which counts as given and is used.
        QTest::newRow("no domain") << "http://srv/sk2/flex/Skarnel.php?login=anna&start=3"
                                   << "ignored" << 5 << 2;
        // These two are complete launch links, but their server is no web address. They are
        // refused with a message to the user, where an ignored link gets only a log line.
        QTest::newRow("javascript server") << "javascript:alert(1)//flex/Skarnel.php?domain=D&login=anna&start=3"
                                           << "refused" << 5 << 2;
        QTest::newRow("file server") << "file:///etc/flex/Skarnel.php?domain=D&login=anna"
                                     << "refused" << 5 << 2;
        // clang-format on
    }
    void launchLinkWhileLoggedOff()
    {
        QFETCH(QString, link);
        QFETCH(QString, outcome);
        prefs->setUrl(QStringLiteral("http://srv/sk2"));
        prefs->setDomain(QStringLiteral("ACME"));
        prefs->setUsername(QStringLiteral("anna"));
        prefs->setCurrentPage(5);
        // Set so that the test can tell whether a link drops the password or leaves it.
        prefs->setPassword(QStringLiteral("secret"));
        prefs->setActiveElement(2);
        prefs->setRememberMe(false);
        const QString urlBefore = prefs->url();
        QSignalSpy refused(prefs, &Preferences::inputRefused);
        QSignalSpy applied(prefs, &Preferences::linkApplied);

        // The expectation must stand before the call that logs. It also works the other way round:
        // if the message never comes, the test fails.
        if (outcome == QLatin1String("ignored"))
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("ignored a launch link"));
        else if (outcome == QLatin1String("refused"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused a server address"));
        prefs->loadFromUrl(link);

        QTEST(prefs->activeElement(), "activeElement");
        QCOMPARE(prefs->rememberMe(), false);
        QTEST(prefs->currentPage(), "currentPage");
        // Filling the form from a link does not touch the saved record.
        QVERIFY(store()->allKeys().isEmpty());
        QCOMPARE(refused.count(), outcome == QLatin1String("refused") ? 1 : 0);
        // A link that is not used changes nothing in the form, the password included.
        if (outcome != QLatin1String("used")) {
            QCOMPARE(prefs->url(), urlBefore);
            QCOMPARE(prefs->password(), QStringLiteral("secret"));
            QCOMPARE(applied.count(), 0);
            if (outcome == QLatin1String("refused"))
                QCOMPARE(prefs->inputError(), qtTrId("LINK_URL_INVALID"));
            QCOMPARE(prefs->loadAndCheckPreferences(), false); // provisioning file says start="false"
            return;
        }
        const LaunchLink parsed = LaunchLink::parse(link);
        QCOMPARE(prefs->url(), parsed.base());
        QCOMPARE(prefs->domain(), parsed.domain());
        QCOMPARE(prefs->username(), parsed.login());
        // A link that is used empties the password even when server and user stay the same.
        QCOMPARE(prefs->password(), QString());
        QCOMPARE(applied.count(), 1);
        QCOMPARE(prefs->linkNotice(), QString());
        // True asks the caller to log on at once; a used link does so even though its password is
        // empty.
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
    }

    void linkWinsOncePerLink()
    {
        writeRecord({ { "url", "http://saved/sk2/" }, { "username", "saved" } });
        prefs->loadFromUrl(QStringLiteral("http://link/sk2/flex/Skarnel.php?domain=D&login=linked"));
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->username(), QStringLiteral("linked"));
        // The saved record is still consulted once in this run.
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->username(), QStringLiteral("saved"));
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        prefs->loadFromUrl(QStringLiteral("http://link/sk2/flex/Skarnel.php?domain=D&login=again"));
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        QVERIFY(settled());
    }

    void savedRecordRestores_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("ordinary url") << "http://other/sk2/" << "http://other/sk2/";
        QTest::newRow("legacy url") << QString::fromUtf8(SKARNEL_LEGACY_URL) << QString::fromUtf8(SKARNEL_DEFAULT_URL);
        QTest::newRow("legacy url with other case") << QString::fromUtf8(SKARNEL_LEGACY_URL).toUpper()
                                                    << QString::fromUtf8(SKARNEL_LEGACY_URL).toUpper();
        // clang-format on
    }
    void savedRecordRestores()
    {
        QFETCH(QString, stored);
        writeRecord({ { "url", stored }, { "username", "anna" }, { "domain", "SKDOM" }, { "activeElement", 3 },
            { "currentPage", 210 } });
        secrets->secrets.insert(PASSWORD, QStringLiteral("Tulip-42"));
        prefs->setRememberMe(false);
        QSignalSpy pending(prefs, &Preferences::passwordPendingChanged);

        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QTEST(prefs->url(), "expected");
        QCOMPARE(prefs->username(), QStringLiteral("anna"));
        QCOMPARE(prefs->domain(), QStringLiteral("SKDOM"));
        QCOMPARE(prefs->activeElement(), 3);
        QCOMPARE(prefs->currentPage(), 210);
        QCOMPARE(prefs->rememberMe(), true);
        // The password comes from protected storage a moment later, under the busy blocker.
        QVERIFY(prefs->passwordPending());
        QCOMPARE(BlockerHandler::count(), 1);
        QCOMPARE(prefs->password(), QString());
        QTRY_COMPARE(prefs->password(), QStringLiteral("Tulip-42"));
        QVERIFY(!prefs->passwordPending());
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(pending.count(), 2);
        QCOMPARE(prefs->keychainMessage(), QString());
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
    }

    // A stored server address that is no http(s) address with a host is not used, and the record
    // stays as it is.
    void savedRecordWithUnusableServer_data()
    {
        QTest::addColumn<QString>("stored");
        // clang-format off
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("file") << "file:///home/";
        QTest::newRow("no host") << "https:///sk2/";
        // The escape ends after 01 because s is no hexadecimal digit, so the address holds the
        // single character 1 followed by "sk2/".
        QTest::newRow("control character") << QStringLiteral("http://srv/\x01sk2/");
        // Well formed apart from its length, so nothing else can be the reason for the refusal.
        QTest::newRow("too long") << QStringLiteral("http://srv/") + QString(3000, QLatin1Char('a'));
    }
    void savedRecordWithUnusableServer()
    {
        QFETCH(QString, stored);
        // clang-format on
        writeRecord({ { "url", stored }, { "username", "anna" }, { "currentPage", 210 } });
        secrets->secrets.insert(PASSWORD, QStringLiteral("Tulip-42"));
        const QString urlBefore = prefs->url();
        QSignalSpy refused(prefs, &Preferences::inputRefused);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused a server address"));

        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(prefs->inputError(), qtTrId("SAVED_URL_INVALID"));
        QCOMPARE(prefs->url(), urlBefore);
        // The record is taken whole or not at all: with its address refused, user and page are not
        // used either, and the keychain is not asked for a password that would belong to no
        // server.
        QCOMPARE(prefs->username(), QString());
        QCOMPARE(prefs->currentPage(), 0);
        QVERIFY(!prefs->passwordPending());
        QCOMPARE(secrets->calls, 0);
        QCOMPARE(store()->value("url").toString(), stored);
        QCOMPARE(store()->value("username").toString(), QStringLiteral("anna"));
        // The form's own address is refused the same way before anything is sent.
        prefs->setUrl(stored);
        // Each expectation covers one message, so the second refusal needs its own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused a server address"));
        QCOMPARE(prefs->logon(), nullptr);
        QCOMPARE(prefs->inputError(), qtTrId("LOGIN_URL_INVALID"));
        // A refused logon returns no token and creates no service client.
        QVERIFY(!prefs->sk());
    }

    void currentPageOnlyFromAnInteger()
    {
        writeRecord({ { "url", "http://other/sk2/" }, { "currentPage", "not a number" } });
        prefs->setCurrentPage(77);
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->currentPage(), 77);
        QCOMPARE(prefs->activeElement(), 0);
        QVERIFY(settled());
    }

    // A record from an older save holds the password in the plain file. It is the password at
    // once, and its plain copy goes only once protected storage has it.
    void plainPasswordMovesToProtectedStorage()
    {
        writeRecord({ { "url", "http://other/sk2/" }, { "password", "old-plain" } });
        secrets->hold = true;
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->password(), QStringLiteral("old-plain"));
        QVERIFY(!prefs->passwordPending());
        QCOMPARE(secrets->started, QStringList({ "write password" }));
        // The page view saves while the write is still out: the plain copy stays.
        prefs->savePreferences();
        QCOMPARE(store()->value("password").toString(), QStringLiteral("old-plain"));
        QCOMPARE(secrets->started, QStringList({ "write password" }));
        secrets->release();
        QVERIFY(settled());
        QCOMPARE(secrets->secrets.value(PASSWORD), QStringLiteral("old-plain"));
        QVERIFY(!store()->contains(PASSWORD));
    }

    void plainPasswordKeptWhenProtectedStorageFails()
    {
        writeRecord({ { "url", "http://other/sk2/" }, { "password", "old-plain" } });
        secrets->failWith = SecretStore::Status::NoBackend;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the password was not saved"));
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->password(), QStringLiteral("old-plain"));
        QVERIFY(settled());
        QCOMPARE(prefs->keychainMessage(), SecretStore::describe(SecretStore::Status::NoBackend));
        // Saves after later pages neither drop the copy nor ask the keychain again.
        const int calls = secrets->calls;
        prefs->setCurrentPage(4);
        prefs->savePreferences();
        prefs->savePreferences();
        QVERIFY(settled());
        QCOMPARE(secrets->calls, calls);
        QCOMPARE(store()->value("password").toString(), QStringLiteral("old-plain"));
        QCOMPARE(store()->value("currentPage").toInt(), 4);
    }

    void saveAndClear()
    {
        prefs->setUrl(QStringLiteral("http://srv/sk2"));
        prefs->setUsername(QStringLiteral("anna"));
        prefs->setDomain(QStringLiteral("SKDOM"));
        prefs->setPassword(QStringLiteral("Tulip-42"));
        prefs->setCurrentPage(210);
        prefs->savePreferences();
        {
            auto s = store();
            // The address is stored as entered, without the slash that baseUrl() would add.
            QCOMPARE(s->value("url").toString(), QStringLiteral("http://srv/sk2"));
            QCOMPARE(s->value("username").toString(), QStringLiteral("anna"));
            QCOMPARE(s->value("domain").toString(), QStringLiteral("SKDOM"));
            QCOMPARE(s->value("currentPage").toInt(), 210);
            QCOMPARE(s->value("activeElement").toInt(), 0);
            QVERIFY(!s->contains("password")); // never in the plain store
        }
        QVERIFY(settled());
        QCOMPARE(secrets->secrets.value(PASSWORD), QStringLiteral("Tulip-42"));

        // With the option off, saving means erasing: both the plain record and the secret go.
        prefs->setRememberMe(false);
        prefs->savePreferences();
        QVERIFY(store()->allKeys().isEmpty());
        QVERIFY(settled());
        QVERIFY(!secrets->secrets.contains(PASSWORD));

        // The next start finds no record and reads the provisioning file that ships.
        make();
        // False, because the shipped file does not ask for a logon, yet its values fill the form.
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        QCOMPARE(prefs->domain(), QStringLiteral("DEMO"));
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QCOMPARE(prefs->password(), QStringLiteral("demo"));
    }

    // Every page shown saves: what is stored already is written neither to the store nor to
    // the keychain again, also after the keychain refused.
    void savingAgainWritesOnlyWhatChanged()
    {
        prefs->setPassword(QStringLiteral("Tulip-42"));
        prefs->setCurrentPage(210);
        prefs->savePreferences();
        QVERIFY(settled());
        const QString file = store()->fileName();
        // A whole second far in the past: a file system with coarse time stamps gives it back
        // unchanged, and no write made during the test can carry it by chance.
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        // Sets the file's age back. setFileTime() works on an open file only, hence the open()
        // first; the result is false if either step fails.
        const auto age = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadWrite) && f.setFileTime(longAgo, QFileDevice::FileModificationTime);
        };
        QVERIFY(age());
        const int calls = secrets->calls;
        prefs->savePreferences();
        prefs->savePreferences();
        QVERIFY(settled());
        QCOMPARE(secrets->calls, calls);
        // The time stamp is still the old one, so neither save rewrote the file.
        QCOMPARE(QFileInfo(file).lastModified(), longAgo);

        // Another page is written; the same password still is not.
        prefs->setCurrentPage(211);
        prefs->savePreferences();
        QCOMPARE(store()->value("currentPage").toInt(), 211);
        QVERIFY(QFileInfo(file).lastModified() != longAgo);
        // The page went into the file, but the password had not changed and the keychain was left
        // alone.
        QCOMPARE(secrets->calls, calls);

        // A new password is tried once; a refusal is said and not tried again at every page.
        secrets->failWith = SecretStore::Status::AccessDenied;
        prefs->setPassword(QStringLiteral("changed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the password was not saved"));
        prefs->savePreferences();
        QVERIFY(settled());
        // One attempt for the new password, and after the next page below still only one. Without
        // that memory a locked keychain would be asked, and the user warned, at each page shown.
        QCOMPARE(secrets->calls, calls + 1);
        QCOMPARE(prefs->keychainMessage(), SecretStore::describe(SecretStore::Status::AccessDenied));
        prefs->setCurrentPage(212);
        prefs->savePreferences();
        QVERIFY(settled());
        QCOMPARE(secrets->calls, calls + 1);
        secrets->failWith = SecretStore::Status::Ok;
        // The refused write left the earlier secret as it was.
        QCOMPARE(secrets->secrets.value(PASSWORD), QStringLiteral("Tulip-42"));
    }

    void rememberMeOffClearsOnceNotAtEveryPage()
    {
        prefs->setPassword(QStringLiteral("Tulip-42"));
        prefs->savePreferences();
        prefs->setRememberMe(false);
        prefs->savePreferences();
        QVERIFY(store()->allKeys().isEmpty());
        QVERIFY(settled());
        QVERIFY(!secrets->secrets.contains(PASSWORD));
        // Later pages do not ask protected storage again.
        const int calls = secrets->calls;
        // Even a changed page is not written while the option is off.
        prefs->setCurrentPage(211);
        prefs->savePreferences();
        prefs->savePreferences();
        QVERIFY(settled());
        QCOMPARE(secrets->calls, calls);
        QVERIFY(store()->allKeys().isEmpty());
        // Logging off still clears for sure.
        secrets->secrets.insert(PASSWORD, QStringLiteral("left by someone"));
        // The secret was put there behind the preferences' back, after they had already cleared
        // once. clearStore() must therefore ask the keychain regardless of what was cleared
        // before, unlike the saves above.
        prefs->clearStore();
        QVERIFY(settled());
        QVERIFY(!secrets->secrets.contains(PASSWORD));
    }

    // The keychain is slow: whatever happens meanwhile, the password read for a record goes with
    // that record only, and nothing writes over it before it is in.
    void slowKeychainPairsThePasswordWithItsRecord()
    {
        writeRecord({ { "url", "http://saved/sk2/" }, { "username", "saved" }, { "domain", "SD" } });
        secrets->secrets.insert(PASSWORD, QStringLiteral("saved-pw"));
        secrets->hold = true;
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QVERIFY(prefs->passwordPending());

        // A save meanwhile does not write the keychain: its password is not known yet.
        prefs->savePreferences();
        // Only the read has been started. A write now would replace the saved password with the
        // empty one in the form.
        QCOMPARE(secrets->started, QStringList({ "read password" }));

        // A link arrives meanwhile (nobody is logged on): it fills the form for its own user.
        prefs->loadFromUrl(QStringLiteral("http://link/sk2/flex/Skarnel.php?domain=LD&login=linked"));
        QCOMPARE(prefs->username(), QStringLiteral("linked"));
        // Announced before release(), because the message comes when the late answer is dropped.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("replaced meanwhile was not used"));
        secrets->release();
        QVERIFY(settled());
        QVERIFY(!prefs->passwordPending());
        // The blocker is lifted although the answer was not used; otherwise the view would stay
        // blocked.
        QCOMPARE(BlockerHandler::count(), 0);
        QCOMPARE(prefs->username(), QStringLiteral("linked"));
        QCOMPARE(prefs->url(), QStringLiteral("http://link/sk2/"));
        // The late password belonged to the user "saved" and must not end up beside "linked",
        // where it would be sent to another server.
        QCOMPARE(prefs->password(), QString());
        QCOMPARE(secrets->secrets.value(PASSWORD), QStringLiteral("saved-pw"));
    }

    void oneLinePerKeychainOutcome()
    {
        // Going through the enum's own keys brings a status added later into this check without a
        // change here.
        const QMetaEnum statuses = QMetaEnum::fromType<SecretStore::Status>();
        QSet<QString> texts;
        for (int i = 0; i < statuses.keyCount(); ++i) {
            const auto status = SecretStore::Status(statuses.value(i));
            const QString text = SecretStore::describe(status);
            if (status == SecretStore::Status::Ok) {
                QCOMPARE(text, QString()); // nothing failed
                continue;
            }
            QVERIFY2(!text.isEmpty(), statuses.key(i));
            texts.insert(text);
        }
        // A set keeps equal texts once, so two statuses sharing a line would make it too small. Ok
        // has no text, hence the minus one.
        QCOMPARE(texts.size(), statuses.keyCount() - 1);
    }

    void provisioningFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("logOn");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        // clang-format off
        QTest::newRow("shipped") << shippedProvisioningFile() << false << "DEMO" << "demo" << "demo";
        // An ampersand has to be escaped in XML, so the password also shows that the text is
        // decoded when read.
        QTest::newRow("start true") << dataFile("login-start-true.xml") << true << "ACME" << "kiosk" << "k1osk&go";
        // Only the exact lower-case word asks for a logon; the other values of the file are used
        // all the same.
        QTest::newRow("start TRUE is not true") << dataFile("login-start-caps.xml") << false << "ACME" << "kiosk" << "pw";
        // A readable file sets all three fields, and what it lacks becomes empty. A file that is
        // absent or unusable, as in the rows below, changes none of them.
        QTest::newRow("missing elements are empty") << dataFile("login-missing-elements.xml") << true << "" << "only-user"
                                                     << "";
        QTest::newRow("missing file") << dataFile("nope.xml") << false << "keep" << "keep" << "keep";
        QTest::newRow("malformed") << dataFile("login-malformed.xml") << false << "keep" << "keep" << "keep";
        QTest::newRow("entity declarations") << dataFile("login-entity.xml") << false << "keep" << "keep" << "keep";
        // clang-format on
    }
    void provisioningFile()
    {
        QFETCH(QString, file);
        // The file's path is given when the instance is created, so the one from init() is
        // replaced.
        make(file);
        // Marks the three fields, so that "keep" afterwards proves that the file did not touch
        // them.
        prefs->setDomain(QStringLiteral("keep"));
        prefs->setUsername(QStringLiteral("keep"));
        prefs->setPassword(QStringLiteral("keep"));
        const QString url = prefs->url();
        if (!QFile::exists(file))
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no provisioning file"));
        else if (file.contains(QLatin1String("malformed")) || file.contains(QLatin1String("entity")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("provisioning file is not usable"));
        QTEST(prefs->loadAndCheckPreferences(), "logOn");
        QTEST(prefs->domain(), "domain");
        QTEST(prefs->username(), "username");
        QTEST(prefs->password(), "password");
        // The provisioning file has no say over the server address.
        QCOMPARE(prefs->url(), url);
        QCOMPARE(prefs->loadAndCheckPreferences(), false); // consulted once per run
        // Its password goes into the form only; the keychain is neither read nor written.
        QCOMPARE(secrets->calls, 0);
    }

    void unreadableStoreIsNotUsed()
    {
        // A store that cannot be opened (here: a folder where its file should be): nothing is
        // restored and the provisioning file is not read either.
        const QString path = store()->fileName();
        // The file is removed first, because a folder cannot be created under a name already in
        // use.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        QCOMPARE(prefs->username(), QString());
        // The folder has to go again, or the next init() could not open its store either.
        QVERIFY(QDir(path).removeRecursively());
    }

    // A settings file that cannot be read as a whole (a disk that went bad, a crash while it was
    // written) is kept aside for a look, and what can be read of it is used: the saved server is
    // not forgotten unseen, the app says so once, and the file is whole again for the next save.
    void damagedSettingsFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("url"); // restored; empty: nothing was
        const QByteArray record = "url=http://127.0.0.1:8640/sk2/\nusername=anna\ndomain=SKDOM\ncurrentPage=210\n";
        // clang-format off
        QTest::newRow("a line that is no key") << "[General]\n" + record + "\x01\x02 garbage\n" << "http://127.0.0.1:8640/sk2/";
        QTest::newRow("section name cut off") << "[General\n" + record << "http://127.0.0.1:8640/sk2/";
        QTest::newRow("zeroes after a crash") << QByteArray(64, '\0') << "";
        QTest::newRow("cut off in its first key") << QByteArray("[General]\nur") << "";
        QTest::newRow("url not a text") << QByteArray("[General]\nurl=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10)\nusername=anna\n") << "";
        // clang-format on
    }
    void damagedSettingsFileIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, url);
        const QString path = store()->fileName();
        const QString aside = path + QStringLiteral(".broken");
        QFile::remove(aside);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        QCOMPARE(prefs->loadAndCheckPreferences(), !url.isEmpty());
        if (url.isEmpty()) {
            // The provisioning file fills the form, as without a record.
            QCOMPARE(prefs->username(), QStringLiteral("demo"));
        } else {
            QCOMPARE(prefs->url(), url);
            QCOMPARE(prefs->username(), QStringLiteral("anna"));
            QCOMPARE(prefs->domain(), QStringLiteral("SKDOM"));
            QCOMPARE(prefs->currentPage(), 210);
        }
        // The damaged file as it was, beside the new one.
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(StorageNotices::instance()->message(), StorageNotices::settingsDamaged(aside, !url.isEmpty()));
        // The file reads whole now, and the next save goes through without a word.
        {
            auto s = store();
            QCOMPARE(s->value(QStringLiteral("url")).toString(), url);
            QCOMPARE(s->status(), QSettings::NoError);
        }
        StorageNotices::instance()->dismiss();
        prefs->setCurrentPage(211);
        prefs->savePreferences();
        QCOMPARE(store()->value(QStringLiteral("currentPage")).toInt(), 211);
        QCOMPARE(StorageNotices::instance()->message(), QString());
        QVERIFY(settled());
        QFile::remove(aside);
    }

    // A whole file says nothing and leaves nothing aside.
    void wholeSettingsFileIsNoNews()
    {
        writeRecord({ { "url", "http://other/sk2/" }, { "username", "anna" } });
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QVERIFY(!QFile::exists(store()->fileName() + QStringLiteral(".broken")));
        QCOMPARE(StorageNotices::instance()->message(), QString());
        QVERIFY(settled());
    }

    // The password whatever its length, and every session identifier of the run.
    void secretsNeverReachTheLog_data()
    {
        QTest::addColumn<QString>("password");
        // clang-format off
        QTest::newRow("one character") << "q";
        QTest::newRow("three characters") << "Zq8";
        QTest::newRow("ordinary") << "Rosehip-77";
        // clang-format on
    }
    void secretsNeverReachTheLog()
    {
        QFETCH(QString, password);
        prefs->setPassword(password);
        // The expected text is the scrubbed one and must match exactly, so a password that slipped
        // through would leave this expectation unmet and fail the test.
        QTest::ignoreMessage(QtWarningMsg, "sending [hidden] to the server");
        qWarning("sending %s to the server", qPrintable(password));

        LogScrubber::addSessionId(QStringLiteral("first-session-4711"));
        LogScrubber::addSessionId(QStringLiteral("second-session-4712"));
        // Both identifiers are hidden: adding a second one does not release the first, since lines
        // about the earlier session may still be logged.
        const QString line = LogScrubber::scrub(QStringLiteral("was first-session-4711, now second-session-4712"));
        QVERIFY2(!line.contains(QLatin1String("4711")) && !line.contains(QLatin1String("4712")), qPrintable(line));
        // "0" is no session: ordinary text stays.
        LogScrubber::addSessionId(QStringLiteral("0"));
        // If "0" were taken as a secret, the page number here would lose its last digit.
        QCOMPARE(LogScrubber::scrub(QStringLiteral("page 10")), QStringLiteral("page 10"));
        // A changed password frees the old one: a short one must not go on blanking text.
        prefs->setPassword(QStringLiteral("Other-Pw-99"));
        // With the password "q" the line ends in "was q": only the current password is replaced.
        QCOMPARE(LogScrubber::scrub(QStringLiteral("now Other-Pw-99, was ") + password),
            QStringLiteral("now [hidden], was ") + password);
        // Leaves no password behind that would blank text in the log of later tests.
        prefs->setPassword(QString());
    }

    // The spinner belongs to a shell, which may be destroyed while the preferences live on.
    void popupGoesWithItsShell()
    {
        QSignalSpy changed(prefs, &Preferences::popupChanged);
        auto *spinner = new QObject;
        prefs->setPopup(spinner);
        QCOMPARE(prefs->popup(), spinner);
        delete spinner;
        // Null rather than a dangling pointer, although nobody called setPopup() again.
        QCOMPARE(prefs->popup(), nullptr);
        // One signal for setting the spinner and one for its destruction.
        QCOMPARE(changed.count(), 2);
    }

    void pathElementSerialisesUnderItsAlias()
    {
        PathElement::registerSerialization();
        // The alias and the C++ type must resolve to the same meta type; otherwise a value stored
        // under one name could not be read as the other.
        QCOMPARE(QMetaType::fromName("dk.skarnel.PathElement"), QMetaType::fromType<PathElement>());
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // Written inside a QVariant, which puts the type into the stream along with the value.
            // Reading it back works only while that type is registered with its stream operators.
            out << QVariant::fromValue(PathElement(210, QStringLiteral("Sales Europe")));
        }
        QDataStream in(bytes);
        QVariant v;
        in >> v;
        // Identifier and title both survive the round trip.
        QCOMPARE(v.value<PathElement>(), PathElement(210, QStringLiteral("Sales Europe")));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
