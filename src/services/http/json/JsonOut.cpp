/*
 * Manages the pieces behind the inline writers: closing trims a piece to its written bytes, and
 * take() ends the writing.
 */
#include "JsonOut.h"

#include <algorithm>
#include <utility>

JsonOut::JsonOut(int indent)
    : m_indent(indent)
{
    startPiece(FIRST_PIECE_BYTES);
}

QList<QByteArray> JsonOut::take()
{
    closePiece();
    return std::move(m_pieces);
}

void JsonOut::nextPiece(size_t n)
{
    closePiece();
    // room() promises contiguous bytes, so a 3 MiB request gets a 3 MiB piece instead of the usual
    // 1 MiB.
    startPiece(std::max(PIECE_BYTES, qsizetype(n)));
}

void JsonOut::startPiece(qsizetype bytes)
{
    m_pieces.append(QByteArray(bytes, Qt::Uninitialized));
    m_at = m_pieces.back().data();
    m_end = m_at + bytes;
}

void JsonOut::closePiece()
{
    QByteArray &piece = m_pieces.back();
    const qsizetype used = m_at - piece.constData();
    m_before += used;
    piece.truncate(used);
    m_at = m_end = piece.data() + used;
}
