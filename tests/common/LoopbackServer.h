#pragma once

// For the tests that need a server to do what no HTTP server does on its own: answer nothing,
// drop every connection, stall half-way, or just count who came. A QHttpServer serves the tests
// that need proper HTTP.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A server on 127.0.0.1, on a free port, listening from construction. It counts the connections
// made to it and keeps the head of every request that reaches it (up to the blank line); what it
// does with a connection is its mode's:
// - Silent (the default): reads and never answers; the connection stays until the client goes;
// - Drop: closes each connection at once, before anything is read;
// - Answer: the handler answers each request head (reply() writes a whole response).
class LoopbackServer : public QTcpServer
{
public:
    enum class Mode { Silent, Drop, Answer };
    struct Request
    {
        QByteArray method;
        QByteArray path; // as the request line gives it
        QByteArray head; // the request line and the header lines
    };
    using Handler = std::function<void(QTcpSocket *socket, const Request &request)>;

    explicit LoopbackServer(Mode mode = Mode::Silent)
        : m_mode(mode)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    // Mode::Answer with this handler.
    explicit LoopbackServer(Handler handler)
        : m_mode(Mode::Answer)
        , m_handler(std::move(handler))
    {
        listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return serverPort(); }
    // http://127.0.0.1:<port><path>
    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    // Connections made so far, and those still open on this side.
    int connections() const { return m_connections; }
    int openConnections() const { return m_open; }
    QList<Request> requests() const { return m_requests; }
    QStringList paths() const
    {
        QStringList list;
        for (const Request &r : m_requests)
            list.append(QString::fromLatin1(r.path));
        return list;
    }
    // Forgets the connections and requests so far (open ones stay open).
    void reset()
    {
        m_connections = 0;
        m_requests.clear();
    }
    // Called for each new connection, after it is counted.
    void onConnection(std::function<void()> call) { m_onConnection = std::move(call); }

    // A whole response that closes the connection.
    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &headers, const QByteArray &body)
    {
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // A loopback port nobody listens on: a connection there is refused.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        ++m_connections;
        if (m_onConnection)
            m_onConnection();
        if (m_mode == Mode::Drop) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++m_open;
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
        auto *head = new QByteArray;
        connect(socket, &QObject::destroyed, [head] { delete head; });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            if (head->endsWith("\r\n\r\n")) { // answered already: what follows is not looked at
                socket->readAll();
                return;
            }
            *head += socket->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            head->truncate(end + 4);
            const QList<QByteArray> line = head->left(head->indexOf("\r\n")).split(' ');
            const Request request { line.value(0), line.value(1), head->left(end) };
            m_requests.append(request);
            if (m_mode == Mode::Answer && m_handler)
                m_handler(socket, request);
        });
    }

private:
    Mode m_mode;
    Handler m_handler;
    std::function<void()> m_onConnection;
    int m_connections = 0;
    int m_open = 0;
    QList<Request> m_requests;
};
