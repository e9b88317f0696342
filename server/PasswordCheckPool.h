#pragma once

#include <QString>
#include <QThreadPool>

#include <functional>

class QObject;

// Checks passwords against their stored form on worker threads, so that the key derivation's
// rounds never hold up the event loop that serves everything else. Each answer comes back on the
// thread of the context given with its check. The context must outlive the pool: destroying the
// pool waits for the checks under way, and answers not yet delivered go with their context.
class PasswordCheckPool
{
public:
    PasswordCheckPool();
    ~PasswordCheckPool();
    PasswordCheckPool(const PasswordCheckPool &) = delete;
    PasswordCheckPool &operator=(const PasswordCheckPool &) = delete;

    void check(const QString &password, const QString &stored, QObject *context, std::function<void(bool)> done);

private:
    QThreadPool m_pool;
};
