/*
 * Passes each parsed request and its socket to the one handler, and keeps the listening server so
 * that its port can be closed and reopened.
 */
#include "DemoHttpServer.h"

#include "BoundedTcpServer.h"

DemoHttpServer::DemoHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{ }

quint16 DemoHttpServer::listenBounded(
    const QHostAddress &address, quint16 port, const RequestLimits &limits, QString *error)
{
    auto *server = new BoundedTcpServer(limits, this);
    if (!server->listen(address, port)) {
        if (error)
            *error = server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    m_server = server;
    m_address = address;
    // The port actually taken: with port 0 the system picks one, and setAccepting() has to reopen
    // that same one.
    m_port = server->serverPort();
    return m_port;
}

bool DemoHttpServer::setAccepting(bool accepting)
{
    if (!m_server)
        return true;
    if (!accepting)
        m_server->close();
    else if (!m_server->isListening())
        return m_server->listen(m_address, m_port);
    return true;
}

qint64 DemoHttpServer::bufferedRequestBytes() const
{
    return m_server ? m_server->bufferedBytes() : 0;
}

bool DemoHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, socket);
    // True marks the request as taken, so missingHandler() is not called for it as well.
    return true;
}

void DemoHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, socket);
}
