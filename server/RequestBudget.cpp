/*
 * Keeps a running total between zero and the limit.
 */
#include "RequestBudget.h"

bool RequestBudget::take(qint64 bytes)
{
    // Subtracting avoids the overflow that m_taken + bytes could cause.
    if (bytes < 0 || bytes > m_limit - m_taken)
        return false;
    m_taken += bytes;
    return true;
}

void RequestBudget::give(qint64 bytes)
{
    Q_ASSERT(bytes >= 0 && bytes <= m_taken);
    m_taken -= qBound<qint64>(0, bytes, m_taken);
}
