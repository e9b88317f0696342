#pragma once

// QML exposure of the share action, which lives in the core and must not depend on QML.

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "extensions/PageLinkSharer.h"

struct PageLinkSharerForeign
{
    Q_GADGET
    QML_FOREIGN(PageLinkSharer)
    QML_NAMED_ELEMENT(PageLinkSharer)
    QML_SINGLETON
public:
    static PageLinkSharer *create(QQmlEngine *engine, QJSEngine *) { return new PageLinkSharer(engine); }
};
