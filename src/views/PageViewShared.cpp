/*
 * Gives C++ and QML the same single object, so a height set from either side reaches the other
 * through the change signal.
 */
#include "PageViewShared.h"

#include <QJSEngine>
#include <cmath>

PageViewShared::PageViewShared(QObject *parent) : QObject(parent) {}

PageViewShared *PageViewShared::instance()
{
    static PageViewShared *shared = new PageViewShared;
    return shared;
}

PageViewShared *PageViewShared::create(QQmlEngine *, QJSEngine *)
{
    PageViewShared *shared = instance();
    // The static in instance() is never deleted, so the QML engine must not own it.
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

void PageViewShared::setMaxProcessChildHeight(double height)
{
    // A stored NaN would make every later "height > maximum" test false and so block raises.
    if (height == m_maxProcessChildHeight || std::isnan(height))
        return;
    m_maxProcessChildHeight = height;
    emit maxProcessChildHeightChanged();
}

void PageViewShared::raiseMaxProcessChildHeight(double height)
{
    if (height > m_maxProcessChildHeight)
        setMaxProcessChildHeight(height);
}
