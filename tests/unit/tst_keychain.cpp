#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/KeychainSecretStore.h"
#include "support/KeyringDaemon.h"
#include "support/SecretStoreSync.h"

// Runs against the real Secret Service (gnome-keyring in a private D-Bus session, see tests/with-keyring).
class TestKeychain : public QObject
{
    Q_OBJECT

    static QString lookup(const QString &service, const QString &key)
    {
        QProcess p;
        p.start(QStringLiteral("secret-tool"),
            { QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key });
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void roundTrip()
    {
        KeychainSecretStore store(QStringLiteral("SkarnelTest"));
        const QString secret = QString::fromUtf8("s3cr&t<pw> æøå");

        QCOMPARE(SecretStoreSync::write(store, QStringLiteral("password"), secret), SecretStore::Status::Ok);
        const auto read = SecretStoreSync::read(store, QStringLiteral("password"));
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.secret, secret);

        // The entry is in the keychain itself, not in a file of ours.
        QCOMPARE(lookup(QStringLiteral("SkarnelTest"), QStringLiteral("password")), secret);

        QCOMPARE(SecretStoreSync::remove(store, QStringLiteral("password")), SecretStore::Status::Ok);
        const auto gone = SecretStoreSync::read(store, QStringLiteral("password"));
        QCOMPARE(gone.status, SecretStore::Status::NotFound);
        QCOMPARE(gone.secret, QString());
        // Removing what is gone already is no failure.
        QCOMPARE(SecretStoreSync::remove(store, QStringLiteral("password")), SecretStore::Status::Ok);
    }

