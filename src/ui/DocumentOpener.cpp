#include "DocumentOpener.h"

#include "DocumentFailure.h"

#include "core/ExternalLinkRule.h"
#include "extensions/FileLoaderController.h"
#include "services/offline/OfflinePages.h"
#include "utils/BlockerHandler.h"

#include <QFileInfo>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

DocumentOpener::DocumentOpener(QObject *parent)
    : QObject(parent)
{ }

namespace {

// A document comes from the server (its file URL, under the same rule as every web link) or is
// the copy kept on the device, a file in the offline store's folder; nothing else goes to the
// opener, which would hand any URL to the system or fetch it (a file: URL included).
QString refusalOf(const QString &url)
{
    const QUrl parsed(url);
    if (parsed.isLocalFile()) {
        const QString root = QFileInfo(OfflinePages::instance()->root()).canonicalFilePath();
        const QString file = QFileInfo(parsed.toLocalFile()).canonicalFilePath();
        if (!root.isEmpty() && file.startsWith(root + QLatin1Char('/')))
            return QString();
    }
    return ExternalLinkRule::refusal(url);
}

} // namespace

void DocumentOpener::open(const QString &url, const QString &fileName)
{
    if (const QString why = refusalOf(url); !why.isEmpty()) {
        emit failed(why);
        return;
    }
    // Before the blocker: without an opener the tap ends here and leaves nothing behind.
    FileLoaderController *loader = FileLoaderController::tryGetInstance();
    if (!loader) {
        DocumentFailure::instance()->report(url, fileName, QString(), true);
        emit failed(QString());
        return;
    }

    // The opener is the context, not this object: a column that goes away while its document
    // loads must still take its blocker down.
    auto subscription = std::make_shared<QMetaObject::Connection>();
    auto errors = std::make_shared<QMetaObject::Connection>();
    auto error = std::make_shared<QString>();
    QPointer<DocumentOpener> self(this);
    *errors = connect(loader, &FileLoaderController::error, loader, [error](const QString &message) {
        if (error->isEmpty())
            *error = message.isEmpty() ? QStringLiteral("?") : message;
    });
    *subscription
        = connect(loader, &FileLoaderController::complete, loader, [subscription, errors, error, self, url, fileName] {
              QObject::disconnect(*subscription);
              BlockerHandler::removeBlocker();
              // A download that gives up announces its error right after completion: look once the
              // opener has said all it had to say.
              QTimer::singleShot(0, [errors, error, self, url, fileName] {
                  QObject::disconnect(*errors);
                  if (error->isEmpty()) {
                      DocumentFailure::instance()->succeeded(url);
                      return;
                  }
                  DocumentFailure::instance()->report(url, fileName, *error, false);
                  if (self)
                      emit self->failed(*error);
              });
              if (self)
                  emit self->finished();
          });
    BlockerHandler::addBlocker();
    loader->openActivity(QNetworkRequest(QUrl(url)), fileName);
}
