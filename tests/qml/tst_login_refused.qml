import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A saved record whose password the server refuses: the automatic logon fails, and the next logon
// by the button still goes to the saved position, without saving first. A refused logon while
// logged on leaves the saved record as the last session saved it.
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
        verify(view.loadingState)
        tryCompare(view, "state", "ErrorState", 15000)
        compare(view.errorText.text, qsTrId("LOGIN_ERROR"))
        compare(view.errorCause.text, qsTrId("FAULT_CREDENTIALS"))
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "outdated"])
        // A refusal leaves loadingState set, and the page tab as it was.
        verify(view.loadingState)
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        verify(!view.logoffButton.enabled)
        compare(Preferences.sessionID, "")
        compare(Preferences.settings, null)
        compare(Preferences.userData, null)
        settle()
    }

    function test_2_buttonLogonGoesToTheSavedPosition() {
        view.passwordTextInput.forceActiveFocus()
        view.passwordTextInput.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "demo")
            keyClick(c)
        compare(Preferences.password, "demo")

        mouseClick(view.logonButton)
        compare(view.state, "Normal")
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(view.loadingState, false)

        compare(shown.length, 1, JSON.stringify(shown))
        compare(shown[0].viewData, 1220)
        compare(shown[0].context, 1)
        // Not saved on the way: protected storage still holds the old password then.
        compare(shown[0].secret, "outdated")
        compare(shell.processNavigator.currentItem.viewData, 1220)
        compare(shell.processNavigator.currentItem.navigationContext, 1)
        compare(Preferences.startNode, 1000)
        verify(view.logoffButton.enabled)
        verify(shell.tabBar.visible)

        // The page view saves once the page is in.
        settle()
        tryVerify(function() { return TestPrefs.secret("password") === "demo" }, 15000)
        compare(Number(TestPrefs.storedValue("currentPage")), 1220)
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
