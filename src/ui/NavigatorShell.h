#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Navigator.h"

// The shell's side of navigation: declared once in the shell, which handles each request signal
// with its stacks and tab bar and binds the two properties. It registers itself with the Navigator
// when complete; a request signal the shell does not handle refuses the registration, and a handler
// whose name matches no signal stops the shell from loading at all.
class NavigatorShell : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The page tab has a page below the one in front, and nothing is under way that going back
    // would break into (a transition, the busy blocker).
    Q_PROPERTY(bool canGoBack READ canGoBack WRITE setCanGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(bool registered READ registered NOTIFY registeredChanged)

public:
    explicit NavigatorShell(QObject *parent = nullptr);
    ~NavigatorShell() override;

    void classBegin() override { }
    void componentComplete() override;

    bool canGoBack() const { return m_canGoBack; }
    void setCanGoBack(bool canGoBack);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    bool registered() const { return m_registered; }
    // Registers with the Navigator (what componentComplete does); for a shell made in C++.
    bool registerWithNavigator();
    // The request signals nothing is connected to.
    QStringList unhandledRequests() const;

signals:
    // Replace the page tab's stack by one page view and, with front, select the page tab.
    void showNodeRequested(
        int id, const QVariant &context, Navigator::Transition transition, const QVariantMap &placeholder, bool front);
    // Push a page view onto the page tab's stack.
    void pushRequested(int id, const QVariantMap &placeholder);
    // Pop the page in front (only asked while canGoBack).
    void backRequested();
    void tabRequested(Navigator::Tab tab);
    void tabBarRequested(bool shown);

    void canGoBackChanged();
    void currentTabChanged();
    void registeredChanged();

private:
    friend class Navigator;
    void setRegistered(bool registered);

    bool m_canGoBack = false;
    int m_currentTab = Navigator::PageTab;
    bool m_registered = false;
};
