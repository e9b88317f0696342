import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The saved record's password is still being read (protected storage held) when a second start
// of the real program forwards a link for another server. The logon the screen asked for at its
// creation was for the saved record: it does not go out with the link's values once the password
// is in. The form holds the link, and the user's tap on Log on uses it.
TestCase {
    id: testCase
    name: "LaunchPasswordPending"
    when: windowShown

    TestServer { id: saved }
    TestServer { id: linked }

    property var shell
    property var view

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml|Skarnel\.qml/)
        verify(saved.running, saved.lastError)
        verify(linked.running, linked.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(saved.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        TestPrefs.holdSecrets()
        verify(TestLaunch.listen())
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        verify(view)
        waitForRendering(view)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function test_1_theLogonForTheReplacedRecordStaysHome() {
        verify(Preferences.passwordPending)
        verify(BlockerHandler.visible)

        TestLaunch.start(String(linked.baseUrl) + "flex/Skarnel.php?domain=DEMO&login=jmueller&start=1100")
        tryVerify(function() { return !TestLaunch.running }, 15000)
        compare(TestLaunch.exitCode, 0, TestLaunch.output())
        tryCompare(view.userNameTextInput, "text", "jmueller", 5000)
        compare(view.urlTextInput.text, String(linked.baseUrl))

        TestPrefs.releaseSecrets()
        tryCompare(Preferences, "passwordPending", false, 5000)
        tryCompare(BlockerHandler, "visible", false, 5000)
        // No logon was started: there is no client yet, and neither server heard from us.
        compare(Preferences.sk, null)
        compare(saved.requestCount(), 0)
        compare(linked.requestCount(), 0)
        compare(view.passwordTextInput.text, "")
        compare(shell.tabBar.currentIndex, 3)
    }

    function test_2_theUsersLogonUsesTheLink() {
        view.passwordTextInput.forceActiveFocus()
        for (const c of "Nordhavn-2026")
            keyClick(c)
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(linked.lastRequestArguments("logon"), ["DEMO", "jmueller", "Nordhavn-2026"])
        compare(saved.requestCount(), 0)
        const page = shell.processNavigator.currentItem
        compare(page.viewData, 1100)
        compare(page.navigationContext, 0)
        tryCompare(BlockerHandler, "visible", false, 15000)
    }
}
