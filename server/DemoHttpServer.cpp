#include "DemoHttpServer.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int CONNECTION_LIFETIME_MS = 60 * 1000;

class BoundedTcpServer : public QTcpServer
{
public:
    BoundedTcpServer(qint64 maxBuffer, QObject *parent) : QTcpServer(parent), m_maxBuffer(maxBuffer) {}

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        socket->setReadBufferSize(m_maxBuffer);
        // A request that never completes (too large for the buffer, or a stalled client) ends here.
        QTimer::singleShot(CONNECTION_LIFETIME_MS, socket, [socket] { socket->abort(); });
        addPendingConnection(socket);
    }

private:
    qint64 m_maxBuffer;
};

} // namespace

DemoHttpServer::DemoHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{
}

quint16 DemoHttpServer::listenBounded(const QHostAddress &address, quint16 port, qint64 maxBufferBytes,
                                      QString *error)
{
    auto *server = new BoundedTcpServer(maxBufferBytes, this);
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
