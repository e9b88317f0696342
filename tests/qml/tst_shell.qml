import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel

TestCase {
    id: testCase
    name: "Shell"
    when: windowShown

    property var shell

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null)
        verify(shell)
        // The page tab's button and notices and the spinner are not made before the first frame
        // (their types would be read before it), but right after it.
        compare(shell.refreshButton, null)
        compare(findChild(shell.tabNavigator, "sessionEndedNotice"), null)
        waitForRendering(shell.contentItem)
        tryVerify(function() { return shell.refreshButton !== null }, 2000)
        verify(findChild(shell.tabNavigator, "sessionEndedNotice"))
        verify(findChild(shell.tabNavigator, "documentFailureNotice"))
        verify(Preferences.popup)
        compare(Preferences.popup.objectName, "throbber")
        // Navigation reaches this shell.
        verify(shell.navigation.registered)
        verify(Navigator.hasShell)
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    function settle() {
        tryCompare(shell.processNavigator, "busy", false)
    }

    function findChild(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name)
                return child
            const found = findChild(child, name)
            if (found)
                return found
        }
        return null
    }

    // The splash covers the window only while the screens are made: by the first drawn frame the
    // login form is in view, with no pause of the splash's own.
    function test_0_noSplashOverTheFirstScreen() {
        const splash = findChild(shell.contentItem, "splash")
        verify(splash, "the shell has a splash")
        compare(shell.starting, false)
        verify(!splash.visible, "the splash still covers the login form")
        const form = shell.settingsNavigator.currentItem
        verify(form.visible)
        compare(form.Window.window, shell)
    }

    function test_1_loginTabSelectedAtStart() {
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        verify(shell.settingsNavigator.currentItem)
        verify(!shell.refreshButton.visible)
        // Refresh with an empty page tab does nothing.
        shell.reloadActivePage()
        compare(shell.processNavigator.depth, 0)
    }

    SignalSpy {
        id: activations
        target: shell ? shell.processNavigator : null
        signalName: "viewActivated"
    }

    function test_2_showNodeFromAnotherTab() {
        activations.clear()
        verify(Navigator.showNode(42))
        settle()
        tryCompare(activations, "count", 1)
        compare(activations.signalArguments[0][0], shell.processNavigator.currentItem)
        compare(shell.tabBar.currentIndex, 0)
        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 42)
        compare(shell.processNavigator.currentItem.navigationContext, 0)
        verify(shell.refreshButton.visible)
        // Big enough for a finger: 48 points each way.
        verify(shell.refreshButton.width >= 48 && shell.refreshButton.height >= 48,
               shell.refreshButton.width + " x " + shell.refreshButton.height)
    }

    function test_3_showNodeFromADeepStack() {
        shell.processNavigator.push(shell.pageViewComponent(), { viewData: 43 })
        shell.processNavigator.push(shell.pageViewComponent(), { viewData: 44 })
        settle()
        compare(shell.processNavigator.depth, 3)
        shell.tabBar.currentIndex = 1
        Navigator.showNode(7, 2, Navigator.Pop)
        settle()
        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 7)
        compare(shell.processNavigator.currentItem.navigationContext, 2)
        compare(shell.tabBar.currentIndex, 0)
    }

    function test_3b_backGoesUpOnePage() {
        Navigator.showNode(7)
        settle()
        verify(Navigator.openChild(43))
        settle()
        compare(shell.processNavigator.depth, 2)
        compare(shell.processNavigator.currentItem.viewData, 43)
        verify(Navigator.selectTab(Navigator.SearchTab))
        compare(shell.tabBar.currentIndex, 1)
        compare(Navigator.currentTab, Navigator.SearchTab)
        verify(!Navigator.goBack(), "only on the page tab")
        Navigator.selectTab(Navigator.PageTab)
        verify(Navigator.goBack())
        settle()
        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 7)
        verify(!Navigator.goBack(), "nothing below the first page")
        compare(shell.processNavigator.depth, 1)
    }

    // A shell that leaves a request of the Navigator unhandled is refused at once, with a message,
    // rather than dropping that request in silence later; the registered shell keeps navigating.
    Component {
        id: partialShell
        Item {
            property alias navigation: partial
            NavigatorShell {
                id: partial
                onShowNodeRequested: {}
                onPushRequested: {}
                onBackRequested: {}
                onTabBarRequested: {}
            }
        }
    }

    function test_3c_aShellMissingAHandlerIsRefused() {
        const other = createTemporaryObject(partialShell, testCase)
        verify(!other.navigation.registered)
        verify(shell.navigation.registered)
        shell.tabBar.currentIndex = 1
        verify(Navigator.selectTab(Navigator.PageTab))
        compare(shell.tabBar.currentIndex, 0)
    }

    function test_4_startNodeWatch() {
        shell.tabBar.currentIndex = 3
        Preferences.startNode = 100
        settle()
        compare(shell.processNavigator.depth, 1)
        const view = shell.processNavigator.currentItem
        compare(view.viewData, 100)
        compare(view.navigationContext, undefined)
        compare(shell.tabBar.currentIndex, 3, "the watch does not change the selected tab")

        // The same value again changes nothing.
        Preferences.startNode = 100
        settle()
        compare(shell.processNavigator.currentItem, view)

        // Back to 0, as at log-off: one page view for node 0, login tab still selected.
        Preferences.startNode = 0
        settle()
        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 0)
        compare(shell.tabBar.currentIndex, 3)
    }

    function test_5_favoritesRebuiltEachTime() {
        shell.tabBar.currentIndex = 2
        tryVerify(function() { return shell.favoritesNavigator.currentItem !== null })
        const first = shell.favoritesNavigator.currentItem
        shell.tabBar.currentIndex = 1
        compare(shell.favoritesNavigator.depth, 0)
        shell.tabBar.currentIndex = 2
        tryVerify(function() { return shell.favoritesNavigator.currentItem !== null })
        verify(shell.favoritesNavigator.currentItem !== first)
        // The search screen is kept.
        const search = shell.searchNavigator.currentItem
        shell.tabBar.currentIndex = 1
        compare(shell.searchNavigator.currentItem, search)
    }

    function test_6_launchLinkReachesPreferences() {
        LaunchLinks.deliver("http://linked.example/sk2/flex/Skarnel.php?domain=LD&login=linked&start=9")
        compare(Preferences.url, "http://linked.example/sk2/")
        compare(Preferences.domain, "LD")
        compare(Preferences.username, "linked")
        compare(Preferences.currentPage, 9)
    }

    // The menu key reaches the page tab in the real shell and hides the tab bar; showing another
    // node brings it back, since the page that hid it is gone.
    function test_7_menuKeyAndTheTabBar() {
        Navigator.showNode(42)
        settle()
        shell.requestActivate()
        verify(shell.tabBar.visible)
        keyClick(Qt.Key_Menu)
        verify(!shell.tabBar.visible, "the menu key did not reach the page tab")
        keyClick(Qt.Key_Menu)
        verify(shell.tabBar.visible)
        keyClick(Qt.Key_Menu)
        verify(!shell.tabBar.visible)
        verify(Navigator.showTabBar(true))
        verify(shell.tabBar.visible)
        verify(Navigator.showTabBar(false))
        verify(!shell.tabBar.visible)
        Navigator.showNode(43)
        settle()
        verify(shell.tabBar.visible, "the tab bar stayed hidden after showNode")
        // On another tab the key is not the page's.
        shell.tabBar.currentIndex = 1
        keyClick(Qt.Key_Menu)
        verify(shell.tabBar.visible)
    }

    DocumentOpener { id: documentOpener }

    // A document that cannot be opened says so on the page tab, with Retry and Close.
    function test_8_documentThatCannotBeOpened() {
        Navigator.showNode(42)
        settle()
        const notice = findChild(shell.tabNavigator, "documentFailureNotice")
        verify(notice)
        verify(!notice.visible)
        ignoreWarning("This plugin does not support QPlatformServices::openUrl() for 'https://127.0.0.1:1/x.pdf'.")
        documentOpener.open("https://127.0.0.1:1/x.pdf", "x.pdf")
        tryVerify(function() { return notice.visible }, 5000, "the page tab says nothing")
        compare(notice.textItem.text, qsTrId("DOCUMENT_FAILED"))
        verify(notice.detailItem.text !== "")
        verify(notice.actionButton.visible)
        mouseClick(notice.secondActionButton)
        verify(!notice.visible)
        compare(BlockerHandler.count, 0)
    }
}
