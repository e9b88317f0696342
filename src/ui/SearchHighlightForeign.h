#pragma once

// QML exposure of the search-hit highlighting, which lives in the core and must not depend on QML.

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "utils/SearchHighlight.h"

struct SearchHighlightForeign
{
    Q_GADGET
    QML_FOREIGN(SearchHighlight)
    QML_NAMED_ELEMENT(SearchHighlight)
    QML_SINGLETON
public:
    static SearchHighlight *create(QQmlEngine *engine, QJSEngine *) { return new SearchHighlight(engine); }
};
