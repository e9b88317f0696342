import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A slow keychain, then a refusing one (protected storage held in memory, answering when the test
// lets it): the login screen stays covered while the saved password is read, the logon waits for
// it, and a keychain that refuses to keep the password says so in one line while the typed
// password still logs on.
TestCase {
    id: testCase
    name: "LoginSecrets"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        TestPrefs.holdSecrets()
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

    function test_1_coveredWhileThePasswordIsRead() {
        waitForRendering(view)
        verify(Preferences.passwordPending)
        compare(LoginFlow.state, LoginFlow.ReadingPassword)
        verify(BlockerHandler.visible)
        verify(findChild(shell, "busyBlocker").visible)
        // A tap meets the blocker, not the button; nothing goes out before the password is in.
        mouseClick(view.logonButton)
        wait(100)
        compare(server.requestCount(), 0)
        compare(view.passwordTextInput.text, "")

        TestPrefs.releaseSecrets()
        tryCompare(view.passwordTextInput, "text", "demo", 5000)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(server.requestCount("logon"), 1)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        compare(shell.processNavigator.currentItem.viewData, 1220)
        compare(Preferences.keychainMessage, "")
        verify(!findChild(view, "keychainMessage").visible)
        settle()
    }

    function test_2_aRefusingKeychainSaysSoAndTheTypedPasswordLogsOn() {
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        TestPrefs.failSecrets("AccessDenied")
        view.passwordTextInput.forceActiveFocus()
        view.passwordTextInput.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "demo")
            keyClick(c)
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        shell.tabBar.currentIndex = 3
        const line = findChild(view, "keychainMessage")
        tryCompare(line, "visible", true, 5000)
        compare(line.text, qsTrId("KEYCHAIN_ACCESS_DENIED"))
        verify(Preferences.sessionLive)
        // The record itself was saved; only the password was not kept.
        compare(TestPrefs.storedValue("username"), "demo")
        compare(TestPrefs.storedValue("password"), undefined)
        TestPrefs.failSecrets("Ok")
    }
}
