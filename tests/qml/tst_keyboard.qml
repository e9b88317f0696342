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

    function test_walkByKeyboardAlone() {
        const login = shell.settingsNavigator.currentItem
        // Enter in the password only leaves it; Tab leads on to Log on, which Enter presses.
        login.passwordTextInput.forceActiveFocus()
        tabTo(function(item) { return item === login.logonButton }, "the Log on button")
        keyClick(Qt.Key_Return)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        tryVerify(function() { return pageTitle() === "Nordhavn Components Process map" }, 15000)

        // A tile, by Tab; the ring sits around it; Enter opens it.
        const tile = tabTo(function(item) { return item.showsFocusRing && item.label === "Production" }, "the Production tile")
        const ring = findChild(shell.contentItem, "keyboardRing")
        verify(ring.visible)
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
}
