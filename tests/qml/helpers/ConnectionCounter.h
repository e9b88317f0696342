#pragma once

#include <QObject>
#include <QQmlEngine>

#include "common/LoopbackServer.h"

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
        m_server.onConnection([this] { emit connectionsChanged(); });
    }

    int port() const { return m_server.port(); }
    int connections() const { return m_server.connections(); }

signals:
    void connectionsChanged();

private:
    LoopbackServer m_server { LoopbackServer::Mode::Drop };
};
