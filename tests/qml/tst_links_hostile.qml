import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A page whose links name every kind of address a server might send, tapped in the real shell:
// web and mail links reach the system's opener as they are; file:, javascript: and ssh: links
// never do, are drawn as links that cannot be opened, and a tap says why in one line; the link
// into the server's own web client still shows its page.
TestCase {
    id: testCase
    name: "HostileLinks"
    when: windowShown

    TestServer {
        id: server
        contentFile: String(Qt.resolvedUrl("../data/links/content.xml")).replace(/^file:\/\//, "")
    }
    CallResponder { id: responder }
    SignalSpy { id: resultSpy; target: responder; signalName: "result" }
    UrlSink { id: system }

    property var shell: null

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 720, height: 1280 })
        verify(shell)
        waitForRendering(shell.contentItem)
        Preferences.url = server.baseUrl.toString()
        Preferences.reset()
        responder.token = Preferences.sk.invoke("logon", ["LNK", "anna", "Anemone-7"])
        resultSpy.wait(10000)
        Preferences.logonResponse(responder.lastResult)
        compare(Preferences.startNode, 100)
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    function column() {
        Navigator.showNode(100, 0)
        tryCompare(shell.processNavigator, "busy", false)
        const page = shell.processNavigator.currentItem
        tryCompare(page, "currentPage", 100, 10000)
        tryCompare(BlockerHandler, "count", 0)
        const list = page.processList
        tryVerify(() => list.itemAtIndex(0) !== null && page.columnWidth > 0)
        waitForRendering(shell.contentItem)
        return list.itemAtIndex(0)
    }

    function bulletLine(col, label) {
        const bullets = col.bullets
        for (let i = 0; i < bullets.count; ++i) {
            const line = bullets.itemAtIndex(i)
            if (line && line.label.indexOf(label) >= 0)
                return line
        }
        return null
    }

    function tap(line) {
        mouseClick(line, Units.dp(10), line.height / 2)
    }

    function test_webLinks_data() {
        return [
            { tag: "https opens", label: "Handbook", opened: "https://www.example.org/handbook" },
            { tag: "mailto opens", label: "Write to quality", opened: "mailto:quality@links.example" },
            { tag: "file: is refused", label: "Password file", scheme: "file" },
            { tag: "javascript: is refused", label: "Script", scheme: "javascript" },
            { tag: "ssh: is refused", label: "Shell", scheme: "ssh" },
        ]
    }

    function test_webLinks(data) {
        const line = bulletLine(column(), data.label)
        verify(line, "the page has a bullet line " + data.label)
        system.clear()
        line.ToolTip.hide()
        tap(line)
        if (data.opened) {
            compare(line.styleName, "linkBullet")
            compare(line.font.underline, true)
            compare(system.urls, [data.opened])
            verify(!line.ToolTip.visible)
            return
        }
        // Nothing reached the system, and the page stays.
        wait(50)
        compare(system.urls, [])
        compare(shell.processNavigator.currentItem.currentPage, 100)
        // Drawn as a link that cannot be opened: muted, not underlined, said so to a screen reader.
        compare(line.styleName, "closedLinkBullet")
        compare(line.font.underline, false)
        verify(Qt.colorEqual(line.color, Theme.mutedText))
        const why = "Only web and e-mail links open here; this one is a “" + data.scheme + ":” link."
        compare(line.Accessible.description, why)
        tryCompare(line.ToolTip, "visible", true)
        compare(line.ToolTip.toolTip.text, why)
        line.ToolTip.hide()
    }

    // The column's own link line carries a file: link: refused as the bullet lines are.
    function test_linkLineOfTheColumn() {
        const col = column()
        const linkLine = col.linkDisplay
        verify(linkLine.visible)
        system.clear()
        mouseClick(linkLine, Units.dp(10), linkLine.height / 2)
        wait(50)
        compare(system.urls, [])
        tryCompare(linkLine.ToolTip, "visible", true)
        compare(linkLine.ToolTip.toolTip.text, "Only web and e-mail links open here; this one is a “file:” link.")
        compare(linkLine.styleName, "closedLinkBullet")
        linkLine.ToolTip.hide()
    }

    // A link into the server's own web client shows its page; the system sees nothing of it.
    function test_internalLinkStillShowsItsPage() {
        const line = bulletLine(column(), "This page again")
        verify(line)
        compare(line.styleName, "linkBullet")
        system.clear()
        tap(line)
        tryCompare(shell.processNavigator, "busy", false)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 100, 10000)
        compare(shell.processNavigator.depth, 1)
        compare(system.urls, [])
    }
}
