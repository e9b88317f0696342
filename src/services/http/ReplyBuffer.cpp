/*
 * Packs arriving pieces into the last block and starts another when one doesn't fit; take() moves
 * a sole block out, joins several, and resets the buffer.
 */
#include "ReplyBuffer.h"

void ReplyBuffer::expect(qsizetype bytes)
{
    if (m_blocks.isEmpty())
        m_expected = qMax<qsizetype>(bytes, 0);
}

void ReplyBuffer::append(const QByteArray &piece)
{
    if (piece.isEmpty())
        return;
    // A piece is never split: 400 KiB arriving after 700 KiB in a 1 MiB block opens a new block.
    if (m_blocks.isEmpty() || m_blocks.last().size() + piece.size() > m_blocks.last().capacity()) {
        m_blocks.append(QByteArray());
        const qsizetype first = qMax(FIRST_BLOCK_BYTES, m_expected);
        m_blocks.last().reserve(qMax(piece.size(), m_blocks.size() == 1 ? first : BLOCK_BYTES));
    }
    m_blocks.last().append(piece);
    m_size += piece.size();
}

QByteArray ReplyBuffer::take()
{
    QByteArray whole;
    if (m_blocks.size() == 1) {
        whole = std::move(m_blocks.first());
    } else if (!m_blocks.isEmpty()) {
        whole.reserve(m_size);
        for (QByteArray &block : m_blocks) {
            whole.append(block);
            // Released once copied, so the blocks shrink while the joined array fills.
            block = QByteArray();
        }
    }
    clear();
    return whole;
}

void ReplyBuffer::clear()
{
    m_blocks.clear();
    m_size = 0;
    m_expected = 0;
}
