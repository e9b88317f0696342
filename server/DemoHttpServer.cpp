#include "DemoHttpServer.h"

#include "RequestHead.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {

constexpr int CONNECTION_LIFETIME_MS = 60 * 1000;
constexpr qint64 MAX_HEADER_BYTES = 32 * 1024;
// After a refusal the rest of the request is read and dropped, so that closing the connection
// does not reset it under the client before the answer is read; not for longer than this.
constexpr int LINGER_MS = 2000;

const QByteArray HEADER_TOO_LARGE = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\n"
                                    "Content-Length: 33\r\nConnection: close\r\n\r\n"
                                    "Request header fields too large\r\n";

// Looks at a request's head before QHttpServer reads its body. A head larger than
// MAX_HEADER_BYTES, or a body announced larger than maxBody, is answered at once (431 / 413); what
// the client still sends is drained without being kept.
class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket *socket, qint64 maxBody, const QByteArray &tooLargeReply)
        : QObject(socket)
        , m_socket(socket)
        , m_maxBody(maxBody)
        , m_reply(tooLargeReply)
    {
        m_linger.setSingleShot(true);
        connect(&m_linger, &QTimer::timeout, this, [this] { m_socket->disconnectFromHost(); });
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
    }

private:
    void check()
    {
        if (m_refused) {
            drain();
            return;
        }
        const RequestHead head = RequestHead::inspect(m_socket->peek(MAX_HEADER_BYTES), MAX_HEADER_BYTES);
        switch (head.state()) {
        case RequestHead::State::Incomplete:
            return;
        case RequestHead::State::TooLarge:
            refuse(HEADER_TOO_LARGE, -1);
            return;
        case RequestHead::State::Complete:
            break;
        }
        if (head.contentLength() <= m_maxBody) {
            disconnect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
            return;
        }
        refuse(m_reply,
            head.contentLength() > std::numeric_limits<qint64>::max() - head.headBytes()
                ? -1
                : head.headBytes() + head.contentLength());
    }

    // remaining: the bytes of the request still to come, -1 when unknown.
    void refuse(const QByteArray &answer, qint64 remaining)
    {
        // Take the socket away from the HTTP parser, from the start of the request.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (m_socket->isTransactionStarted())
            m_socket->rollbackTransaction();
        connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
        m_refused = true;
        m_remaining = remaining;
        m_socket->write(answer);
        drain();
    }

    void drain()
    {
        while (m_remaining != 0 && m_socket->bytesAvailable() > 0) {
            const qint64 n = m_socket->read(m_remaining < 0 ? 64 * 1024 : qMin<qint64>(m_remaining, 64 * 1024)).size();
            if (m_remaining > 0)
                m_remaining -= n;
        }
        if (m_remaining == 0)
            m_socket->disconnectFromHost();
        else
            m_linger.start(LINGER_MS);
    }

    QTcpSocket *m_socket;
    qint64 m_maxBody;
    QByteArray m_reply;
    QTimer m_linger;
    bool m_refused = false;
    qint64 m_remaining = 0;
};

class BoundedTcpServer : public QTcpServer
{
public:
    BoundedTcpServer(qint64 maxBody, const QByteArray &tooLargeReply, QObject *parent)
        : QTcpServer(parent)
        , m_maxBody(maxBody)
        , m_maxBuffer(maxBody + MAX_HEADER_BYTES)
        , m_reply(tooLargeReply)
    { }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        socket->setReadBufferSize(m_maxBuffer);
        new RequestGuard(socket, m_maxBody, m_reply);
        // A request that never completes (too large for the buffer, or a stalled client) ends here.
        QTimer::singleShot(CONNECTION_LIFETIME_MS, socket, [socket] { socket->abort(); });
        addPendingConnection(socket);
    }

private:
    qint64 m_maxBody;
    qint64 m_maxBuffer;
    QByteArray m_reply;
};

} // namespace

DemoHttpServer::DemoHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{ }

quint16 DemoHttpServer::listenBounded(
    const QHostAddress &address, quint16 port, qint64 maxBodyBytes, const QByteArray &tooLargeReply, QString *error)
{
    auto *server = new BoundedTcpServer(maxBodyBytes, tooLargeReply, this);
    if (!server->listen(address, port)) {
        if (error)
            *error = server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    m_address = address;
    m_port = server->serverPort();
    return m_port;
}

bool DemoHttpServer::setAccepting(bool accepting)
{
    bool ok = true;
    for (QTcpServer *server : servers()) {
        if (!accepting)
            server->close();
        else if (!server->isListening())
            ok = server->listen(m_address, m_port) && ok;
    }
    return ok;
}

bool DemoHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, socket);
    return true;
}

void DemoHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, socket);
}
