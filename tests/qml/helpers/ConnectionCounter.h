#pragma once

#include <QHostAddress>
#include <QObject>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>

// A listener on 127.0.0.1 (a free port) that counts the connections made to it and closes each at
// once: a test points a URL at it to find out whether anything fetched that URL.
class ConnectionCounter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int port READ port CONSTANT)
    Q_PROPERTY(int connections READ connections NOTIFY connectionsChanged)

public:
    explicit ConnectionCounter(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
                ++m_connections;
                emit connectionsChanged();
            }
        });
    }

    int port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

signals:
    void connectionsChanged();

private:
    QTcpServer m_server;
    int m_connections = 0;
};
