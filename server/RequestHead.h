#pragma once

#include <QByteArray>

// The head of an HTTP request as far as it has arrived: enough to refuse a request before its body
// is read. Looks at the bytes only; QHttpServer parses the request proper.
class RequestHead
{
public:
    enum class State {
        Incomplete, // no end of the head yet, and still within maxHeadBytes
        TooLarge, // maxHeadBytes arrived without the end of the head
        Complete
    };

    // buffered: the start of the connection's data.
    static RequestHead inspect(const QByteArray &buffered, qint64 maxHeadBytes);

    State state() const { return m_state; }
    // Bytes of the head including the blank line that ends it (Complete only).
    qint64 headBytes() const { return m_headBytes; }
    // The Content-Length the request states: -1 when it states none, or none that is a number.
    qint64 contentLength() const { return m_contentLength; }
    // The request names a transfer coding (chunked): its end shows only in its body.
    bool hasTransferEncoding() const { return m_transferEncoding; }

private:
    State m_state = State::Incomplete;
    qint64 m_headBytes = 0;
    qint64 m_contentLength = -1;
    bool m_transferEncoding = false;
};
