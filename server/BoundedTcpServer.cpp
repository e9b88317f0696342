#include "BoundedTcpServer.h"

#include "IdleHeapTrim.h"
#include "RequestBudget.h"
#include "RequestGuard.h"

#include <QTcpSocket>

namespace {

// How long the server stays without connections before its free heap goes back.
constexpr int IDLE_TRIM_MS = 500;

} // namespace

BoundedTcpServer::BoundedTcpServer(const RequestLimits &limits, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_budget(std::make_shared<RequestBudget>(limits.maxBufferedBytes))
    , m_trim(new IdleHeapTrim(IDLE_TRIM_MS, this))
{ }

BoundedTcpServer::~BoundedTcpServer() = default;

qint64 BoundedTcpServer::bufferedBytes() const
{
    return m_budget->taken();
}

void BoundedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Until the HTTP server has it, nobody else deletes it; after that this is harmless.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    m_trim->connectionOpened();
    connect(socket, &QObject::destroyed, m_trim, &IdleHeapTrim::connectionClosed);
    auto *guard = new RequestGuard(socket, m_limits, m_budget, m_budget->take(m_limits.maxHeadBytes));
    connect(guard, &RequestGuard::requestArrived, this, [this, socket, guard] {
        // Later, not inside the socket's own signal; the socket may be gone by then.
        QMetaObject::invokeMethod(
            socket,
            [this, socket, guard] {
                addPendingConnection(socket);
                emit newConnection();
                // The HTTP server reads on readyRead, and the request is in already.
                emit socket->readyRead();
                guard->handedOver();
            },
            Qt::QueuedConnection);
    });
}
