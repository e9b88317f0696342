#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstance, "skarnel.instance", QtInfoMsg)

namespace {
constexpr qint64 MAX_LINK_BYTES = 64 * 1024;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunning(const QString &link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(link.toUtf8().left(MAX_LINK_BYTES));
    socket.write("\n");
    socket.flush();
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left by a program that crashed: nobody answered forwardToRunning, so take it over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) {
            qCWarning(lcInstance) << "cannot receive links from later starts:" << m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                if (client->bytesAvailable() > MAX_LINK_BYTES) {
                    client->abort();
                    return;
                }
                if (!client->canReadLine())
                    return;
                const QString link = QString::fromUtf8(client->readLine()).trimmed();
                client->disconnectFromServer();
                if (!link.isEmpty())
                    emit linkReceived(link);
            });
        }
    });
    return true;
}
