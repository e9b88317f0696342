import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The real keyring (gnome-keyring) misbehaving under the running app. Hung (stopped) while the
// saved password is read at start: the busy screen goes after the keychain's bound, one line says
// that the keychain does not answer, and the password the user types logs on. Restarted during
// the run: the next save goes into the new daemon instead of failing until the app restarts.
TestCase {
    id: testCase
    name: "LoginKeychainDaemon"
    when: windowShown

    readonly property int answerBound: 2000

    TestServer { id: server }

    property var shell
    property var view

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("keychain", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 1 })
        compare(TestPrefs.secret("password"), "demo")
        TestPrefs.setSecretAnswerTimeout(answerBound)
        verify(TestPrefs.pauseKeyring(true))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        verify(view)
    }

    function cleanupTestCase() {
        TestPrefs.pauseKeyring(false)
        if (shell)
            shell.destroy()
    }

    function type(field, text) {
        field.forceActiveFocus()
        field.selectAll()
        for (const c of text)
            keyClick(c)
    }

    function test_1_aHungKeychainIsGivenUpOn() {
        const started = Date.now()
        verify(Preferences.passwordPending)
        verify(BlockerHandler.visible)
        tryCompare(Preferences, "passwordPending", false, 4 * answerBound)
        verify(Date.now() - started >= answerBound - 200)
        tryCompare(BlockerHandler, "visible", false)
        compare(LoginFlow.state, LoginFlow.PasswordNeeded)
        const line = findChild(view, "passwordNote")
        tryCompare(line, "visible", true, 5000)
        compare(line.text, qsTrId("KEYCHAIN_NOT_ANSWERING"))
        compare(server.requestCount("logon"), 0)
        compare(view.passwordTextInput.text, "")

        type(view.passwordTextInput, "demo")
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        tryCompare(BlockerHandler, "visible", false, 15000)
        // Keeping the typed password meets the same silence, and says so in its own line.
        tryCompare(Preferences, "keychainMessage", qsTrId("KEYCHAIN_NOT_ANSWERING"), 4 * answerBound)
        verify(TestPrefs.pauseKeyring(false))
    }

    function test_2_aRestartedKeyringTakesTheNextSave() {
        TestPrefs.setSecretAnswerTimeout(15000)
        shell.tabBar.currentIndex = 3
        mouseClick(view.logoffButton)
        compare(Preferences.sessionID, "0")
        tryVerify(() => TestPrefs.secret("password") === undefined, 10000)
        verify(TestPrefs.restartKeyring())

        type(view.userNameTextInput, "jmueller")
        type(view.passwordTextInput, "Nordhavn-2026")
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "jmueller", "Nordhavn-2026"])
        tryVerify(() => TestPrefs.secret("password") === "Nordhavn-2026", 10000)
        compare(Preferences.keychainMessage, "")
        tryCompare(BlockerHandler, "visible", false, 15000)
    }
}
