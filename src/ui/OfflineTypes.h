#pragma once

// QML exposure of the offline reading, which lives in the core and must not depend on QML.

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "services/offline/OfflinePages.h"

struct OfflinePagesForeign
{
    Q_GADGET
    QML_FOREIGN(OfflinePages)
    QML_NAMED_ELEMENT(OfflinePages)
    QML_SINGLETON
public:
    // QML and C++ share the one instance; the engine never deletes it.
    static OfflinePages *create(QQmlEngine *, QJSEngine *)
    {
        OfflinePages *p = OfflinePages::instance();
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }
};
