/*
 * Turns navigation calls into signals on the one registered NavigatorShell. A request made with no
 * shell emits nothing and returns false; true means only that the signal was emitted, not that a
 * page has shown. The shell is held by a QPointer, so one that is destroyed without unregistering
 * reads as none.
 */
#include "Navigator.h"

#include <QJSEngine>
#include <QLoggingCategory>

#include "NavigatorShell.h"

Q_LOGGING_CATEGORY(lcNavigation, "skarnel.navigation", QtInfoMsg)

Navigator *Navigator::instance()
{
    static Navigator *navigator = new Navigator;
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

NavigatorShell *Navigator::shellFor(const char *request) const
{
    if (!m_shell)
        qCWarning(lcNavigation) << "No shell to" << request;
    return m_shell.data();
}

bool Navigator::showNode(int id, int index, Transition transition, const QVariantMap &placeholder)
{
    return showNodeWithContext(id, index, transition, placeholder);
}

bool Navigator::showNodeWithContext(
    int id, const QVariant &context, Transition transition, const QVariantMap &placeholder)
{
    NavigatorShell *shell = shellFor("show a node");
    if (!shell)
        return false;
    emit shell->showNodeRequested(id, context, transition, placeholder, true);
    return true;
}

bool Navigator::showNodeBehind(int id, int index)
{
    NavigatorShell *shell = shellFor("show a node");
    if (!shell)
        return false;
    // The last argument sets this apart from showNode() with its default transition and
    // placeholder: false here, true there.
    emit shell->showNodeRequested(id, index, Push, {}, false);
    return true;
}

bool Navigator::openChild(int id, const QVariantMap &placeholder)
{
    NavigatorShell *shell = shellFor("open a page");
    if (!shell)
        return false;
    emit shell->pushRequested(id, placeholder);
    return true;
}

bool Navigator::goBack()
{
    NavigatorShell *shell = shellFor("go back");
    // With a shell but nothing to go back to, this returns false without a warning.
    if (!shell || !shell->canGoBack())
        return false;
    emit shell->backRequested();
    return true;
}

bool Navigator::selectTab(Tab tab)
{
    NavigatorShell *shell = shellFor("select a tab");
    if (!shell)
        return false;
    emit shell->tabRequested(tab);
    return true;
}

bool Navigator::showTabBar(bool shown)
{
    NavigatorShell *shell = shellFor("show or hide the tab bar");
    if (!shell)
        return false;
    emit shell->tabBarRequested(shown);
    return true;
}

Navigator::Tab Navigator::currentTab() const
{
    // Reads m_shell directly, not through shellFor(), so that reading the property before a shell
    // registers logs no warning.
    return m_shell ? Tab(m_shell->currentTab()) : PageTab;
}

bool Navigator::registerShell(NavigatorShell *shell)
{
    if (!shell)
        return false;
    // Checked before anything changes, so a refused shell leaves an earlier one registered and
    // connected.
    const QStringList unhandled = shell->unhandledRequests();
    if (!unhandled.isEmpty()) {
        qCCritical(lcNavigation).noquote()
            << "The shell does not handle" << unhandled.join(QLatin1String(", ")) << "- navigation is refused";
        return false;
    }
    if (m_shell && m_shell != shell) {
        qCWarning(lcNavigation) << "A second shell takes over navigation";
        m_shell->setRegistered(false);
    }
    // Also runs when the same shell registers again; without it, each tab change would then be
    // announced twice.
    if (m_shell)
        disconnect(m_shell, nullptr, this, nullptr);
    m_shell = shell;
    connect(shell, &NavigatorShell::currentTabChanged, this, &Navigator::currentTabChanged);
    emit shellChanged();
    emit currentTabChanged();
    return true;
}

void Navigator::unregisterShell(NavigatorShell *shell)
{
    // The shell calls this as it goes; one that another shell replaced has nothing to undo.
    if (!m_shell || m_shell != shell)
        return;
    disconnect(m_shell, nullptr, this, nullptr);
    m_shell = nullptr;
    emit shellChanged();
    // With m_shell already null, currentTab() now gives PageTab, so bindings must read it again.
    emit currentTabChanged();
}
