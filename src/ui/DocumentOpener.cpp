#include "DocumentOpener.h"

#include "DocumentFailure.h"

#include "extensions/FileLoaderController.h"
#include "utils/BlockerHandler.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

DocumentOpener::DocumentOpener(QObject *parent)
    : QObject(parent)
{ }

void DocumentOpener::open(const QString &url, const QString &fileName)
{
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
