/*
 * Turns a server URL, a domain and a user into the identity of an offline store: of() accepts only
 * a usable URL together with a user, and folderName() digests the normalised parts into a folder
 * name.
 */
#include "OfflineAccount.h"

#include <QCryptographicHash>
#include <QUrl>

OfflineAccount OfflineAccount::of(const QString &serverUrl, const QString &domain, const QString &user)
{
    OfflineAccount a;
    a.m_server = normalisedServer(serverUrl);
    if (a.m_server.isEmpty() || user.isEmpty())
        return OfflineAccount();
    a.m_domain = domain.isNull() ? QStringLiteral("") : domain;
    a.m_user = user;
    return a;
}

QString OfflineAccount::normalisedServer(const QString &serverUrl)
{
    QUrl url(serverUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    url.setUserInfo(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    QString path = url.path();
    // With the slash added, a base path given as /app or as /app/ leads to the same account and
    // the same folder.
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'));
    return url.toString(QUrl::FullyEncoded | QUrl::NormalizePathSegments);
}

QString OfflineAccount::folderName() const
{
    if (!isValid())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Lengths first, so that no two different accounts join into the same text.
    for (const QString *part : { &m_server, &m_domain, &m_user }) {
        const QByteArray utf8 = part->toUtf8();
        // Domain ab with user c adds 2:ab1:c, domain a with user bc adds 1:a2:bc.
        hash.addData(QByteArray::number(utf8.size()) + ':' + utf8);
    }
    return QString::fromLatin1(hash.result().toHex().left(32));
}
