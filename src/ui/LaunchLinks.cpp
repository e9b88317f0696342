/*
 * Keeps one process-wide object that passes links received by its SingleInstance on as
 * linkArrived. Once listenForLaterStarts() has succeeded, a further call returns true and changes
 * nothing.
 */
#include "LaunchLinks.h"

#include <QJSEngine>
#include <QStandardPaths>

#include "core/SingleInstance.h"

LaunchLinks *LaunchLinks::instance()
{
    static LaunchLinks *links = new LaunchLinks;
    return links;
}

LaunchLinks *LaunchLinks::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QString LaunchLinks::instanceName()
{
    // Two programs that share the saved preferences would overwrite each other's position.
    return SingleInstance::nameFor(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

bool LaunchLinks::listenForLaterStarts(SingleInstance *listening)
{
    if (m_single)
        return true;
    m_single = listening ? listening : new SingleInstance(instanceName());
    m_single->setParent(this);
    // A failed listen() deletes the object, a passed-in one included, so the caller must not use
    // it afterwards. The null pointer lets a later call try again.
    if (!m_single->listen()) {
        delete m_single;
        m_single = nullptr;
        return false;
    }
    connect(m_single, &SingleInstance::linkReceived, this, &LaunchLinks::deliver);
    return true;
}
