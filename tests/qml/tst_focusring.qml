import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// Every control the keyboard reaches shows where the focus is, measured in a grab of the real
// shell on a phone: around the item with the focus, at least a one-pixel line all round changes
// by 3:1 or more between the window without the focus and with it (WCAG 2.4.7, 2.4.11, 1.4.11).
// In the light and the dark theme, on the login, page, search and favourites screens.
TestCase {
    id: test
    name: "FocusRing"
    when: windowShown

    TestServer { id: server }
    CallResponder { id: logonResponder }
    SignalSpy { id: resultSpy; target: logonResponder; signalName: "result" }

    property var shell: null

    function initTestCase() {
        verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
        verify(server.running, server.lastError)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 480, height: 853 })
        verify(shell)
        waitForRendering(shell.contentItem)
        Preferences.url = server.baseUrl.toString()
        Preferences.domain = "DEMO"
        Preferences.username = "demo"
        Preferences.password = "demo"
        shell.requestActivate()
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    function logOn() {
        if (Preferences.sessionLive)
            return
        Preferences.reset()
        resultSpy.clear()
        logonResponder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
        resultSpy.wait(10000)
        Preferences.logonResponse(logonResponder.lastResult)
        tryCompare(BlockerHandler, "count", 0, 10000)
    }

    function root() {
        return shell.contentItem.parent
    }

    // On the screen: in the window, shown, and inside every clipping item above it.
    function onScreen(item) {
        if (!item.visible || item.width < 2 || item.height < 2)
            return false
        const c = item.mapToItem(root(), item.width / 2, item.height / 2)
        if (c.x < 0 || c.y < 0 || c.x > root().width || c.y > root().height)
            return false
        for (let p = item.parent; p; p = p.parent) {
            if (!p.visible || p.opacity === 0)
                return false
            if (p.clip) {
                const q = item.mapToItem(p, item.width / 2, item.height / 2)
                if (q.x < 0 || q.y < 0 || q.x > p.width || q.y > p.height)
                    return false
            }
        }
        return true
    }

    function focusable(item, out) {
        if (!item.visible)
            return out
        if (item.activeFocusOnTab === true && item.enabled && onScreen(item))
            out.push(item)
        for (let i = 0; i < item.children.length; ++i)
            focusable(item.children[i], out)
        return out
    }

    function describe(item) {
        return String(item.objectName || item.text || item.label || item.Accessible.name || item)
    }

    // The window without any focus ring, then with the keyboard on item: the pixels around what
    // holds the focus that changed by 3:1 or more.
    function measure(item) {
        // A grab renders the window as it is now.
        shell.contentItem.forceActiveFocus()
        const before = grabImage(root())
        item.forceActiveFocus(Qt.TabFocusReason)
        const target = shell.activeFocusItem
        const after = grabImage(root())
        const ratio = before.width / root().width
        const box = target.mapToItem(root(), 0, 0)
        const margin = 8
        const x0 = Math.max(0, Math.floor((box.x - margin) * ratio))
        const y0 = Math.max(0, Math.floor((box.y - margin) * ratio))
        const x1 = Math.min(before.width, Math.ceil((box.x + target.width + margin) * ratio))
        const y1 = Math.min(before.height, Math.ceil((box.y + target.height + margin) * ratio))
        let changed = 0
        for (let y = y0; y < y1; ++y) {
            for (let x = x0; x < x1; ++x) {
                if (Contrast.ratio(before.pixel(x, y), after.pixel(x, y)) >= 3)
                    ++changed
            }
        }
        // A line of one device pixel around the part of the item that is in the window.
        const w = Math.min(before.width, (box.x + target.width) * ratio) - Math.max(0, box.x * ratio)
        const h = Math.min(before.height, (box.y + target.height) * ratio) - Math.max(0, box.y * ratio)
        return { changed: changed, wanted: Math.floor(2 * (w + h)), target: target }
    }

    function checkScreen(where) {
        waitForRendering(shell.contentItem)
        const items = focusable(root(), [])
        verify(items.length > 0, where + ": nothing to focus")
        const weak = []
        for (const item of items) {
            const m = measure(item)
            if (m.changed < m.wanted)
                weak.push(describe(m.target) + " (" + m.changed + " of " + m.wanted + " pixels)")
        }
        verify(weak.length === 0, where + ": the focus hardly shows on " + weak.join(", "))
    }

    function test_everyFocusShows_data() {
        return [ { tag: "light", mode: "light" }, { tag: "dark", mode: "dark" } ]
    }

    function test_everyFocusShows(data) {
        if (Theme.modeFixedByEnvironment)
            skip("the environment fixes the theme")
        Theme.mode = data.mode
        Navigator.selectTab(Navigator.LoginTab)
        checkScreen(data.tag + " login screen")

        logOn()
        Navigator.showNode(1000)
        tryCompare(shell.processNavigator, "busy", false)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1000, 10000)
        checkScreen(data.tag + " main page")

        Navigator.showNode(1100)
        tryCompare(shell.processNavigator, "busy", false)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1100, 10000)
        checkScreen(data.tag + " process page")

        Navigator.selectTab(Navigator.SearchTab)
        const search = shell.searchNavigator.currentItem
        search.searchText.text = "order"
        search.search()
        tryCompare(BlockerHandler, "count", 0, 10000)
        verify(search.results.count > 0)
        checkScreen(data.tag + " search screen")
        // A failed search's Retry.
        server.failNext("searchNodes", 1, "http")
        search.search()
        tryCompare(BlockerHandler, "count", 0, 10000)
        verify(findChild(search, "searchFailure").visible)
        checkScreen(data.tag + " failed search")

        Navigator.selectTab(Navigator.FavoritesTab)
        tryCompare(shell.favoritesNavigator.currentItem, "opacity", 1)
        checkScreen(data.tag + " favourites screen")
        Theme.mode = "system"
    }
}
