#pragma once

// Tests only: runs one SecretStore operation to its end. A nested event loop is fine here, in a
// test's own checks; the program itself never waits for the keychain.

#include <QEventLoop>
#include <QTimer>

#include <optional>

#include "core/SecretStore.h"

namespace SecretStoreSync {

struct Outcome
{
    SecretStore::Status status = SecretStore::Status::OtherError;
    QString secret;
};

template<typename Start> Outcome run(Start start, int timeoutMs = 15000)
{
    QEventLoop loop;
    std::optional<Outcome> outcome;
    start([&](SecretStore::Status status, const QString &secret) {
        outcome = Outcome { status, secret };
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!outcome)
        loop.exec();
    return outcome.value_or(Outcome {});
}

inline Outcome read(SecretStore &store, const QString &key)
{
    return run([&](SecretStore::Done done) { store.read(key, done); });
}

inline SecretStore::Status write(SecretStore &store, const QString &key, const QString &secret)
{
    return run([&](SecretStore::Done done) { store.write(key, secret, done); }).status;
}

inline SecretStore::Status remove(SecretStore &store, const QString &key)
{
    return run([&](SecretStore::Done done) { store.remove(key, done); }).status;
}

} // namespace SecretStoreSync
