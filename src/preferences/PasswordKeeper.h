#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/SecretStore.h"

// The saved record's password in protected storage (the entry "password"), never in a plain file.
// Protected storage answers later, so nothing here waits: while the saved password is being read
// the busy blocker is up. What protected storage last refused is kept as one line for the user.
class PasswordKeeper : public QObject
{
    Q_OBJECT
public:
    using ReadDone = std::function<void(SecretStore::Status status, const QString &password)>;

    explicit PasswordKeeper(std::unique_ptr<SecretStore> store, QObject *parent = nullptr);
    ~PasswordKeeper() override;

    SecretStore *store() const { return m_store.get(); }

    // Reads the saved password; done runs once protected storage has answered.
    void readSaved(ReadDone done);
    // The saved password is being read.
    bool pending() const { return m_pending; }

    // Hands the password to protected storage unless it holds it already (saving after every page
    // would otherwise ask the keychain again and again, also after it refused). kept runs once
    // protected storage holds it.
    void keep(const QString &password, std::function<void()> kept = {});
    // What protected storage holds already (read from it), so that keeping it again writes nothing.
    void knowKept(const QString &password) { m_kept = password; }
    // The next keep writes through.
    void forgetKept() { m_kept.reset(); }
    void remove();

    // The last thing protected storage refused to write or remove, in one line; empty when it did
    // what was asked. (A read that fails is the login flow's to tell.)
    QString message() const { return m_message; }

signals:
    void pendingChanged();
    void messageChanged();

private:
    void setPending(bool pending);
    void setMessage(const QString &message);

    std::unique_ptr<SecretStore> m_store;
    bool m_pending = false;
    std::optional<QString> m_kept;
    QString m_message;
};
