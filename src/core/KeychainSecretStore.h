#pragma once

#include "SecretStore.h"

// The device's keychain through QtKeychain (Secret Service, Android Keystore, iOS Keychain). Each
// operation is one QtKeychain job; its end arrives as a signal, so nothing blocks while the
// keychain (or a prompt to unlock it) takes its time.
class KeychainSecretStore : public SecretStore
{
    Q_OBJECT
public:
    explicit KeychainSecretStore(const QString &service, QObject *parent = nullptr);

protected:
    void start(Op op, const QString &key, const QString &secret) override;

private:
    QString m_service;
};
