import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A start with a saved record while the server cannot be reached: the pages an earlier run kept
// show instead of the login screen's error; breadcrumb, recent pages and tiles lead across them;
// once the server answers the app logs on by itself and fetches the page afresh; log-off removes
// the stored pages.
TestCase {
    id: testCase
    name: "OfflineStart"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        // An earlier run: logged on, saw three pages, was on the third, second column.
        verify(OfflineFixture.storePages(server.baseUrl, "DEMO", "demo", "demo", [1000, 1200, 1220]))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        server.networkOff = true
        server.resetCounters()
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        compare(view.objectName, "preferencesView")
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

    function test_1_showsTheSavedPageInsteadOfTheError() {
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        verify(OfflinePages.offline)
        compare(Preferences.sessionLive, false)
        compare(server.requestCount(), 0) // nothing got through
        compare(page().viewData, 1220)
        tryCompare(page(), "currentPage", 1220)
        compare(page().navigationContext, 1)
        verify(page().processList.count > 2)
        verify(banner(page()).startsWith("Offline, as saved on "), banner(page()))
        verify(shell.tabBar.visible)
        // The start node came with the stored pages.
        compare(Preferences.startNode, 1000)

        // The login screen says why, without the logon error.
        compare(view.state, "Normal")
        verify(!view.errorText.visible)
        compare(findChild(view, "offlineNote").text, qsTrId("OFFLINE_LOGIN_NOTE"))
        verify(view.logoffButton.enabled)
    }

    function test_2_breadcrumbAndTilesLeadAcrossStoredPages() {
        const crumbs = page().breadCrumbList
        compare(crumbs.count, 2)
        // Up to the quality main page.
        page().controller.selectBreadcrumb(1)
        settle()
        tryCompare(page(), "currentPage", 1200)
        compare(page().state, "mainPageView")
        verify(banner(page()) !== "")
        // Its tile 1220 goes on the stack, from the store at once.
        const node = page().tree.node.node.get(1)
        compare(node.id, 1220)
        page().handleItemClick(node)
        settle()
        compare(shell.processNavigator.depth, 2)
        tryCompare(page(), "currentPage", 1220)
        verify(banner(page()) !== "")
        // A tile whose page was never seen says so, with Retry.
        shell.processNavigator.pop()
        settle()
        const unseen = page().tree.node.node.get(0)
        compare(unseen.id, 1210)
        page().handleItemClick(unseen)
        settle()
        compare(page().currentPage, -1)
        compare(page().controller.loader.status, PageLoader.NotStored)
        const retry = findChild(page(), "pageMessage").actionButton
        verify(retry.visible)
        compare(findChild(page(), "pageMessage").textItem.text, qsTrId("OFFLINE_NOT_STORED"))
        mouseClick(retry)
        settle()
        compare(page().controller.loader.status, PageLoader.NotStored) // still offline
        compare(server.requestCount(), 0)
    }

    // Search looks through the stored pages, without a session; the favourites need the server.
    function test_3_searchLooksThroughStoredPagesFavouritesNeedTheServer() {
        shell.tabBar.currentIndex = 1
        const search = shell.searchNavigator.currentItem
        tryVerify(function() { return findChild(search, "offlineHint").visible })
        compare(findChild(search, "offlineHint").text, qsTrId("OFFLINE_SEARCH_STORED"))
        tryVerify(function() { return OfflinePages.canSearchStored() })
        search.searchText.text = "capa"
        search.search()
        verify(!findChild(search, "searchFailure").visible)
        verify(findChild(search, "storedResults").visible)
        // The tile on the stored page 1200 (its column 1), not the page 1220 itself as well.
        compare(search.results.count, 1)
        compare(search.results.itemAtIndex(0).labelText, "Non-conformance & CAPA")
        compare(search.results.itemAtIndex(0).modelData.parent, 1200)
        compare(search.results.itemAtIndex(0).modelData.pos, 1)
        compare(server.requestCount(), 0)

        shell.tabBar.currentIndex = 2
        const favorites = shell.favoritesNavigator.currentItem
        verify(favorites)
        compare(favorites.results.count, 0)
        compare(findChild(favorites.results, "emptyHint").text, qsTrId("OFFLINE_FAVORITES"))
        // The pages opened on this device, the last opened first; the unseen page is not among them.
        tryCompare(favorites.recent, "count", 2)
        compare(favorites.recent.model[0].nodeId, 1220)
        compare(favorites.recent.model[1].nodeId, 1200)
        tryVerify(() => favorites.recent.itemAtIndex(1) !== null)
        const row = favorites.recent.itemAtIndex(1)
        compare(row.labelText, "Quality management")
        mouseClick(row)
        tryCompare(shell.tabBar, "currentIndex", 0)
        settle()
        tryCompare(page(), "currentPage", 1200)
        compare(shell.processNavigator.depth, 1)
    }

    function test_4_logsOnOnceTheServerAnswers() {
        OfflinePages.probeInterval = 200
        server.networkOff = false
        tryVerify(function() { return Preferences.sessionLive }, 15000)
        tryCompare(OfflinePages, "offline", false, 15000)
        settle()
        compare(server.requestCount("logon"), 1)
        // Back where the user was, fetched afresh: no banner.
        tryCompare(page(), "currentPage", 1200, 15000)
        compare(banner(page()), "")
        verify(server.requestCount("getTree") >= 1)
        compare(findChild(view, "offlineNote").text, "")
        verify(!view.errorText.visible)
    }

    function test_5_logOffRemovesTheStoredPages() {
        verify(OfflinePages.hasStoredPage(1220))
        verify(OfflineFixture.storeExists(server.baseUrl, "DEMO", "demo"))
        shell.tabBar.currentIndex = 3
        mouseClick(view.logoffButton)
        compare(Preferences.sessionID, "0")
        verify(!OfflineFixture.storeExists(server.baseUrl, "DEMO", "demo"))
        verify(!OfflinePages.hasStoredPage(1220))
        compare(OfflinePages.recent.length, 0)
        settle()
    }
}
