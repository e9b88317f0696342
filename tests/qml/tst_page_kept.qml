import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A page from the server is written to the offline store only once it is shown: its view settled
// on the stack (the push transition over) and a frame drawn after that. The reply comes while
// the transition runs, so a store write after just any frame would come first.
TestCase {
    id: testCase
    name: "PageKept"
    when: windowShown

    TestServer { id: server }

    property var shell
    readonly property int target: 1200
    property int frames: 0
    // Synchronised while the target page showed settled; then the frame swapped after it.
    property bool settledSynced: false
    property int shownFrame: -1
    // shownFrame as it was when the store got the page (-2: not yet).
    property int keptAtShownFrame: -2
    property int keptAtFrame: -1

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1000, activeElement: 0 })
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function page() {
        return shell.processNavigator.currentItem
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    // The target page in front, its view active on its stack and its first tile or column built.
    function targetSettled() {
        const p = page()
        if (!p || p.currentPage !== target || p.StackView.status !== StackView.Active || shell.processNavigator.busy)
            return false
        const list = p.state === "mainPageView" ? p.mainPageList : p.processList
        return list.itemAtIndex(0) !== null
    }

    Connections {
        target: testCase.shell
        function onAfterSynchronizing() {
            if (!testCase.settledSynced && testCase.targetSettled())
                testCase.settledSynced = true
        }
        function onFrameSwapped() {
            ++testCase.frames
            if (testCase.settledSynced && testCase.shownFrame < 0)
                testCase.shownFrame = testCase.frames
        }
    }
    Connections {
        target: OfflinePages
        function onPageKept(nodeId) {
            if (nodeId === testCase.target && testCase.keptAtShownFrame === -2) {
                testCase.keptAtShownFrame = testCase.shownFrame
                testCase.keptAtFrame = testCase.frames
            }
        }
    }

    function test_keptAfterTheFrameThatShowsThePage() {
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        settle()
        tryCompare(page(), "currentPage", 1000, 10000)
        verify(!OfflinePages.hasStoredPage(target))
        const children = page().tree.node.node
        let tile = null
        for (let i = 0; i < children.count; ++i) {
            if (children.get(i).id === target)
                tile = children.get(i)
        }
        verify(tile)
        page().handleItemClick(tile)
        tryVerify(function() { return testCase.keptAtShownFrame !== -2 }, 15000, "the page was never kept")
        verify(keptAtShownFrame > 0, "kept at frame " + keptAtFrame + " before the page showed settled")
        verify(OfflinePages.hasStoredPage(target))
    }
}
