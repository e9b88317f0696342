#include "KeychainSecretStore.h"

#include "SecretServiceSession.h"
#include "SessionBusGuard.h"

#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "skarnel.prefs.keychain", QtInfoMsg)

namespace {

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::CouldNotDeleteEntry:
        return SecretStore::Status::CouldNotDelete;
    case QKeychain::AccessDeniedByUser:
        return SecretStore::Status::AccessDeniedByUser;
    case QKeychain::AccessDenied:
        return SecretStore::Status::AccessDenied;
    case QKeychain::NoBackendAvailable:
        return SecretStore::Status::NoBackend;
    case QKeychain::NotImplemented:
        return SecretStore::Status::NotImplemented;
    case QKeychain::OtherError:
        break;
    }
    return SecretStore::Status::OtherError;
}

const char *verb(int op)
{
    return op == 0 ? "reading" : op == 1 ? "writing" : "removing";
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service, QObject *parent)
    : SecretStore(parent)
    , m_service(service)
{ }

void KeychainSecretStore::start(quint64 ticket, Op op, const QString &key, const QString &secret)
{
    run(ticket, op, key, secret, false);
}

void KeychainSecretStore::run(quint64 ticket, Op op, const QString &key, const QString &secret, bool again)
{
    // Before the job, for a connection made since the last one closed; after it, for the first
    // connection of the run, which the job's library makes.
    SessionBusGuard::keepRunningWhenTheBusGoes();
    QKeychain::Job *job = nullptr;
    switch (op) {
    case Op::Read:
        job = new QKeychain::ReadPasswordJob(m_service);
        break;
    case Op::Write: {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        write->setTextData(secret);
        job = write;
        break;
    }
    case Op::Remove:
        job = new QKeychain::DeletePasswordJob(m_service);
        break;
    }
    job->setKey(key);
    job->setAutoDelete(true);
    // The outcome is taken while the job emits it: it deletes itself afterwards, and whatever
    // flushes pending deletions (a test's wait, a modal loop) may delete it before a queued call
    // would run. The store may go before the job ends: the connection goes with it.
    connect(job, &QKeychain::Job::finished, this, [this, ticket, op, key, secret, again](QKeychain::Job *j) {
        SessionBusGuard::keepRunningWhenTheBusGoes();
        const Status status = statusOf(j->error());
        if (status == Status::OtherError && !again && SecretServiceSession::forget()) {
            // Most likely a keyring daemon that restarted and knows nothing of the session the
            // library had opened: once more, over a new one. Every operation here may be repeated.
            qCInfo(lcKeychain) << verb(int(op)) << key << "failed:" << j->errorString()
                               << "- trying again with a new session";
            QMetaObject::invokeMethod(
                this, [this, ticket, op, key, secret] { run(ticket, op, key, secret, true); }, Qt::QueuedConnection);
            return;
        }
        if (status != Status::Ok && status != Status::NotFound)
            qCWarning(lcKeychain) << verb(int(op)) << key << "failed:" << name(status) << j->errorString();
        const QString text = op == Op::Read && status == Status::Ok
            ? static_cast<QKeychain::ReadPasswordJob *>(j)->textData()
            : QString();
        // Posted, so that an answer never arrives inside the call that asked.
        QMetaObject::invokeMethod(
            this, [this, ticket, status, text] { finished(ticket, status, text); }, Qt::QueuedConnection);
    });
    job->start();
}
