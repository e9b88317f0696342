#pragma once

#include <QString>

class BlockerNotifier;

// The counted modal busy blocker: up while at least one wait is outstanding. UI thread only.
class BlockerHandler
{
public:
    BlockerHandler() = delete;

    // One more wait has started; the indicator is (re)raised in front of everything.
    static void addBlocker();
    // One wait has ended; at 0 the indicator goes down. Never goes below 0.
    static void removeBlocker();
    // A wait for the server waitingFor (its host and port) that the user may end: after a long
    // wait the indicator names the server and offers Cancel, whose request
    // (BlockerNotifier::cancelRequested) the waiter answers by ending its wait. Paired with the
    // removeBlocker of the same name.
    static void addBlocker(const QString &waitingFor);
    static void removeBlocker(const QString &waitingFor);
    // Forget all waits and take the indicator down.
    static void reset();
    static int count();

    // Lives for the whole run.
    static BlockerNotifier *notifier();
};
