#pragma once

#include <QHash>

#include "SecretStore.h"

// Protected storage held in memory: for tests and for tools that must not touch the keychain.
class MemorySecretStore : public SecretStore
{
public:
    Status read(const QString &key, QString *secret) override
    {
        ++calls;
        if (failWith != Status::Ok)
            return failWith;
        if (!secrets.contains(key)) {
            secret->clear();
            return Status::NotFound;
        }
        *secret = secrets.value(key);
        return Status::Ok;
    }
    Status write(const QString &key, const QString &secret) override
    {
        ++calls;
        if (failWith != Status::Ok)
            return failWith;
        secrets.insert(key, secret);
        return Status::Ok;
    }
    Status remove(const QString &key) override
    {
        ++calls;
        if (failWith != Status::Ok)
            return failWith;
        secrets.remove(key);
        return Status::Ok;
    }

    QHash<QString, QString> secrets;
    Status failWith = Status::Ok; // every call fails with this when not Ok
    int calls = 0;                // calls of any kind so far
};
