/*
 * Tests the raw text of a URL first, then parses it strictly; the host text for a notice is built
 * from URLs that pass both.
 */
#include "ServerAddress.h"

#include <QUrl>

namespace {

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

} // namespace

bool ServerAddress::isUsable(const QString &url)
{
    // A text of exactly 2048 characters still passes the length test, one of 2049 does not.
    if (url.isEmpty() || url.size() > MAX_LENGTH || hasControlCharacter(url))
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

QString ServerAddress::host(const QString &url)
{
    if (!isUsable(url))
        return QString();
    // With its port when the URL names one: two servers on one machine must read apart.
    const QUrl parsed(url, QUrl::StrictMode);
    // QUrl::port() gives -1 when the URL names none; the scheme's default is not filled in.
    if (parsed.port() < 0)
        return parsed.host();
    // QUrl::host() returns an IPv6 address without its brackets; they go back on to keep its last
    // group apart from the port.
    const QString host = parsed.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + parsed.host() + QLatin1Char(']')
                                                                  : parsed.host();
    return host + QLatin1Char(':') + QString::number(parsed.port());
}
