import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Skarnel
import SkarnelTest

// A tap on the centre of each page dot shows that dot's column, on a phone (720 x 1280 device
// pixels) and a tablet (1280 x 800), in the real shell against the demo server. CTest runs this
// file at scale 1 and at QT_SCALE_FACTOR 1.5, as the phones of the screenshots are.
TestCase {
    id: test
    name: "PageDots"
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
        shell = component.createObject(null)
        verify(shell)
        waitForRendering(shell.contentItem)
        Preferences.url = server.baseUrl.toString()
        Preferences.reset()
        logonResponder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
        resultSpy.wait(10000)
        Preferences.logonResponse(logonResponder.lastResult)
        tryCompare(BlockerHandler, "count", 0, 10000)
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    // Process pages of the demo of 6, 5, 4 and 3 columns, at both sizes.
    function test_tapOnEachDotShowsItsColumn_data() {
        const rows = []
        for (const device of [{ name: "phone", w: 720, h: 1280 }, { name: "tablet", w: 1280, h: 800 }]) {
            for (const page of [1100, 1220, 1210, 1230])
                rows.push({ tag: device.name + " " + page, w: device.w, h: device.h, page: page })
        }
        return rows
    }

    function test_tapOnEachDotShowsItsColumn(data) {
        // The window's size in points: the device's pixels over the scale.
        const ratio = shell.screen.devicePixelRatio
        shell.width = Math.round(data.w / ratio)
        shell.height = Math.round(data.h / ratio)
        Navigator.showNode(data.page)
        tryCompare(BlockerHandler, "count", 0, 10000)
        tryCompare(shell.processNavigator, "busy", false)
        const view = shell.processNavigator.currentItem
        tryCompare(view, "currentPage", data.page, 10000)
        const list = view.processList
        const skin = findChild(view, "pagedListSkin")
        tryVerify(() => skin.drawnCount === list.count && list.count > 0)
        waitForRendering(shell.contentItem)
        verify(!skin.compact, "the row has room for its dots")
        if (skin.drawnVisible >= skin.drawnCount)
            skip("every column is in view at once: " + skin.drawnCount)

        const indicator = skin.pageIndicator
        for (let order = 0; order < list.count; ++order) {
            // From the far end and back, so that each tap moves the view.
            const i = order % 2 === 0 ? list.count - 1 - order / 2 : (order - 1) / 2
            const centre = PagedListMetrics.dotCentre(i, skin.pitch, true)
            // Its centre, and either side of it within the drawn dot: a finger, or a device pixel
            // that maps to a fraction of a point, is never exactly on the centre.
            const radius = PagedListMetrics.dotRadius(skin.indicatorSize)
            for (const dx of [-radius * 0.75, 0, radius * 0.75]) {
                mouseClick(indicator, centre.x + dx, skin.targetSize / 2)
                tryCompare(list, "moving", false)
                const column = list.itemAtIndex(i)
                verify(column, "column " + (i + 1) + " was not built")
                const x = column.mapToItem(list, 0, 0).x
                verify(x >= -1 && x + column.width <= list.width + 1,
                       "dot " + (i + 1) + " of " + list.count + ", tapped " + dx + " from its centre: its column stands at "
                       + x + " in a list " + list.width + " wide (first shown " + (skin.drawnFirst + 1) + ")")
                verify(skin.isLit(i), "dot " + (i + 1) + " is not lit after its tap")
            }
        }
    }
}
