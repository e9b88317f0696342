import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// What happens behind the user while the server comes and goes: the logon the app makes by itself
// once the server answers again leaves the user on the tab they are on, and a page opened while
// the app knows the server cannot be reached says that it is a saved copy, even one still held in
// memory from the session.
TestCase {
    id: testCase
    name: "OfflineBackground"
    when: windowShown

    TestServer { id: server }

    property var shell

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        verify(OfflineFixture.storePages(server.baseUrl, "DEMO", "demo", "demo", [1000, 1200, 1220]))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        server.networkOff = true
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
    }

    function cleanupTestCase() {
        server.networkOff = false
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function page() {
        return shell.processNavigator.currentItem
    }

    function banner(item) {
        const b = findChild(item, "offlineBanner")
        return b && b.visible ? findChild(item, "offlineBannerText").text : ""
    }

    function searchFor(text) {
        const search = shell.searchNavigator.currentItem
        search.searchText.text = text
        search.search()
        return search
    }

    function test_1_serverBackLeavesTheUserOnTheSearchTab() {
        tryCompare(shell.tabBar, "currentIndex", Navigator.PageTab, 15000)
        settle()
        verify(OfflinePages.offline)
        tryCompare(page(), "currentPage", 1220)

        shell.tabBar.currentIndex = Navigator.SearchTab
        const search = shell.searchNavigator.currentItem
        tryVerify(() => findChild(search, "offlineHint").visible)
        searchFor("capa")
        compare(search.results.count, 1)

        OfflinePages.probeInterval = 200
        server.networkOff = false
        tryVerify(() => Preferences.sessionLive, 15000)
        tryCompare(OfflinePages, "offline", false, 15000)
        settle()
        // The user stays where they were; the page tab has the fresh page behind.
        compare(shell.tabBar.currentIndex, Navigator.SearchTab)
        compare(shell.searchNavigator.currentItem, search)
        verify(search.visible)
        tryCompare(page(), "currentPage", 1220, 15000)
        compare(banner(page()), "")
        compare(page().navigationContext, 1)
        // Set up behind, the page still opens at the column the user was at.
        shell.tabBar.currentIndex = Navigator.PageTab
        wait(300)
        const list = page().processList
        compare(list.indexAt(list.contentX + 1, 1), 1)
        compare(Preferences.activeElement, 1)
        shell.tabBar.currentIndex = Navigator.SearchTab
    }

    // Online, a page fetched in this session sits in memory; with the network gone the search
    // finds the server unreachable (the app is not offline yet: no page request failed) and
    // opens that page from a hit: it is asked for again and shows as a saved copy.
    function test_2_aHitOpenedWhileUnreachableSaysItIsSaved() {
        shell.tabBar.currentIndex = Navigator.PageTab
        page().controller.selectBreadcrumb(1)
        settle()
        tryCompare(page(), "currentPage", 1200, 15000)
        compare(banner(page()), "")
        verify(!OfflinePages.offline)

        server.networkOff = true
        shell.tabBar.currentIndex = Navigator.SearchTab
        const search = searchFor("capa")
        tryVerify(() => findChild(search, "storedResults").visible, 15000)
        verify(!findChild(search, "searchFailure").visible)
        verify(!OfflinePages.offline)
        compare(search.results.count, 1)
        const hit = search.results.itemAtIndex(0)
        compare(hit.modelData.parent, 1200)
        mouseClick(hit)
        tryCompare(shell.tabBar, "currentIndex", Navigator.PageTab)
        settle()
        tryCompare(page(), "currentPage", 1200, 15000)
        verify(banner(page()).startsWith("Offline, as saved on "), banner(page()))
        verify(OfflinePages.offline)

        // Back online, the page is the server's again.
        OfflinePages.probeInterval = 200
        server.networkOff = false
        tryCompare(OfflinePages, "offline", false, 15000)
        settle()
        tryCompare(page(), "currentPage", 1200, 15000)
        tryCompare(page().controller.loader, "status", PageLoader.Shown, 15000)
        compare(banner(page()), "")
    }
}
