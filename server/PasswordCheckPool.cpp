/*
 * Runs each check as a pool task holding its own copies of both strings, then posts the result to
 * the context's event loop.
 */
#include "PasswordCheckPool.h"

#include "DemoPassword.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

PasswordCheckPool::PasswordCheckPool()
{
    // At least two threads, so one check does not block the next on a single core.
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

PasswordCheckPool::~PasswordCheckPool()
{
    m_pool.waitForDone();
}

void PasswordCheckPool::check(
    const QString &password, const QString &stored, QObject *context, std::function<void(bool)> done)
{
    m_pool.start([password, stored, context, done = std::move(done)] {
        const bool matches = DemoPassword::verify(password, stored);
        QMetaObject::invokeMethod(
            context, [done, matches] { done(matches); }, Qt::QueuedConnection);
    });
}
