import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The login screen with the real keychain behind the preferences: the saved password comes from
// the Secret Service, a logon by the button puts it back there (never into the plain store), and
// the log-off removes the keychain entry.
TestCase {
    id: testCase
    name: "LoginKeychain"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        failOnWarning(/keychain/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("keychain", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        compare(TestPrefs.secret("password"), "demo")
        compare(TestPrefs.storedValue("password"), undefined)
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

    function test_1_savedPasswordFromTheKeychainLogsOn() {
        tryCompare(view.passwordTextInput, "text", "demo", 15000)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        compare(shell.processNavigator.currentItem.viewData, 1220)
        compare(shell.processNavigator.currentItem.navigationContext, 1)
        settle()
    }

    function test_2_buttonLogonKeepsThePasswordInTheKeychain() {
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        TestPrefs.clearStore()
        compare(TestPrefs.secret("password"), undefined)
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        tryVerify(function() { return TestPrefs.secret("password") === "demo" }, 10000)
        compare(TestPrefs.storedValue("password"), undefined)
        compare(TestPrefs.storedValue("username"), "demo")
        settle()
    }

    function test_3_logOffRemovesTheKeychainEntry() {
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        const logoffs = server.requestCount("logoff")
        mouseClick(view.logoffButton)
        compare(Preferences.sessionID, "0")
        tryVerify(function() { return TestPrefs.secret("password") === undefined }, 10000)
        verify(TestPrefs.storeIsEmpty())
        compare(view.passwordTextInput.text, "")
        tryVerify(function() { return server.requestCount("logoff") === logoffs + 1 }, 10000)
        settle()
    }
}
