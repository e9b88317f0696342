import QtQuick
import QtQuick.Controls
import Skarnel

// A process page's columns, side by side and paged one by one, with the dots that show which are
// in view. Every headline is as tall as the tallest of the page, the columns not built yet
// included; the first column in view is the position the next start returns to.
Item {
    id: pager
    required property PageViewController controller
    required property HeadlineItemRenderer headlinePrototype
    required property bool shown
    required property real sideMargin
    required property color selectionColor
    readonly property alias list: processList
    // Find on this page, while its bar is open: the columns show the line found.
    property PageFinder finder: null

    // The column of a navigation context comes into view.
    function showColumn(context) {
        if (typeof context === "number" && Number.isInteger(context) && processList.count > 0)
            processList.positionViewAtIndex(Math.max(0, Math.min(context, processList.count - 1)), ListView.Beginning)
    }

    // The column comes into view, unless it is in view already (find on this page): what is in
    // view then is the position the next start returns to, as after a flick.
    function revealColumn(index) {
        if (index < 0 || index >= processList.count)
            return
        processList.positionViewAtIndex(index, ListView.Contain)
        rememberColumn()
    }

    function firstColumnInView() {
        return processList.count > 0 ? Math.max(0, processList.indexAt(processList.contentX + 1, 1)) : 0
    }

    // Columns that change width can keep their old places in the list: they are laid out anew,
    // the first one in view kept there.
    function relayoutColumns() {
        if (processList.count === 0)
            return
        const first = Math.max(0, processList.indexAt(processList.contentX + 1, 1))
        const model = processList.model
        processList.model = null
        processList.model = model
        processList.positionViewAtIndex(first, ListView.Beginning)
    }

    function rememberColumn() {
        if (processList.count > 0)
            controller.columnInView(Math.max(0, processList.indexAt(processList.contentX + 1, 1)))
    }

    // The keyboard's move to a column's headline.
    function focusColumn(index) {
        if (index < 0 || index >= processList.count)
            return
        processList.positionViewAtIndex(index, ListView.Contain)
        const column = processList.itemAtIndex(index) as ProcessItemRenderer
        if (column)
            column.headline.forceActiveFocus(Qt.TabFocusReason)
        rememberColumn()
    }

    // Measured for all columns at once, after configuring the page or after a new column width
    // has started the page's maximum again.
    function raiseHeadlineHeights() {
        if (shown)
            controller.raiseMaxProcessChildHeight(headlineHeights.maximum)
    }

    HeadlineMeasure {
        id: headlineHeights
        prototype: pager.headlinePrototype
        nodes: pager.shown && pager.controller.children ? pager.controller.children : null
        width: pager.controller.columnWidth
        onInputsChanged: Qt.callLater(pager.raiseHeadlineHeights)
    }

    Connections {
        target: pager.controller
        // Emitted before the page is configured: the call comes after it.
        function onTreeChanged() { Qt.callLater(pager.raiseHeadlineHeights) }
        function onRelayoutRequested() { Qt.callLater(processList.forceLayout) }
        function onColumnWidthChanged() { pager.relayoutColumns() }
    }

    ListView {
        id: processList
        objectName: "processList"
        anchors.fill: parent
        anchors.leftMargin: pager.sideMargin / 2
        anchors.rightMargin: pager.sideMargin / 2
        visible: pager.shown
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.NoHighlightRange
        spacing: pager.controller.gap
        clip: true
        // Columns are built half a screen before they scroll into view and reused after.
        cacheBuffer: Math.max(0, width / 2)
        reuseItems: true
        model: pager.shown ? pager.controller.children : null
        ScrollBar.horizontal: PagedListScrollerSkin {}
        onWidthChanged: pager.controller.resize(width)
        onMovementEnded: pager.rememberColumn()
        Component.onCompleted: pager.controller.resize(width)
        delegate: ProcessItemRenderer {
            required property var modelData
            required property int index
            // The pager, through the view's attached property: qmllint 6.4 cannot follow its id
            // into the delegate.
            readonly property ProcessPager owner: ListView.view ? ListView.view.parent as ProcessPager : null
            headlineHeights: owner.controller
            finder: owner.finder
            columnIndex: index
            onItemClick: (label, index, node) => owner.controller.handleItemClick(node)
            // Left and Right go from column to column, wherever the focus is in it.
            Keys.onLeftPressed: owner.focusColumn(index - 1)
            Keys.onRightPressed: owner.focusColumn(index + 1)
            width: owner.controller.columnWidth
            height: ListView.view.height
            Component.onCompleted: setData(modelData)
            onModelDataChanged: setData(modelData)
        }
    }

    // Tab reaches the columns built beyond the edges too: the one it lands in comes into view.
    FocusFollower {
        view: processList
        enabled: pager.shown
        onFollowed: pager.rememberColumn()
        onLost: pager.focusColumn(Math.max(0, processList.indexAt(processList.contentX + 1, 1)))
    }

    PagedListSkin {
        id: pagedListSkin
        objectName: "pagedListSkin"
        anchors.fill: processList
        list: processList
        visible: processList.visible
        selectionColor: pager.selectionColor
        snapToItems: true
        onJumped: pager.rememberColumn()
    }
}
