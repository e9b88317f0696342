import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A saved record whose password protected storage does not hold: no logon goes out without it,
// one line says that the password must be typed, a tap on Log on with the field still empty sends
// nothing either, and the typed password logs on.
TestCase {
    id: testCase
    name: "LoginPasswordMissing"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     currentPage: 1220, activeElement: 1 })
        compare(TestPrefs.secret("password"), undefined)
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

    // The lines the form shows besides the error box (while the login tab is in front).
    function shownNotes() {
        const notes = []
        for (const name of ["sessionNote", "offlineNote", "passwordNote", "linkNotice", "keychainMessage"]) {
            const line = findChild(view, name)
            if (line && line.text !== "")
                notes.push(line.text)
        }
        return notes
    }

    function test_1_oneLineSaysThePasswordMustBeTyped() {
        tryCompare(LoginFlow, "state", LoginFlow.PasswordNeeded, 15000)
        tryCompare(BlockerHandler, "visible", false, 5000)
        compare(shownNotes(), [qsTrId("KEYCHAIN_NOT_FOUND")])
        compare(view.passwordTextInput.text, "")
        compare(server.requestCount("logon"), 0)
        compare(shell.tabBar.currentIndex, 3)
    }

    function test_2_aTapWithoutThePasswordSendsNothing() {
        mouseClick(view.logonButton)
        wait(200)
        compare(server.requestCount("logon"), 0)
        compare(Preferences.sk, null)
        compare(LoginFlow.state, LoginFlow.PasswordNeeded)
        // The line stays, and the password field takes the focus for the typing.
        compare(shownNotes(), [qsTrId("KEYCHAIN_NOT_FOUND")])
        verify(view.passwordTextInput.activeFocus)
    }

    function test_3_theTypedPasswordLogsOn() {
        for (const c of "demo")
            keyClick(c)
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        // A logon by the button: the start node.
        compare(shell.processNavigator.currentItem.viewData, 1000)
        compare(LoginFlow.state, LoginFlow.Live)
        tryCompare(BlockerHandler, "visible", false, 15000)
        compare(shownNotes().length, 1) // who is logged on
        tryVerify(function() { return TestPrefs.secret("password") === "demo" }, 5000)
    }
}
