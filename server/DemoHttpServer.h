#pragma once

#include <QAbstractHttpServer>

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

    // Listens with bounded requests: a body announced larger than maxBodyBytes is read and thrown
    // away and answered with tooLargeReply (a complete HTTP response); any request must fit the
    // socket's read buffer, or it stalls until the connection's lifetime ends.
    quint16 listenBounded(const QHostAddress &address, quint16 port, qint64 maxBodyBytes,
                          const QByteArray &tooLargeReply, QString *error);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};
