/*
 * Turns a tapped link into a node shown in the app, an address handed to the system, or a document
 * given to the document opener. open() sorts by link type and passes web links to openUrl(); both
 * answer with an empty string or the reason why nothing opened. refusal() repeats their rule
 * checks without opening, so the three have to change together.
 */
#include "LinkOpener.h"

#include "TileMetrics.h"
#include "core/ExternalLinkRule.h"
#include "core/PrintableText.h"
#include "preferences/Preferences.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Link.h"
#include "ui/Navigator.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcLinks, "skarnel.links", QtInfoMsg)

LinkOpener::LinkOpener(QObject *parent)
    : QObject(parent)
{ }

LinkOpener *LinkOpener::instance()
{
    static LinkOpener *opener = new LinkOpener;
    return opener;
}

LinkOpener *LinkOpener::create(QQmlEngine *, QJSEngine *)
{
    LinkOpener *opener = instance();
    // The engine would otherwise own the returned object and could delete it, while instance()
    // keeps handing out the same pointer.
    QJSEngine::setObjectOwnership(opener, QJSEngine::CppOwnership);
    return opener;
}

QString LinkOpener::open(QObject *object, const QString &fileName)
{
    auto *link = qobject_cast<Link *>(object);
    if (!link || !TileMetrics::isOpenableLinkType(link->type()))
        return QString();
    const QString url = Preferences::instance()->getFileLink(link);
    if (link->type() == QLatin1String("http"))
        return openUrl(url);
    // Asked before the offline state, so a refused address gives the same answer with and without
    // a network, in step with refusal().
    if (const QString why = ExternalLinkRule::refusal(url); !why.isEmpty())
        return why;
    OfflinePages *offline = OfflinePages::instance();
    if (!offline->offline()) {
        m_documents.open(url, fileName);
        return QString();
    }
    const QString kept = offline->keptDocumentUrl(link->id());
    if (kept.isEmpty()) {
        //% "This document is not kept on this device; it needs the server, which cannot be reached."
        return qtTrId("DOC_NOT_KEPT");
    }
    m_documents.open(kept, fileName);
    return QString();
}

QString LinkOpener::openUrl(const QString &url)
{
    // The third kind, "none", matches neither branch below: nothing opens and the answer is empty.
    const QVariantMap link = TileMetrics::internalLink(url);
    const QString kind = link.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("node")) {
        Navigator::instance()->showNode(link.value(QStringLiteral("id")).toInt());
    } else if (kind == QLatin1String("external")) {
        if (const QString why = ExternalLinkRule::refusal(url); !why.isEmpty()) {
            // The scheme only: a web address may carry whatever the server put in it.
            qCInfo(lcLinks).noquote() << "A link not handed to the system, scheme"
                                      << PrintableText::line(QUrl(url).scheme(), 24);
            return why;
        }
        QDesktopServices::openUrl(QUrl(url));
    }
    return QString();
}

QString LinkOpener::refusal(QObject *object) const
{
    auto *link = qobject_cast<Link *>(object);
    if (!link || !TileMetrics::isOpenableLinkType(link->type()))
        return QString();
    const QString url = Preferences::instance()->getFileLink(link);
    // openUrl() asks the rule about external addresses only, so a web link that stays in the app
    // has nothing to refuse.
    if (link->type() == QLatin1String("http")
        && TileMetrics::internalLink(url).value(QStringLiteral("kind")).toString() != QLatin1String("external"))
        return QString();
    return ExternalLinkRule::refusal(url);
}
