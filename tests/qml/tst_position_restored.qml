import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The column the user leaves a page at is the one the next start opens it at, on a phone (720 x
// 1280 pixels at scale 1.5: one column a screen): restored from the saved record, and saved again
// however the user brings another column into view.
TestCase {
    id: testCase
    name: "PositionRestored"
    when: windowShown

    TestServer { id: server }

    property var shell
    readonly property int savedColumn: 2

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: savedColumn })
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 480, height: 853 })
        verify(shell)
        // Active, as the app's window is: the keyboard focus goes to the page shown.
        shell.requestActivate()
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function page() {
        return shell.processNavigator.currentItem
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function firstColumnInView() {
        const list = page().processList
        return list.indexAt(list.contentX + 1, 1)
    }

    function savedPosition() {
        return Number(TestPrefs.storedValue("activeElement"))
    }

    function test_1_opensAtTheSavedColumn() {
        tryCompare(shell.tabBar, "currentIndex", Navigator.PageTab, 15000)
        settle()
        tryCompare(page(), "currentPage", 1220, 15000)
        compare(page().processList.count, 5)
        tryVerify(() => firstColumnInView() === savedColumn, 5000, "column in view: " + firstColumnInView())
        // Settled (layout, headline heights, focus), it is still the saved one.
        wait(300)
        compare(firstColumnInView(), savedColumn)
        compare(Preferences.activeElement, savedColumn)
        compare(savedPosition(), savedColumn)
        compare(Number(TestPrefs.storedValue("currentPage")), 1220)
    }

    function test_2_theColumnBroughtIntoViewIsSaved_data() {
        return [
            { tag: "page dot", how: "dot", column: 4 },
            { tag: "flick", how: "flick", column: 3 },
            { tag: "find on this page", how: "find", column: 0 },
            { tag: "keyboard", how: "key", column: 1 },
        ]
    }

    function test_2_theColumnBroughtIntoViewIsSaved(data) {
        const list = page().processList
        const before = firstColumnInView()
        verify(before !== data.column)
        switch (data.how) {
        case "dot":
            findChild(page(), "pagedListSkin").showItem(data.column)
            break
        case "flick":
            mouseDrag(list, list.width * 0.2, list.height / 2, list.width * 0.6, 0)
            tryVerify(() => !list.moving, 5000)
            break
        case "find": {
            page().openFind()
            const find = findChild(page(), "findBar")
            tryVerify(() => find.opened)
            find.field.text = page().tree.node.node.get(data.column).label
            tryVerify(() => firstColumnInView() === data.column, 5000)
            find.close()
            break
        }
        case "key": {
            const column = list.itemAtIndex(before)
            column.headline.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            break
        }
        }
        tryVerify(() => firstColumnInView() === data.column, 5000, "column in view: " + firstColumnInView())
        compare(Preferences.activeElement, data.column)
        compare(savedPosition(), data.column)
    }

    // Neither a new window size nor the end of the app saves another column over it.
    function test_3_resizeAndQuitKeepTheSavedColumn() {
        const saved = savedPosition()
        shell.width = 720
        shell.height = 480
        wait(200)
        shell.width = 480
        shell.height = 853
        wait(200)
        compare(firstColumnInView(), saved)
        shell.destroy()
        shell = null
        wait(100)
        compare(savedPosition(), saved)
    }
}
