import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The process column renderers on a real page of the demo server (1100, Sales & Customer Service);
// what a tapped link does, on that page in the real shell.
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

    HeadlineItemRenderer { id: headline; y: 680; width: 200; height: 100; iconWidth: 32; iconHeight: 32 }
    HeadlineItemRenderer { id: tile; x: 200; y: 680; width: 200; height: 100 }
    ConnectionCounter { id: imageServer }
    Favorite { id: star; x: 362; y: 10; width: 36; height: 36 }
    // Measures headlines the way the page view does, from the headline's own font and paddings.
    HeadlineHeights {
        id: metrics
        font: headline.labelDisplay.font
        lineHeight: headline.labelDisplay.lineHeight
        paddingLeft: headline.paddingLeft
        paddingRight: headline.basePaddingRight
        paddingTop: headline.paddingTop
        paddingBottom: headline.basePaddingBottom
        childrenPaddingBottom: headline.childrenPaddingBottom
        childrenPaddingRight: headline.childrenPaddingRight
    }

    TestCase {
        name: "Renderers"
        when: windowShown
        property var tree: null
        property var shell: null

        function initTestCase() {
            verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
            const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
            compare(component.status, Component.Ready, component.errorString())
            shell = component.createObject(null)
            verify(shell)
            waitForRendering(shell.contentItem)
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

        function cleanupTestCase() {
            shell.destroy()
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
            compare(column.bullets.count, columnNode(1).bullet.count)
        }

        function test_infoLineIsPlainText() {
            // Markup in an info text is shown as it stands; nothing in it is fetched.
            const node = columnNode(2)
            const before = node.info
            const markup = '<img src="http://127.0.0.1:' + imageServer.port + '/logo.png"> <b>Bold</b> &amp; more'
            node.info = markup
            column.setData(node)
            compare(column.infoDisplay.text, "Info: " + markup)
            waitForRendering(column)
            wait(300)
            compare(imageServer.connections, 0)
            compare(column.infoDisplay.textFormat, Text.PlainText)
            node.info = before
        }

        function test_headlineHeightsFromTextMetrics_data() {
            return [
                { tag: "one line", label: "Offer", width: 300 },
                { tag: "wrapped at word boundaries", label: "Technical clarification of the request", width: 200 },
                { tag: "a word longer than the line", label: "Industrialisationsverfahrensanweisung", width: 150 },
                { tag: "two paragraphs", label: "<p>Sales</p><p>Europe</p>", width: 300 },
                { tag: "empty", label: "", width: 300 },
                { tag: "narrower than the margins", label: "Order handling", width: 30 },
                { tag: "with children", label: "Production planning and control", width: 220, children: true },
            ]
        }

        function test_headlineHeightsFromTextMetrics(data) {
            // The page's own node has columns below it; a column has none.
            const node = data.children ? tree.node : columnNode(3)
            const before = node.rawLabel
            node.label = data.label
            headline.iconPosition = "bottom"
            headline.item = node
            headline.width = data.width
            metrics.width = data.width
            compare(headline.hasChildren, data.children === true)
            compare(metrics.tileHeight(node), headline.implicitHeight)
            node.label = before
            headline.width = 200
        }

        function test_tileLook() {
            // The page's node wears style 2 of the demo: outline #0B2545, a gradient from #13315C
            // to that colour brightened by 60 at 60 degrees.
            tile.item = tree.node
            verify(tile.tileStyle.valid)
            verify(tile.tileStyle.depth)
            waitForRendering(tile)
            const image = grabImage(tile)
            function near(c, r, g, b, tolerance) {
                return Math.abs(c.r * 255 - r) <= tolerance && Math.abs(c.g * 255 - g) <= tolerance
                    && Math.abs(c.b * 255 - b) <= tolerance
            }
            const centre = image.pixel(100, 50)
            verify(near(centre, 49, 79, 122, 3), "the gradient's middle at the centre: " + centre)
            const edge = image.pixel(100, 1)
            verify(near(edge, 11, 37, 69, 12), "the outline on the top edge: " + edge)
            const corner = image.pixel(0, 0)
            verify(corner.r > 0.9 && corner.g > 0.9, "nothing drawn outside the rounded corner: " + corner)
            // Lighter along the 60-degree line, from top left to bottom right.
            const early = image.pixel(50, 25), late = image.pixel(150, 75)
            verify(late.r > early.r + 0.1 && late.b > early.b + 0.1, early + " then " + late)
        }

        function test_iconDrawnFromItsSvg() {
            // The star fills its middle in the icon's colour and leaves its corners empty.
            waitForRendering(star)
            const image = grabImage(star)
            const middle = image.pixel(18, 19), corner = image.pixel(1, 1)
            const c = star.color
            verify(Math.abs(middle.r - c.r) < 0.02 && Math.abs(middle.g - c.g) < 0.02 && Math.abs(middle.b - c.b) < 0.02,
                   middle + " is not " + c)
            verify(corner.r > 0.9 && corner.g > 0.9 && corner.b > 0.9, "the corner is left empty: " + corner)
            compare(star.fill(Qt.rgba(1, 0, 0, 0.5)), 'fill="#ff0000" fill-opacity="0.5"')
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

        // A line that opens something is a finger's room tall (48 points); a plain one stays as
        // tight as its text.
        function test_linkLinesAreTouchTargets_data() {
            return [
                { tag: "web link", type: "http", target: true },
                { tag: "document", type: "linkfile", target: true },
                { tag: "plain text", type: "", target: false },
            ]
        }

        function test_linkLinesAreTouchTargets(data) {
            const bullet = data.type === "" ? columnNode(0).bullet.get(0) : bulletWithLink(data.type, "")
            verify(bullet)
            bulletLine.width = 360
            bulletLine.item = bullet
            verify(bulletLine.labelHeight > 0)
            if (data.target) {
                verify(bulletLine.shownHeight >= Units.dp(72), bulletLine.shownHeight)
                // The text sits in the middle of its room.
                compare(bulletLine.paddingTop, bulletLine.paddingBottom)
            } else {
                verify(bulletLine.shownHeight < Units.dp(72), bulletLine.shownHeight)
                compare(bulletLine.paddingTop, Units.dp(6))
            }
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

        // Page 1100 in the real shell at the column given, once it stands still there.
        function showColumn(column) {
            Navigator.showNode(1100, column)
            tryCompare(shell.processNavigator, "busy", false)
            const page = shell.processNavigator.currentItem
            tryCompare(page, "currentPage", 1100, 10000)
            tryCompare(BlockerHandler, "count", 0)
            const list = page.processList
            tryVerify(() => list.itemAtIndex(column) !== null && page.columnWidth > 0)
            tryCompare(list, "contentX", list.originX + column * (page.columnWidth + list.spacing))
            waitForRendering(shell.contentItem)
            return list.itemAtIndex(column)
        }

        // The bullet line of the column whose link is of the type and whose address holds part.
        function lineInColumn(column, type, part) {
            const bullets = column.bullets
            for (let i = 0; i < bullets.count; ++i) {
                const line = bullets.itemAtIndex(i)
                const l = line && line.item ? line.item.link : null
                if (l && l.type === type && String(l.status).indexOf(part) >= 0)
                    return line
            }
            return null
        }

        // Bullet lines of page 1100 tapped on the page tab: a web link goes to the system browser,
        // a link to this server's launch page (flex/Skarnel.php?start=1500) shows that page (fetched
        // under the blocker, as every page is), a document goes to the opener under the blocker.
        function test_openingLinks_data() {
            return [
                { tag: "web link: system browser", column: 0, type: "http", part: "erp.nordhavn", browser: true,
                  page: 1100 },
                { tag: "internal link: the node", column: 1, type: "http", part: "flex/Skarnel.php?start=1500",
                  browser: false, page: 1500, blocker: true },
                { tag: "document: the opener under a blocker", column: 2, type: "linkfile", part: "", browser: true,
                  page: 1100, blocker: true },
            ]
        }

        function test_openingLinks(data) {
            const line = lineInColumn(showColumn(data.column), data.type, data.part)
            verify(line, "column " + data.column + " of the demo page has such a bullet")
            compare(line.styleName, "linkBullet")
            const link = line.item.link
            browser.clear()
            let maxBlockers = 0
            const watch = function() { maxBlockers = Math.max(maxBlockers, BlockerHandler.count) }
            BlockerHandler.countChanged.connect(watch)
            mouseClick(line, Units.dp(10), line.height / 2)
            BlockerHandler.countChanged.disconnect(watch)
            compare(maxBlockers, data.blocker ? 1 : 0)
            compare(browser.urls.length, data.browser ? 1 : 0)
            if (data.browser)
                compare(browser.urls[0], decodeURI(data.blocker ? Preferences.getFileLink(link) : link.status))
            tryCompare(shell.processNavigator, "busy", false)
            compare(shell.tabBar.currentIndex, 0)
            compare(shell.processNavigator.depth, 1)
            const page = shell.processNavigator.currentItem
            tryCompare(page, "currentPage", data.page, 10000)
            compare(page.viewData, data.page)
            tryCompare(BlockerHandler, "count", 0)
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
            verify(bulletLine.labelHeight > 0)
            bulletLine.width = bulletLine.paddingLeft + bulletLine.paddingRight
            compare(bulletLine.labelHeight, 0)
            compare(bulletLine.shownHeight, bulletLine.paddingTop + bulletLine.paddingBottom)
            bulletLine.width = 360
            verify(bulletLine.labelHeight > 0)
        }

        function test_tileWithoutStyleDrawsNoFill() {
            headline.item = null
            verify(!headline.tileStyle.valid)
            compare(headline.textColor, headline.plainTextColor)
            headline.item = columnNode(0)
            verify(headline.tileStyle.valid)
        }
            // A tile of fixed size cuts a label too long for it with an ellipsis and shows it whole on
        // a long press; a label that fits is not cut and has nothing to show.
        function test_cutLabelShowsWholeOnLongPress() {
            tile.item = columnNode(1)
            tile.maximumLabelHeight = Qt.binding(function() { return tile.height - tile.paddingTop - tile.paddingBottom })
            verify(!tile.labelCut)
            const label = tile.label
            tile.label = label + " " + label + " " + label + " " + label + " " + label + " " + label
            verify(tile.labelCut)
            verify(tile.labelDisplay.height <= tile.height - tile.paddingTop - tile.paddingBottom)
            mousePress(tile, 50, 50)
            tryVerify(function() { return tile.ToolTip.visible }, 3000)
            mouseRelease(tile, 50, 50)
            compare(tile.ToolTip.toolTip.text, tile.label)
            tile.ToolTip.hide()
            tile.label = Qt.binding(function() { return tile.item && tile.item.label !== undefined ? tile.item.label : "" })
            tile.maximumLabelHeight = Infinity
            verify(!tile.labelCut)
        }
}
}
