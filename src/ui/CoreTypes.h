#pragma once

// QML exposure of core types that must not depend on QML themselves.

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/StorageNotices.h"
#include "preferences/PathElement.h"
#include "preferences/Preferences.h"

struct PreferencesForeign
{
    Q_GADGET
    QML_FOREIGN(Preferences)
    QML_NAMED_ELEMENT(Preferences)
    QML_SINGLETON
public:
    // QML and C++ share the one instance; the engine never deletes it.
    static Preferences *create(QQmlEngine *, QJSEngine *)
    {
        Preferences *p = Preferences::instance();
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }
};

struct StorageNoticesForeign
{
    Q_GADGET
    QML_FOREIGN(StorageNotices)
    QML_NAMED_ELEMENT(StorageNotices)
    QML_SINGLETON
public:
    static StorageNotices *create(QQmlEngine *, QJSEngine *)
    {
        StorageNotices *n = StorageNotices::instance();
        QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
        return n;
    }
};

struct PathElementForeign
{
    Q_GADGET
    QML_FOREIGN(PathElement)
    QML_VALUE_TYPE(pathElement)
};
