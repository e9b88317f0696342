import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Skarnel
import SkarnelTest

// Large text as a desktop sets it (QT_FONT_DPI=192: Qt scales the whole window, so a phone of
// 720 x 1280 pixels at scale 1.5 is a window of 240 x 427 points), on a phone and a tablet, in
// the real shell against the demo server. CTest runs this file at QT_FONT_DPI=192, with and
// without QT_SCALE_FACTOR=1.5, and in German. Labels break between words (inside one only where the word alone
// is wider than the screen), nothing is cut off, and Tab never lands below the screen's edge.
TestCase {
    id: testCase
    name: "LargeTextDpi"
    when: windowShown

    TestServer { id: server }
    CallResponder { id: logonResponder }
    SignalSpy { id: resultSpy; target: logonResponder; signalName: "result" }
    TextMetrics { id: metrics }

    property var shell: null

    function initTestCase() {
        verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
        verify(server.running, server.lastError)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null)
        verify(shell)
        waitForRendering(shell.contentItem)
        // Qt turns the font's dots per inch into the window's scale.
        verify(shell.screen.devicePixelRatio >= 2, "run with QT_FONT_DPI=192")
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function resize(device) {
        const ratio = shell.screen.devicePixelRatio
        shell.width = Math.round(device.w / ratio)
        shell.height = Math.round(device.h / ratio)
        waitForRendering(shell.contentItem)
    }

    function logOn() {
        if (Preferences.sessionLive)
            return
        Preferences.url = server.baseUrl.toString()
        Preferences.reset()
        logonResponder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
        resultSpy.wait(10000)
        Preferences.logonResponse(logonResponder.lastResult)
        tryCompare(BlockerHandler, "count", 0, 10000)
    }

    function showPage(node, title) {
        Navigator.showNode(node)
        tryCompare(BlockerHandler, "count", 0, 15000)
        tryVerify(function() {
            const view = shell.processNavigator.currentItem
            return view && !shell.processNavigator.busy && view.processTitle.trim() === title
        }, 15000)
        const view = shell.processNavigator.currentItem
        waitForRendering(view)
        return view
    }

    function texts(item, into) {
        if (!item.visible || item.opacity === 0)
            return into
        if ((item instanceof Text || item instanceof Label) && item.text !== "")
            into.push(item)
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], into)
        return into
    }

    // Each word of each wrapped text fits a line of its own, unless the word alone is wider than
    // the screen: then breaking it is all that can be done.
    function verifyWordsWhole(root) {
        const all = texts(root, [])
        verify(all.length > 0)
        for (const t of all) {
            if (t.wrapMode === Text.NoWrap || t.textFormat === Text.RichText || t.textFormat === Text.StyledText)
                continue
            metrics.font = t.font
            // A line may break after a hyphen too.
            for (const word of t.text.replace(/-/g, "- ").split(/\s+/)) {
                if (word === "")
                    continue
                metrics.text = word
                if (metrics.advanceWidth > shell.width * 0.8)
                    continue
                verify(metrics.advanceWidth <= t.width + 1,
                       "'" + word + "' of '" + t.text + "' (" + Math.ceil(metrics.advanceWidth) + ") breaks in its "
                       + Math.floor(t.width) + " wide place")
            }
        }
    }

    // What a control shows lies inside what holds it.
    function verifyInside(control, box) {
        const p = control.mapToItem(box, 0, 0)
        verify(p.x >= -1 && p.x + control.width <= box.width + 1,
               (control.objectName || control.text) + " sticks out: " + Math.round(p.x) + " + " + Math.round(control.width)
               + " in " + Math.round(box.width))
    }

    function devices() {
        return [{ tag: "phone", w: 720, h: 1280 }, { tag: "tablet", w: 1280, h: 800 }]
    }

    function test_loginForm_data() { return devices() }
    function test_loginForm(data) {
        resize(data)
        shell.tabBar.currentIndex = shell.settingsTab
        const view = shell.settingsNavigator.currentItem
        waitForRendering(view)
        verifyWordsWhole(view)
        const card = findChild(view, "loginCard")
        const content = card.contentItem
        // The switch and the choices stand out by their padding, so that what they draw lines up
        // with the fields.
        for (const control of [view.urlTextInput, view.passwordTextInput, view.rememberMe.indicator,
                               findChild(view, "theme_system").contentItem, findChild(view, "theme_light").contentItem,
                               findChild(view, "theme_dark").contentItem, view.logonButton, view.logoffButton])
            verifyInside(control, content)
        for (const mode of ["system", "light", "dark"]) {
            const choice = findChild(view, "theme_" + mode)
            verify(!choice.contentItem.truncated, choice.text + " is cut off")
        }
        // Tab to Log on from the last field: the form scrolls it into view.
        view.passwordTextInput.forceActiveFocus(Qt.TabFocusReason)
        let guard = 0
        while (shell.activeFocusItem !== view.logonButton && ++guard < 20)
            keyClick(Qt.Key_Tab)
        compare(shell.activeFocusItem, view.logonButton)
        waitForRendering(view)
        const flick = view.logonButton.parent
        const y = view.logonButton.mapToItem(view, 0, 0).y
        verify(y >= 0 && y + view.logonButton.height <= view.height + 1,
               "Log on is out of view at " + Math.round(y) + " in " + Math.round(view.height))
        view.urlTextInput.forceActiveFocus(Qt.BacktabFocusReason)
        tryVerify(function() { return view.urlTextInput.mapToItem(view, 0, 0).y >= 0 })
    }

    // Tiles, titles and tab labels of main and process pages.
    function test_pages_data() {
        const rows = []
        for (const device of devices()) {
            for (const page of [{ node: 1000, title: "Nordhavn Components Process map" },
                                { node: 1200, title: "Quality management" },
                                { node: 1220, title: "Non-conformance & CAPA" },
                                { node: 1100, title: "Sales & Customer Service" }])
                rows.push({ tag: device.tag + " " + page.node, w: device.w, h: device.h, node: page.node, title: page.title })
        }
        return rows
    }
    function test_pages(data) {
        resize(data)
        logOn()
        const view = showPage(data.node, data.title)
        const grid = view.mainPageList
        if (grid.visible) {
            for (let i = 0; i < grid.count; ++i) {
                grid.positionViewAtIndex(i, GridView.Contain)
                const cell = grid.itemAtIndex(i)
                verify(cell)
                verify(!cell.tile.labelDisplay.truncated, cell.tile.label + " is cut short")
                verifyWordsWhole(cell.tile)
            }
        } else {
            const list = view.processList
            tryVerify(function() { return list.itemAtIndex(0) !== null })
            verifyWordsWhole(list.itemAtIndex(0))
        }

        verify(!view.titleLabel.truncated, "the title is cut off")
        verifyWordsWhole(view.titleLabel.parent)
        verifyInside(view.shareButton, view)

        // The tabs: labels that fit whole, or none, each tab still named for a screen reader.
        const bar = shell.tabBar
        for (let i = 0; i < bar.count; ++i) {
            const tab = bar.itemAt(i)
            const label = findChild(tab, "tabLabel")
            verify(label.visible === bar.labelsShown)
            if (label.visible)
                verify(!label.truncated, tab.text + " is cut off: " + label.implicitWidth + " in " + label.width + " of " + tab.availableWidth)
            compare(tab.Accessible.name, tab.text)
            verify(tab.text !== "")
        }
        if (data.tag.startsWith("phone") && shell.screen.devicePixelRatio >= 3)
            verify(!bar.labelsShown, "the labels cannot fit four tabs of " + Math.round(bar.width / 4) + " points")
    }

    function test_searchAndFavourites_data() { return devices() }
    function test_searchAndFavourites(data) {
        resize(data)
        logOn()
        shell.tabBar.currentIndex = shell.searchTab
        tryVerify(function() { return shell.searchNavigator.currentItem !== null })
        const search = shell.searchNavigator.currentItem
        waitForRendering(search)
        verifyWordsWhole(search)
        for (const control of [search.searchText, search.calloutButton, search.searchButton])
            verifyInside(control, search)
        shell.tabBar.currentIndex = shell.favoritesTab
        tryVerify(function() { return shell.favoritesNavigator.currentItem !== null })
        const favourites = shell.favoritesNavigator.currentItem
        waitForRendering(favourites)
        verifyWordsWhole(favourites)
    }
}
