#include <QProcess>
#include <QtTest>

#include "core/KeychainSecretStore.h"

// Runs against the real Secret Service (gnome-keyring in a private D-Bus session, see tests/with-keyring).
class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        KeychainSecretStore store(QStringLiteral("SkarnelTest"));
        const QString secret = QString::fromUtf8("s3cr&t<pw> æøå");

        QCOMPARE(store.write(QStringLiteral("password"), secret), SecretStore::Status::Ok);
        QString read;
        QCOMPARE(store.read(QStringLiteral("password"), &read), SecretStore::Status::Ok);
        QCOMPARE(read, secret);

        // The entry is in the keychain itself, not in a file of ours.
        QProcess lookup;
        lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                      QStringLiteral("SkarnelTest"), QStringLiteral("user"),
                                                      QStringLiteral("password")});
        QVERIFY(lookup.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(lookup.readAllStandardOutput()), secret);

        QCOMPARE(store.remove(QStringLiteral("password")), SecretStore::Status::Ok);
        QCOMPARE(store.read(QStringLiteral("password"), &read), SecretStore::Status::NotFound);
        QCOMPARE(read, QString());
        // Removing what is gone already is no failure.
        QCOMPARE(store.remove(QStringLiteral("password")), SecretStore::Status::Ok);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
