#pragma once

#include <QHash>
#include <QList>
#include <QStringList>

#include "SecretStore.h"

// Protected storage held in memory: for tests and for tools that must not touch the keychain.
// It can be made slow (delayMs), held until released, or made to fail, to show what the real
// keychain does only now and then.
class MemorySecretStore : public SecretStore
{
public:
    explicit MemorySecretStore(QObject *parent = nullptr)
        : SecretStore(parent)
    { }

    // Lets every held operation end, in the order they started.
    void release();

    QHash<QString, QString> secrets;
    Status failWith = Status::Ok; // every operation that ends fails with this when not Ok
    int delayMs = 0; // each operation ends this long after it started
    bool hold = false; // operations wait for release()
    int calls = 0; // operations started so far
    QStringList started; // "read KEY", "write KEY", "remove KEY", in the order they started

protected:
    void start(quint64 ticket, Op op, const QString &key, const QString &secret) override;

private:
    struct Held
    {
        quint64 ticket;
        Op op;
        QString key;
        QString secret;
    };
    void end(const Held &held);
    QList<Held> m_held;
};
