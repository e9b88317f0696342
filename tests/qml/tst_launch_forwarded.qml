import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// Launch links forwarded by a second start of the real program, a separate process in the same
// settings folder, to this one, which listens the way the program does. Logged off, the login
// screen takes a link at once; during a session the link waits for its end, says so, and the log
// off puts it into the form; the logon that follows uses it.
TestCase {
    id: testCase
    name: "LaunchForwarded"
    when: windowShown

    TestServer { id: first }
    TestServer { id: second }

    property var shell
    property var view

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml|Skarnel\.qml|cannot replace/)
        verify(first.running, first.lastError)
        verify(second.running, second.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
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

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    // Runs the second start; it hands the link over and ends at once.
    // "host:port" of a test server's base URL, as the notice names it.
    function hostOf(baseUrl) {
        return String(baseUrl).split("/")[2]
    }

    function forward(link) {
        TestLaunch.start(link)
        tryVerify(function() { return !TestLaunch.running }, 15000)
        compare(TestLaunch.exitCode, 0, TestLaunch.output())
    }

    function typeInto(input, text) {
        input.forceActiveFocus()
        input.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of text)
            keyClick(c)
        compare(input.text, text)
    }

    function test_1_loggedOffTheFormTakesTheLinkAtOnce() {
        compare(view.userNameTextInput.text, "demo")
        forward(String(first.baseUrl) + "flex/Skarnel.php?domain=DEMO&login=jmueller&start=1220")
        tryCompare(view.userNameTextInput, "text", "jmueller", 5000)
        compare(view.urlTextInput.text, String(first.baseUrl))
        compare(view.domainTextInput.text, "DEMO")
        compare(view.passwordTextInput.text, "")
        // Nobody is logged on, so nothing waits and nothing is announced.
        compare(Preferences.linkNotice, "")
        compare(first.requestCount(), 0)
        verify(TestPrefs.storeIsEmpty())
    }

    function test_2_duringASessionTheLinkWaits() {
        typeInto(view.passwordTextInput, "Nordhavn-2026")
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        // The link named a page: the logon went there.
        compare(shell.processNavigator.currentItem.viewData, 1220)
        tryVerify(function() { return TestPrefs.secret("password") === "Nordhavn-2026" }, 5000)
        const storedUrl = TestPrefs.storedValue("url")

        forward(String(second.baseUrl) + "flex/Skarnel.php?domain=DEMO&login=demo&start=1100")
        const notice = findChild(shell, "linkNoticeBanner")
        tryCompare(notice, "visible", true, 5000)
        compare(Preferences.linkNotice, qsTrId("LINK_STAGED").arg("demo").arg(hostOf(second.baseUrl)))
        // Nothing of the session changed: form, saved record, keychain entry, server.
        compare(view.urlTextInput.text, String(first.baseUrl))
        compare(view.userNameTextInput.text, "jmueller")
        compare(view.passwordTextInput.text, "Nordhavn-2026")
        compare(TestPrefs.storedValue("url"), storedUrl)
        compare(TestPrefs.storedValue("username"), "jmueller")
        compare(TestPrefs.secret("password"), "Nordhavn-2026")
        compare(Preferences.sk.url, String(first.baseUrl))
        verify(Preferences.sessionLive)
        compare(second.requestCount(), 0)

        // The login screen says so too, next to who is logged on; the banner keeps off its buttons.
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        verify(!notice.visible)
        verify(findChild(view, "linkNotice").visible)
        verify(findChild(view, "sessionNote").visible)
        compare(findChild(view, "sessionNote").text, Preferences.sessionNote)
    }

    function test_3_logOffPutsTheLinkIntoTheForm() {
        mouseClick(view.logoffButton)
        compare(view.urlTextInput.text, String(second.baseUrl))
        compare(view.userNameTextInput.text, "demo")
        compare(view.passwordTextInput.text, "")
        compare(Preferences.linkNotice, "")
        verify(!findChild(view, "linkNotice").visible)
        verify(!findChild(view, "sessionNote").visible)
        settle()

        // The next logon uses it, and shows the page it names.
        typeInto(view.passwordTextInput, "demo")
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(second.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        compare(shell.processNavigator.currentItem.viewData, 1100)
        settle()
    }

    function test_4_aLinkToNoServerIsRefused() {
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        mouseClick(view.logoffButton)
        settle()
        const url = view.urlTextInput.text
        forward("javascript:alert(1)//flex/Skarnel.php?domain=DEMO&login=mallory")
        tryCompare(view, "state", "ErrorState", 5000)
        compare(view.errorText.text, qsTrId("LINK_URL_INVALID"))
        compare(view.urlTextInput.text, url)
        compare(view.userNameTextInput.text, "demo")
    }

    // A link waits during a session; the user types its user's password and taps Log on. The
    // session is logged off, the logon goes to the link's server with the link's user and the
    // password typed since the link came (a link brings none), and the link's page opens at its
    // first column, not at the column the last session left.
    function test_5_logOnWhileALinkWaitsUsesThePasswordTypedForIt() {
        typeInto(view.passwordTextInput, "demo")
        mouseClick(view.logonButton)
        tryVerify(function() { return Preferences.sessionLive }, 15000)
        settle()
        Navigator.showNode(1220, 1)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1220, 15000)
        settle()
        compare(Preferences.activeElement, 1)

        forward(String(first.baseUrl) + "flex/Skarnel.php?domain=DEMO&login=jmueller&start=1100")
        tryCompare(Preferences, "linkNotice", qsTrId("LINK_STAGED").arg("jmueller").arg(hostOf(first.baseUrl)), 5000)
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        const logoffs = second.requestCount("logoff")
        const logons = first.requestCount("logon")
        typeInto(view.passwordTextInput, "Nordhavn-2026")
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(first.requestCount("logon"), logons + 1)
        compare(first.lastRequestArguments("logon"), ["DEMO", "jmueller", "Nordhavn-2026"])
        tryVerify(function() { return second.requestCount("logoff") === logoffs + 1 }, 5000)
        compare(view.urlTextInput.text, String(first.baseUrl))
        compare(view.userNameTextInput.text, "jmueller")
        const page = shell.processNavigator.currentItem
        compare(page.viewData, 1100)
        compare(page.navigationContext, 0)
        settle()
        compare(Preferences.activeElement, 0)
    }
}
