#pragma once

#include <QByteArray>
#include <QList>

// Collects a reply body in blocks of at most BLOCK_BYTES. One growing array would be copied at
// every reallocation and briefly take up to three times its size; blocks hold what arrived and
// little more, and take() joins them once. A body whose size is known ahead (its Content-Length)
// goes into one block of that size, which take() hands over without a copy.
class ReplyBuffer
{
public:
    static constexpr qsizetype FIRST_BLOCK_BYTES = 64 * 1024;
    static constexpr qsizetype BLOCK_BYTES = 1024 * 1024;

    // Before the first piece: the body is announced to be `bytes` long (within what the caller
    // accepts). Room is taken for it, not yet touched.
    void expect(qsizetype bytes);
    void append(const QByteArray &piece);
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The whole body in one array; the buffer is empty afterwards.
    QByteArray take();
    void clear();

private:
    QList<QByteArray> m_blocks;
    qsizetype m_size = 0;
    qsizetype m_expected = 0;
};
