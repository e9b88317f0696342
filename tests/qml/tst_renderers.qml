import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The process column renderers on a real page of the demo server (1100, Sales & Customer Service).
Item {
    id: root
    width: 400
    height: 800

    TestServer { id: server }
    CallResponder { id: responder }
    SignalSpy { id: resultSpy; target: responder; signalName: "result" }

    ProcessItemRenderer { id: column; width: 360; height: 600 }
    BulletItemRenderer { id: bulletLine; y: 620; width: 360 }
    HeadlineItemRenderer { id: headline; y: 680; width: 200; height: 100; iconWidth: 32; iconHeight: 32 }

    TestCase {
        name: "Renderers"
        when: windowShown
        property var tree: null

        function initTestCase() {
            verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
            Preferences.url = server.baseUrl.toString()
            Preferences.reset()
            responder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
            resultSpy.wait(10000)
            Preferences.logonResponse(responder.lastResult)
            resultSpy.clear()
            responder.token = Preferences.sk.invoke("getTree", [1100, true])
            resultSpy.wait(10000)
            tree = responder.lastResult
            verify(tree && tree.node)
        }

        function columnNode(i) {
            return tree.node.node.get(i)
        }

        function test_activeLinkIsTheLastOpenable() {
            // The page's own node links a "file" and then an "http" link: the web link wins.
            column.setData(tree.node)
            verify(column.activeLink)
            compare(column.activeLink.type, "http")
            compare(column.linkDisplay.label, "Link: " + column.activeLink.label)
            verify(column.linkDisplay.visible)
            compare(column.linkDisplay.styleName, "linkBullet")
            // A column without links of its own hides the link line.
            column.setData(columnNode(0))
            compare(column.activeLink, null)
            verify(!column.linkDisplay.visible)
        }

        function test_infoLineFromTheCurrentNode() {
            column.setData(columnNode(0))
            compare(column.infoDisplay.label, "Info: " + columnNode(0).info)
            verify(column.infoDisplay.visible)
            column.setData(columnNode(1))
            compare(column.infoDisplay.label, "Info: " + columnNode(1).info)
            // Anything but a Treenode leaves the column as it was.
            column.setData("not a node")
            compare(column.treeNode, columnNode(1))
            compare(column.bullets.children.length - 1, columnNode(1).bullet.count)
        }

        function test_reusedBulletLosesLinkStyle() {
            const enquiry = columnNode(0)
            const linked = enquiry.bullet.get(1)
            const plain = enquiry.bullet.get(0)
            verify(linked.link && linked.link.type === "http")
            bulletLine.item = linked
            compare(bulletLine.styleName, "linkBullet")
            compare(bulletLine.filename, linked.link.label)
            verify(bulletLine.linkToOpen !== null)
            bulletLine.item = plain
            compare(bulletLine.styleName, "")
            compare(bulletLine.filename, "")
            compare(bulletLine.linkToOpen, null)
            compare(bulletLine.label, plain.label)
        }

        function test_iconPlacement_data() {
            return [
                { tag: "bottom", position: "bottom", x: 84, y: 84, rotation: 0 },
                { tag: "right", position: "right", x: 184, y: 34, rotation: 30 },
            ]
        }

        function test_iconPlacement(data) {
            headline.iconPosition = data.position
            const icon = headline.hasChildrenIcon
            compare(icon.x, data.x)
            compare(icon.y, data.y)
            compare(icon.rotation, data.rotation)
            compare(icon.width, 32)
        }

        function test_tileWithoutStyleDrawsNoFill() {
            headline.item = null
            verify(!headline.tileStyle.valid)
            compare(headline.textColor, headline.plainTextColor)
            headline.item = columnNode(0)
            verify(headline.tileStyle.valid)
        }
    }
}
