import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// One real screen walked by keyboard alone, in the real shell against the demo server: log on with
// Enter, Tab to a tile and open it with Enter, open a column's link line with Space, change column
// by a page dot, and go up by a breadcrumb entry with Enter. The keyboard's place is shown by the focus ring.
TestCase {
    id: testCase
    name: "Keyboard"
    when: windowShown

    TestServer { id: server }
    UrlSink { id: browser }

    property var shell

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 1000, height: 900 })
        verify(shell)
        Preferences.url = String(server.baseUrl)
        waitForRendering(shell.contentItem)
        shell.requestActivate()
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function focused() {
        return shell.activeFocusItem
    }

    // Presses Tab until the item with the focus is the one wanted; fails after `limit` presses.
    function tabTo(predicate, what, limit) {
        for (let i = 0; i < (limit || 60); ++i) {
            if (focused() && predicate(focused()))
                return focused()
            keyClick(Qt.Key_Tab)
        }
        fail("Tab never reached " + what)
    }

    function pageTitle() {
        const view = shell.processNavigator.currentItem
        return view ? view.processTitle.trim() : ""
    }

    function test_1_walkByKeyboardAlone() {
        const login = shell.settingsNavigator.currentItem
        // Enter in the password only leaves it; Tab leads on to Log on, which Enter presses.
        login.passwordTextInput.forceActiveFocus()
        tabTo(function(item) { return item === login.logonButton }, "the Log on button")
        keyClick(Qt.Key_Return)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        tryVerify(function() { return pageTitle() === "Nordhavn Components Process map" }, 15000)
        // The login form is hidden now: the focus goes on from the page, and no ring stays where
        // Log on was.
        tryVerify(function() { return focused() && isInside(focused(), shell.processNavigator.currentItem) }, 5000,
                  "the focus stayed on the hidden login form")
        verify(!shell.keyboardRing.shown, "a ring around the hidden Log on button")

        // A tile, by Tab; the ring sits around it; Enter opens it.
        const tile = tabTo(function(item) { return item.showsFocusRing && item.label === "Production" }, "the Production tile")
        const ring = shell.keyboardRing
        verify(ring.visible)
        // The arrow keys go from tile to tile along the grid.
        keyClick(Qt.Key_Right)
        compare(focused().label, "Purchasing &\nSupply chain")
        keyClick(Qt.Key_Left)
        verify(focused() === tile, "Left did not go back to the Production tile")
        keyClick(Qt.Key_Return)
        settle()
        tryVerify(function() { return pageTitle() === "Production" }, 15000)

        tabTo(function(item) { return item.showsFocusRing && item.label === "Machining" }, "the Machining tile")
        keyClick(Qt.Key_Space)
        settle()
        tryVerify(function() { return pageTitle() === "Machining" }, 15000)

        // A link line of a column, by Tab; Space opens its document.
        const before = browser.urls.length
        tabTo(function(item) { return item.showsFocusRing && item.linkToOpen !== null && item.linkToOpen !== undefined },
              "a link line")
        keyClick(Qt.Key_Space)
        settle()
        tryVerify(function() { return browser.urls.length > before }, 10000, "the link did not open")

        // Inside a column: Down from its headline to the lines that open something, Up back.
        const headline = tabTo(function(item) { return item.showsFocusRing && item.takesFocus === true && item.label === "Set up" },
                               "the first column's headline")
        keyClick(Qt.Key_Down)
        verify(focused().linkToOpen, "Down did not reach a line that opens something")
        const line = focused()
        // The column's last such line: the focus stays on it.
        keyClick(Qt.Key_Down)
        verify(focused() === line, "the focus left the column's last line")
        keyClick(Qt.Key_Up)
        verify(focused() === headline, "Up did not go back to the headline")
        // Right goes to the next column's headline.
        keyClick(Qt.Key_Right)
        compare(focused().label, "Produce")

        // Another column by its dot: Tab to the row of dots, End to the last, Enter.
        const view = shell.processNavigator.currentItem
        const skin = findChild(view, "pagedListSkin")
        verify(skin.drawnCount > skin.drawnVisible, "all columns in view: no dot could change the column")
        const firstDot = tabTo(function(item) { return item.dot !== undefined && item.Accessible.name.startsWith("Column ") },
                               "a page dot")
        compare(firstDot.Accessible.name, "Column " + (skin.drawnFirst + 1) + " of " + skin.drawnCount)
        verify(ring.visible)
        keyClick(Qt.Key_End)
        compare(focused().Accessible.name, "Column " + skin.drawnCount + " of " + skin.drawnCount)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return skin.drawnFirst + skin.drawnVisible === skin.drawnCount }, 5000,
                  "the last column did not come into view")
        verify(view.processList.contentX > view.processList.originX)

        // Up by the breadcrumb: Enter on the "Production" entry.
        tabTo(function(item) { return item.styleName === "breadCrumbItemRenderer" && item.label === "Production" },
              "the Production crumb")
        keyClick(Qt.Key_Return)
        settle()
        tryVerify(function() { return pageTitle() === "Production" }, 15000)
    }

    // Favourites and the recent pages, by keyboard as the search list is walked: Tab into a list,
    // Down along it (the ring on the row), Enter or Space opens the row's page.
    function test_2_walkFavouritesAndRecent() {
        verify(Preferences.sessionLive, "the first test logged on")
        const keys = [Qt.Key_Return, Qt.Key_Space]
        for (const name of ["results", "recent"]) {
            Navigator.selectTab(Navigator.FavoritesTab)
            const view = shell.favoritesNavigator.currentItem
            tryCompare(view, "opacity", 1)
            const list = view[name]
            tryVerify(() => list.count > 1, 5000, name + " has rows to walk")
            // The list's current row takes the focus.
            tabTo(function(item) { return list.count > 0 && item === list.currentItem }, "the " + name + " list")
            compare(list.currentIndex, 0)
            verify(list.currentItem.keyboardCurrent, "the ring is on the row")
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            const row = list.currentItem
            verify(row.keyboardCurrent)
            // In view inside the screen's scroll.
            const top = row.mapToItem(view, 0, 0).y
            verify(top >= 0 && top + row.height <= view.height + 1, "row at " + top)
            const wanted = row.modelData.parent !== undefined ? row.modelData.parent : row.modelData.nodeId
            keyClick(name === "results" ? Qt.Key_Return : Qt.Key_Space)
            tryCompare(shell.tabBar, "currentIndex", 0)
            settle()
            compare(shell.processNavigator.currentItem.viewData, wanted)
        }
    }

    // Tab lands only on what is in view: columns, tiles and lines built beyond the list's edges
    // come into view as the focus reaches them (a phone shows one column of six).
    function test_3_tabLandsOnlyInView_data() {
        return [ { tag: "process page", page: 1100, list: "processList" },
                 { tag: "main page", page: 1000, list: "mainPageList" } ]
    }

    function test_3_tabLandsOnlyInView(data) {
        verify(Preferences.sessionLive, "the first test logged on")
        shell.width = 480
        shell.height = 700
        Navigator.showNode(data.page)
        settle()
        const view = shell.processNavigator.currentItem
        tryCompare(view, "currentPage", data.page, 15000)
        const list = view[data.list]
        waitForRendering(shell.contentItem)
        let inside = 0
        for (let i = 0; i < 40; ++i) {
            keyClick(Qt.Key_Tab)
            const item = focused()
            if (!item || !list.contentItem || !isInside(item, list.contentItem))
                continue
            ++inside
            const p = item.mapToItem(list, 0, 0)
            verify(p.x >= -1 && p.x + item.width <= list.width + 1 && p.y >= -1 && p.y + item.height <= list.height + 1,
                   "Tab stop " + i + " (" + (item.label || item.Accessible.name) + ") lies at " + p.x + ", " + p.y
                   + " outside the list of " + list.width + " x " + list.height)
        }
        verify(inside > 3, "Tab reached the list " + inside + " times")
        shell.width = 1000
        shell.height = 900
    }

    // A tab chosen by a screen reader (its Press) while the keyboard is on a control of another
    // tab: the ring goes with that screen and the focus comes to the one shown.
    function test_4_otherTabTakesTheFocus() {
        shell.tabBar.setCurrentIndex(shell.searchTab)
        tryVerify(function() { return shell.searchNavigator.currentItem !== null })
        const search = shell.searchNavigator.currentItem
        waitForRendering(search)
        search.calloutButton.forceActiveFocus(Qt.TabFocusReason)
        verify(shell.keyboardRing.shown)
        shell.tabBar.itemAt(shell.favoritesTab).Accessible.pressAction()
        compare(shell.tabBar.currentIndex, shell.favoritesTab)
        tryVerify(function() { return focused() && isInside(focused(), shell.favoritesNavigator.currentItem) }, 5000,
                  "the focus stayed on the hidden search screen")
        verify(!shell.keyboardRing.shown, "a ring around the hidden search type")

        // Enter on a focused tab chooses it, as Space does.
        for (const key of [Qt.Key_Return, Qt.Key_Space]) {
            shell.tabBar.itemAt(shell.searchTab).forceActiveFocus(Qt.TabFocusReason)
            keyClick(key)
            compare(shell.tabBar.currentIndex, shell.searchTab)
            shell.tabBar.setCurrentIndex(shell.favoritesTab)
        }
    }

    function isInside(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
}
