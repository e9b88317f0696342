import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A store an earlier version left, from before the search index, and a start with the server
// unreachable: the app shows the saved page, makes the index in the store between events, keeps
// every page, and the Search screen finds the stored pages' texts and opens a hit at its column.
TestCase {
    id: testCase
    name: "OfflineSearchUpgrade"
    when: windowShown

    TestServer { id: server }

    property var shell

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        verify(OfflineFixture.storePages(server.baseUrl, "DEMO", "demo", "demo", [1000, 1100, 1220]))
        verify(OfflineFixture.makeStoreFromBeforeSearch(server.baseUrl, "DEMO", "demo"))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1000, activeElement: 0 })
        server.networkOff = true
        server.resetCounters()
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

    function test_storedPagesAreFoundAfterTheUpgrade() {
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        verify(OfflinePages.offline)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1000, 10000)
        verify(OfflinePages.canSearchStored())
        for (const id of [1000, 1100, 1220])
            verify(OfflinePages.hasStoredPage(id), "page " + id + " is kept")

        shell.tabBar.currentIndex = shell.searchTab
        const search = shell.searchNavigator.currentItem
        tryVerify(() => findChild(search, "offlineHint").visible)
        compare(findChild(search, "offlineHint").text, qsTrId("OFFLINE_SEARCH_STORED"))
        search.searchText.text = "qms"
        // The pages are indexed a few at a time between events.
        tryVerify(() => {
            search.search()
            return search.results.count === 2
        }, 10000, "both bullet lines of the stored page 1220 are found")
        verify(findChild(search, "storedResults").visible)
        search.searchText.text = "sales order"
        search.search()
        compare(search.results.count, 1)
        compare(search.results.itemAtIndex(0).labelText, "Create the sales order")

        // "Close in the QMS with evidence", column 4 of 1220, opens there from the store.
        search.searchText.text = "qms"
        search.search()
        search.results.positionViewAtIndex(1, ListView.Contain)
        tryVerify(() => search.results.itemAtIndex(1) !== null)
        const hit = search.results.itemAtIndex(1)
        compare(hit.labelText, "Close in the QMS with evidence")
        verify(findChild(hit, "savedText").text.startsWith("Saved on this device on "))
        mouseClick(hit)
        tryCompare(shell.tabBar, "currentIndex", 0)
        settle()
        const page = shell.processNavigator.currentItem
        tryCompare(page, "currentPage", 1220, 10000)
        const list = page.processList
        tryVerify(() => {
            const column = list.itemAtIndex(4)
            return column !== null && column.x >= list.contentX - 1 && column.x + column.width <= list.contentX + list.width + 1
        }, 5000, "column 4 is in view")
        compare(server.requestCount(), 0)
        for (const id of [1000, 1100, 1220])
            verify(OfflinePages.hasStoredPage(id), "page " + id + " is still kept")
    }
}
