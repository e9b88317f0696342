/*
 * Counts outstanding waits in one shared notifier and tells the UI through its signals. Each value
 * is written before its own signal goes out, so a slot that reads it back sees the new one. The
 * notifier's invokables forward to the static functions, so QML and C++ work on the same count.
 */
#include "BlockerHandler.h"

#include "BlockerNotifier.h"

BlockerNotifier *BlockerHandler::notifier()
{
    static BlockerNotifier instance;
    return &instance;
}

int BlockerHandler::count()
{
    return notifier()->m_count;
}

void BlockerHandler::addBlocker()
{
    BlockerNotifier *n = notifier();
    const bool wasVisible = n->isVisible();
    ++n->m_count;
    emit n->countChanged();
    // Only the step from 0 to 1 changes visibility; a further wait emits just countChanged and
    // raised.
    if (!wasVisible)
        emit n->visibleChanged();
    emit n->raised();
}

void BlockerHandler::removeBlocker()
{
    BlockerNotifier *n = notifier();
    const int before = n->m_count;
    // An extra call at 0 leaves the count equal to `before`, so no count or visibility signal goes
    // out.
    n->m_count = before - 1 <= 0 ? 0 : before - 1;
    if (n->m_count != before)
        emit n->countChanged();
    // Nothing waits any more, whatever was left unpaired.
    if (n->m_count == 0 && !n->m_waits.isEmpty()) {
        n->m_waits.clear();
        emit n->waitsChanged();
    }
    if (n->m_count == 0 && before > 0) {
        emit n->visibleChanged();
        emit n->lowered();
    }
}

void BlockerHandler::addBlocker(const QString &waitingFor)
{
    BlockerNotifier *n = notifier();
    n->m_waits.append(waitingFor);
    emit n->waitsChanged();
    addBlocker();
}

void BlockerHandler::removeBlocker(const QString &waitingFor)
{
    BlockerNotifier *n = notifier();
    // One entry goes, so a second wait for the same server keeps its name listed.
    if (n->m_waits.removeOne(waitingFor))
        emit n->waitsChanged();
    removeBlocker();
}

void BlockerHandler::reset()
{
    BlockerNotifier *n = notifier();
    if (!n->m_waits.isEmpty()) {
        n->m_waits.clear();
        emit n->waitsChanged();
    }
    if (n->m_count == 0)
        return;
    n->m_count = 0;
    emit n->countChanged();
    emit n->visibleChanged();
    emit n->lowered();
}

void BlockerNotifier::addBlocker()
{
    BlockerHandler::addBlocker();
}

void BlockerNotifier::removeBlocker()
{
    BlockerHandler::removeBlocker();
}

void BlockerNotifier::reset()
{
    BlockerHandler::reset();
}

void BlockerNotifier::cancel()
{
    if (cancellable())
        emit cancelRequested();
}

QString BlockerNotifier::waitingFor() const
{
    QStringList servers;
    for (const QString &server : m_waits) {
        // An empty name still makes the wait cancellable but is not shown.
        if (!server.isEmpty() && !servers.contains(server))
            servers.append(server);
    }
    return servers.join(QStringLiteral(", "));
}
