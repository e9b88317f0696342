/*
 * Passes a launch link from a later start to the running program over a local socket, as one UTF-8
 * line ended by a newline. forwardToRunning has to come first and answer false before listen is
 * called, because listen takes over a name that is already in use. Both ends find each other
 * through m_name and keep to the same size limit. The receiving end emits linkReceived for a line
 * that is not empty.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcInstance, "skarnel.instance", QtInfoMsg)

namespace {
constexpr qint64 MAX_LINK_BYTES = 64 * 1024;
// A later start that connects and then says nothing is not waited for.
constexpr int CLIENT_TIMEOUT_MS = 5000;
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::nameFor(const QString &settingsFolder)
{
    // The folder is hashed as spelled, so two spellings of one folder give two names.
    const QByteArray hash = QCryptographicHash::hash(settingsFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("dk.skarnel.mobile-") + QString::fromLatin1(hash.left(16));
}

void SingleInstance::forwardToRunning(const QString &link, std::function<void(bool)> done, int timeoutMs)
{
    auto *socket = new QLocalSocket(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    // The newline ends the message for the receiver and makes an empty link one byte long, so
    // bytesWritten still comes.
    const QByteArray message = link.toUtf8().left(MAX_LINK_BYTES) + '\n';
    auto answered = std::make_shared<bool>(false);
    // Once, and never inside this call (connectToServer may fail at once).
    const auto finish = [this, socket, done, answered](bool forwarded) {
        if (*answered)
            return;
        *answered = true;
        // Later socket signals no longer reach this object; the timer is the socket's child and
        // goes with it.
        socket->disconnect(this);
        QTimer::singleShot(0, this, [done, forwarded] { done(forwarded); });
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::connected, this, [socket, message] { socket->write(message); });
    connect(socket, &QLocalSocket::bytesWritten, this, [socket, finish] {
        if (socket->bytesToWrite() > 0)
            return;
        socket->disconnectFromServer();
        finish(true);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [finish] { finish(false); });
    connect(timer, &QTimer::timeout, this, [socket, finish] {
        socket->abort();
        finish(false);
    });
    timer->start(timeoutMs);
    socket->connectToServer(m_name);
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
            // Counted from the connection, not from the last data; with client as context the call
            // lapses once the socket is deleted.
            QTimer::singleShot(CLIENT_TIMEOUT_MS, client, [client] { client->abort(); });
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                // A full link of 65536 bytes and its newline make 65537 and pass; 65538 waiting
                // bytes end the connection.
                if (client->bytesAvailable() > MAX_LINK_BYTES + 1) {
                    client->abort();
                    return;
                }
                // The line may come in pieces; the next readyRead looks again.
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
