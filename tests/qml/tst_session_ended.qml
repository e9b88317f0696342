import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A refused logon while logged on leaves no session. What the page tab shows stays, with a notice
// that nobody is logged on and a way to log on again; a reload then fetches nothing and fails
// nothing. The same after a log-off.
TestCase {
    id: testCase
    name: "SessionEnded"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var login

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        login = shell.settingsNavigator.currentItem
        Preferences.url = String(server.baseUrl)
        waitForRendering(login)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function notice() {
        return findChild(shell.tabNavigator, "sessionEndedNotice")
    }

    function pageTitle() {
        const view = shell.processNavigator.currentItem
        return view ? view.processTitle : ""
    }

    function test_1_liveSessionShowsNoNotice() {
        mouseClick(login.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        tryVerify(function() { return pageTitle() !== "" }, 15000)
        verify(Preferences.sessionLive)
        verify(!notice().visible)
    }

    function test_2_refusedLogonKeepsThePageAndSaysSo() {
        const page = shell.processNavigator.currentItem
        const title = pageTitle()
        shell.tabBar.currentIndex = shell.settingsTab
        Preferences.password = "wrong"
        mouseClick(login.logonButton)
        tryCompare(login, "state", "ErrorState", 15000)
        settle()
        verify(!Preferences.sessionLive)

        shell.tabBar.currentIndex = shell.processTab
        compare(shell.processNavigator.currentItem, page)
        compare(pageTitle(), title)
        verify(notice().visible, "the page tab does not say that nobody is logged on")
        compare(notice().textItem.text, qsTrId("SESSION_ENDED"))

        // A reload would only fail: it fetches nothing, and the page stays.
        const fetches = server.requestCount("getTree")
        mouseClick(shell.refreshButton)
        settle()
        compare(server.requestCount("getTree"), fetches)
        compare(shell.processNavigator.currentItem, page)

        // The notice leads to the login screen.
        mouseClick(notice().actionButton)
        compare(shell.tabBar.currentIndex, shell.settingsTab)
        verify(!notice().visible)
    }

    function test_3_logOnAgainAndOff() {
        Preferences.password = "demo"
        mouseClick(login.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        verify(!notice().visible)
        shell.tabBar.currentIndex = shell.settingsTab
        mouseClick(login.logoffButton)
        settle()
        shell.tabBar.currentIndex = shell.processTab
        // The page tab starts again with no page: the view says itself that nobody is logged on
        // (the notice for a kept page would say it twice), and leads to the login screen.
        const view = shell.processNavigator.currentItem
        const message = findChild(view, "pageMessage")
        verify(message.visible, "after a log-off the page tab does not say that nobody is logged on")
        compare(message.textItem.text, qsTrId("PAGE_NO_SESSION"))
        verify(!notice().visible)
        mouseClick(message.actionButton)
        compare(shell.tabBar.currentIndex, shell.settingsTab)
    }
}
