#include "ServerProbe.h"

#include "services/http/Sk.h"

ServerProbe::ServerProbe(QObject *parent)
    : QObject(parent)
{ }

ServerProbe::~ServerProbe() = default;

void ServerProbe::probe(const QString &baseUrl)
{
    if (m_client || baseUrl.isEmpty())
        return;
    m_client = std::make_unique<Sk>(baseUrl);
    m_client->detachFromScreen();
    SoapConnection *connection = m_client->connection();
    connect(connection, &SoapConnection::wsdlLoaded, this, [this] { finish(true); });
    connect(connection, &SoapConnection::wsdlFailed, this, [this] { finish(false); });
}

void ServerProbe::finish(bool answered)
{
    // Inside the client's own signal: it goes once the signal is through.
    if (m_client)
        m_client.release()->deleteLater();
    if (answered)
        emit this->answered();
    else
        emit failed();
}
