#include "SecretStore.h"

#include <QLoggingCategory>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcSecrets, "skarnel.prefs.secrets", QtInfoMsg)

SecretStore::SecretStore(QObject *parent)
    : QObject(parent)
{ }

SecretStore::~SecretStore() = default;

void SecretStore::read(const QString &key, Done done)
{
    enqueue(key, { 0, Op::Read, QString(), std::move(done) });
}

void SecretStore::write(const QString &key, const QString &secret, Done done)
{
    enqueue(key, { 0, Op::Write, secret, std::move(done) });
}

void SecretStore::remove(const QString &key, Done done)
{
    enqueue(key, { 0, Op::Remove, QString(), std::move(done) });
}

int SecretStore::pending(const QString &key) const
{
    return int(m_queues.value(key).size());
}

void SecretStore::enqueue(const QString &key, Job job)
{
    QList<Job> &queue = m_queues[key];
    queue.append(std::move(job));
    if (queue.size() == 1)
        startFirst(key);
}

void SecretStore::startFirst(const QString &key)
{
    Job &job = m_queues[key].first();
    job.ticket = m_nextTicket++;
    const quint64 ticket = job.ticket;
    m_running.insert(ticket, key);
    QTimer::singleShot(m_answerTimeoutMs, this, [this, ticket] {
        const auto it = m_running.constFind(ticket);
        if (it == m_running.constEnd())
            return;
        const QString key = *it;
        qCWarning(lcSecrets).noquote() << "The keychain did not answer in" << m_answerTimeoutMs / 1000.0 << "s about"
                                       << key;
        m_running.erase(it);
        end(key, Status::NotAnswering, QString());
    });
    start(ticket, job.op, key, job.secret);
}

void SecretStore::finished(quint64 ticket, Status status, const QString &secret)
{
    const auto it = m_running.constFind(ticket);
    if (it == m_running.constEnd())
        return;
    const QString key = *it;
    m_running.erase(it);
    end(key, status, secret);
}

void SecretStore::end(const QString &key, Status status, const QString &secret)
{
    auto it = m_queues.find(key);
    if (it == m_queues.end() || it->isEmpty())
        return;
    Job job = it->takeFirst();
    if (job.op == Op::Remove && status == Status::NotFound)
        status = Status::Ok;
    // The next operation on the key starts before this one's callback, which may queue more.
    if (it->isEmpty())
        m_queues.erase(it);
    else
        startFirst(key);
    if (job.done)
        job.done(status, status == Status::Ok && job.op == Op::Read ? secret : QString());
}

QString SecretStore::describe(Status status)
{
    switch (status) {
    case Status::Ok:
        return QString();
    case Status::NotFound:
        // Also what a locked keychain answers here: its entries are out of sight until unlocked.
        //% "The keychain holds no saved password, or it is locked: type the password to log on."
        return qtTrId("KEYCHAIN_NOT_FOUND");
    case Status::CouldNotDelete:
        //% "The keychain could not remove the saved password."
        return qtTrId("KEYCHAIN_COULD_NOT_DELETE");
    case Status::AccessDeniedByUser:
        //% "Access to the keychain was refused, so the password is not kept: type it to log on."
        return qtTrId("KEYCHAIN_DENIED_BY_USER");
    case Status::AccessDenied:
        //% "The keychain is locked or refused access, so the password is not kept: type it to log on."
        return qtTrId("KEYCHAIN_ACCESS_DENIED");
    case Status::NoBackend:
        //% "No keychain is available on this device, so the password is not kept: type it to log on."
        return qtTrId("KEYCHAIN_NO_BACKEND");
    case Status::NotImplemented:
        //% "This device's keychain cannot keep the password: type it to log on."
        return qtTrId("KEYCHAIN_NOT_IMPLEMENTED");
    case Status::NotAnswering:
        //% "The keychain does not answer, so the password is neither read nor kept: type it to log on."
        return qtTrId("KEYCHAIN_NOT_ANSWERING");
    case Status::OtherError:
        break;
    }
    //% "The keychain did not answer as it should, so the password is not kept: type it to log on."
    return qtTrId("KEYCHAIN_OTHER_ERROR");
}

const char *SecretStore::name(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::NotFound:
        return "no such entry";
    case Status::CouldNotDelete:
        return "could not delete the entry";
    case Status::AccessDeniedByUser:
        return "access denied by the user";
    case Status::AccessDenied:
        return "access denied";
    case Status::NoBackend:
        return "no keychain available";
    case Status::NotImplemented:
        return "not implemented";
    case Status::NotAnswering:
        return "no answer in time";
    case Status::OtherError:
        break;
    }
    return "the keychain failed";
}
