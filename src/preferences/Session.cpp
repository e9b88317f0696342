/*
 * Keeps the client and a copy of the credentials, from which the base URL is worked out on each
 * call.
 */
#include "Session.h"

#include "services/http/Sk.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/User.h"

Session::Session(std::unique_ptr<Sk> client, const Credentials &sentWith)
    : m_client(std::move(client))
    , m_credentials(sentWith)
{ }

Session::~Session() = default;

std::unique_ptr<Sk> Session::takeClient()
{
    // The move leaves m_client null, so client() returns null from here on.
    return std::move(m_client);
}

QString Session::baseUrl() const
{
    return withSlash(m_credentials.url);
}

QString Session::withSlash(const QString &url)
{
    if (url.isEmpty() || url.endsWith(QLatin1Char('/')))
        return url;
    return url + QLatin1Char('/');
}
