#pragma once

#include "SecretStore.h"

// The device's keychain through QtKeychain (Secret Service, Android Keystore, iOS Keychain).
// Jobs run to completion before a call returns, so callers see the stored state at once.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString &service);

    Status read(const QString &key, QString *secret) override;
    Status write(const QString &key, const QString &secret) override;
    Status remove(const QString &key) override;

private:
    QString m_service;
};
