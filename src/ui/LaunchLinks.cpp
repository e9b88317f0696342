#include "LaunchLinks.h"

#include <QJSEngine>

LaunchLinks *LaunchLinks::instance()
{
    static LaunchLinks links;
    return &links;
}

LaunchLinks *LaunchLinks::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}
