/*
 * Both kinds of probe end in finish(), which emits answered() or failed(). A description probe
 * owns a client of its own until then, while a page probe borrows the caller's and only marks
 * itself pending. Either state makes running() true, so a further request is dropped without a
 * signal.
 */
#include "ServerProbe.h"

#include <utility>

#include "services/http/AsyncToken.h"
#include "services/http/Sk.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Tree.h"

ServerProbe::ServerProbe(QObject *parent)
    : QObject(parent)
{ }

ServerProbe::~ServerProbe() = default;

void ServerProbe::probe(const QString &baseUrl)
{
    if (running() || baseUrl.isEmpty())
        return;
    m_client = std::make_unique<Sk>(baseUrl);
    m_client->detachFromScreen();
    SoapConnection *connection = m_client->connection();
    connect(connection, &SoapConnection::wsdlLoaded, this, [this] { finish(true); });
    connect(connection, &SoapConnection::wsdlFailed, this, [this] { finish(false); });
}

void ServerProbe::probePage(Sk *client, int nodeId)
{
    if (running() || !client || nodeId <= 0)
        return;
    AsyncToken *token = client->getTreeInBackground(nodeId);
    m_pagePending = true;
    connect(token, &AsyncToken::result, this, [this](const QVariant &value) {
        m_pagePending = false;
        QSharedPointer<Tree> tree = value.value<QSharedPointer<Tree>>();
        if (!tree)
            tree = qSharedPointerObjectCast<Tree>(value.value<RecordRef>());
        // A result without a usable page still counts as answered, only pageArrived() is left out.
        if (tree && tree->node())
            emit pageArrived(tree);
        finish(true);
    });
    connect(token, &AsyncToken::fault, this, [this](const ServiceFault &fault) {
        m_pagePending = false;
        finish(!OfflinePages::isUnreachable(fault));
    });
    // A client that goes (a log off) drops its calls undelivered: that probe is over.
    connect(token, &QObject::destroyed, this, [this] {
        // After a result or fault the flag is already false, so the token's later destruction
        // reports nothing twice.
        if (std::exchange(m_pagePending, false))
            finish(false);
    });
}

void ServerProbe::finish(bool answered)
{
    // Inside the client's own signal: it goes once the signal is through.
    if (m_client)
        m_client.release()->deleteLater();
    // m_client is empty by now, so a slot may start the next probe from within the signal.
    if (answered)
        emit this->answered();
    else
        emit failed();
}
