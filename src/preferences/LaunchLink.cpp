/*
 * Takes a launch link apart and puts one together. parse() cuts the page name out, splits the rest
 * at its first "?" into server base and query, and decodes the parameters; any early return hands
 * back the default link, whose kind is Ignored. Only a link with both domain and login gets its
 * fields filled and its server checked. build() writes the same form from its parts.
 */
#include "LaunchLink.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>

#include "preferences/ServerAddress.h"

namespace {

// Text that is no finite number, or whose integer part does not fit an int, gives 0; "12.9" gives
// 12 and "-3.7" gives -3.
int toNodeId(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    // Checked after the cut, so 2147483647.5 still passes as 2147483647. Converting a double
    // outside the range of int would be undefined behaviour.
    if (t > 2147483647.0 || t < -2147483648.0)
        return 0;
    return static_cast<int>(t);
}

// Strict percent-decoding: a "%" must be followed by two hex digits and the bytes must be UTF-8.
// A "+" stays a plus sign.
bool percentDecode(const QString &in, QString *out)
{
    const auto isHex
        = [](char h) { return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'); };
    const QByteArray raw = in.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != '%') {
            bytes.append(raw.at(i));
            continue;
        }
        // fromHex() skips characters that are not hex digits instead of failing, so both are
        // checked first. In "%4" i + 2 equals the size, 2, and the cut-off escape is refused.
        if (i + 2 >= raw.size() || !isHex(raw.at(i + 1)) || !isHex(raw.at(i + 2)))
            return false;
        bytes.append(QByteArray::fromHex(raw.mid(i + 1, 2)));
        i += 2;
    }
    // Decoded only once all bytes are collected, since one character can span several escapes, as
    // in "%C3%A6".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    if (utf8.hasError())
        return false;
    // Present but empty is "", never a null string.
    *out = decoded.isNull() ? QStringLiteral("") : decoded;
    return true;
}

} // namespace

LaunchLink LaunchLink::parse(const QString &text)
{
    LaunchLink link;
    QString rest = text;
    const QString page = QLatin1String(PAGE);
    const int at = rest.indexOf(page);
    if (at >= 0)
        rest.remove(at, page.size());

    const int q = rest.indexOf(QLatin1Char('?'));
    if (q < 0)
        return link;
    QString query = rest.mid(q + 1);
    // A second "?" ends the query: "domain=D&login=U?x=1" gives login "U".
    const int second = query.indexOf(QLatin1Char('?'));
    if (second >= 0)
        query.truncate(second);

    QHash<QString, QString> params;
    const auto pairs = query.split(QLatin1Char('&'));
    for (const auto &pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        QString name, value;
        // A parameter without "=" is present with an empty value.
        if (!percentDecode(eq < 0 ? pair : pair.left(eq), &name)
            || !percentDecode(eq < 0 ? QString() : pair.mid(eq + 1), &value))
            return link;
        // A name given twice keeps its last value.
        params.insert(name, value);
    }
    if (!params.contains(QStringLiteral("domain")) || !params.contains(QStringLiteral("login")))
        return link;

    link.m_base = rest.left(q);
    link.m_domain = params.value(QStringLiteral("domain"));
    link.m_login = params.value(QStringLiteral("login"));
    link.m_hasStart = params.contains(QStringLiteral("start"));
    link.m_start = link.m_hasStart ? toNodeId(params.value(QStringLiteral("start"))) : 0;
    link.m_kind = ServerAddress::isUsable(link.m_base) ? Kind::Usable : Kind::BadServer;
    return link;
}

QString LaunchLink::build(const QString &base, const QString &domain, const QString &login, int start)
{
    // Escapes "&", "=" and "%" too, so a value cannot split the query or be decoded into something
    // else.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QString link = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    link += QLatin1String(PAGE) + QStringLiteral("?domain=") + encoded(domain) + QStringLiteral("&login=")
        + encoded(login);
    if (start >= 0)
        link += QStringLiteral("&start=") + QString::number(start);
    return link;
}

QString LaunchLink::host() const
{
    return ServerAddress::host(m_base);
}
