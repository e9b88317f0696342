/*
 * Shares a text by opening a mailto: URL through QDesktopServices; call checks its arguments,
 * mailUrl builds the URL, and a refusal becomes a NativeExtensionError.
 */
#include "DesktopShareExtension.h"

#include <QDesktopServices>
#include <QUrl>

// A subject of "a&b" becomes "a%26b", so its ampersand does not start a new field.
QUrl DesktopShareExtension::mailUrl(const QString &text, const QString &subject)
{
    // Every value percent-encoded whole, so that neither can add a recipient or another field.
    return QUrl::fromEncoded(
        "mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(text),
        QUrl::StrictMode);
}

QVariant DesktopShareExtension::call(const QString &function, const QStringList &args)
{
    if (function != QLatin1String("share"))
        throw NativeExtensionError("Unknown extension function: " + function.toStdString());
    if (args.size() != 2)
        throw NativeExtensionError("share expects a text and a subject");
    if (!QDesktopServices::openUrl(mailUrl(args.at(0), args.at(1))))
        throw NativeExtensionError("No mail program could take the link");
    return {};
}
