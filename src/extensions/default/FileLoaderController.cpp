// Default variant: the system browser fetches and shows the document itself.
#include "extensions/FileLoaderController.h"

#include <QDesktopServices>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcFileLoader, "skarnel.fileloader", QtDebugMsg)

struct FileLoaderController::SingletonEnforcer
{
};

class FileLoaderController::Private
{
};

namespace {
FileLoaderController *instance = nullptr;
}

FileLoaderController::FileLoaderController(const SingletonEnforcer &)
    : d(std::make_unique<Private>())
{
    qCDebug(lcFileLoader, "using default extension");
}

FileLoaderController::~FileLoaderController() = default;

FileLoaderController *FileLoaderController::getInstance()
{
    // Lives to the end of the process, like the callers that hold it.
    if (!instance)
        instance = new FileLoaderController(SingletonEnforcer {});
    return instance;
}

void FileLoaderController::openActivity(const QNetworkRequest &url, const QString &fileName)
{
    Q_UNUSED(fileName)
    // Callers wait for complete() alone, so it comes whether or not a browser took the URL.
    if (!QDesktopServices::openUrl(url.url()))
        emit error(QStringLiteral("No browser could open the document"));
    emit complete();
}

// Keeps this class's meta-object in this variant's object file (see extensions/sources.cmake).
#include "extensions/moc_FileLoaderController.cpp"
