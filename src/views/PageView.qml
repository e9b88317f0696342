import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// One node of the documentation tree: a main page as a grid of tiles, or a process page as a row
// of columns paged one by one, with the breadcrumb in the action bar and the page's title above.
// What it does apart from drawing is its controller's; the parts it is drawn with are
// PageHeader, PageTitle, OfflineBanner, ProcessPager, MainPageGrid and PageStatus.
Page {
    id: view
    objectName: "pageView"

    // The node identifier (0: the user's start node) and the column to bring into view.
    property var viewData
    property var navigationContext
    // The title and breadcrumb to show until the page arrives (from the view it was opened from).
    property var placeholder

    readonly property alias controller: controller
    readonly property alias tree: controller.tree
    readonly property alias processTitle: controller.processTitle
    readonly property alias columnWidth: controller.columnWidth
    readonly property int errorCount: controller.loader.errorCount
    readonly property int lastId: controller.loader.lastId
    readonly property alias currentPage: controller.currentPage
    readonly property bool onStack: controller.stack.onStack
    readonly property alias breadCrumbList: pageHeader.breadCrumbList
    readonly property alias processList: pager.list
    readonly property alias mainPageList: grid
    readonly property alias titleLabel: pageTitle.titleLabel
    readonly property alias shareButton: pageTitle.shareButton
    readonly property alias findButton: pageTitle.findButton
    readonly property alias findBar: findBar
    readonly property alias finder: finder

    // Styles of the page.
    // Columns and tiles widen with large text, so that fewer stand side by side rather than
    // words being broken.
    readonly property real minimumDisplayWidth: Units.text(420)
    readonly property real processGap: Units.gapMedium
    readonly property real minimumTileWidth: Units.text(300)
    readonly property real minimumTileHeight: Units.dp(170)
    readonly property real tileSpacing: Units.gapLarge
    readonly property real sideMargin: Units.gapLarge
    readonly property color selectionColor: Material.accent

    state: controller.pageState
    states: [
        State { name: "processView" },
        State { name: "mainPageView" }
    ]

    focus: true
    // The page, named by its title for a screen reader (the page tab's name until it comes).
    Accessible.name: controller.processTitle.trim() !== "" ? controller.processTitle.trim() : qsTrId("TAB_PROCESS")

    // A headline tile's item-click: the tapped node's page goes on top.
    function handleItemClick(node) {
        controller.handleItemClick(node)
    }

    function pageReload() {
        controller.pageReload()
    }

    function showCorrectChild() {
        pageHeader.showLastCrumb()
        pager.showColumn(controller.navigationContext)
    }

    // The first column in view is remembered as the position to return to.
    function rememberColumn() {
        pager.rememberColumn()
    }

    PageViewController {
        id: controller
        minimumDisplayWidth: view.minimumDisplayWidth
        gap: view.processGap
        stack.item: view
        stack.index: view.StackView.index
        stack.depth: view.StackView.view ? view.StackView.view.depth : 0
        stack.currentItem: view.StackView.view ? view.StackView.view.currentItem : null
        stack.active: view.StackView.status === StackView.Active

        onShowCorrectChildRequested: Qt.callLater(view.showCorrectChild)
    }

    onViewDataChanged: if (viewReady) controller.viewData = viewData
    onNavigationContextChanged: controller.navigationContext = navigationContext
    property bool viewReady: false
    Component.onCompleted: {
        viewReady = true
        if (placeholder)
            controller.setPlaceholder(placeholder)
        controller.navigationContext = navigationContext
        controller.viewData = viewData
    }

    // Find on this page (a process page's): its lines are read when the bar opens.
    PageFinder {
        id: finder
        page: findBar.opened && view.state === "processView" && controller.tree ? controller.tree.node : null
        onCurrentChanged: if (current >= 0) pager.revealColumn(currentColumn)
    }
    function openFind() {
        if (view.state !== "processView" || controller.currentPage < 0)
            return
        if (!findBar.opened)
            finder.origin = pager.firstColumnInView()
        findBar.open()
    }
    Shortcut {
        // Ctrl stands for Command on a Mac.
        sequence: "Ctrl+F"
        enabled: view.visible && view.StackView.status === StackView.Active && view.state === "processView"
        onActivated: view.openFind()
    }

    // The headline tile whose font and paddings measure the columns' headlines and the tiles.
    HeadlineItemRenderer {
        id: headlinePrototype
        visible: false
    }

    header: PageHeader {
        id: pageHeader
        controller: controller
    }

    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitle {
            id: pageTitle
            Layout.fillWidth: true
            controller: controller
            sideMargin: view.sideMargin
            onFindRequested: view.openFind()
        }

        OfflineBanner {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            text: controller.loader.offlineBanner
            sideMargin: view.sideMargin
        }

        FindBar {
            id: findBar
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            finder: finder
            sideMargin: view.sideMargin
            onClosed: view.forceActiveFocus()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProcessPager {
                id: pager
                anchors.fill: parent
                controller: controller
                finder: findBar.opened ? finder : null
                headlinePrototype: headlinePrototype
                shown: view.state === "processView"
                sideMargin: view.sideMargin
                selectionColor: view.selectionColor
            }

            MainPageGrid {
                id: grid
                anchors.fill: parent
                controller: controller
                headlinePrototype: headlinePrototype
                shown: view.state === "mainPageView"
                sideMargin: view.sideMargin
                minimumTileWidth: view.minimumTileWidth
                minimumTileHeight: view.minimumTileHeight
                tileSpacing: view.tileSpacing
            }

            PageStatus {
                anchors.fill: parent
                controller: controller
                sideMargin: view.sideMargin
            }
        }
    }
}
