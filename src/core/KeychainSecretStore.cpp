#include "KeychainSecretStore.h"

#include <QEventLoop>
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
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return SecretStore::Status::AccessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Status::NoBackend;
    default:
        return SecretStore::Status::OtherError;
    }
}

// Runs a job to its end. The job deletes itself once finished.
SecretStore::Status runJob(QKeychain::Job *job, const char *what, const QString &key)
{
    job->setAutoDelete(true);
    QEventLoop loop;
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *j) {
        error = j->error();
        message = j->errorString();
        loop.quit();
    });
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const auto status = statusOf(error);
    if (status != SecretStore::Status::Ok && status != SecretStore::Status::NotFound)
        qCWarning(lcKeychain) << what << key << "failed:" << SecretStore::describe(status) << message;
    return status;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service)
    : m_service(service)
{
}

SecretStore::Status KeychainSecretStore::read(const QString &key, QString *secret)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    QString value;
    QObject::connect(job, &QKeychain::Job::finished, job, [&value](QKeychain::Job *j) {
        if (j->error() == QKeychain::NoError)
            value = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
    });
    const auto status = runJob(job, "reading", key);
    *secret = status == Status::Ok ? value : QString();
    return status;
}

SecretStore::Status KeychainSecretStore::write(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, "writing", key);
}

SecretStore::Status KeychainSecretStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const auto status = runJob(job, "removing", key);
    return status == Status::NotFound ? Status::Ok : status;
}
