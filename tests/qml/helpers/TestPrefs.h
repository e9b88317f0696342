#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>

#include <memory>

class SecretStore;
class MemorySecretStore;

// Sets up the one Preferences instance of a Qt Quick Test process and looks into the persistent
// store and the protected storage behind it. install() must run before anything touches the
// Preferences singleton (in initTestCase, before the shell is created).
class TestPrefs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The provisioning file that ships with the program.
    Q_PROPERTY(QString shippedProvisioningFile READ shippedProvisioningFile CONSTANT)
    Q_PROPERTY(QString secretsKind READ secretsKind CONSTANT)

public:
    explicit TestPrefs(QObject *parent = nullptr);
    ~TestPrefs() override;

    QString shippedProvisioningFile() const;
    QString secretsKind() const { return m_kind; }

    // secrets: "memory" (a store in this process) or "keychain" (the real Secret Service).
    // False with a warning when the instance exists already or the kind is unknown.
    Q_INVOKABLE bool install(const QString &secrets, const QString &provisioningFile);

    // Writes a saved record the way an earlier run would have left it: the keys url, username,
    // domain, activeElement and currentPage go to the persistent store, "password" to protected storage.
    Q_INVOKABLE void writeSavedRecord(const QVariantMap &values);
    Q_INVOKABLE void clearStore();
    // Appends text to the settings file as it is, as a disk that went bad or a crash leaves it.
    Q_INVOKABLE bool damageStore(const QString &text);
    Q_INVOKABLE QString storeFile() const;
    Q_INVOKABLE bool storeIsEmpty() const;
    Q_INVOKABLE QStringList storedKeys() const;
    Q_INVOKABLE QVariant storedValue(const QString &key) const;
    // The protected-storage entry under key, or undefined when there is none.
    Q_INVOKABLE QVariant secret(const QString &key) const;

    // For the "memory" kind: operations wait until released; every operation fails with the
    // named SecretStore::Status ("Ok" heals it); how many operations have started.
    Q_INVOKABLE void holdSecrets();
    Q_INVOKABLE void releaseSecrets();
    Q_INVOKABLE void failSecrets(const QString &status);
    Q_INVOKABLE int secretOperations() const;
    // For the "keychain" kind: locks the Secret Service's login collection, as a user's session
    // lock does; reads then need an unlock prompt, which a headless session cannot show.
    Q_INVOKABLE bool lockKeyring();
    // The keyring daemon stopped (it answers nothing until it goes on) or going on again.
    Q_INVOKABLE bool pauseKeyring(bool stopped);
    // The keyring daemon ends and a new one takes its place, on the same keyring.
    Q_INVOKABLE bool restartKeyring();
    // How long the preferences' protected storage waits for an answer (SecretStore::answerTimeout).
    Q_INVOKABLE void setSecretAnswerTimeout(int ms);

private:
    SecretStore *secrets() const;

    QString m_kind;
    MemorySecretStore *m_memory = nullptr; // owned by Preferences
    std::unique_ptr<SecretStore> m_keychain; // a second handle on the same keychain service
};
