import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// Find on this page in the real shell against the demo server (DEMO / demo): the process page
// 1100, "Sales & Customer Service", six columns. "order" is the headline and the info line of
// column 3, its three bullet lines and a bullet line of column 4; "CRM" bullet lines of columns 0
// and 1.
TestCase {
    id: test
    name: "FindOnPage"
    when: windowShown

    property var shell: null

    TestServer { id: server }
    CallResponder { id: logonResponder }
    SignalSpy { id: resultSpy; target: logonResponder; signalName: "result" }

    function initTestCase() {
        verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
        verify(server.running, server.lastError)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 360, height: 640 })
        verify(shell)
        waitForRendering(shell.contentItem)
        // The keyboard goes to the shell's window.
        shell.requestActivate()
        tryVerify(() => shell.active)
        Preferences.url = server.baseUrl.toString()
        Preferences.reset()
        logonResponder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
        resultSpy.wait(10000)
        Preferences.logonResponse(logonResponder.lastResult)
        tryCompare(shell.processNavigator, "depth", 1)
        tryCompare(BlockerHandler, "count", 0, 10000)
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    function init() {
        failOnWarning(/FindBar\.qml|ProcessItemRenderer\.qml|PageView\.qml|PageTitle\.qml/)
        Navigator.selectTab(Navigator.PageTab)
    }

    function showPage(id) {
        verify(Navigator.showNode(id, 0))
        tryVerify(() => shell.processNavigator.currentItem && shell.processNavigator.currentItem.currentPage === id, 10000)
        tryCompare(BlockerHandler, "count", 0)
        // A view sliding in takes no input yet.
        tryCompare(shell.processNavigator, "busy", false)
        const view = shell.processNavigator.currentItem
        waitForRendering(view)
        return view
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    // The column of the pager at index and the line its mark is on, or null.
    function markedLine(view, column) {
        const item = view.processList.itemAtIndex(column)
        if (!item)
            return null
        const mark = findChild(item, "foundMark")
        return mark && mark.visible ? mark.parent : null
    }

    function test_findsFromTheKeyboard() {
        // A page above another: Escape is the bar's, not the back key's.
        showPage(1000)
        verify(Navigator.openChild(1100))
        tryVerify(() => shell.processNavigator.currentItem.currentPage === 1100, 10000)
        tryCompare(shell.processNavigator, "busy", false)
        compare(shell.processNavigator.depth, 2)
        const view = shell.processNavigator.currentItem
        waitForRendering(view)
        const bar = view.findBar
        verify(!bar.visible)
        view.forceActiveFocus()
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(bar.opened)
        tryVerify(() => bar.field.activeFocus)

        typeText("order")
        compare(bar.statusLabel.text, "1 of 6")
        compare(bar.field.Accessible.description, "1 of 6")
        // The headline of column 3: in view, and marked.
        tryVerify(() => view.processList.itemAtIndex(3) && markedLine(view, 3) === view.processList.itemAtIndex(3).headline)
        verify(view.processList.indexAt(view.processList.contentX + 1, 1) === 3)

        keyClick(Qt.Key_Return)
        compare(bar.statusLabel.text, "2 of 6")
        tryVerify(() => markedLine(view, 3) === view.processList.itemAtIndex(3).infoDisplay)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Return)
        compare(bar.statusLabel.text, "4 of 6")
        tryVerify(() => markedLine(view, 3) && markedLine(view, 3).text.endsWith(" Create the sales order"))
        // Shift+Enter goes back.
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        compare(bar.statusLabel.text, "3 of 6")
        verify(markedLine(view, 3).text.includes("Compare order and offer"))
        // On to the last, in the next column, and round to the first.
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Return)
        compare(bar.statusLabel.text, "6 of 6")
        tryVerify(() => markedLine(view, 4) && markedLine(view, 4).text.endsWith(" Track the order in the ERP"))
        verify(!markedLine(view, 3))
        keyClick(Qt.Key_Return)
        compare(bar.statusLabel.text, "1 of 6")

        // Escape closes: no mark is left, and the page has the keyboard again.
        keyClick(Qt.Key_Escape)
        verify(!bar.opened)
        verify(!bar.visible)
        verify(!markedLine(view, 3))
        verify(!bar.field.activeFocus)
        compare(shell.processNavigator.depth, 2)
        compare(shell.processNavigator.currentItem, view)
        // The next Escape is the back key again.
        keyClick(Qt.Key_Escape)
        tryCompare(shell.processNavigator, "depth", 1)
    }

    function test_headerButtonAndButtons() {
        const view = showPage(1100)
        verify(view.findButton.visible)
        mouseClick(view.findButton)
        verify(view.findBar.opened)
        const bar = view.findBar
        bar.field.text = ""
        typeText("CRM")
        compare(bar.statusLabel.text, "1 of 2")
        tryVerify(() => markedLine(view, 0) && markedLine(view, 0).text.includes("Register the enquiry"))
        mouseClick(bar.nextButton)
        compare(bar.statusLabel.text, "2 of 2")
        tryVerify(() => markedLine(view, 1) && markedLine(view, 1).text.endsWith(" Record the requirements in the CRM"))
        mouseClick(bar.previousButton)
        compare(bar.statusLabel.text, "1 of 2")
        // The controls say what they are to a screen reader.
        compare(bar.previousButton.Accessible.name, qsTrId("FIND_PREVIOUS"))
        compare(bar.nextButton.Accessible.name, qsTrId("FIND_NEXT"))
        compare(bar.closeButton.Accessible.name, qsTrId("FIND_CLOSE"))
        compare(bar.field.Accessible.name, qsTrId("FIND_FIELD"))

        typeText("xyz")
        compare(bar.statusLabel.text, "No matches")
        verify(!bar.nextButton.enabled)
        verify(!bar.previousButton.enabled)
        verify(!markedLine(view, 0))
        mouseClick(bar.closeButton)
        verify(!bar.opened)
    }

    // A main page has nothing to find in: neither the button nor Ctrl+F opens the bar.
    function test_notOnAMainPage() {
        const view = showPage(1000)
        compare(view.state, "mainPageView")
        verify(!view.findButton.visible)
        view.forceActiveFocus()
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(!view.findBar.opened)
    }
}
