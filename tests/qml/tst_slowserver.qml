import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A server that takes its time, in the real shell: the busy blocker is its small box at first,
// then says which server it waits for and offers Cancel; Cancel (or Escape) ends the wait as a
// failure of whatever waited (a page, a search, a logon), each with its own message and Retry.
// A wait nobody can cancel only says that it goes on.
TestCase {
    id: test
    name: "SlowServer"
    when: windowShown

    TestServer { id: server }
    CallResponder { id: logonResponder }
    SignalSpy { id: resultSpy; target: logonResponder; signalName: "result" }

    property var shell: null
    readonly property string host: "127.0.0.1:" + server.port
    // Longer than any test waits: only Cancel ends these waits.
    readonly property int stall: 60000

    function initTestCase() {
        verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
        verify(server.running, server.lastError)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 480, height: 853 })
        verify(shell)
        waitForRendering(shell.contentItem)
        Preferences.url = server.baseUrl.toString()
        Preferences.domain = "DEMO"
        Preferences.username = "demo"
        Preferences.password = "demo"
        logOn()
    }

    function cleanupTestCase() {
        server.delayMs = 0
        shell.destroy()
    }

    function cleanup() {
        server.delayMs = 0
        tryCompare(BlockerHandler, "count", 0, 10000)
    }

    function logOn() {
        Preferences.reset()
        resultSpy.clear()
        logonResponder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
        resultSpy.wait(10000)
        Preferences.logonResponse(logonResponder.lastResult)
        tryCompare(BlockerHandler, "count", 0, 10000)
    }

    function blocker() {
        const found = shell.busyBlocker
        verify(found, "the busy blocker is made")
        return found
    }

    // The blocker as it first comes, then after the long wait.
    function waitForTheExplanation() {
        tryCompare(BlockerHandler, "visible", true, 5000)
        const b = blocker()
        tryCompare(b, "visible", true)
        compare(b.width, Units.dp(BlockerHandler.size))
        verify(!b.waitingText.visible, "it explains itself at once")
        tryVerify(() => b.waitingText.visible, BlockerHandler.longWaitMs + 3000, "it never says what it waits for")
        compare(b.waitingText.text, qsTrId("BUSY_WAITING_FOR").arg(host))
        verify(b.cancelButton.visible)
        verify(b.width > Units.dp(BlockerHandler.size))
        // The keyboard is on Cancel.
        verify(b.cancelButton.activeFocus)
        return b
    }

    function test_1_cancelledPageSaysSoAndRetries() {
        Navigator.selectTab(Navigator.PageTab)
        server.resetCounters()
        server.delayMs = stall
        Navigator.showNode(1100)
        const b = waitForTheExplanation()
        mouseClick(b.cancelButton)
        compare(BlockerHandler.count, 0)
        verify(!b.visible)
        const view = shell.processNavigator.currentItem
        const loader = view.controller.loader
        tryCompare(loader, "status", PageLoader.Failed)
        // Not asked again behind the user's back.
        compare(server.requestCount("getTree"), 1)
        const message = findChild(view, "pageMessage")
        verify(message.visible)
        compare(message.text, qsTrId("PAGE_FAILED") + "\n" + qsTrId("FAULT_CANCELLED_HOST").arg(host))
        compare(message.actionButton.text, qsTrId("ACTION_RETRY"))
        // The blocker starts small again with the next wait.
        compare(b.longWait, false)

        server.delayMs = 0
        waitForRendering(shell.contentItem)
        mouseClick(message.actionButton)
        tryCompare(view, "currentPage", 1100, 10000)
        compare(loader.status, PageLoader.Shown)
    }

    function test_2_escapeCancelsASearch() {
        Navigator.selectTab(Navigator.SearchTab)
        const search = shell.searchNavigator.currentItem
        search.searchText.text = "order"
        server.delayMs = stall
        search.search()
        waitForTheExplanation()
        keyClick(Qt.Key_Escape)
        compare(BlockerHandler.count, 0)
        const failure = findChild(search, "searchFailure")
        tryVerify(() => failure.visible)
        compare(failure.text, qsTrId("SEARCH_FAILED"))
        compare(failure.detail, qsTrId("FAULT_CANCELLED_HOST").arg(host))
        server.delayMs = 0
        mouseClick(failure.actionButton)
        tryVerify(() => search.results.count > 0, 10000)
        verify(!failure.visible)
    }

    function test_3_cancelledLogonSaysSo() {
        Navigator.selectTab(Navigator.LoginTab)
        const login = shell.settingsNavigator.currentItem
        server.delayMs = stall
        mouseClick(login.logonButton)
        const b = waitForTheExplanation()
        keyClick(Qt.Key_Space)
        compare(BlockerHandler.count, 0)
        tryCompare(login, "state", "ErrorState")
        compare(login.errorText.text, qsTrId("FAULT_CANCELLED_HOST").arg(host))
        compare(login.errorCause.text, qsTrId("LOGIN_CHECK_CONNECTION"))
        compare(LoginFlow.state, LoginFlow.Failed)
        server.delayMs = 0
        mouseClick(login.logonButton)
        tryCompare(LoginFlow, "state", LoginFlow.Live, 10000)
    }

    // A wait that cannot be cancelled (a document, the keychain) says that it goes on, and
    // offers nothing that would not work.
    function test_4_aWaitNobodyCanCancel() {
        BlockerHandler.addBlocker()
        const b = blocker()
        tryVerify(() => b.waitingText.visible, BlockerHandler.longWaitMs + 3000)
        compare(b.waitingText.text, qsTrId("BUSY_STILL_WAITING"))
        verify(!b.cancelButton.visible)
        keyClick(Qt.Key_Escape)
        compare(BlockerHandler.count, 1)
        BlockerHandler.removeBlocker()
        verify(!b.visible)
    }
}
