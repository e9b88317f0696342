import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The page view in the real shell against the demo server: logged on as DEMO / demo (start node
// 1000, the process map). What the page view asks of navigation is read off the shell's side of the
// Navigator, as the shell gets it.
Item {
    id: root
    width: 540
    height: 960

    TestServer { id: server }

    // Page views a test makes itself.
    Component {
        id: pageComponent
        PageView {}
    }

    CallResponder { id: logonResponder }
    SignalSpy { id: resultSpy; target: logonResponder; signalName: "result" }
    SignalSpy { id: shows; target: test.shell ? test.shell.navigation : null; signalName: "showNodeRequested" }

    TestCase {
        id: test
        name: "PageView"
        when: windowShown

        property var shell: null
        readonly property int startNode: 1000

        function initTestCase() {
            verify(TestPrefs.install("memory", "/nonexistent/login.xml"))
            verify(server.running, server.lastError)
            const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
            compare(component.status, Component.Ready, component.errorString())
            shell = component.createObject(null, { width: 360, height: 640 })
            verify(shell)
            waitForRendering(shell.contentItem)
            Preferences.url = server.baseUrl.toString()
            Preferences.reset()
            logonResponder.token = Preferences.sk.invoke("logon", ["DEMO", "demo", "demo"])
            resultSpy.wait(10000)
            Preferences.logonResponse(logonResponder.lastResult)
            compare(Preferences.startNode, startNode)
            // The start-node watch put up the start page.
            tryCompare(shell.processNavigator, "depth", 1)
            tryCompare(BlockerHandler, "count", 0, 10000)
        }

        function cleanupTestCase() {
            shell.destroy()
        }

        function init() {
            shell.width = 360
            shell.height = 640
            shell.processNavigator.clear(StackView.Immediate)
            Navigator.selectTab(Navigator.PageTab)
            // A page of the last test goes into the cache once a frame has shown it: emptied after.
            waitForRendering(shell.contentItem)
            wait(20)
            Preferences.sk.resetCache()
            server.resetCounters()
            shows.clear()
        }

        function cleanup() {
            // A page shown by the test's last step may still be on its way.
            tryCompare(BlockerHandler, "count", 0, 10000)
            tryCompare(shell.processNavigator, "busy", false)
            server.delayMs = 0
        }

        // What the shell was asked to show, in order.
        function calls() {
            return shows.signalArguments.map(a => ({ id: a[0], index: a[1], transition: a[2] }))
        }

        function push(data, context) {
            const props = { viewData: data }
            if (context !== undefined)
                props.navigationContext = context
            return shell.processNavigator.push(shell.pageViewComponent(), props, StackView.Immediate)
        }

        function waitForPage(view, id) {
            tryCompare(view, "currentPage", id, 10000)
            tryCompare(BlockerHandler, "count", 0)
        }

        function test_startNode() {
            const view = push(0)
            waitForPage(view, startNode)
            compare(Preferences.currentPage, startNode)
            compare(view.state, "mainPageView")
            verify(view.mainPageList.visible)
            verify(!view.processList.visible)
            compare(view.mainPageList.count, view.tree.node.node.count)
            verify(view.mainPageList.count > 3)
            compare(server.requestCount("getTree"), 1)
            compare(server.lastRequestArguments("getTree"), ["1000", "true"])
            // The same data again does nothing.
            view.viewData = 0
            view.controller.viewData = 0
            compare(server.requestCount("getTree"), 1)
            // Data that is no whole number is ignored too.
            view.controller.viewData = 2.5
            view.controller.viewData = "1100"
            view.controller.viewData = null
            compare(view.controller.viewData, 0)
            compare(view.currentPage, startNode)
            compare(server.requestCount("getTree"), 1)
        }

        function test_cachedPageWithoutRequestOrBlocker() {
            waitForPage(push(1100), 1100)
            // The page goes into the cache once it has been drawn.
            waitForRendering(shell.contentItem)
            wait(50)
            compare(server.requestCount("getTree"), 1)
            let maxBlockers = 0
            const watch = function() { maxBlockers = Math.max(maxBlockers, BlockerHandler.count) }
            BlockerHandler.countChanged.connect(watch)
            const again = push(1100)
            BlockerHandler.countChanged.disconnect(watch)
            // Shown at once, from the cache.
            compare(again.currentPage, 1100)
            compare(again.state, "processView")
            compare(maxBlockers, 0)
            compare(server.requestCount("getTree"), 1)
        }

        function test_retries_data() {
            return [
                { tag: "three faults, then the page", faults: 3, shown: true },
                { tag: "four faults: given up", faults: 4, shown: false },
            ]
        }

        function test_retries(data) {
            server.failNext("getTree", data.faults, "fault")
            const view = push(1200)
            compare(view.controller.loader.status, PageLoader.Loading)
            const responder = view.controller.loader.getTree
            const faults = createTemporaryObject(signalSpyComponent, test, { target: responder, signalName: "fault" })
            if (data.shown) {
                waitForPage(view, 1200)
                compare(view.controller.loader.status, PageLoader.Shown)
                compare(view.errorCount, 0)
                compare(view.lastId, 0)
                compare(faults.count, 3)
                compare(server.requestCount("getTree"), 4)
            } else {
                tryCompare(faults, "count", 4, 10000)
                tryCompare(BlockerHandler, "count", 0)
                compare(view.errorCount, 3)
                compare(view.currentPage, -1)
                // No fifth call went out: the responder holds no further call.
                verify(responder.token === null || responder.token.done)
                compare(server.requestCount("getTree"), 4)
                compare(view.processTitle, "")
                // Not an empty screen: why, and a Retry that asks again.
                const message = findChild(view, "pageMessage").textItem
                verify(message.visible)
                verify(message.text.startsWith("This page could not be loaded.\nThe server answered with an error: "),
                       message.text)
                compare(view.controller.loader.status, PageLoader.Failed)
                const retry = findChild(view, "pageMessage").actionButton
                verify(retry.visible)
                compare(retry.text, qsTrId("ACTION_RETRY"))
                mouseClick(retry)
                compare(view.controller.loader.status, PageLoader.Loading)
                verify(!message.visible)
                waitForPage(view, 1200)
                compare(view.controller.loader.status, PageLoader.Shown)
                verify(!retry.visible)
                verify(!message.visible)
                compare(server.requestCount("getTree"), 5)
            }
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }

        function test_paths_data() {
            return [
                { tag: "one entry", id: 1000, crumbs: [] },
                { tag: "three entries", id: 1210, crumbs: [[1000, "Nordhavn Components Process map"], [1200, null]] },
            ]
        }

        function test_paths(data) {
            const view = push(data.id)
            waitForPage(view, data.id)
            const path = Preferences.path
            compare(path.length, data.crumbs.length)
            compare(view.breadCrumbList.count, data.crumbs.length)
            const ids = view.tree.pathids.split("|")
            for (let i = 0; i < data.crumbs.length; ++i) {
                compare(path[i].id, data.crumbs[i][0])
                if (data.crumbs[i][1] !== null)
                    compare(path[i].label, data.crumbs[i][1])
                compare(String(path[i].id), ids[i])
            }
            // The title is a space and the page's own plain label, paragraphs joined by a space.
            const expected = " " + view.tree.node.label.replace(/\n/g, " ")
            compare(view.processTitle, expected)
            compare(view.titleLabel.text, expected.substring(1))
            compare(Preferences.currentPage, data.id)
        }

        function test_processPageWithoutColumnsShowsParent() {
            const view = push(1240)
            tryVerify(() => calls().length === 1, 10000)
            compare(calls()[0].id, 1200)
            // Index 0, and the page left, so that the parent shows that column.
            compare(calls()[0].index.index, 0)
            compare(calls()[0].index.column, 1240)
            compare(calls()[0].transition, Navigator.Push)
            tryCompare(shell.processNavigator, "depth", 1)
            waitForPage(shell.processNavigator.currentItem, 1200)
        }

        // The second visit finds the page in the cache: its fallback must not run inside the
        // replace that is making the view, nor may the first visit leave anything behind that
        // misdirects the next pages.
        function test_pageWithoutColumnsOnItsFirstAndCachedVisit() {
            failOnWarning(/cannot replace|cannot push|cannot pop/)
            for (const visit of ["first", "cached"]) {
                shows.clear()
                Navigator.showNode(1240)
                tryVerify(() => calls().length === 2, 10000, visit)
                compare(calls()[1].id, 1200, visit)
                compare(calls()[1].index.column, 1240, visit)
                tryCompare(shell.processNavigator, "busy", false)
                compare(shell.processNavigator.depth, 1, visit)
                waitForPage(shell.processNavigator.currentItem, 1200)
                compare(shell.processNavigator.currentItem.state, "mainPageView", visit)
            }
            compare(server.requestCount("getTree"), 2)
            // Afterwards: a process page opens at the column asked for, and the fallback still works.
            shows.clear()
            Navigator.showNode(1100, 2)
            tryCompare(shell.processNavigator, "busy", false)
            const page = shell.processNavigator.currentItem
            waitForPage(page, 1100)
            compare(page.controller.navigationContext, 2)
            compare(Preferences.activeElement, 2)
            Navigator.showNode(1240)
            tryVerify(() => calls().length === 3, 10000)
            compare(calls()[2].id, 1200)
            tryCompare(shell.processNavigator, "busy", false)
            waitForPage(shell.processNavigator.currentItem, 1200)
        }

        // A view that has left its stack (popped, or replaced by the shell) drops the reply to its
        // page request: it would record a page nobody sees and save it as the place to return to.
        function test_viewOffItsStackDropsItsReply_data() {
            return [ { tag: "popped" }, { tag: "replaced" } ]
        }

        function test_viewOffItsStackDropsItsReply(data) {
            waitForPage(push(1000), 1000)
            waitForPage(push(1100), 1100) // cached from now on
            shell.processNavigator.pop(null, StackView.Immediate)
            // The page back in front is the place to return to.
            compare(Number(TestPrefs.storedValue("currentPage")), 1000)
            server.delayMs = 400
            // Made by the test, so that the stack leaves it alive when it goes.
            const late = createTemporaryObject(pageComponent, root, { viewData: 1210 })
            shell.processNavigator.push(late, {}, StackView.Immediate)
            verify(late.onStack)
            if (data.tag === "popped") {
                shell.processNavigator.pop(StackView.Immediate)
            } else {
                Navigator.showNode(1100)
                waitForPage(shell.processNavigator.currentItem, 1100)
            }
            verify(!late.onStack)
            // Nothing covers the screen for an answer that will be thrown away.
            compare(BlockerHandler.count, 0)
            // The page in front: 1000 again after the pop, 1100 after the replace.
            const front = data.tag === "popped" ? 1000 : 1100
            compare(Number(TestPrefs.storedValue("currentPage")), front)
            const path = Preferences.path.map(e => e.id)
            wait(500)
            server.delayMs = 0
            compare(late.tree, null)
            compare(late.controller.loader.getTree.token, null)
            compare(Preferences.path.map(e => e.id), path)
            compare(path, data.tag === "popped" ? [] : [1000])
            compare(Number(TestPrefs.storedValue("currentPage")), front)
            compare(calls().length, data.tag === "popped" ? 0 : 1)
        }

        // The page below a popped one is on its stack throughout (the stack names its new depth
        // before its new current item): the page it asked for, still on its way, comes; the one
        // popped drops its own.
        function test_pageBelowAPoppedOneKeepsItsRequest() {
            server.delayMs = 500
            const below = push(1100)
            verify(below.onStack)
            verify(Navigator.openChild(1210))
            const top = shell.processNavigator.currentItem
            verify(top !== below)
            verify(below.onStack)
            verify(top.onStack)
            tryCompare(shell.processNavigator, "busy", false)
            shell.processNavigator.pop()
            verify(below.onStack)
            verify(!top.onStack)
            compare(top.controller.loader.getTree.token, null)
            tryCompare(shell.processNavigator, "busy", false)
            verify(below.onStack)
            waitForPage(below, 1100)
            compare(below.state, "processView")
        }

        // Back shows the page below again: the preferences hold it, at the column it shows, and
        // are saved, so that the next start returns there and not to the page that was popped.
        function test_backRecordsThePageBelow() {
            Preferences.rememberMe = true
            const below = push(1100, 3)
            waitForPage(below, 1100)
            compare(Preferences.activeElement, 3)
            verify(Navigator.openChild(1210))
            const top = shell.processNavigator.currentItem
            waitForPage(top, 1210)
            tryCompare(shell.processNavigator, "busy", false)
            compare(Preferences.currentPage, 1210)
            compare(Number(TestPrefs.storedValue("currentPage")), 1210)
            compare(Number(TestPrefs.storedValue("activeElement")), 0)

            verify(Navigator.goBack())
            tryCompare(shell.processNavigator, "busy", false)
            verify(shell.processNavigator.currentItem === below)
            compare(Preferences.currentPage, 1100)
            compare(Preferences.activeElement, 3)
            compare(Preferences.path.length, below.breadCrumbList.count)
            compare(Number(TestPrefs.storedValue("currentPage")), 1100)
            compare(Number(TestPrefs.storedValue("activeElement")), 3)
        }

        // A new page for a view starts its retries afresh.
        function test_retriesStartAgainForANewRequest() {
            server.failNext("getTree", 5, "fault")
            const view = push(1200)
            tryCompare(view, "errorCount", 3, 10000)
            tryCompare(BlockerHandler, "count", 0)
            compare(server.requestCount("getTree"), 4)
            view.viewData = 1210
            compare(view.errorCount, 0)
            waitForPage(view, 1210)
            compare(server.requestCount("getTree"), 6)
        }

        function test_columnWithoutChildrenOpensItsProcessPageThere() {
            // A search hit on a bullet names its column as the page: the process page opens on that column.
            const view = push(1104)
            tryVerify(() => calls().length === 1, 10000)
            compare(calls()[0].id, 1100)
            compare(calls()[0].index.column, 1104)
            tryCompare(shell.processNavigator, "depth", 1)
            const page = shell.processNavigator.currentItem
            waitForPage(page, 1100)
            const list = page.processList
            tryVerify(() => list.count === 6 && page.columnWidth > 0)
            tryCompare(list, "contentX", list.originX + 3 * (page.columnWidth + list.spacing))
            compare(Preferences.activeElement, 3)
        }

        function test_navigationContextScrollsToColumn() {
            const view = push(1100, 3)
            waitForPage(view, 1100)
            const list = view.processList
            tryVerify(() => list.count === 6 && view.columnWidth > 0)
            // On a phone one column fills the list; the fourth is the one in view.
            compare(view.columnWidth, list.width)
            tryCompare(list, "contentX", list.originX + 3 * (view.columnWidth + list.spacing))
            compare(list.indexAt(list.contentX + list.width / 2, 10), 3)
            // The breadcrumb shows its last entry.
            compare(view.breadCrumbList.count, 1)
            // The column in view is the position the next start returns to.
            compare(Preferences.activeElement, 3)
            compare(Number(TestPrefs.storedValue("activeElement")), 3)
            compare(Number(TestPrefs.storedValue("currentPage")), 1100)
            const skin = findChild(view, "pagedListSkin")
            skin.jump(0)
            tryCompare(list, "contentX", list.originX)
            compare(Preferences.activeElement, 0)
            compare(Number(TestPrefs.storedValue("activeElement")), 0)
        }

        function test_tappingANodePushes() {
            const view = push(0)
            waitForPage(view, startNode)
            const grid = view.mainPageList
            tryVerify(() => grid.itemAtIndex(1) !== null)
            // A tile whose node has no children: no marker, and a tap does nothing.
            const plain = grid.itemAtIndex(1).children[0]
            plain.item.node = null
            verify(!plain.hasChildren)
            verify(!plain.hasChildrenIcon.visible)
            mouseClick(plain, plain.width / 2, plain.height / 3)
            compare(shell.processNavigator.depth, 1)
            // A tile whose node has children wears the marker and opens the node's page. (The demo
            // server sends a page's children without theirs; give the tile a child list then.)
            const tile = grid.itemAtIndex(0).children[0]
            if (!tile.hasChildren)
                tile.item.node = view.tree.node.node
            verify(tile.hasChildren)
            verify(tile.hasChildrenIcon.visible)
            mouseClick(tile, tile.width / 2, tile.height / 3)
            tryCompare(shell.processNavigator, "depth", 2)
            const next = shell.processNavigator.currentItem
            compare(next.viewData, tile.item.id)
            compare(next.navigationContext, undefined)
            waitForPage(next, next.viewData)
        }

        // A page on its way, or one the server will not give, keeps the title and breadcrumb it
        // was opened with; the page area says that it is loading, or why it is empty.
        function test_pageOnItsWayKeepsTitleAndBreadcrumb_data() {
            return [
                { tag: "tile, slow server", from: 1000, by: "tile", faults: 0 },
                { tag: "tile, page refused", from: 1000, by: "tile", faults: 4 },
                { tag: "crumb, slow server", from: 1210, by: "crumb", faults: 0 },
            ]
        }

        function test_pageOnItsWayKeepsTitleAndBreadcrumb(data) {
            const view = push(data.from)
            waitForPage(view, data.from)
            let target, title, crumbs
            if (data.by === "tile") {
                const tile = view.mainPageList.itemAtIndex(0).children[0]
                if (!tile.hasChildren)
                    tile.item.node = view.tree.node.node
                target = tile
                title = tile.item.label.replace(/\n/g, " ").trim()
                crumbs = [view.titleLabel.text]
            } else {
                // The parent's crumb, at the end, where the list scrolls by itself.
                const list = view.breadCrumbList
                const last = list.count - 1
                tryVerify(() => list.itemAtIndex(last) !== null && list.itemAtIndex(last).width > 0 && !list.moving)
                waitForRendering(list)
                target = list.itemAtIndex(last)
                title = Preferences.path[last].label.trim()
                crumbs = Preferences.path.slice(0, last).map(e => e.label)
            }
            server.delayMs = 600
            if (data.faults > 0)
                server.failNext("getTree", data.faults, "fault")
            mouseClick(target, Math.min(target.width / 2, Units.dp(40)), target.height / 2)
            tryVerify(() => shell.processNavigator.currentItem !== view, 10000)
            const next = shell.processNavigator.currentItem
            compare(next.tree, null)
            compare(next.titleLabel.text, title)
            compare(next.breadCrumbList.count, crumbs.length)
            for (let i = 0; i < crumbs.length; ++i)
                compare(next.controller.breadcrumb[i].label, crumbs[i])
            const loading = findChild(next, "loadingState")
            const message = findChild(next, "pageMessage")
            verify(loading.visible, "the page area does not say that the page is coming")
            verify(!message.visible)
            if (data.faults === 0) {
                waitForPage(next, next.viewData)
                verify(!loading.visible)
            } else {
                tryVerify(() => message.visible, 15000)
                verify(!loading.visible)
                compare(message.actionButton.text, qsTrId("ACTION_RETRY"))
                compare(next.titleLabel.text, title)
                compare(next.breadCrumbList.count, crumbs.length)
            }
            server.delayMs = 0
        }

        function test_breadcrumbShowsNodeWithPop() {
            const view = push(1210)
            waitForPage(view, 1210)
            const list = view.breadCrumbList
            tryVerify(() => list.itemAtIndex(0) !== null)
            const crumb = list.itemAtIndex(0)
            tryVerify(() => crumb.width > 0 && crumb.x === 0)
            waitForRendering(list)
            // The list has scrolled to its last entry, the parent; tap the visible end of the first.
            mouseClick(crumb, crumb.width - Units.dp(20), list.height / 2)
            compare(calls().length, 1)
            compare(calls()[0].id, 1000)
            compare(calls()[0].index, 0)
            compare(calls()[0].transition, Navigator.Pop)
            compare(shell.processNavigator.depth, 1)
        }

        function test_reloadAsksAgain() {
            const view = push(0)
            waitForPage(view, startNode)
            compare(server.requestCount("getTree"), 1)
            view.pageReload()
            compare(calls().length, 1)
            compare(calls()[0].id, 0)
            compare(calls()[0].index, 0)
            compare(calls()[0].transition, Navigator.Reload)
            const next = shell.processNavigator.currentItem
            verify(next !== view)
            waitForPage(next, startNode)
            compare(server.requestCount("getTree"), 2)
        }

        function test_columnWidths_data() {
            return [
                { tag: "phone", width: 360, columns: 1 },
                { tag: "tablet", width: 1280, columns: 4 },
            ]
        }

        function test_columnWidths(data) {
            shell.width = data.width
            const view = push(1100)
            waitForPage(view, 1100)
            const list = view.processList
            tryVerify(() => list.width > 0)
            compare(view.columnWidth, PageLayout.columnWidth(list.width, view.minimumDisplayWidth, view.processGap))
            compare(PageLayout.columnCount(list.width, view.minimumDisplayWidth), data.columns)
        }

        function test_equalHeadlineHeights() {
            // Narrow enough that "Technical clarification" (the second column) takes two lines.
            shell.width = 200
            const view = push(1100)
            waitForPage(view, 1100)
            const list = view.processList
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(1) !== null)
            const first = list.itemAtIndex(0).headline
            const second = list.itemAtIndex(1).headline
            verify(second.implicitHeight > first.implicitHeight)
            tryCompare(view.controller, "maxProcessChildHeight", second.implicitHeight)
            compare(first.height, second.height)
            compare(first.height, second.implicitHeight)
            compare(view.controller.oldMaxProcessChildHeight, view.controller.maxProcessChildHeight)
            const tall = second.implicitHeight

            // A page pushed on top keeps a maximum of its own, and the page below keeps its own.
            const next = push(1210)
            waitForPage(next, 1210)
            tryVerify(() => next.controller.maxProcessChildHeight > 0)
            compare(view.controller.maxProcessChildHeight, tall)
            shell.processNavigator.pop(StackView.Immediate)
            compare(shell.processNavigator.currentItem, view)
            waitForRendering(view)
            compare(first.height, tall)
            compare(second.height, tall)

            // Wider columns: the headlines shrink to one line again.
            shell.width = 360
            tryVerify(() => list.itemAtIndex(1) !== null && list.itemAtIndex(1).headline.implicitHeight < tall)
            const wide = list.itemAtIndex(1).headline
            tryCompare(view.controller, "maxProcessChildHeight", wide.implicitHeight)
            compare(wide.height, wide.implicitHeight)
            compare(list.itemAtIndex(0).headline.height, wide.height)
        }

        function test_equalHeadlinesBeforeTheTallestColumnIsBuilt() {
            // At this width "Industrialisation", the sixth column of 1500, takes two lines and the
            // other headlines one; only the columns near the view are built.
            shell.width = 150
            const view = push(1500)
            waitForPage(view, 1500)
            const list = view.processList
            tryVerify(() => list.itemAtIndex(0) !== null)
            verify(list.itemAtIndex(5) === null, "the sixth column is not built yet")
            const first = list.itemAtIndex(0).headline
            waitForRendering(list)
            const shown = first.height
            list.positionViewAtIndex(5, ListView.Beginning)
            tryVerify(() => list.itemAtIndex(5) !== null)
            const tallest = list.itemAtIndex(5).headline
            verify(tallest.implicitHeight > first.implicitHeight)
            compare(shown, tallest.implicitHeight)
            compare(tallest.height, shown)
        }

        function test_menuKeyTogglesTabBar() {
            const view = push(0)
            waitForPage(view, startNode)
            shell.requestActivate()
            view.forceActiveFocus()
            verify(shell.tabBar.visible)
            keyClick(Qt.Key_Menu)
            compare(shell.tabBar.visible, false)
            keyClick(Qt.Key_Menu)
            compare(shell.tabBar.visible, true)
        }
    }
}
