#include "MemorySecretStore.h"

#include <QTimer>

#include <utility>

void MemorySecretStore::start(quint64 ticket, Op op, const QString &key, const QString &secret)
{
    ++calls;
    started.append((op == Op::Read           ? QStringLiteral("read ")
                           : op == Op::Write ? QStringLiteral("write ")
                                             : QStringLiteral("remove "))
        + key);
    const Held held { ticket, op, key, secret };
    if (hold) {
        m_held.append(held);
        return;
    }
    QTimer::singleShot(delayMs, this, [this, held] { end(held); });
}

void MemorySecretStore::release()
{
    hold = false;
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held)
        QTimer::singleShot(0, this, [this, h] { end(h); });
}

void MemorySecretStore::end(const Held &held)
{
    if (failWith != Status::Ok) {
        finished(held.ticket, failWith);
        return;
    }
    switch (held.op) {
    case Op::Read:
        if (secrets.contains(held.key))
            finished(held.ticket, Status::Ok, secrets.value(held.key));
        else
            finished(held.ticket, Status::NotFound);
        break;
    case Op::Write:
        secrets.insert(held.key, held.secret);
        finished(held.ticket, Status::Ok);
        break;
    case Op::Remove:
        secrets.remove(held.key);
        finished(held.ticket, Status::Ok);
        break;
    }
}
