#pragma once

#include "RequestLimits.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;
class RequestBudget;

// Keeps one connection's request away from the HTTP parser until it has arrived whole, within
// the limits: the bytes wait in the socket's own buffer, which is sized to the request, and are
// counted against the budget all connections share. A request that does not fit is answered at
// once (431 for the head, 413 for the body, the busy reply when the budget is spent) and what
// the client still sends is read and dropped. One request per connection, as every answer closes
// it.
class RequestGuard : public QObject
{
    Q_OBJECT
public:
    // The socket owns the guard; the guard ends the connection after limits.connectionLifetimeMs.
    // admitted: the budget gave the connection room for a head.
    RequestGuard(QTcpSocket *socket, const RequestLimits &limits, std::shared_ptr<RequestBudget> budget, bool admitted);
    ~RequestGuard() override;

    // Emitted once, when the whole request is in the socket's buffer (or, with a transfer coding,
    // its head): the socket may go to the HTTP parser.
    Q_SIGNAL void requestArrived();

    // To be called once the parser has had the request: what else arrives is dropped, and a
    // request the parser did not take whole is refused.
    void handedOver();

private:
    enum class Stage { Head, Body, Streaming, HandedOver, Refused };

    void check();
    bool grow(qint64 bytes);
    // remaining: the bytes of the request still to come, -1 when unknown.
    void refuse(const QByteArray &answer, qint64 remaining);
    void drain();

    QTcpSocket *m_socket;
    const RequestLimits m_limits;
    std::shared_ptr<RequestBudget> m_budget;
    qint64 m_reserved = 0;
    qint64 m_requestBytes = 0; // head and body, once the head is in
    Stage m_stage = Stage::Head;
    qint64 m_remaining = 0;
    QTimer m_lifetime;
    QTimer m_linger;
};
