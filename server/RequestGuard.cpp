#include "RequestGuard.h"

#include "RequestBudget.h"
#include "RequestHead.h"

#include <QTcpSocket>

#include <limits>

namespace {

// After a refusal the rest of the request is read and dropped, so that closing the connection
// does not reset it under the client before the answer is read; until the client has been quiet
// this long.
constexpr int LINGER_MS = 2000;
// What a refused connection's buffer holds at most, read and dropped as it comes; the size of
// the block a socket's buffer keeps, so nothing larger stays allocated.
constexpr qint64 DRAIN_CHUNK = 16 * 1024;

const QByteArray HEADER_TOO_LARGE = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\n"
                                    "Content-Length: 33\r\nConnection: close\r\n\r\n"
                                    "Request header fields too large\r\n";
const QByteArray BAD_REQUEST = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\n"
                               "Content-Length: 13\r\nConnection: close\r\n\r\n"
                               "Bad request\r\n";

} // namespace

RequestGuard::RequestGuard(
    QTcpSocket *socket, const RequestLimits &limits, std::shared_ptr<RequestBudget> budget, bool admitted)
    : QObject(socket)
    , m_socket(socket)
    , m_limits(limits)
    , m_budget(std::move(budget))
    , m_reserved(admitted ? limits.maxHeadBytes : 0)
{
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, [this] { m_socket->abort(); });
    m_lifetime.start(m_limits.connectionLifetimeMs);
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, [this] { m_socket->disconnectFromHost(); });
    connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
    if (!admitted) {
        refuse(m_limits.busyReply, -1);
        return;
    }
    // Never more in the buffer than the budget holds for the connection.
    socket->setReadBufferSize(m_limits.maxHeadBytes);
}

RequestGuard::~RequestGuard()
{
    m_budget->give(m_reserved);
}

bool RequestGuard::grow(qint64 bytes)
{
    if (bytes <= m_reserved)
        return true;
    if (!m_budget->take(bytes - m_reserved))
        return false;
    m_reserved = bytes;
    return true;
}

void RequestGuard::check()
{
    switch (m_stage) {
    case Stage::Refused:
    case Stage::HandedOver:
        drain();
        return;
    case Stage::Streaming:
        return; // the parser reads it
    case Stage::Body:
        break;
    case Stage::Head: {
        const RequestHead head = RequestHead::inspect(m_socket->peek(m_limits.maxHeadBytes), m_limits.maxHeadBytes);
        switch (head.state()) {
        case RequestHead::State::Incomplete:
            return;
        case RequestHead::State::TooLarge:
            refuse(HEADER_TOO_LARGE, -1);
            return;
        case RequestHead::State::Complete:
            break;
        }
        const qint64 body = qMax<qint64>(0, head.contentLength());
        if (body > m_limits.maxBodyBytes) {
            refuse(m_limits.tooLargeReply,
                body > std::numeric_limits<qint64>::max() - head.headBytes() ? -1 : head.headBytes() + body);
            return;
        }
        if (head.hasTransferEncoding()) {
            // Its end shows only to the parser, which then reads it as it comes: the socket's buffer
            // and the parser's copy of the body, each at most a head and a body.
            const qint64 buffer = m_limits.maxHeadBytes + m_limits.maxBodyBytes;
            if (!grow(2 * buffer)) {
                refuse(m_limits.busyReply, -1);
                return;
            }
            m_socket->setReadBufferSize(buffer);
            m_stage = Stage::Streaming;
            emit requestArrived();
            return;
        }
        // The head's allowance stays: bytes after the head's end may already be in.
        if (!grow(m_limits.maxHeadBytes + body)) {
            refuse(m_limits.busyReply, head.headBytes() + body);
            return;
        }
        m_requestBytes = head.headBytes() + body;
        m_socket->setReadBufferSize(m_reserved);
        m_stage = Stage::Body;
        break;
    }
    }
    if (m_socket->bytesAvailable() < m_requestBytes)
        return;
    m_stage = Stage::HandedOver;
    // The parser reads it now; what comes after it is dropped once the parser is done.
    disconnect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
    emit requestArrived();
}

void RequestGuard::handedOver()
{
    if (m_stage == Stage::Streaming)
        return;
    // Whole in the buffer, and still not taken whole by the parser: it is not what its head said.
    if (m_socket->isTransactionStarted()) {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            refuse(BAD_REQUEST, -1);
        return;
    }
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
    drain();
}

void RequestGuard::refuse(const QByteArray &answer, qint64 remaining)
{
    // Take the socket away from the HTTP parser, from the start of the request.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    if (m_socket->isTransactionStarted())
        m_socket->rollbackTransaction();
    connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
    m_stage = Stage::Refused;
    m_remaining = remaining;
    m_socket->setReadBufferSize(DRAIN_CHUNK);
    m_socket->write(answer);
    drain();
}

void RequestGuard::drain()
{
    if (m_stage == Stage::HandedOver) {
        // One request per connection: what follows it is not kept.
        if (m_socket->bytesAvailable() > 0)
            m_socket->skip(m_socket->bytesAvailable());
        return;
    }
    while (m_remaining != 0 && m_socket->bytesAvailable() > 0) {
        const qint64 n = m_socket->skip(m_remaining < 0 ? DRAIN_CHUNK : qMin(m_remaining, DRAIN_CHUNK));
        if (n <= 0)
            break;
        if (m_remaining > 0)
            m_remaining -= n;
    }
    if (m_remaining == 0)
        m_socket->disconnectFromHost();
    else
        m_linger.start(LINGER_MS);
}
