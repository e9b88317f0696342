#include "PageLinkSharer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

#include "NativeExtension.h"

Q_LOGGING_CATEGORY(lcShare, "skarnel.share", QtInfoMsg)

bool PageLinkSharer::share(const QString &link, const QString &subject)
{
    m_lastError.clear();
    if (link.isEmpty())
        return false;
    // The link names a server, a domain and a page, never a login, a password or a session.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(link);
    const std::unique_ptr<NativeExtensionContext> sheet
        = NativeExtension::createExtensionContext(QLatin1String(SHARE_ID), QString());
    if (!sheet)
        return true;
    try {
        sheet->call(QStringLiteral("share"), { link, subject });
    } catch (const NativeExtensionError &e) {
        m_lastError = QString::fromStdString(e.what());
        qCWarning(lcShare).noquote() << "The share sheet did not open:" << m_lastError;
    }
    return true;
}
