#pragma once

// The busy blocker's state reaches QML as the singleton "BlockerHandler".

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "utils/BlockerHandler.h"
#include "utils/BlockerNotifier.h"

struct BlockerNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(BlockerNotifier)
    QML_NAMED_ELEMENT(BlockerHandler)
    QML_SINGLETON
public:
    // QML and C++ share the one notifier; the engine never deletes it.
    static BlockerNotifier *create(QQmlEngine *, QJSEngine *)
    {
        BlockerNotifier *n = BlockerHandler::notifier();
        QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
        return n;
    }
};
