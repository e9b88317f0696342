#include "DocumentOpener.h"

#include "extensions/FileLoaderController.h"
#include "utils/BlockerHandler.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

DocumentOpener::DocumentOpener(QObject *parent)
    : QObject(parent)
{ }

void DocumentOpener::open(const QString &url, const QString &fileName)
{
    // Before the blocker: without an opener the tap ends here and leaves nothing behind.
    FileLoaderController *loader = FileLoaderController::tryGetInstance();
    if (!loader)
        return;

    // The opener is the context, not this object: a column that goes away while its document
    // loads must still take its blocker down.
    auto subscription = std::make_shared<QMetaObject::Connection>();
    QPointer<DocumentOpener> self(this);
    *subscription = connect(loader, &FileLoaderController::complete, loader, [subscription, self] {
        QObject::disconnect(*subscription);
        BlockerHandler::removeBlocker();
        if (self)
            emit self->finished();
    });
    BlockerHandler::addBlocker();
    loader->openActivity(QNetworkRequest(QUrl(url)), fileName);
}
