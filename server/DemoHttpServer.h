#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>

#include <functional>

class QTcpSocket;

// QHttpServer's request parsing, with the socket handed to one handler: replies may be delayed,
// withheld or cut off, which the fault injection needs.
class DemoHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    explicit DemoHttpServer(Handler handler, QObject *parent = nullptr);

    // Listens with bounded requests: a body announced larger than maxBodyBytes is answered at once
    // with tooLargeReply (a complete HTTP response), a head larger than 32 KiB with 431; the rest of
    // such a request is read and thrown away. A request that stalls ends with the connection's
    // lifetime.
    quint16 listenBounded(const QHostAddress &address, quint16 port, qint64 maxBodyBytes,
        const QByteArray &tooLargeReply, QString *error);
    // Stops taking connections (a client then meets a refused connection, as with a server that
    // cannot be reached) or takes them again on the same address and port.
    bool setAccepting(bool accepting);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    QHostAddress m_address;
    quint16 m_port = 0;
};
