// The network limits an administrator sets in the app's network settings file: read at start,
// taken by every connection and document download made afterwards; an unusable value keeps the
// default and is named.

#include <QSettings>
#include <QtTest>

#include "services/http/DocumentLimits.h"
#include "services/http/NetworkSettings.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"

// The limits under test are process-wide defaults, and the settings file outlasts a single test,
// so each case depends on init() to undo the one before. A case writes keys through
// NetworkSettings::open(), lets apply() read them from a second open(), then looks at the defaults
// and at the list of problems that apply() returned.
class TestNetworkSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A default-constructed Limits carries the built-in values. Clearing the file alone would
        // not be enough, since what an earlier apply() installed stays in these defaults.
        SoapConnection::setDefaultLimits(SoapConnection::Limits());
        DocumentLimits::setDefaults(DocumentLimits());
        OfflinePages::instance()->setCapBytes(OfflineStore::DEFAULT_CAP_BYTES);
        auto file = NetworkSettings::open();
        file->clear();
        file->sync();
    }

    void defaultsWithoutAFile()
    {
        // A key that is absent is no problem to report: the empty file must give an empty list.
        QVERIFY(NetworkSettings::apply(*NetworkSettings::open()).isEmpty());
        const SoapConnection::Limits calls = SoapConnection::defaultLimits();
        // Written out as numbers, because init() has just installed the built-in values and a
        // comparison with those would prove nothing.
        QCOMPARE(calls.inactivityTimeoutMs, 60 * 1000);
        QCOMPARE(calls.deadlineMs, 120 * 1000);
        const DocumentLimits documents = DocumentLimits::defaults();
        // A megabyte is 1000 * 1000 bytes here, not 1024 * 1024. The cast gives both sides of
        // QCOMPARE the same type.
        QCOMPARE(documents.maxBytes, qint64(200) * 1000 * 1000);
        QCOMPARE(documents.inactivityMs, 60 * 1000);
        QCOMPARE(documents.deadlineMs, 600 * 1000);
    }

    // Each row writes one key. Seconds in the file become milliseconds and megabytes become bytes,
    // so "15" is expected as 15000 and "500" as 500000000. A row with an unusable value expects
    // the built-in limit and the whole text of the problem.
    void valuesFromTheFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // What the limit becomes (ms or bytes), and the problem reported; the default when one is.
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("problem");
        // clang-format off
        QTest::newRow("call timeout") << "network/timeout"
                                      << "15" << qint64(15000) << "";
        QTest::newRow("call deadline, a fraction") << "network/deadline"
                                                   << "2.5" << qint64(2500) << "";
        QTest::newRow("document timeout") << "documents/timeout"
                                          << "30" << qint64(30000) << "";
        QTest::newRow("document deadline") << "documents/deadline"
                                           << "1800" << qint64(1800000) << "";
        QTest::newRow("document cap") << "documents/maxMegabytes"
                                      << "500" << qint64(500) * 1000 * 1000 << "";
        // The problem names the key with its value, the accepted range and the value kept, in the
        // file's unit and not the limit's: 120000 ms reads "120 s".
        QTest::newRow("not a number") << "network/deadline"
                                      << "two minutes" << qint64(120000)
                                      << "network/deadline=two minutes is not a number of seconds from 0.001 to "
                                         "86400; 120 s kept";
        // The lower bound of 0.001 s is one millisecond, the smallest step that a limit in whole
        // milliseconds can hold.
        QTest::newRow("zero: no limit is not offered")
            << "network/timeout"
            << "0" << qint64(60000) << "network/timeout=0 is not a number of seconds from 0.001 to 86400; 60 s kept";
        QTest::newRow("negative") << "documents/deadline"
                                  << "-1" << qint64(600000)
                                  << "documents/deadline=-1 is not a number of seconds from 0.001 to 86400; 600 s kept";
        // One second past the upper bound, 24 * 3600 = 86400.
        QTest::newRow("more than a day") << "network/deadline"
                                         << "86401" << qint64(120000)
                                         << "network/deadline=86401 is not a number of seconds from 0.001 to "
                                            "86400; 120 s kept";
        QTest::newRow("offline store cap") << "offline/maxMegabytes"
                                           << "120" << qint64(120) * 1000 * 1000 << "";
        QTest::newRow("offline store cap, a fraction") << "offline/maxMegabytes"
                                                       << "2.5" << qint64(2500) * 1000 << "";
        QTest::newRow("offline store cap, not a number")
            << "offline/maxMegabytes"
            << "lots" << qint64(50) * 1000 * 1000
            << "offline/maxMegabytes=lots is not a number of megabytes from 0.001 to 1000000; 50 MB kept";
        QTest::newRow("not a number of megabytes")
            << "documents/maxMegabytes"
            << "inf" << qint64(200) * 1000 * 1000
            << "documents/maxMegabytes=inf is not a number of megabytes from 0.001 to 1000000; 200 MB kept";
        // clang-format on
    }

    void valuesFromTheFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        QFETCH(QString, problem);
        {
            // Checked at once, so that a file which cannot be written fails here and not as a
            // puzzling wrong limit further down.
            auto file = NetworkSettings::open();
            file->setValue(key, value);
            file->sync();
            QCOMPARE(file->status(), QSettings::NoError);
        }
        // The whole list is compared: a usable value must report nothing, an unusable one exactly
        // one line.
        const QStringList problems = NetworkSettings::apply(*NetworkSettings::open());
        QCOMPARE(problems, problem.isEmpty() ? QStringList() : QStringList { problem });

        const SoapConnection::Limits calls = SoapConnection::defaultLimits();
        const DocumentLimits documents = DocumentLimits::defaults();
        // The limits now in force, by the key that sets them. A row with a new key needs an entry
        // here, as value() gives 0 for an unknown key, and one in the defaults below, or the other
        // rows would not check that limit.
        const QHash<QString, qint64> now { { "network/timeout", calls.inactivityTimeoutMs },
            { "network/deadline", calls.deadlineMs }, { "documents/timeout", documents.inactivityMs },
            { "documents/deadline", documents.deadlineMs }, { "documents/maxMegabytes", documents.maxBytes },
            { "offline/maxMegabytes", OfflinePages::instance()->capBytes() } };
        QCOMPARE(now.value(key), expected);
        // Only that one changed.
        const SoapConnection::Limits defaultCalls;
        const DocumentLimits defaultDocuments;
        const QHash<QString, qint64> defaults { { "network/timeout", defaultCalls.inactivityTimeoutMs },
            { "network/deadline", defaultCalls.deadlineMs }, { "documents/timeout", defaultDocuments.inactivityMs },
            { "documents/deadline", defaultDocuments.deadlineMs },
            { "documents/maxMegabytes", defaultDocuments.maxBytes },
            { "offline/maxMegabytes", OfflineStore::DEFAULT_CAP_BYTES } };
        // With "network/timeout" in the row, the other five keys must still have their built-in
        // values; the row's own key was compared with its expected value above.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            if (it.key() != key)
                QCOMPARE(now.value(it.key()), it.value());
        }
    }

    // The preferences' store is cleared at every log-off: the limits live in a file of their own.
    void aFileOfItsOwn()
    {
        // Just the end of the path is compared, since the directory before it depends on the
        // platform and the user.
        auto file = NetworkSettings::open();
        QVERIFY(file->fileName().endsWith(QLatin1String("/Skarnel/Skarnel mobile network.ini")));
    }

    // Every client made afterwards works to them, down to the guard of its transfers.
    void newClientsTakeThem()
    {
        {
            auto file = NetworkSettings::open();
            // Stored as a number, where the rows above store text; both forms have to be accepted.
            file->setValue(QStringLiteral("network/timeout"), 7);
            file->setValue(QStringLiteral("network/deadline"), 9);
        }
        QVERIFY(NetworkSettings::apply(*NetworkSettings::open()).isEmpty());
        // Made after apply(), since a client takes the defaults of that moment. The address does
        // not matter: the test reads the limits and makes no call.
        Sk sk(QStringLiteral("http://127.0.0.1:1/sk2/"));
        QCOMPARE(sk.connection()->limits().inactivityTimeoutMs, 7000);
        QCOMPARE(sk.connection()->limits().deadlineMs, 9000);
    }
};

// The tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNetworkSettings)
#include "tst_networksettings.moc"
