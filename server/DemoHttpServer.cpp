#include "DemoHttpServer.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int CONNECTION_LIFETIME_MS = 60 * 1000;
constexpr qint64 MAX_HEADER_BYTES = 32 * 1024;

qint64 contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 n = line.mid(colon + 1).trimmed().toLongLong(&ok);
            return ok ? n : -1;
        }
    }
    return -1;
}

// Looks at a request's headers before QHttpServer reads its body: an oversized body is drained
// without being kept, then answered.
class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket *socket, qint64 maxBody, const QByteArray &tooLargeReply)
        : QObject(socket), m_socket(socket), m_maxBody(maxBody), m_reply(tooLargeReply)
    {
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
    }

private:
    void check()
    {
        if (m_remaining > 0) {
            drain();
            return;
        }
        const QByteArray head = m_socket->peek(MAX_HEADER_BYTES);
        const int end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qint64 length = contentLength(head.left(end));
        if (length <= m_maxBody) {
            disconnect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
            return;
        }
        // Take the socket away from the HTTP parser, from the start of the request.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (m_socket->isTransactionStarted())
            m_socket->rollbackTransaction();
        connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::check);
        m_remaining = end + 4 + length;
        drain();
    }

    void drain()
    {
        while (m_remaining > 0 && m_socket->bytesAvailable() > 0)
            m_remaining -= m_socket->read(qMin<qint64>(m_remaining, 64 * 1024)).size();
        if (m_remaining <= 0) {
            m_socket->write(m_reply);
            m_socket->disconnectFromHost();
        }
    }

    QTcpSocket *m_socket;
    qint64 m_maxBody;
    QByteArray m_reply;
    qint64 m_remaining = 0;
};

class BoundedTcpServer : public QTcpServer
{
public:
    BoundedTcpServer(qint64 maxBody, const QByteArray &tooLargeReply, QObject *parent)
        : QTcpServer(parent), m_maxBody(maxBody), m_maxBuffer(maxBody + MAX_HEADER_BYTES), m_reply(tooLargeReply)
    {
    }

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
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{
}

quint16 DemoHttpServer::listenBounded(const QHostAddress &address, quint16 port, qint64 maxBodyBytes,
                                      const QByteArray &tooLargeReply, QString *error)
{
    auto *server = new BoundedTcpServer(maxBodyBytes, tooLargeReply, this);
    if (!server->listen(address, port)) {
        if (error)
            *error = server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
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
