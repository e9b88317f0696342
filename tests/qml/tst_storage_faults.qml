import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A full disk or a read-only profile under the real shell: pages go on showing, and the app says,
// in one line each and once in the run, that pages are no longer kept offline and that where the
// user is will not be saved for the next start.
TestCase {
    id: testCase
    name: "StorageFaults"
    when: windowShown

    TestServer { id: server }
    CallResponder { id: responder }
    SignalSpy { id: resultSpy; target: responder; signalName: "result" }

    property var shell: null

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        waitForRendering(shell.contentItem)
    }

    function cleanupTestCase() {
        DiskFault.clear()
        shell.destroy()
    }

    function cleanup() {
        DiskFault.clear()
    }

    function logOn(user, password) {
        Preferences.url = server.baseUrl.toString()
        Preferences.domain = "DEMO"
        Preferences.username = user
        Preferences.password = password
        Preferences.reset()
        resultSpy.clear()
        responder.token = Preferences.sk.invoke("logon", ["DEMO", user, password])
        resultSpy.wait(10000)
        Preferences.logonResponse(responder.lastResult)
        verify(Preferences.sessionLive)
    }

    function show(node) {
        Navigator.showNode(node, 0)
        tryCompare(shell.processNavigator, "busy", false)
        tryCompare(shell.processNavigator.currentItem, "currentPage", node, 10000)
        tryCompare(BlockerHandler, "visible", false, 10000)
    }

    function test_faults_data() {
        return [
            { tag: "disk full", fault: "full", user: "demo", password: "demo", pages: [1000, 1200, 1220] },
            { tag: "read-only profile", fault: "read-only", user: "jmueller", password: "Nordhavn-2026",
              pages: [1000, 1200, 1100] },
        ]
    }

    function test_faults(data) {
        DiskFault.newRun()
        // Before the logon, which opens the account's offline store.
        verify(data.fault === "full" ? DiskFault.fill() : DiskFault.makeProfileReadOnly())
        logOn(data.user, data.password)
        shell.tabBar.currentIndex = 0
        show(data.pages[0])
        const banner = findChild(shell.tabNavigator, "storageNoticeBanner")
        verify(banner)
        tryCompare(banner, "visible", true, 5000)
        // The page is written to the store once it has been shown: its notice may come a frame later.
        const expected = [qsTrId("STORAGE_PAGES_NOT_KEPT"), qsTrId("STORAGE_POSITION_NOT_SAVED")].sort()
        const said = []
        tryVerify(function() {
            if (StorageNotices.message !== "") {
                compare(banner.text, StorageNotices.message)
                said.push(StorageNotices.message)
                mouseClick(banner.actionButton)
            }
            return said.length >= expected.length
        }, 5000)
        compare(said.sort(), expected)
        verify(!banner.visible)
        // The app goes on: every page shows, and nothing is said again in this run.
        for (const node of data.pages.slice(1))
            show(node)
        wait(100)
        compare(StorageNotices.message, "")
        DiskFault.clear()
    }
}
