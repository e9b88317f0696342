#pragma once

#include <QString>

// Protected storage for the password. Implementations never fall back to plain storage.
class SecretStore
{
public:
    enum class Status { Ok, NotFound, AccessDenied, NoBackend, OtherError };

    virtual ~SecretStore() = default;
    // Reads the secret under key; an absent secret gives NotFound and an empty string.
    virtual Status read(const QString &key, QString *secret) = 0;
    virtual Status write(const QString &key, const QString &secret) = 0;
    // Removing an absent secret is Ok.
    virtual Status remove(const QString &key) = 0;

    static const char *describe(Status status);
};
