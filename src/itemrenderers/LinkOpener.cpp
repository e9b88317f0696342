#include "LinkOpener.h"

#include "Preferences.h"
#include "TileMetrics.h"
#include "services/offline/OfflinePages.h"
#include "services/valueObjects/Link.h"
#include "ui/Navigator.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QUrl>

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
    QJSEngine::setObjectOwnership(opener, QJSEngine::CppOwnership);
    return opener;
}

bool LinkOpener::open(QObject *object, const QString &fileName)
{
    auto *link = qobject_cast<Link *>(object);
    if (!link || !TileMetrics::isOpenableLinkType(link->type()))
        return true;
    const QString url = Preferences::instance()->getFileLink(link);
    if (link->type() == QLatin1String("http")) {
        openUrl(url);
        return true;
    }
    OfflinePages *offline = OfflinePages::instance();
    if (!offline->offline()) {
        m_documents.open(url, fileName);
        return true;
    }
    const QString kept = offline->keptDocumentUrl(link->id());
    if (kept.isEmpty())
        return false;
    m_documents.open(kept, fileName);
    return true;
}

void LinkOpener::openUrl(const QString &url)
{
    const QVariantMap link = TileMetrics::internalLink(url);
    const QString kind = link.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("node")) {
        Navigator::instance()->showNode(link.value(QStringLiteral("id")).toInt());
    } else if (kind == QLatin1String("external")) {
        QDesktopServices::openUrl(QUrl(url));
    }
}
