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
    UrlSink { id: browser }

    // A stand-in for the shell that records the nodes it is asked to show.
    Component {
        id: shellComponent
        ApplicationWindow {
            width: 360
            height: 200
            visible: true
            property var shown: []
            function showNode(id, index, transition) { shown.push([id, index, transition]) }
            property alias line: windowLine
            BulletItemRenderer { id: windowLine; width: 340 }
        }
    }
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

        function bulletWithLink(type, labelPart) {
            for (let c = 0; c < tree.node.node.count; ++c) {
                const bullets = columnNode(c).bullet
                for (let b = 0; b < bullets.count; ++b) {
                    const l = bullets.get(b).link
                    if (l && l.type === type && (!labelPart || String(l.status).indexOf(labelPart) >= 0))
                        return bullets.get(b)
                }
            }
            return null
        }

        function test_openingLinks_data() {
            return [
                { tag: "web link: system browser", type: "http", part: "erp.nordhavn", browser: true, node: -1 },
                { tag: "internal link: the node", type: "http", part: "flex/Skarnel.php", browser: false, node: 1500 },
                { tag: "document: the opener under a blocker", type: "linkfile", part: "", browser: true, node: -1,
                  blocker: true },
            ]
        }

        function test_openingLinks(data) {
            const shell = createTemporaryObject(shellComponent, root)
            waitForRendering(shell.contentItem)
            const bullet = bulletWithLink(data.type, data.part)
            verify(bullet, "the demo page has such a bullet")
            shell.line.item = bullet
            compare(shell.line.styleName, "linkBullet")
            browser.clear()
            let maxBlockers = 0
            const watch = function() { maxBlockers = Math.max(maxBlockers, BlockerHandler.count) }
            BlockerHandler.countChanged.connect(watch)
            mouseClick(shell.line, 10, shell.line.height / 2)
            BlockerHandler.countChanged.disconnect(watch)
            compare(BlockerHandler.count, 0)
            compare(maxBlockers, data.blocker ? 1 : 0)
            compare(browser.urls.length, data.browser ? 1 : 0)
            if (data.browser)
                compare(browser.urls[0], decodeURI(data.blocker ? Preferences.getFileLink(bullet.link) : bullet.link.status))
            compare(shell.shown.length, data.node >= 0 ? 1 : 0)
            if (data.node >= 0) {
                compare(shell.shown[0][0], data.node)
                compare(shell.shown[0][1], 0)
            }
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

        function test_toggleMultiline() {
            headline.item = columnNode(1)
            const text = headline.labelDisplay.text
            compare(headline.labelDisplay.wrapMode, Text.Wrap)
            headline.toggleMultiline()
            compare(headline.isMultiline, false)
            compare(headline.labelDisplay.wrapMode, Text.NoWrap)
            headline.toggleMultiline()
            compare(headline.labelDisplay.wrapMode, Text.Wrap)
            compare(headline.labelDisplay.text, text)
        }

        function test_narrowerThanItsMargins() {
            bulletLine.item = columnNode(0).bullet.get(0)
            verify(bulletLine.labelDisplay.height > 0)
            bulletLine.width = bulletLine.paddingLeft + bulletLine.paddingRight
            compare(bulletLine.labelDisplay.height, 0)
            compare(bulletLine.implicitHeight, bulletLine.paddingTop + bulletLine.paddingBottom)
            bulletLine.width = 360
            verify(bulletLine.labelDisplay.height > 0)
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
