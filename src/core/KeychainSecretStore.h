#pragma once

#include "SecretStore.h"

// The device's keychain through QtKeychain (Secret Service, Android Keystore, iOS Keychain). Each
// operation is one QtKeychain job; its end arrives as a signal, so nothing blocks while the
// keychain (or a prompt to unlock it) takes its time. An operation that fails for no reason the
// keychain names (on Linux, a keyring daemon that restarted under the program) is tried once more
// over a new session.
class KeychainSecretStore : public SecretStore
{
    Q_OBJECT
public:
    explicit KeychainSecretStore(const QString &service, QObject *parent = nullptr);

protected:
    void start(quint64 ticket, Op op, const QString &key, const QString &secret) override;

private:
    // again: the second try of an operation, over a new session with the keyring.
    void run(quint64 ticket, Op op, const QString &key, const QString &secret, bool again);

    QString m_service;
};
