import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The real keychain (gnome-keyring), locked, as a session's screen lock leaves it: the saved
// password cannot be read, so no logon goes out without it; one line says that it must be typed,
// and the password typed by the user logs on.
TestCase {
    id: testCase
    name: "LoginKeychainLocked"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("keychain", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        compare(TestPrefs.secret("password"), "demo")
        verify(TestPrefs.lockKeyring())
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

    function test_lockedKeychain() {
        tryCompare(Preferences, "passwordPending", false, 15000)
        compare(LoginFlow.state, LoginFlow.PasswordNeeded)
        // One line says so: the password must be typed.
        const line = findChild(view, "passwordNote")
        tryCompare(line, "visible", true, 5000)
        verify(line.text !== "")
        compare(line.text, LoginFlow.passwordNote)
        verify(!findChild(view, "keychainMessage").visible)
        compare(BlockerHandler.visible, false)
        wait(200)
        compare(server.requestCount("logon"), 0)
        compare(view.passwordTextInput.text, "")
        compare(shell.tabBar.currentIndex, 3)

        view.passwordTextInput.forceActiveFocus()
        for (const c of "demo")
            keyClick(c)
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        // A logon by the button, like every one the user starts: the start node.
        compare(shell.processNavigator.currentItem.viewData, 1000)
        verify(!line.visible)
        tryCompare(BlockerHandler, "visible", false, 15000)
    }
}
