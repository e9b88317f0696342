import QtQuick
import QtQuick.Controls
import Skarnel

// A main page's tiles, one per child node, each as tall as the tallest label needs (within most of
// the screen); the arrow keys go from tile to tile along the grid.
GridView {
    id: grid
    objectName: "mainPageList"
    required property PageViewController controller
    required property HeadlineItemRenderer headlinePrototype
    required property bool shown
    required property real sideMargin
    required property real minimumTileWidth
    required property real minimumTileHeight
    required property real tileSpacing

    // Two side by side at least on a phone, unless large text needs the whole width for a tile;
    // fewer where a label's longest word would not fit its tile and break in the middle.
    readonly property int columns: Math.max(1, Math.min(
        PageLayout.tileColumns(width, minimumTileWidth, Units.textScale > 1.25 ? 1 : 2),
        Math.floor(width / (tileHeights.minimumWidth + tileSpacing))))

    function focusTile(index) {
        if (index < 0 || index >= count)
            return
        positionViewAtIndex(index, GridView.Contain)
        // An Item: a cast to the inline component gives null in Qt 6.4.
        const cell = itemAtIndex(index)
        if (cell && cell.tile.takesFocus)
            cell.tile.forceActiveFocus(Qt.TabFocusReason)
    }

    // Tab reaches the tiles built below the bottom edge too: the one it lands on comes into view.
    FocusFollower {
        view: grid
        enabled: grid.shown
        onLost: grid.focusTile(Math.max(0, grid.indexAt(grid.contentX + 1, grid.contentY + 1)))
    }

    // The tiles measured as the headline renderer lays them out, at the grid's cell width.
    HeadlineMeasure {
        id: tileHeights
        prototype: grid.headlinePrototype
        nodes: grid.shown && grid.controller.children ? grid.controller.children : null
        width: grid.cellWidth - grid.tileSpacing
    }

    anchors.leftMargin: sideMargin - tileSpacing / 2
    anchors.rightMargin: sideMargin - tileSpacing / 2
    topMargin: tileSpacing
    bottomMargin: tileSpacing
    visible: shown
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    cellWidth: Math.floor(width / columns)
    // A label longer still ends in an ellipsis and shows whole on a long press.
    readonly property real tileHeight: Math.min(Math.max(minimumTileHeight, Math.ceil(tileHeights.maximum)),
                                                Math.max(minimumTileHeight, height * 0.6))
    // Below each tile: the gap, and room for the half of the marker that hangs out.
    cellHeight: tileHeight + tileSpacing + Units.dp(22)
    model: shown ? controller.children : null
    delegate: Cell {}

    // A tile in its cell. It reaches the grid through the view's attached property: qmllint 6.4
    // cannot follow an id from outside into a component.
    component Cell: Item {
        id: cell
        required property var modelData
        required property int index
        readonly property MainPageGrid view: GridView.view as MainPageGrid
        readonly property alias tile: tile
        width: view.cellWidth
        height: view.cellHeight
        Keys.onLeftPressed: view.focusTile(index - 1)
        Keys.onRightPressed: view.focusTile(index + 1)
        Keys.onUpPressed: view.focusTile(index - view.columns)
        Keys.onDownPressed: view.focusTile(index + view.columns)
        HeadlineItemRenderer {
            id: tile
            anchors.fill: parent
            anchors.leftMargin: cell.view.tileSpacing / 2
            anchors.rightMargin: cell.view.tileSpacing / 2
            anchors.bottomMargin: cell.view.tileSpacing + Units.dp(22)
            item: cell.modelData
            iconPosition: "bottom"
            maximumLabelHeight: height - paddingTop - paddingBottom
            onItemClick: (label, index, node) => cell.view.controller.handleItemClick(node)
        }
    }
}
