#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "Preferences.h"
#include "core/LogScrubber.h"
#include "core/MemorySecretStore.h"

namespace {

QString dataFile(const char *name)
{
    return QStringLiteral(SKARNEL_TEST_DATA "/prefs/") + QLatin1String(name);
}

QString shippedProvisioningFile()
{
    return QStringLiteral(SKARNEL_SOURCE_DIR "/src/config/login.xml");
}

// Opened anew for each look, so that it shows what the preferences wrote meanwhile.
std::unique_ptr<QSettings> store()
{
    return Preferences::openStore();
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

    Preferences *prefs = nullptr;
    MemorySecretStore *secrets = nullptr;

    Preferences *make(const QString &provisioning = shippedProvisioningFile())
    {
        Preferences::destroyInstanceForTests();
        auto s = std::make_unique<MemorySecretStore>();
        secrets = s.get();
        prefs = Preferences::createInstance(std::move(s), provisioning);
        return prefs;
    }

    void writeRecord(const QVariantMap &values)
    {
        auto s = store();
        for (auto it = values.begin(); it != values.end(); ++it)
            s->setValue(it.key(), it.value());
        s->sync();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        auto s = store();
        s->clear();
        s->sync();
        make();
    }

    void cleanupTestCase() { Preferences::destroyInstanceForTests(); }

    void initialValues()
    {
        QCOMPARE(prefs->url(), QString::fromUtf8(SKARNEL_DEFAULT_URL));
        QVERIFY(prefs->url().endsWith(QLatin1String("sk2/")));
        QCOMPARE(prefs->username(), QString());
        QCOMPARE(prefs->startNode(), 0);
        QCOMPARE(prefs->rememberMe(), true);
        QCOMPARE(prefs->sessionID(), QStringLiteral("0"));
        QVERIFY(prefs->path().isEmpty());
    }

    void secondConstructionFails()
    {
        try {
            Preferences::createInstance(std::make_unique<MemorySecretStore>(), QString());
            QFAIL("a second instance was created");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("This is a singleton. Use instance property"));
        }
        QCOMPARE(Preferences::instance(), prefs);
    }

