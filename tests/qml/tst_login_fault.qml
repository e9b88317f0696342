import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A saved record whose automatic logon ends in a fault: the error shows, and the next logon by the
// button goes to the start node like any logon the user starts.
TestCase {
    id: testCase
    name: "LoginFault"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view
    property var shown: []

    Connections {
        target: testCase.shell ? testCase.shell.processNavigator : null
        function onCurrentItemChanged() {
            const item = testCase.shell.processNavigator.currentItem
            if (item && item.navigationContext !== undefined)
                testCase.shown.push({ viewData: item.viewData, context: item.navigationContext,
                                      url: TestPrefs.storedValue("url"), secret: TestPrefs.secret("password") })
        }
    }

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 3 })
        server.failNext("logon", 1, "fault")
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        verify(view)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function test_1_automaticLogonFaults() {
        tryCompare(view, "state", "ErrorState", 15000)
        compare(LoginFlow.state, LoginFlow.Failed)
        compare(view.errorText.text, qsTrId("LOGIN_ERROR"))
        compare(view.errorCause.text, qsTrId("FAULT_SERVER").arg("Injected fault on call 1"))
        compare(server.requestCount("logon"), 1)
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        verify(!view.logoffButton.enabled)
        settle()
    }

    // Every way a call can fail ends the same way.
    function test_2_buttonLogonFaults_data() {
        return [
            { tag: "SOAP fault", kind: "fault", cause: qsTrId("FAULT_SERVER").arg("Injected fault") },
            { tag: "HTTP error", kind: "http", cause: qsTrId("FAULT_SERVER").arg("") },
            { tag: "malformed reply", kind: "garbage", cause: qsTrId("FAULT_SERVER").arg("") },
            // The network layer sends a request once more when a kept-alive connection closes.
            // No answer came: that comes first, then what to check (not the credentials).
            { tag: "connection dropped", kind: "drop", times: 2, message: qsTrId("FAULT_NETWORK"),
              cause: qsTrId("LOGIN_CHECK_CONNECTION") }
        ]
    }

    function test_2_buttonLogonFaults(data) {
        const before = server.requestCount("logon")
        server.failNext("logon", data.times || 1, data.kind)
        mouseClick(view.logonButton)
        compare(view.state, "Normal")
        tryCompare(view, "state", "ErrorState", 15000)
        compare(server.requestCount("logon"), before + (data.times || 1))
        compare(view.errorText.text, data.message || qsTrId("LOGIN_ERROR"))
        verify(view.errorCause.text.startsWith(data.cause), view.errorCause.text)
        compare(LoginFlow.state, LoginFlow.Failed)
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        settle()
    }

    function test_3_buttonLogonGoesToTheStartNode() {
        shown = []
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(shown.length, 1)
        compare(shown[0].viewData, 1000)
        compare(shown[0].context, 0)
        compare(shown[0].url, String(server.baseUrl))
        compare(shown[0].secret, "demo")
        compare(shell.processNavigator.currentItem.viewData, 1000)
        verify(view.logoffButton.enabled)
        settle()
    }
}
