#include "ExternalLinkRule.h"

#include "core/PrintableText.h"

#include <QUrl>

namespace {

// A scheme as a message may name it: QUrl lets only letters, digits, "+", "-" and "." through.
constexpr qsizetype SCHEME_LENGTH = 24;

} // namespace

QString ExternalLinkRule::refusal(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme();
    if (scheme == QLatin1String("mailto") && parsed.isValid())
        return QString();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && parsed.isValid()
        && !parsed.host().isEmpty())
        return QString();
    if (scheme.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        //% "This link is not a complete web address, so it does not open."
        return qtTrId("LINK_NOT_AN_ADDRESS");
    }
    //% "Only web and e-mail links open here; this one is a “%1:” link."
    return qtTrId("LINK_SCHEME_REFUSED").arg(PrintableText::line(scheme, SCHEME_LENGTH));
}
