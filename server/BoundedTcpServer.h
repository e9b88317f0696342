#pragma once

#include "RequestLimits.h"

#include <QTcpServer>

#include <memory>

class IdleHeapTrim;
class RequestBudget;

// A listening socket whose connections reach the HTTP server only once their request has
// arrived whole and within the limits (RequestGuard); what all of them hold together is bounded
// by one budget.
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    BoundedTcpServer(const RequestLimits &limits, QObject *parent);
    ~BoundedTcpServer() override;

    // The bytes the connections' requests hold room for now.
    qint64 bufferedBytes() const;

protected:
    void incomingConnection(qintptr handle) override;

private:
    RequestLimits m_limits;
    std::shared_ptr<RequestBudget> m_budget;
    IdleHeapTrim *m_trim;
};
