#pragma once

#include "RequestLimits.h"

#include <QAbstractHttpServer>
#include <QHostAddress>

#include <functional>

class BoundedTcpServer;
class QTcpSocket;

// QHttpServer's request parsing, with the socket handed to one handler: replies may be delayed,
// withheld or cut off, which the fault injection needs.
class DemoHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    explicit DemoHttpServer(Handler handler, QObject *parent = nullptr);

    // Listens with bounded requests (RequestGuard): a request reaches the handler only once it
    // has arrived whole, and all connections together hold at most limits.maxBufferedBytes.
    quint16 listenBounded(const QHostAddress &address, quint16 port, const RequestLimits &limits, QString *error);
    // Stops taking connections (a client then meets a refused connection, as with a server that
    // cannot be reached) or takes them again on the same address and port.
    bool setAccepting(bool accepting);
    // The bytes the requests under way hold room for, all connections together.
    qint64 bufferedRequestBytes() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    BoundedTcpServer *m_server = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
};
