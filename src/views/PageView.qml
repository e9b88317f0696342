import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// One node of the documentation tree: a main page as a grid of tiles, or a process page as a row
// of columns paged one by one, with the breadcrumb in the action bar and the page's title above.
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
    readonly property alias breadCrumbList: breadCrumbList
    readonly property alias processList: processList
    readonly property alias mainPageList: mainPageList
    readonly property alias titleLabel: titleLabel
    readonly property alias shareButton: shareButton

    // Styles of the page.
    // Columns and tiles widen with large text, so that fewer stand side by side rather than
    // words being broken.
    readonly property real minimumDisplayWidth: Units.dp(420) * Units.textScale
    readonly property real processGap: Units.dp(12)
    readonly property real minimumTileWidth: Units.dp(300) * Units.textScale
    readonly property real minimumTileHeight: Units.dp(170)
    readonly property real tileSpacing: Units.dp(16)
    readonly property real sideMargin: Units.dp(18)
    readonly property color selectionColor: Material.accent

    state: controller.pageState
    states: [
        State { name: "processView" },
        State { name: "mainPageView" }
    ]

    focus: true

    // A headline tile's item-click: the tapped node's page goes on top.
    function handleItemClick(node) {
        controller.handleItemClick(node)
    }

    function pageReload() {
        controller.pageReload()
    }

    function showCorrectChild() {
        if (breadCrumbList.count > 0 && Preferences.path.length > 0)
            breadCrumbList.positionViewAtEnd()
        const context = controller.navigationContext
        if (typeof context === "number" && Number.isInteger(context) && processList.count > 0)
            processList.positionViewAtIndex(Math.max(0, Math.min(context, processList.count - 1)), ListView.Beginning)
    }

    function relayoutColumns() {
        if (processList.count === 0)
            return
        const first = Math.max(0, processList.indexAt(processList.contentX + 1, 1))
        const model = processList.model
        processList.model = null
        processList.model = model
        processList.positionViewAtIndex(first, ListView.Beginning)
    }

    // The first column in view is remembered as the position to return to.
    function rememberColumn() {
        if (processList.count > 0)
            controller.columnInView(Math.max(0, processList.indexAt(processList.contentX + 1, 1)))
    }

    // The keyboard's moves inside the page: to a column's headline, or to a tile of the grid.
    function focusColumn(index) {
        if (index < 0 || index >= processList.count)
            return
        processList.positionViewAtIndex(index, ListView.Contain)
        const column = processList.itemAtIndex(index)
        if (column)
            column.headline.forceActiveFocus(Qt.TabFocusReason)
        rememberColumn()
    }

    function focusTile(index) {
        if (index < 0 || index >= mainPageList.count)
            return
        mainPageList.positionViewAtIndex(index, GridView.Contain)
        const cell = mainPageList.itemAtIndex(index)
        if (cell && cell.children[0].takesFocus)
            cell.children[0].forceActiveFocus(Qt.TabFocusReason)
    }

    // Every headline of a process page is as tall as the tallest, including the columns not built
    // yet: measured for all columns at once, after configuring the page or a new column width has
    // started the page's maximum again.
    function raiseHeadlineHeights() {
        if (view.state === "processView")
            controller.raiseMaxProcessChildHeight(headlineHeights.maximum)
    }

    HeadlineItemRenderer {
        id: headlinePrototype
        visible: false
    }
    // Headline tiles measured from the headline's own font and paddings.
    component HeadlineMeasure: HeadlineHeights {
        required property Item prototype
        font: prototype.labelDisplay.font
        lineHeight: prototype.labelDisplay.lineHeight
        paddingLeft: prototype.paddingLeft
        paddingRight: prototype.paddingRight
        paddingTop: prototype.paddingTop
        paddingBottom: prototype.basePaddingBottom
        childrenPaddingBottom: prototype.childrenPaddingBottom
        childrenPaddingRight: prototype.childrenPaddingRight
    }
    HeadlineMeasure {
        id: headlineHeights
        prototype: headlinePrototype
        nodes: view.state === "processView" && controller.children ? controller.children : null
        width: controller.columnWidth
        onInputsChanged: Qt.callLater(view.raiseHeadlineHeights)
    }
    // The main page's tiles, measured the same way at the grid's cell width.
    HeadlineMeasure {
        id: tileHeights
        prototype: headlinePrototype
        nodes: view.state === "mainPageView" && controller.children ? controller.children : null
        width: mainPageList.cellWidth - view.tileSpacing
    }
    Connections {
        target: controller
        // Emitted before the page is configured: the call comes after it.
        function onTreeChanged() { Qt.callLater(view.raiseHeadlineHeights) }
    }

    PageViewController {
        id: controller
        minimumDisplayWidth: view.minimumDisplayWidth
        gap: view.processGap

        onShowCorrectChildRequested: Qt.callLater(view.showCorrectChild)
        onRelayoutRequested: Qt.callLater(processList.forceLayout)
        // Columns that change width can keep their old places in the list: lay the columns out
        // anew, keeping the first one in view.
        onColumnWidthChanged: view.relayoutColumns()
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

    // Popped or replaced: the view still lives through its exit transition, but what it would
    // do with a late reply belongs to a page nobody sees any more.
    readonly property bool onStack: {
        const stack = StackView.view
        if (!stack)
            return false
        // depth and currentItem change with every push, pop and replace.
        void stack.depth
        void stack.currentItem
        return StackView.index >= 0 && stack.get(StackView.index, StackView.DontLoad) === view
    }
    property bool wasOnStack: false
    onOnStackChanged: {
        if (onStack)
            wasOnStack = true
        else if (wasOnStack)
            controller.leaveStack()
    }
    StackView.onRemoved: controller.leaveStack()

    // Listeners on the page tab learn of the activation too.
    StackView.onActivated: {
        const stack = StackView.view
        if (stack && typeof stack.viewActivated === "function")
            stack.viewActivated(view)
        // Back online since this stored page was shown: the next look at it fetches it afresh.
        if (!OfflinePages.offline)
            controller.refreshStoredPage()
    }

    // The server answers again: the page in front is fetched afresh.
    Connections {
        target: OfflinePages
        function onServerBack() {
            if (view.StackView.status === StackView.Active)
                controller.refreshStoredPage()
        }
    }

    // The breadcrumb's text, for the height of the action bar.
    FontMetrics {
        id: crumbFont
        font.pixelSize: Units.dp(22) * Units.textScale
    }

    header: ToolBar {
        id: actionBar
        // Tall enough for crumbs of two lines, which large text makes of long labels.
        height: Math.max(Units.dp(84), Math.ceil(2 * crumbFont.height) + Units.dp(18))
        Material.foreground: Theme.onPrimary
        background: Rectangle { color: Theme.primary }

        ListView {
            id: breadCrumbList
            objectName: "breadCrumbList"
            anchors.fill: parent
            // Room for the shell's refresh button in the top-right corner.
            anchors.rightMargin: Units.dp(72)
            orientation: ListView.Horizontal
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: -1
            property int selectedIndex: -1
            model: controller.breadcrumb
            delegate: BreadCrumbItemRenderer {
                required property var modelData
                required property int index
                height: breadCrumbList.height
                label: modelData.label
                selected: index === breadCrumbList.selectedIndex
                onClicked: {
                    breadCrumbList.selectedIndex = index
                    controller.selectBreadcrumb(index)
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                x: Units.dp(18)
                visible: breadCrumbList.count === 0
                text: "Skarnel"
                color: Theme.onPrimary
                font.pixelSize: Units.dp(26) * Units.textScale
                font.bold: true
            }
        }
    }

    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: view.sideMargin
            Layout.rightMargin: view.sideMargin / 2
            Layout.topMargin: Units.dp(14)
            Layout.bottomMargin: Units.dp(10)
            spacing: Units.dp(12)

            Label {
                id: titleLabel
                objectName: "titleLabel"
                Layout.fillWidth: true
                // The title's leading blank would indent only its first line when it wraps.
                text: controller.processTitle.replace(/^ /, "")
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font.pixelSize: Units.dp(32) * Units.textScale
                font.bold: true
                color: Theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            // The launch link of this page: on the clipboard, and to the share sheet where there is one.
            Button {
                id: shareButton
                objectName: "shareButton"
                Layout.alignment: Qt.AlignTop
                visible: controller.currentPage > 0
                flat: true
                text: qsTrId("SHARE_PAGE")
                Accessible.name: qsTrId("SHARE_PAGE")
                onClicked: {
                    if (PageLinkSharer.share(Preferences.pageLink(controller.currentPage), titleLabel.text))
                        ToolTip.show(qsTrId("SHARE_COPIED"), 3000)
                }
            }
        }
        Rectangle {
            id: separator
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(1, Units.dp(2))
            color: Theme.separator
        }

        // A stored page, shown because the server cannot be reached.
        Rectangle {
            id: offlineBanner
            objectName: "offlineBanner"
            Layout.fillWidth: true
            Layout.preferredHeight: bannerText.implicitHeight + Units.dp(16)
            visible: controller.loader.offlineBanner !== ""
            color: Theme.warningSurface
            Label {
                id: bannerText
                objectName: "offlineBannerText"
                anchors.fill: parent
                anchors.leftMargin: view.sideMargin
                anchors.rightMargin: view.sideMargin
                verticalAlignment: Text.AlignVCenter
                text: controller.loader.offlineBanner
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.warningText
                font.pixelSize: Units.dp(22) * Units.textScale
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: processList
                objectName: "processList"
                anchors.fill: parent
                anchors.leftMargin: view.sideMargin / 2
                anchors.rightMargin: view.sideMargin / 2
                visible: view.state === "processView"
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                boundsBehavior: Flickable.StopAtBounds
                highlightRangeMode: ListView.NoHighlightRange
                spacing: controller.gap
                clip: true
                // Columns are built half a screen before they scroll into view and reused after.
                cacheBuffer: Math.max(0, width / 2)
                reuseItems: true
                model: view.state === "processView" ? controller.children : null
                ScrollBar.horizontal: PagedListScrollerSkin {}
                onWidthChanged: controller.resize(width)
                onMovementEnded: view.rememberColumn()
                Component.onCompleted: controller.resize(width)
                delegate: ProcessItemRenderer {
                    required property var modelData
                    required property int index
                    headlineHeights: controller
                    onItemClick: (label, index, node) => view.handleItemClick(node)
                    // Left and Right go from column to column, wherever the focus is in it.
                    Keys.onLeftPressed: view.focusColumn(index - 1)
                    Keys.onRightPressed: view.focusColumn(index + 1)
                    width: controller.columnWidth
                    height: processList.height
                    Component.onCompleted: setData(modelData)
                    onModelDataChanged: setData(modelData)
                }
            }

            PagedListSkin {
                id: pagedListSkin
                objectName: "pagedListSkin"
                anchors.fill: processList
                list: processList
                visible: processList.visible
                selectionColor: view.selectionColor
                snapToItems: true
                onJumped: view.rememberColumn()
            }

            GridView {
                id: mainPageList
                objectName: "mainPageList"
                // Two side by side at least on a phone, unless large text needs the whole width for a tile.
                readonly property int columns: PageLayout.tileColumns(width, view.minimumTileWidth, Units.textScale > 1.25 ? 1 : 2)
                anchors.fill: parent
                anchors.leftMargin: view.sideMargin - view.tileSpacing / 2
                anchors.rightMargin: view.sideMargin - view.tileSpacing / 2
                topMargin: view.tileSpacing
                bottomMargin: view.tileSpacing
                visible: view.state === "mainPageView"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                cellWidth: Math.floor(width / columns)
                // Every tile as tall as the tallest label needs, and no taller than most of the
                // screen; a label longer still ends in an ellipsis and shows whole on a long press.
                readonly property real tileHeight: Math.min(Math.max(view.minimumTileHeight, Math.ceil(tileHeights.maximum)),
                                                            Math.max(view.minimumTileHeight, height * 0.6))
                // Below each tile: the gap, and room for the half of the marker that hangs out.
                cellHeight: tileHeight + view.tileSpacing + Units.dp(22)
                model: view.state === "mainPageView" ? controller.children : null
                delegate: Item {
                    required property var modelData
                    required property int index
                    width: mainPageList.cellWidth
                    height: mainPageList.cellHeight
                    // The arrow keys go from tile to tile along the grid.
                    Keys.onLeftPressed: view.focusTile(index - 1)
                    Keys.onRightPressed: view.focusTile(index + 1)
                    Keys.onUpPressed: view.focusTile(index - mainPageList.columns)
                    Keys.onDownPressed: view.focusTile(index + mainPageList.columns)
                    HeadlineItemRenderer {
                        anchors.fill: parent
                        anchors.leftMargin: view.tileSpacing / 2
                        anchors.rightMargin: view.tileSpacing / 2
                        anchors.bottomMargin: view.tileSpacing + Units.dp(22)
                        item: modelData
                        iconPosition: "bottom"
                        maximumLabelHeight: height - paddingTop - paddingBottom
                        onItemClick: (label, index, node) => view.handleItemClick(node)
                    }
                }
            }

            // While the page is on its way: the title and breadcrumb are there already, and the
            // page area says that it is coming.
            ColumnLayout {
                id: loadingState
                objectName: "loadingState"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                visible: controller.loader.status === PageLoader.Loading && controller.currentPage < 0
                spacing: Units.dp(18)
                ProgressBar {
                    Layout.fillWidth: true
                    indeterminate: true
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: qsTrId("BUSY_LOADING")
                }
                Label {
                    objectName: "loadingText"
                    Layout.fillWidth: true
                    Layout.leftMargin: view.sideMargin
                    Layout.rightMargin: view.sideMargin
                    text: qsTrId("BUSY_LOADING")
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.mutedText
                    font.pixelSize: Units.dp(24) * Units.textScale
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // Why there is no page here, and what can be done about it.
            InlineMessage {
                id: pageMessage
                objectName: "pageMessage"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * view.sideMargin, Units.dp(900))
                readonly property int status: controller.loader.status
                visible: text !== ""
                tone: status === PageLoader.NoSession ? "notice" : "error"
                text: controller.loader.message
                actionText: status === PageLoader.Failed || status === PageLoader.NotStored ? qsTrId("ACTION_RETRY")
                          : status === PageLoader.NoSession ? qsTrId("LOGIN_LOGON") : ""
                onActionTriggered: {
                    if (status === PageLoader.NoSession)
                        Navigator.selectTab(Navigator.LoginTab)
                    else
                        controller.loader.retry()
                }
            }
        }
    }
}
