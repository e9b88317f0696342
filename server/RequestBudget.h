#pragma once

#include <QtGlobal>

// The bytes that requests under way may hold in the server's buffers, all connections together.
// A connection takes its share before its bytes are read and gives it back when it ends; what
// does not fit is refused instead of read. One event loop uses it: no locking.
class RequestBudget
{
public:
    explicit RequestBudget(qint64 limit)
        : m_limit(limit)
    { }

    // False, and nothing taken, when the bytes do not fit beside what is taken already.
    bool take(qint64 bytes);
    void give(qint64 bytes);

    qint64 limit() const { return m_limit; }
    qint64 taken() const { return m_taken; }

private:
    qint64 m_limit;
    qint64 m_taken = 0;
};
