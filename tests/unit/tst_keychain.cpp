#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "core/KeychainSecretStore.h"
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
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
