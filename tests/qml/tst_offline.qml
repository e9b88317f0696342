import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The round trip through the real client: online, the network cut, reading offline across stored
// pages, and back online.
TestCase {
    id: testCase
    name: "Offline"
    when: windowShown

    TestServer { id: server }
    UrlSink { id: viewer }
    SignalSpy { id: keptSpy; target: OfflinePages; signalName: "documentKept" }

    property var shell
    property var login

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1000, activeElement: 0 })
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        login = shell.settingsNavigator.currentItem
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

    // The tile of the shown main page that leads to id, tapped as its renderer does.
    function openTile(id) {
        const children = page().tree.node.node
        for (let i = 0; i < children.count; ++i) {
            if (children.get(i).id === id) {
                page().handleItemClick(children.get(i))
                settle()
                return
            }
        }
        fail("no tile for " + id)
    }

    function test_1_online() {
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        tryCompare(page(), "currentPage", 1000, 10000)
        openTile(1200)
        tryCompare(page(), "currentPage", 1200, 10000)
        openTile(1220)
        tryCompare(page(), "currentPage", 1220, 10000)
        compare(banner(page()), "")
        verify(!OfflinePages.offline)
        // Every page seen is kept, once it has been shown (a frame after it settled).
        verify(OfflinePages.hasStoredPage(1000))
        verify(OfflinePages.hasStoredPage(1200))
        tryVerify(function() { return OfflinePages.hasStoredPage(1220) })
        verify(!OfflinePages.hasStoredPage(1210))
    }

    function test_2_cutShowsTheStoredPage() {
        server.networkOff = true
        server.resetCounters()
        // The refresh button asks the server again: no answer, after the retries the stored copy.
        mouseClick(shell.refreshButton)
        settle()
        tryCompare(page(), "currentPage", 1220, 15000)
        verify(OfflinePages.offline)
        verify(banner(page()).startsWith("Offline, as saved on "), banner(page()))
        verify(page().processList.count > 2)
        compare(server.requestCount(), 0)
        compare(page().breadCrumbList.count, 2)
    }

    function test_3_offlineBrowse() {
        // Up by the breadcrumb: stored, shown at once.
        page().controller.selectBreadcrumb(1)
        settle()
        tryCompare(page(), "currentPage", 1200)
        verify(banner(page()) !== "")
        compare(page().state, "mainPageView")
        // A tile never opened: not stored, said so with Retry.
        openTile(1210)
        settle()
        tryCompare(page().controller.loader, "status", PageLoader.NotStored, 15000)
        verify(findChild(page(), "pageMessage").actionButton.visible)
        compare(page().currentPage, -1)
        // Back, and to the top of the tree.
        shell.processNavigator.pop()
        settle()
        page().controller.selectBreadcrumb(0)
        settle()
        tryCompare(page(), "currentPage", 1000)
        verify(banner(page()) !== "")
        // Search looks through the stored pages, and says so.
        shell.tabBar.currentIndex = 1
        const search = shell.searchNavigator.currentItem
        tryVerify(function() { return findChild(search, "offlineHint").visible })
        compare(findChild(search, "offlineHint").text, qsTrId("OFFLINE_SEARCH_STORED"))
        search.searchText.text = "qms"
        search.search()
        compare(server.requestCount(), 0)
        const stored = findChild(search, "storedResults")
        verify(stored.visible)
        compare(stored.text, qsTrId("OFFLINE_SEARCH_RESULTS"))
        verify(!findChild(search, "searchFailure").visible)
        verify(!findChild(search, "offlineHint").visible)
        // "Report in the QMS" (column 0) and "Close in the QMS with evidence" (column 4) of the
        // stored page 1220; each says when its page was saved.
        compare(search.results.count, 2)
        search.results.positionViewAtIndex(1, ListView.Contain)
        tryVerify(function() { return search.results.itemAtIndex(1) !== null })
        const hit = search.results.itemAtIndex(1)
        compare(hit.labelText, "Close in the QMS with evidence")
        compare(findChild(hit, "labelText").text, "Close in the <b>QMS</b> with evidence")
        verify(findChild(hit, "savedText").text.startsWith("Saved on this device on "), findChild(hit, "savedText").text)
        verify(hit.Accessible.description.includes("Saved on this device on "))
        // The hit opens its stored page at its column.
        mouseClick(hit)
        tryCompare(shell.tabBar, "currentIndex", 0)
        settle()
        tryCompare(page(), "currentPage", 1220, 10000)
        verify(banner(page()).startsWith("Offline, as saved on "))
        const list = page().processList
        tryVerify(function() {
            const column = list.itemAtIndex(4)
            return column !== null && column.x >= list.contentX - 1 && column.x + column.width <= list.contentX + list.width + 1
        }, 5000, "column 4 is in view")
        compare(server.requestCount(), 0)
        // Back to the top of the tree for what follows.
        Navigator.showNode(1000)
        settle()
        tryCompare(page(), "currentPage", 1000)
    }

    // The server answers again long before the schedule asks it: a search still looks through the
    // stored pages at once, and asks the server besides, so that the screen soon says that it
    // answers and Search is the server's again.
    function test_3b_searchAsksTheServer() {
        OfflinePages.probeInterval = 600000
        server.networkOff = false
        shell.tabBar.currentIndex = 1
        const search = shell.searchNavigator.currentItem
        search.searchText.text = "qms"
        search.search()
        verify(search.hitsOffline)
        compare(search.results.count, 2)
        tryCompare(OfflinePages, "offline", false, 10000)
        const stored = findChild(search, "storedResults")
        verify(stored.visible)
        compare(stored.text, qsTrId("OFFLINE_SEARCH_RESULTS_BACK"))
        shell.tabBar.currentIndex = 0
        settle()
        tryCompare(page(), "currentPage", 1000, 10000)
    }

    function test_4_backOnline() {
        OfflinePages.probeInterval = 200
        server.networkOff = false
        // The server answers again: the banner goes and the page is fetched afresh.
        tryCompare(OfflinePages, "offline", false, 15000)
        settle()
        tryVerify(function() { return banner(page()) === "" }, 15000)
        compare(page().currentPage, 1000)
        verify(server.requestCount("getTree") >= 1)
        // The tile that was not stored opens from the server now.
        openTile(1200)
        openTile(1210)
        tryCompare(page(), "currentPage", 1210, 10000)
        compare(banner(page()), "")
        tryVerify(function() { return OfflinePages.hasStoredPage(1210) })
        compare(server.requestCount("logon"), 0) // the session went on all along
        shell.tabBar.currentIndex = 1
        const search = shell.searchNavigator.currentItem
        verify(!findChild(search, "offlineHint").visible)
        verify(!findChild(search, "searchFailure").visible)
        // The stored pages' hits say that the server answers again; their Search asks it.
        const stored = findChild(search, "storedResults")
        verify(stored.visible)
        compare(stored.text, qsTrId("OFFLINE_SEARCH_RESULTS_BACK"))
        const before = server.requestCount("searchNodes")
        stored.actionTriggered()
        tryCompare(search, "hitsOffline", false, 10000)
        compare(server.requestCount("searchNodes"), before + 1)
        verify(!stored.visible)
        verify(search.results.count >= 2)
    }

    // A recent page opens where the user left it, not at its first column.
    function test_4b_recentOpensWhereTheUserWas() {
        Navigator.showNode(1220)
        settle()
        tryCompare(page(), "currentPage", 1220, 10000)
        const list = page().processList
        verify(list.count > 2)
        // The user scrolls the last column to the front, as far as it goes.
        list.positionViewAtIndex(list.count - 1, ListView.Beginning)
        page().rememberColumn()
        const column = Preferences.activeElement
        verify(column > 0, "the list did not scroll: " + column)
        // Elsewhere, then back through the recent pages.
        Navigator.showNode(1000)
        settle()
        tryCompare(page(), "currentPage", 1000, 10000)
        compare(Preferences.activeElement, 0)
        shell.tabBar.currentIndex = shell.favoritesTab
        const favorites = shell.favoritesNavigator.currentItem
        tryVerify(function() { return favorites.recent.count >= 2 })
        compare(favorites.recent.model[0].nodeId, 1000)
        let row = null
        tryVerify(function() {
            for (let i = 0; i < favorites.recent.count; ++i) {
                if (favorites.recent.model[i].nodeId === 1220)
                    row = favorites.recent.itemAtIndex(i)
            }
            return row !== null
        })
        mouseClick(row)
        tryCompare(shell.tabBar, "currentIndex", 0)
        settle()
        tryCompare(page(), "currentPage", 1220, 10000)
        compare(page().navigationContext, column)
        tryCompare(Preferences, "activeElement", column)
        // That column in front, as far as the list scrolls.
        const shown = page().processList
        tryVerify(function() { return shown.count > column })
        tryVerify(function() { return shown.indexAt(shown.contentX + 1, 1) === column },
                  5000, "in front: " + shown.indexAt(shown.contentX + 1, 1))
    }

    // The bullet lines of the shown process page that link a document, from its first columns.
    function documentLines() {
        const list = page().processList
        const found = []
        function walk(item) {
            if (item.isDocument === true)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Beginning)
            tryVerify(function() { return list.itemAtIndex(i) !== null })
            walk(list.itemAtIndex(i))
        }
        return found
    }

    function test_5_aDocumentKeptOfflineOpensWithoutTheServer() {
        Navigator.showNode(1100)
        settle()
        tryCompare(page(), "currentPage", 1100, 10000)
        let lines = documentLines()
        verify(lines.length >= 2, "document lines: " + lines.length)
        const keptId = lines[0].linkToOpen.id
        let other = lines.find(function(l) { return l.linkToOpen.id !== keptId })
        verify(other)
        const otherId = other.linkToOpen.id
        // Press and hold: the line's menu keeps the document.
        lines[0].showDocumentMenu()
        const item = findChild(lines[0], "keepOfflineItem")
        compare(item.text, qsTrId("DOC_KEEP_OFFLINE"))
        item.triggered()
        keptSpy.wait(10000)
        compare(keptSpy.signalArguments[0][0], keptId)
        verify(keptSpy.signalArguments[0][1], keptSpy.signalArguments[0][2])
        verify(OfflinePages.isKept(keptId))
        verify(!OfflinePages.isKept(otherId))
        // The line says so.
        tryCompare(lines[0].ToolTip, "visible", true)
        compare(lines[0].ToolTip.toolTip.text, qsTrId("DOC_KEPT"))

        // The network goes: the stored page, and the kept document opens from the device.
        server.networkOff = true
        mouseClick(shell.refreshButton)
        settle()
        tryVerify(function() { return OfflinePages.offline }, 15000)
        tryCompare(page(), "currentPage", 1100, 15000)
        verify(banner(page()) !== "")
        lines = documentLines()
        const keptLine = lines.find(function(l) { return l.linkToOpen.id === keptId })
        other = lines.find(function(l) { return l.linkToOpen.id === otherId })
        viewer.clear()
        keptLine.tap()
        tryCompare(viewer.urls, "length", 1)
        compare(viewer.urls[0], OfflinePages.keptDocumentUrl(keptId))
        verify(viewer.urls[0].startsWith("file://"))
        settle()
        // One that was not kept does not open, and nothing is asked of the server.
        server.resetCounters()
        other.tap()
        settle()
        compare(viewer.urls.length, 1)
        compare(server.requestCount(), 0)
        server.networkOff = false
    }
}
