import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The way back online after an offline start takes one wait, not two: the page put on the
// screen from the store asks the server at once, and that question failing right after the
// logon's own failure is no failed probe of the schedule, so the wait before the next one does
// not double (it took 29.8 s instead of some 15 before, at the shipped wait).
TestCase {
    id: testCase
    name: "OfflineProbe"
    when: windowShown

    // Short enough for a test, long enough that one wait and two are told apart under load.
    readonly property int probeWait: 2500

    TestServer { id: server }

    property var shell
    property real offlineSince: 0

    Connections {
        target: OfflinePages
        function onOfflineChanged() {
            if (OfflinePages.offline)
                testCase.offlineSince = Date.now()
        }
    }

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        verify(OfflineFixture.storePages(server.baseUrl, "DEMO", "demo", "demo", [1000, 1200]))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1200, activeElement: 0 })
        server.networkOff = true
        OfflinePages.probeInterval = probeWait
    }

    function cleanupTestCase() {
        server.networkOff = false
        if (shell)
            shell.destroy()
    }

    function test_backOnlineAfterOneWait() {
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        tryVerify(() => OfflinePages.offline, 15000)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1200, 15000)
        // The stored page's own question has failed by now (a refused connection fails at once).
        wait(600)
        compare(Preferences.sessionLive, false)
        server.networkOff = false
        tryVerify(() => Preferences.sessionLive, 4 * probeWait)
        const took = Date.now() - offlineSince
        verify(took >= probeWait - 100, "asked again after " + took + " ms, before its wait")
        verify(took < 1.5 * probeWait, "back online after " + took + " ms: the wait doubled")
        tryCompare(OfflinePages, "offline", false, 15000)
    }
}
