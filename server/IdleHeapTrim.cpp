/*
 * Counts open connections; when the last one closes, a one-shot timer starts, and its timeout
 * trims the heap.
 */
#include "IdleHeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

IdleHeapTrim::IdleHeapTrim(int quietMs, QObject *parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &IdleHeapTrim::trim);
}

void IdleHeapTrim::connectionOpened()
{
    ++m_open;
    m_quiet.stop();
}

void IdleHeapTrim::connectionClosed()
{
    // A close without a matching open starts nothing.
    if (m_open > 0 && --m_open == 0)
        m_quiet.start();
}

void IdleHeapTrim::trim()
{
#if defined(__GLIBC__)
    if (m_open == 0)
        malloc_trim(0);
#endif
}
