/*
 * Finds the blank line that ends the head, then scans the lines before it for the two fields that
 * tell how the body ends. No state is kept between calls, so the same growing buffer can be
 * inspected again.
 */
#include "RequestHead.h"

#include <QList>

#include <algorithm>
#include <limits>

RequestHead RequestHead::inspect(const QByteArray &buffered, qint64 maxHeadBytes)
{
    RequestHead head;
    const qsizetype end = buffered.left(maxHeadBytes).indexOf("\r\n\r\n");
    if (end < 0) {
        // With a limit of 100, 99 bytes without the blank line are Incomplete, 100 are TooLarge.
        head.m_state = buffered.size() >= maxHeadBytes ? State::TooLarge : State::Incomplete;
        return head;
    }
    head.m_state = State::Complete;
    head.m_headBytes = end + 4;
    for (const QByteArray &line : buffered.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            head.m_transferEncoding = true;
            continue;
        }
        if (name.compare("content-length", Qt::CaseInsensitive) != 0 || head.m_contentLength >= 0)
            continue;
        // Trimming also removes the "\r" that splitting at "\n" leaves.
        const QByteArray value = line.mid(colon + 1).trimmed();
        // toLongLong would accept a sign, so digits are checked separately: "+5" counts as no
        // length.
        const bool digits = !value.isEmpty()
            && std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; });
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // Digits beyond what 64 bits hold are a length too large for anything.
        head.m_contentLength = !digits ? -1 : ok ? n : std::numeric_limits<qint64>::max();
    }
    return head;
}
