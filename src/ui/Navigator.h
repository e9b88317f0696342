#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class NavigatorShell;

// The one way to navigate: every screen, renderer and link that wants to show a page, go back or
// change the tab calls this, never the shell's functions by name. The shell takes part through the
// NavigatorShell it declares, which registers itself here; with no shell registered (a test
// without one) a request is refused with a warning.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasShell READ hasShell NOTIFY shellChanged)
    // The selected tab, as the shell reports it; PageTab while no shell is registered.
    Q_PROPERTY(Tab currentTab READ currentTab NOTIFY currentTabChanged)

public:
    // How the page tab changes: the default slide forward, the slide back to a page higher up the
    // tree (breadcrumb), or the cross-fade of a reload.
    enum Transition { Push, Pop, Reload };
    Q_ENUM(Transition)
    // The shell's tabs, in tab order.
    enum Tab { PageTab = 0, SearchTab = 1, FavoritesTab = 2, LoginTab = 3 };
    Q_ENUM(Tab)

    // QML is given this very object (through create()), never one of its own.
    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    // Empties the page tab, shows one page view for the node (0: the user's start node) with the
    // column at index brought into view, and selects the page tab. placeholder: the title and path
    // the view shows until its page arrives (see PageViewController::placeholderFor).
    Q_INVOKABLE bool showNode(
        int id, int index = 0, Navigator::Transition transition = Push, const QVariantMap &placeholder = {});
    // The same with any navigation context a page view takes (a fallback's, see PageViewController).
    bool showNodeWithContext(int id, const QVariant &context, Transition transition, const QVariantMap &placeholder);
    // The page tab's stack set up as showNode does, with the selected tab left as it is: for what
    // the app does by itself (a logon in the background), which must not take the user off the
    // screen they are on.
    Q_INVOKABLE bool showNodeBehind(int id, int index = 0);
    // A node tapped on the page in front: its page goes on top of the page tab's stack.
    Q_INVOKABLE bool openChild(int id, const QVariantMap &placeholder = {});
    // Back one page on the page tab; false when there is nothing to go back to.
    Q_INVOKABLE bool goBack();
    Q_INVOKABLE bool selectTab(Navigator::Tab tab);
    // Shows or hides the tab bar (the login screen hides it until there is a session).
    Q_INVOKABLE bool showTabBar(bool shown);

    bool hasShell() const { return !m_shell.isNull(); }
    Tab currentTab() const;

    // Called by the shell's NavigatorShell once it is complete. Refused, loudly, when the shell
    // leaves one of its requests unhandled: navigation would fail in silence otherwise.
    bool registerShell(NavigatorShell *shell);
    void unregisterShell(NavigatorShell *shell);

signals:
    void shellChanged();
    void currentTabChanged();

private:
    Navigator() = default;
    NavigatorShell *shellFor(const char *request) const;

    QPointer<NavigatorShell> m_shell;
};
