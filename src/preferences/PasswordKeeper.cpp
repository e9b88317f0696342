/*
 * Passes one password entry between its caller and a secret store that answers through callbacks.
 * m_kept remembers the password last handed over or reported as stored, so that keep() can skip an
 * equal one. m_pending covers reads alone, and the busy blocker goes up and down with it.
 */
#include "PasswordKeeper.h"

#include <QLoggingCategory>

#include "utils/BlockerHandler.h"

Q_DECLARE_LOGGING_CATEGORY(lcPrefs)

namespace {

const QString KEY_PASSWORD = QStringLiteral("password");

} // namespace

PasswordKeeper::PasswordKeeper(std::unique_ptr<SecretStore> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{ }

// A read still unanswered has the blocker up; it is taken down here because no answer will do it
// any more.
PasswordKeeper::~PasswordKeeper()
{
    if (m_pending)
        BlockerHandler::removeBlocker();
}

void PasswordKeeper::readSaved(ReadDone done)
{
    setPending(true);
    m_store->read(KEY_PASSWORD, [this, done](SecretStore::Status status, const QString &secret) {
        // Over before done hears of it: a logon that waited may go out from there.
        setPending(false);
        done(status, secret);
    });
}

void PasswordKeeper::keep(const QString &password, std::function<void()> kept)
{
    // For a password already remembered, kept does not run either.
    if (m_kept == password)
        return;
    // Set before the store answers, so the same password is not written again while the write is
    // out or after a refusal; forgetKept() lifts that.
    m_kept = password;
    m_store->write(KEY_PASSWORD, password, [this, kept](SecretStore::Status status, const QString &) {
        if (status != SecretStore::Status::Ok) {
            qCWarning(lcPrefs) << "the password was not saved:" << SecretStore::name(status);
            setMessage(SecretStore::describe(status));
            return;
        }
        setMessage(QString());
        if (kept)
            kept();
    });
}

void PasswordKeeper::remove()
{
    // Forgotten at once, so that a later keep() of the same password writes it again.
    m_kept.reset();
    m_store->remove(KEY_PASSWORD, [this](SecretStore::Status status, const QString &) {
        if (status == SecretStore::Status::Ok)
            return;
        qCWarning(lcPrefs) << "the saved password could not be removed:" << SecretStore::name(status);
        setMessage(SecretStore::describe(status));
    });
}

void PasswordKeeper::setPending(bool pending)
{
    // Keeps addBlocker() and removeBlocker() paired, as each runs only when the state changes.
    if (m_pending == pending)
        return;
    m_pending = pending;
    // The login screen is covered while the keychain answers.
    if (pending)
        BlockerHandler::addBlocker();
    else
        BlockerHandler::removeBlocker();
    emit pendingChanged();
}

void PasswordKeeper::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}
