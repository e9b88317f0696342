#pragma once

#include <QObject>
#include <QTimer>

// Gives the heap's free pages back to the system once the server has had no connection for a
// moment. glibc keeps what a burst of requests and replies freed inside its heap, where the
// pages stay resident; malloc_trim returns them. Elsewhere it does nothing.
class IdleHeapTrim : public QObject
{
    Q_OBJECT
public:
    explicit IdleHeapTrim(int quietMs, QObject *parent = nullptr);

    void connectionOpened();
    void connectionClosed();

private:
    void trim();

    int m_open = 0;
    QTimer m_quiet;
};
