/*
 * Checks the function name, the argument count and the URL in turn, then lets QDesktopServices
 * open the file; each failed step throws NativeExtensionError.
 */
#include "DesktopFileViewerExtension.h"

#include <QDesktopServices>
#include <QUrl>

QVariant DesktopFileViewerExtension::call(const QString &function, const QStringList &args)
{
    if (function != QLatin1String("openActivity"))
        throw NativeExtensionError("Unknown extension function: " + function.toStdString());
    if (args.size() != 2)
        throw NativeExtensionError("openActivity expects a file URL and a type");
    // A bare path such as /tmp/a.pdf has no file scheme and is refused.
    const QUrl url(args.at(0), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        throw NativeExtensionError("openActivity expects a file URL");
    if (!QDesktopServices::openUrl(url))
        throw NativeExtensionError("No viewer could open the file");
    return {};
}
