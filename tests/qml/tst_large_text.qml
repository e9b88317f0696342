import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The platform's font set to 200 % on a phone-sized window: the text of every screen grows with
// it, and none of it is cut off or pushed out of its screen; tile labels stay inside their tiles.
TestCase {
    id: testCase
    name: "LargeText"
    when: windowShown

    TestServer { id: server }

    property var shell

    function initTestCase() {
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestFonts.setPixelSize(16)
        compare(Units.textScale, 1)
        TestFonts.setPixelSize(32)
        compare(Units.textScale, 2)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 480, height: 853 })
        verify(shell)
        verify(server.running, server.lastError)
        Preferences.url = String(server.baseUrl)
        waitForRendering(shell.contentItem)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function texts(item, into) {
        if (item.visible === false)
            return into
        if ((item instanceof Label || item instanceof Text) && item.text !== "")
            into.push(item)
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], into)
        return into
    }

    // Every text shows whole (nothing elided, nothing wider than its place), and lies within the
    // screen's width.
    function verifyWhole(screen) {
        const all = texts(screen, [])
        verify(all.length > 0)
        for (const t of all) {
            verify(!t.truncated, "'" + t.text + "' is cut off")
            verify(t.contentWidth <= t.width + 1, "'" + t.text + "' is wider than its place")
            const left = t.mapToItem(screen, 0, 0).x
            verify(left >= -1 && left + Math.min(t.width, t.contentWidth) <= screen.width + 1,
                   "'" + t.text + "' sticks out of the screen")
        }
    }

    function test_loginScreen() {
        shell.tabBar.currentIndex = shell.settingsTab
        const view = shell.settingsNavigator.currentItem
        waitForRendering(view)
        const title = findChild(view, "loginTitle")
        compare(title.font.pixelSize, Units.dp(30) * 2)
        verify(view.header.height >= title.implicitHeight, "the title is taller than its bar")
        verifyWhole(view)
        // The buttons can be scrolled to.
        const flick = view.logonButton.parent
        verify(view.logonButton.mapToItem(view, 0, 0).x + view.logonButton.width <= view.width + 1)
    }

    function test_searchScreen() {
        shell.tabBar.currentIndex = shell.searchTab
        const view = shell.searchNavigator.currentItem
        waitForRendering(view)
        verifyWhole(view)
        for (const control of [view.searchText, view.calloutButton, view.searchButton]) {
            const x = control.mapToItem(view, 0, 0).x
            verify(x >= 0 && x + control.width <= view.width + 1, control.objectName + " sticks out")
        }
    }

    function test_favouritesScreen() {
        shell.tabBar.currentIndex = shell.favoritesTab
        tryVerify(function() { return shell.favoritesNavigator.currentItem !== null })
        const view = shell.favoritesNavigator.currentItem
        waitForRendering(view)
        verifyWhole(view)
    }
    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function pageShown(title) {
        settle()
        tryVerify(function() {
            const view = shell.processNavigator.currentItem
            return view && view.processTitle.trim() === title
        }, 15000)
        const view = shell.processNavigator.currentItem
        waitForRendering(view)
        return view
    }

    // Every label of the page's tiles lies inside its tile, whole.
    function verifyTiles(view, tiles) {
        verify(tiles.length > 0)
        for (const tile of tiles) {
            const label = tile.labelDisplay
            verify(!label.truncated, "'" + label.text + "' is cut short")
            verify(label.y + label.contentHeight <= tile.height - tile.paddingBottom + 1,
                   "'" + label.text + "' reaches out of its tile")
            verify(label.contentWidth <= label.width + 1, "'" + label.text + "' is wider than its tile")
        }
    }

    function test_pageScreens() {
        shell.tabBar.currentIndex = shell.settingsTab
        const login = shell.settingsNavigator.currentItem
        mouseClick(login.logonButton)
        tryCompare(shell.tabBar, "currentIndex", shell.processTab, 15000)

        const main = pageShown("Nordhavn Components Process map")
        fuzzyCompare(main.titleLabel.font.pixelSize, Units.dp(32) * 2, 1)
        const grid = main.mainPageList
        const tiles = []
        for (let i = 0; i < grid.count; ++i) {
            grid.positionViewAtIndex(i, GridView.Contain)
            const cell = grid.itemAtIndex(i)
            verify(cell)
            tiles.push(cell.children[0])
            verifyTiles(main, [cell.children[0]])
        }
        fuzzyCompare(tiles[0].labelDisplay.font.pixelSize, Units.dp(24) * 2, 1)
        verifyWhole(main.header)

        Navigator.showNode(1100)
        const process = pageShown("Sales & Customer Service")
        const list = process.processList
        tryVerify(function() { return list.itemAtIndex(0) !== null })
        const column = list.itemAtIndex(0)
        verifyTiles(process, [column.headline])
        // The columns further on lie beyond the screen's edge until they are scrolled to.
        verifyWhole(column)
        verifyWhole(process.titleLabel.parent)
        verifyWhole(process.header)
        // The tab bar's labels show whole and stay apart, and the bar is tall enough for them.
        verifyWhole(shell.tabBar)
        for (let i = 0; i < shell.tabBar.count; ++i) {
            const tab = shell.tabBar.itemAt(i)
            verify(tab.contentItem.implicitHeight <= tab.availableHeight + 1, tab.text + " is taller than its tab")
        }
        const labels = texts(shell.tabBar, [])
        for (let i = 1; i < labels.length; ++i) {
            const left = labels[i - 1].mapToItem(shell.tabBar, labels[i - 1].width, 0).x
            verify(left <= labels[i].mapToItem(shell.tabBar, 0, 0).x, labels[i - 1].text + " runs into " + labels[i].text)
        }
    }
}
