/*
 * Holds the shell's navigation state and passes its registration to the Navigator singleton. Each
 * setter stores and signals only a changed value, so writing the same value again notifies nobody.
 */
#include "NavigatorShell.h"

#include <QMetaMethod>

NavigatorShell::NavigatorShell(QObject *parent)
    : QObject(parent)
{ }

NavigatorShell::~NavigatorShell()
{
    // Runs even if registration was refused or never tried, so the Navigator must cope with a
    // shell it does not hold.
    Navigator::instance()->unregisterShell(this);
}

void NavigatorShell::componentComplete()
{
    registerWithNavigator();
}

bool NavigatorShell::registerWithNavigator()
{
    const bool registered = Navigator::instance()->registerShell(this);
    setRegistered(registered);
    return registered;
}

void NavigatorShell::setRegistered(bool registered)
{
    if (registered == m_registered)
        return;
    m_registered = registered;
    emit registeredChanged();
}

void NavigatorShell::setCanGoBack(bool canGoBack)
{
    if (canGoBack == m_canGoBack)
        return;
    m_canGoBack = canGoBack;
    emit canGoBackChanged();
}

void NavigatorShell::setCurrentTab(int tab)
{
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    emit currentTabChanged();
}

QStringList NavigatorShell::unhandledRequests() const
{
    QStringList unhandled;
    // The static meta-object, unlike metaObject(), leaves out signals that a QML declaration adds
    // to the object; methodOffset() then skips those inherited from QObject.
    const QMetaObject &requests = staticMetaObject;
    for (int i = requests.methodOffset(); i < requests.methodCount(); ++i) {
        const QMetaMethod method = requests.method(i);
        // The name's ending selects the signals: an unconnected backRequested is listed,
        // canGoBackChanged never is. A new request signal needs this ending to be checked.
        if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Requested")
            && !isSignalConnected(method))
            unhandled << QString::fromLatin1(method.name());
    }
    return unhandled;
}
