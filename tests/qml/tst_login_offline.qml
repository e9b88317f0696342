import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A start with a saved record while its server cannot be reached shows the stored page. From there
// a tap on Log on is a logon by the button like any other: while the server is still unreachable
// the login screen says so, and once it answers the tap saves first and shows the start node.
TestCase {
    id: testCase
    name: "LoginOffline"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view
    // The page views the page tab got, with the store as it was at that moment.
    property var shown: []

    Connections {
        target: testCase.shell ? testCase.shell.processNavigator : null
        function onCurrentItemChanged() {
            const item = testCase.shell.processNavigator.currentItem
            if (item && item.navigationContext !== undefined)
                testCase.shown.push({ viewData: item.viewData, context: item.navigationContext,
                                      empty: TestPrefs.storeIsEmpty() })
        }
    }

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        verify(OfflineFixture.storePages(server.baseUrl, "DEMO", "demo", "demo", [1000, 1200, 1220]))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        // The app's own asking again stays out of the way: only the taps log on here.
        OfflinePages.probeInterval = 3600 * 1000
        server.networkOff = true
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        compare(view.objectName, "preferencesView")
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

    function test_1_startsOfflineOnTheStoredPage() {
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        compare(LoginFlow.state, LoginFlow.Offline)
        compare(shell.processNavigator.currentItem.viewData, 1220)
        compare(view.state, "Normal")
        compare(findChild(view, "offlineNote").text, qsTrId("OFFLINE_LOGIN_NOTE"))
    }

    function test_2_aTapWhileUnreachableSaysSo() {
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        shown = []
        mouseClick(view.logonButton)
        tryCompare(view, "state", "ErrorState", 15000)
        verify(view.errorText.text.startsWith("Cannot reach 127.0.0.1:" + server.port + ": "), view.errorText.text)
        compare(view.errorCause.text, qsTrId("LOGIN_CHECK_CONNECTION"))
        settle()
        // The stored pages stay, and the app still logs on by itself once the server answers.
        compare(shown.length, 0, JSON.stringify(shown))
        compare(shell.tabBar.currentIndex, 3)
        compare(LoginFlow.state, LoginFlow.Offline)
        verify(OfflinePages.offline)
        verify(view.logoffButton.enabled)
    }

    function test_3_aTapOnceTheServerAnswersSavesAndShowsTheStartNode() {
        server.networkOff = false
        // The error box has taken its place below the buttons.
        waitForRendering(view)
        // Remember-me off: the save before the start node shows empties the store.
        mouseClick(view.rememberMe)
        compare(Preferences.rememberMe, false)
        verify(!TestPrefs.storeIsEmpty())
        const logons = server.requestCount("logon")
        shown = []
        mouseClick(view.logonButton)
        compare(view.state, "Normal")
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(LoginFlow.state, LoginFlow.Live)
        verify(shown.length >= 1, JSON.stringify(shown))
        const last = shown[shown.length - 1]
        compare(last.viewData, 1000)
        compare(last.context, 0)
        verify(last.empty, "the store was not saved before the start node was shown")
        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 1000)
        settle()
        compare(server.requestCount("logon"), logons + 1)
        verify(!OfflinePages.offline)
    }
}