    void baseUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::newRow("without slash") << "http://h/sk2" << "http://h/sk2/";
        QTest::newRow("with slash") << "http://h/sk2/" << "http://h/sk2/";
        QTest::newRow("empty") << "" << "";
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
        prefs->setPath({PathElement(1, QStringLiteral("Top"))});
        prefs->setPath({PathElement(1, QStringLiteral("Top"))});
        QCOMPARE(spy.count(), 2);
    }

    void launchLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("currentPage");

        QTest::newRow("full") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna&start=42" << true
                              << "http://srv/sk2/" << "ACME" << "anna" << 42;
        QTest::newRow("no start keeps page") << "http://srv/sk2/flex/Skarnel.php?domain=ACME&login=anna" << true
                                             << "http://srv/sk2/" << "ACME" << "anna" << 5;
        QTest::newRow("start not a number") << "http://srv/sk2/flex/Skarnel.php?domain=&login=anna&start=abc" << true
                                            << "http://srv/sk2/" << "" << "anna" << 0;
        QTest::newRow("start fraction cut") << "http://srv/sk2/flex/Skarnel.php?domain=D&login=u&start=12.9" << true
                                            << "http://srv/sk2/" << "D" << "u" << 12;
        QTest::newRow("empty domain counts") << "http://srv/sk2/flex/Skarnel.php?domain=&login=" << true
                                             << "http://srv/sk2/" << "" << "" << 5;
        QTest::newRow("percent decoded, plus kept")
            << "http://srv/sk2/flex/Skarnel.php?domain=R%26D&login=ren%C3%A9+b&start=3" << true << "http://srv/sk2/"
            << "R&D" << QString::fromUtf8("rené+b") << 3;
        QTest::newRow("second question mark ends query")
            << "http://srv/sk2/flex/Skarnel.php?domain=D&login=u?start=9" << true << "http://srv/sk2/" << "D" << "u" << 5;
        QTest::newRow("no domain") << "http://srv/sk2/flex/Skarnel.php?login=anna&start=3" << false << "" << "" << "" << 5;
        QTest::newRow("no query") << "http://srv/sk2/flex/Skarnel.php" << false << "" << "" << "" << 5;
        QTest::newRow("bad escape") << "http://srv/sk2/flex/Skarnel.php?domain=%zz&login=anna" << false << "" << ""
                                    << "" << 5;
        QTest::newRow("bad utf-8") << "http://srv/sk2/flex/Skarnel.php?domain=%C3&login=anna" << false << "" << ""
                                   << "" << 5;
    }
    void launchLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, used);
        prefs->setCurrentPage(5);
        prefs->setPassword(QStringLiteral("secret"));
        prefs->setActiveElement(2);
        prefs->setRememberMe(false);
        const QString urlBefore = prefs->url();

        prefs->loadFromUrl(link);

        QCOMPARE(prefs->activeElement(), 2);
        QCOMPARE(prefs->rememberMe(), false);
        if (!used) {
            QCOMPARE(prefs->url(), urlBefore);
            QCOMPARE(prefs->password(), QStringLiteral("secret"));
            QCOMPARE(prefs->currentPage(), 5);
            QCOMPARE(prefs->loadAndCheckPreferences(), false); // provisioning file says start="false"
            return;
        }
        QTEST(prefs->url(), "url");
        QTEST(prefs->domain(), "domain");
        QTEST(prefs->username(), "username");
        QTEST(prefs->currentPage(), "currentPage");
        QCOMPARE(prefs->password(), QString());
        QVERIFY(store()->allKeys().isEmpty());
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
    }

    void linkWinsOncePerLink()
    {
        writeRecord({{"url", "http://saved/sk2/"}, {"username", "saved"}});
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
    }

    void savedRecordRestores_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary url") << "http://other/sk2/" << "http://other/sk2/";
        QTest::newRow("legacy url") << QString::fromUtf8(SKARNEL_LEGACY_URL) << QString::fromUtf8(SKARNEL_DEFAULT_URL);
        QTest::newRow("legacy url with other case") << QString::fromUtf8(SKARNEL_LEGACY_URL).toUpper()
                                                    << QString::fromUtf8(SKARNEL_LEGACY_URL).toUpper();
    }
    void savedRecordRestores()
    {
        QFETCH(QString, stored);
        writeRecord({{"url", stored}, {"username", "anna"}, {"domain", "SKDOM"}, {"activeElement", 3}, {"currentPage", 210}});
        secrets->secrets.insert(QStringLiteral("password"), QStringLiteral("Tulip-42"));
        prefs->setRememberMe(false);

        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QTEST(prefs->url(), "expected");
        QCOMPARE(prefs->username(), QStringLiteral("anna"));
        QCOMPARE(prefs->domain(), QStringLiteral("SKDOM"));
        QCOMPARE(prefs->password(), QStringLiteral("Tulip-42"));
        QCOMPARE(prefs->activeElement(), 3);
        QCOMPARE(prefs->currentPage(), 210);
        QCOMPARE(prefs->rememberMe(), true);
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
    }

    void currentPageOnlyFromAnInteger()
    {
        writeRecord({{"url", "http://other/sk2/"}, {"currentPage", "not a number"}});
        prefs->setCurrentPage(77);
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->currentPage(), 77);
        QCOMPARE(prefs->activeElement(), 0);
    }

    void plainPasswordMovesToProtectedStorage()
    {
        writeRecord({{"url", "http://other/sk2/"}, {"password", "old-plain"}});
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->password(), QStringLiteral("old-plain"));
        QCOMPARE(secrets->secrets.value(QStringLiteral("password")), QStringLiteral("old-plain"));
        QVERIFY(!store()->contains(QStringLiteral("password")));
    }

    void plainPasswordKeptWhenProtectedStorageFails()
    {
        writeRecord({{"url", "http://other/sk2/"}, {"password", "old-plain"}});
        secrets->failWith = SecretStore::Status::NoBackend;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kept the plain password"));
        QCOMPARE(prefs->loadAndCheckPreferences(), true);
        QCOMPARE(prefs->password(), QStringLiteral("old-plain"));
        QVERIFY(store()->contains(QStringLiteral("password")));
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
            QCOMPARE(s->value("url").toString(), QStringLiteral("http://srv/sk2"));
            QCOMPARE(s->value("username").toString(), QStringLiteral("anna"));
            QCOMPARE(s->value("domain").toString(), QStringLiteral("SKDOM"));
            QCOMPARE(s->value("currentPage").toInt(), 210);
            QCOMPARE(s->value("activeElement").toInt(), 0);
            QVERIFY(!s->contains("password")); // never in the plain store
        }
        QCOMPARE(secrets->secrets.value(QStringLiteral("password")), QStringLiteral("Tulip-42"));

        prefs->setRememberMe(false);
        prefs->savePreferences();
        QVERIFY(store()->allKeys().isEmpty());
        QVERIFY(!secrets->secrets.contains(QStringLiteral("password")));

        // The next start finds no record and reads the provisioning file that ships.
        make();
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        QCOMPARE(prefs->domain(), QStringLiteral("DEMO"));
        QCOMPARE(prefs->username(), QStringLiteral("demo"));
        QCOMPARE(prefs->password(), QStringLiteral("demo"));
    }

    void savingAgainDoesNotRewriteTheKeychain()
    {
        prefs->setPassword(QStringLiteral("Tulip-42"));
        prefs->savePreferences();
        // Protected storage goes away: the same password is not written again, a new one is tried.
        secrets->failWith = SecretStore::Status::NoBackend;
        prefs->setCurrentPage(211);
        prefs->savePreferences();
        QCOMPARE(store()->value("currentPage").toInt(), 211);
        prefs->setPassword(QStringLiteral("changed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the password was not saved"));
        prefs->savePreferences();
        secrets->failWith = SecretStore::Status::Ok;
        QCOMPARE(secrets->secrets.value(QStringLiteral("password")), QStringLiteral("Tulip-42"));
    }

    void rememberMeOffClearsOnceNotAtEveryPage()
    {
        prefs->setPassword(QStringLiteral("Tulip-42"));
        prefs->savePreferences();
        prefs->setRememberMe(false);
        prefs->savePreferences();
        QVERIFY(store()->allKeys().isEmpty());
        QVERIFY(!secrets->secrets.contains(QStringLiteral("password")));
        // Later pages do not ask protected storage again.
        const int calls = secrets->calls;
        prefs->setCurrentPage(211);
        prefs->savePreferences();
        prefs->savePreferences();
        QCOMPARE(secrets->calls, calls);
        QVERIFY(store()->allKeys().isEmpty());
        // Logging off still clears for sure.
        secrets->secrets.insert(QStringLiteral("password"), QStringLiteral("left by someone"));
        prefs->clearStore();
        QVERIFY(!secrets->secrets.contains(QStringLiteral("password")));
    }

    void provisioningFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("logOn");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("shipped") << shippedProvisioningFile() << false << "DEMO" << "demo" << "demo";
        QTest::newRow("start true") << dataFile("login-start-true.xml") << true << "ACME" << "kiosk" << "k1osk&go";
        QTest::newRow("start TRUE is not true") << dataFile("login-start-caps.xml") << false << "ACME" << "kiosk" << "pw";
        QTest::newRow("missing elements are empty") << dataFile("login-missing-elements.xml") << true << "" << "only-user"
                                                     << "";
        QTest::newRow("missing file") << dataFile("nope.xml") << false << "keep" << "keep" << "keep";
        QTest::newRow("malformed") << dataFile("login-malformed.xml") << false << "keep" << "keep" << "keep";
        QTest::newRow("entity declarations") << dataFile("login-entity.xml") << false << "keep" << "keep" << "keep";
    }
    void provisioningFile()
    {
        QFETCH(QString, file);
        make(file);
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
        QCOMPARE(prefs->url(), url);
        QCOMPARE(prefs->loadAndCheckPreferences(), false); // consulted once per run
    }

    void unreadableStoreIsNotUsed()
    {
        // A store that cannot be opened (here: a folder where its file should be): nothing is
        // restored and the provisioning file is not read either.
        const QString path = store()->fileName();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        QCOMPARE(prefs->loadAndCheckPreferences(), false);
        QCOMPARE(prefs->username(), QString());
        QVERIFY(QDir(path).removeRecursively());
    }

    void passwordNeverReachesTheLog()
    {
        prefs->setPassword(QStringLiteral("Tulip-42"));
        QTest::ignoreMessage(QtWarningMsg, "sending [hidden] to the server");
        qWarning("sending %s to the server", "Tulip-42");
    }

    void pathElementSerialisesUnderItsAlias()
    {
        PathElement::registerSerialization();
        QCOMPARE(QMetaType::fromName("dk.skarnel.PathElement"), QMetaType::fromType<PathElement>());
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(PathElement(210, QStringLiteral("Sales Europe")));
        }
        QDataStream in(bytes);
        QVariant v;
        in >> v;
        QCOMPARE(v.value<PathElement>(), PathElement(210, QStringLiteral("Sales Europe")));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
