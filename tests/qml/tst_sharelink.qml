import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A link to any page, through the real shell: the page's share action puts the page's launch
// link on the clipboard and hands it to the share sheet; the link, forwarded by a second start of
// the real program while the session is live, just opens its page; a link for another domain
// waits for the session's end.
TestCase {
    id: testCase
    name: "ShareLink"
    when: windowShown

    TestServer { id: server }

    property var shell

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestShare.install()
        verify(TestLaunch.listen())
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 0 })
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function page() {
        return shell.processNavigator.currentItem
    }

    // A second start of the program with the link: it hands the link over and ends at once.
    function forward(link) {
        TestLaunch.start(link)
        tryVerify(function() { return !TestLaunch.running }, 15000)
        compare(TestLaunch.exitCode, 0, TestLaunch.output())
    }

    function test_1_shareMakesThePagesLaunchLink() {
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        tryCompare(page(), "currentPage", 1220, 10000)
        verify(page().shareButton.visible)
        mouseClick(page().shareButton)
        const link = String(server.baseUrl) + "flex/Skarnel.php?domain=DEMO&login=&start=1220"
        compare(TestShare.clipboardText(), link)
        compare(TestShare.calls(), ["share"])
        compare(TestShare.lastArguments(), [link, page().titleLabel.text])
    }

    function test_2_theLinkOpensItsPageInTheLiveSession() {
        // Elsewhere first: the favourites tab.
        shell.tabBar.currentIndex = 2
        const session = Preferences.sessionID
        const logons = server.requestCount("logon")
        forward(String(server.baseUrl) + "flex/Skarnel.php?domain=DEMO&login=jmueller&start=1100")
        tryCompare(shell.tabBar, "currentIndex", 0)
        settle()
        tryCompare(page(), "currentPage", 1100, 10000)
        compare(shell.processNavigator.depth, 1)
        compare(Preferences.sessionID, session)
        compare(Preferences.username, "demo")
        compare(server.requestCount("logon"), logons)
        compare(server.requestCount("logoff"), 0)
        compare(Preferences.linkNotice, "")
    }

    function test_3_aLinkForAnotherDomainWaits() {
        const session = Preferences.sessionID
        forward(String(server.baseUrl) + "flex/Skarnel.php?domain=OTHER&login=anna&start=1100")
        tryVerify(function() { return Preferences.linkNotice !== "" })
        compare(Preferences.sessionID, session)
        compare(Preferences.domain, "DEMO")
        compare(server.requestCount("logoff"), 0)
    }
}
