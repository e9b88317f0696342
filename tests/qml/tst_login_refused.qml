import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A saved record whose password the server refuses: the automatic logon fails and says so; the
// next logon by the button saves first and goes to the start node, as every logon by the button
// does. A refused logon while logged on leaves the saved record as the last session saved it.
TestCase {
    id: testCase
    name: "LoginRefused"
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
                                      secret: TestPrefs.secret("password"),
                                      secretOperations: TestPrefs.secretOperations(),
                                      page: TestPrefs.storedValue("currentPage") })
        }
    }

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "outdated", currentPage: 1220, activeElement: 1 })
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

    function test_1_automaticLogonRefused() {
        tryCompare(view, "state", "ErrorState", 15000)
        compare(view.errorText.text, qsTrId("LOGIN_ERROR"))
        compare(view.errorCause.text, qsTrId("FAULT_CREDENTIALS"))
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "outdated"])
        compare(LoginFlow.state, LoginFlow.Refused)
        // The page tab stays as it was.
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        verify(!view.logoffButton.enabled)
        compare(Preferences.sessionID, "")
        compare(Preferences.settings, null)
        compare(Preferences.userData, null)
        settle()
    }

    function test_2_buttonLogonSavesAndGoesToTheStartNode() {
        view.passwordTextInput.forceActiveFocus()
        view.passwordTextInput.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "demo")
            keyClick(c)
        compare(Preferences.password, "demo")

        const writes = TestPrefs.secretOperations()
        mouseClick(view.logonButton)
        compare(view.state, "Normal")
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(LoginFlow.state, LoginFlow.Live)

        // The new start node brings its view, then the logon shows it: the start node, not the
        // saved page. Saved on the way: the new password went to protected storage first.
        verify(shown.length >= 1, JSON.stringify(shown))
        compare(shown[shown.length - 1].viewData, 1000)
        compare(shown[shown.length - 1].context, 0)
        verify(shown[shown.length - 1].secretOperations > writes, JSON.stringify(shown))
        compare(shell.processNavigator.currentItem.viewData, 1000)
        compare(shell.processNavigator.depth, 1)
        compare(Preferences.startNode, 1000)
        verify(view.logoffButton.enabled)
        verify(shell.tabBar.visible)
        settle()
        tryVerify(function() { return TestPrefs.secret("password") === "demo" }, 15000)
        compare(TestPrefs.storedValue("username"), "demo")
    }

    function typeInto(input, text) {
        input.forceActiveFocus()
        input.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of text)
            keyClick(c)
        compare(input.text, text)
    }

    // The session ends (its logoff goes out) and the other user is refused; the page tab still
    // shows the session's page, and every page shown there saves. What it saves is the position,
    // never the user and password that were refused.
    function test_3_refusedLogonWhileLoggedOnKeepsTheSavedRecord() {
        // A page below the start node, so that there is a breadcrumb to go up.
        Navigator.showNode(1220, 1)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1220, 15000)
        settle()
        tryVerify(function() { return Number(TestPrefs.storedValue("currentPage")) === 1220 }, 5000)
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        const logoffs = server.requestCount("logoff")
        typeInto(view.userNameTextInput, "jmueller")
        typeInto(view.passwordTextInput, "wrong")
        mouseClick(view.logonButton)
        tryCompare(view, "state", "ErrorState", 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "jmueller", "wrong"])
        tryVerify(function() { return server.requestCount("logoff") === logoffs + 1 }, 5000)
        compare(server.liveSessionCount(), 0)
        settle()
        const secretOperations = TestPrefs.secretOperations()

        // Up the breadcrumb to the page's parent: nobody is logged on, so it is not fetched; the
        // view says so under the parent's title, and the saved record stays the last session's.
        shell.tabBar.currentIndex = 0
        const before = shell.processNavigator.currentItem
        const savedPage = Number(TestPrefs.storedValue("currentPage"))
        const crumbs = before.breadCrumbList
        verify(crumbs.count > 0)
        const parent = Preferences.path[Preferences.path.length - 1]
        const fetches = server.requestCount("getTree")
        crumbs.positionViewAtEnd()
        waitForRendering(crumbs)
        const entry = crumbs.itemAtIndex(crumbs.count - 1)
        verify(entry)
        mouseClick(entry)
        tryVerify(function() { return shell.processNavigator.currentItem !== before }, 15000)
        settle()
        const shown = shell.processNavigator.currentItem
        compare(shown.tree, null)
        compare(shown.titleLabel.text, parent.label.trim())
        compare(findChild(shown, "pageMessage").textItem.text, qsTrId("PAGE_NO_SESSION"))
        compare(server.requestCount("getTree"), fetches)
        compare(TestPrefs.storedValue("username"), "demo")
        compare(TestPrefs.storedValue("url"), String(server.baseUrl))
        compare(Number(TestPrefs.storedValue("currentPage")), savedPage)
        compare(TestPrefs.secretOperations(), secretOperations)
        compare(TestPrefs.secret("password"), "demo")
    }
}