    // Every operation returns at once and answers from the event loop; operations on one key
    // keep their order, so a read asked after a write sees that write.
    void operationsAnswerLaterInOrder()
    {
        KeychainSecretStore store(QStringLiteral("SkarnelTest"));
        QStringList events;
        bool inCall = true;
        const auto note = [&](const QString &what) {
            return [&, what](SecretStore::Status status, const QString &secret) {
                QVERIFY2(!inCall, "answered inside the call");
                events << QStringLiteral("%1 %2 %3").arg(what, SecretStore::name(status), secret);
            };
        };
        store.write(QStringLiteral("order"), QStringLiteral("first"), note(QStringLiteral("write")));
        store.read(QStringLiteral("order"), note(QStringLiteral("read")));
        store.write(QStringLiteral("order"), QStringLiteral("second"), note(QStringLiteral("write")));
        store.read(QStringLiteral("order"), note(QStringLiteral("read")));
        store.remove(QStringLiteral("order"), note(QStringLiteral("remove")));
        store.read(QStringLiteral("order"), note(QStringLiteral("read")));
        inCall = false;
        QCOMPARE(store.pending(QStringLiteral("order")), 6);
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 15000);
        QCOMPARE(events,
            QStringList(
                { "write ok ", "read ok first", "write ok ", "read ok second", "remove ok ", "read no such entry " }));
        QCOMPARE(store.pending(QStringLiteral("order")), 0);
    }

    // A wait that flushes pending deletions (QTest::qWait does, inside every tryCompare of the
    // screen tests) deletes a finished job ahead of the calls that still wait in the queue. A
    // keychain answer must not depend on the job that brought it: here every posted call to the
    // store comes after such a flush.
    void answersOutliveTheirJobs()
    {
        KeychainSecretStore store(QStringLiteral("SkarnelTest"));
        DeletesFirst deletesFirst(&store);
        qApp->installEventFilter(&deletesFirst);
        QCOMPARE(
            SecretStoreSync::write(store, QStringLiteral("flush"), QStringLiteral("kept")), SecretStore::Status::Ok);
        const auto read = SecretStoreSync::read(store, QStringLiteral("flush"));
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.secret, QStringLiteral("kept"));
        QCOMPARE(SecretStoreSync::remove(store, QStringLiteral("flush")), SecretStore::Status::Ok);
        QCOMPARE(SecretStoreSync::read(store, QStringLiteral("flush")).status, SecretStore::Status::NotFound);
        qApp->removeEventFilter(&deletesFirst);
        QVERIFY(deletesFirst.flushes >= 4);
    }

    // The keyring restarts under the running program: the session the program had opened with
    // it is gone ("The session wrapping the secret does not exist"), and every later save failed
    // until the program restarted. A new session is opened with the new daemon.
    void aRestartedKeyringIsTalkedToAnew()
    {
        KeychainSecretStore store(QStringLiteral("SkarnelTest"));
        QCOMPARE(SecretStoreSync::write(store, QStringLiteral("restart"), QStringLiteral("before")),
            SecretStore::Status::Ok);
        QVERIFY(KeyringDaemon::restart());
        QCOMPARE(
            SecretStoreSync::write(store, QStringLiteral("restart"), QStringLiteral("after")), SecretStore::Status::Ok);
        const auto read = SecretStoreSync::read(store, QStringLiteral("restart"));
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.secret, QStringLiteral("after"));
        QCOMPARE(lookup(QStringLiteral("SkarnelTest"), QStringLiteral("restart")), QStringLiteral("after"));
        // And once more, should it restart again.
        QVERIFY(KeyringDaemon::restart());
        QCOMPARE(SecretStoreSync::remove(store, QStringLiteral("restart")), SecretStore::Status::Ok);
        QCOMPARE(SecretStoreSync::read(store, QStringLiteral("restart")).status, SecretStore::Status::NotFound);
    }

    // A keyring that never answers (here: stopped) holds nothing up for good: each operation ends
    // as not answering after its bound, the next one on the key gets its turn, and once the keyring
    // answers again its late answers change nothing of what the store said.
    void aKeyringThatDoesNotAnswerIsGivenUpOn()
    {
        KeychainSecretStore store(QStringLiteral("SkarnelTest"));
        QCOMPARE(
            SecretStoreSync::write(store, QStringLiteral("hung"), QStringLiteral("kept")), SecretStore::Status::Ok);
        store.setAnswerTimeout(1500);
        QVERIFY(KeyringDaemon::pause(true));
        auto goOn = qScopeGuard([] { KeyringDaemon::pause(false); });
        QStringList events;
        const auto note = [&](const QString &what) {
            return [&, what](SecretStore::Status status, const QString &secret) {
                events << QStringLiteral("%1 %2 %3").arg(what, SecretStore::name(status), secret);
            };
        };
        QElapsedTimer t;
        t.start();
        store.read(QStringLiteral("hung"), note(QStringLiteral("read")));
        store.write(QStringLiteral("hung"), QStringLiteral("new"), note(QStringLiteral("write")));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 10000);
        QCOMPARE(events, QStringList({ "read no answer in time ", "write no answer in time " }));
        QVERIFY2(t.elapsed() >= 2 * 1500 - 100, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(store.pending(QStringLiteral("hung")), 0);
        QCOMPARE(SecretStore::describe(SecretStore::Status::NotAnswering),
            QStringLiteral("KEYCHAIN_NOT_ANSWERING")); // no translation loaded here

        goOn.dismiss();
        QVERIFY(KeyringDaemon::pause(false));
        store.setAnswerTimeout(SecretStore::DEFAULT_ANSWER_TIMEOUT_MS);
        // The late answers of the two (the write did reach the keyring) end nothing of what
        // follows: this read is answered by its own job.
        const auto read = SecretStoreSync::read(store, QStringLiteral("hung"));
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.secret, QStringLiteral("new"));
        QTest::qWait(200);
        QCOMPARE(events.size(), 2);
        QCOMPARE(SecretStoreSync::remove(store, QStringLiteral("hung")), SecretStore::Status::Ok);
    }

private:
    // Before a posted call reaches the store, everything that waits for deletion goes, and the
    // memory it held is handed out again and scribbled over: an answer that still reads its job
    // then fails here every time, not only when the memory happens to be reused.
    class DeletesFirst : public QObject
    {
    public:
        explicit DeletesFirst(QObject *store)
            : m_store(store)
        { }
        ~DeletesFirst() override
        {
            for (void *block : m_scribbled)
                std::free(block);
        }
        int flushes = 0;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == m_store && event->type() == QEvent::MetaCall) {
                ++flushes;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                for (std::size_t size = 16; size <= 1024; size += 8) {
                    for (int i = 0; i < 4; ++i) {
                        void *block = std::malloc(size);
                        std::memset(block, 0xa5, size);
                        m_scribbled.push_back(block);
                    }
                }
            }
            return false;
        }

    private:
        QObject *m_store;
        std::vector<void *> m_scribbled;
    };
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
