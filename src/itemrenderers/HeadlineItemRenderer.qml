import QtQuick
import QtQuick.Controls
import Skarnel

// A node tile: the tiles of a main page and the headline of a process column. A node with
// children wears the HasChildren marker and opens its page when tapped.
NodeItemRenderer {
    id: headline

    readonly property Treenode treenode: item as Treenode
    readonly property bool isTreenode: treenode !== null
    readonly property bool hasChildren: isTreenode && treenode.node !== null && treenode.node !== undefined
                                        && treenode.node.count > 0
    property real iconWidth: Units.dp(44)
    property real iconHeight: Units.dp(44)
    property string iconPosition: "bottom"
    readonly property alias hasChildrenIcon: hasChildrenIcon
    // Sent when a node with children is tapped; the column or the page's grid hands it to the page.
    signal itemClick(string label, var index, QtObject node)

    // With the marker below or to the right, the label keeps clear of its half inside the tile.
    readonly property real basePaddingBottom: Units.gapMedium
    readonly property real childrenPaddingBottom: iconPosition === "bottom" ? basePaddingBottom + iconHeight / 2
                                                                            : basePaddingBottom
    readonly property real basePaddingRight: Units.gapLarge
    readonly property real childrenPaddingRight: iconPosition === "right" ? basePaddingRight + iconWidth / 2
                                                                          : basePaddingRight
    paddingBottom: hasChildren ? childrenPaddingBottom : basePaddingBottom
    paddingRight: hasChildren ? childrenPaddingRight : basePaddingRight

    Accessible.role: hasChildren ? Accessible.Button : Accessible.StaticText
    Accessible.name: label
    // A tile that leads on is reached by Tab and opened by Enter or Space, or by a screen reader.
    property bool takesFocus: hasChildren
    activeFocusOnTab: takesFocus
    Accessible.focusable: takesFocus
    // Listed by the bus only while the role is a button: a tile that opens nothing offers no Press.
    function accessiblePressAction() { openNode() }
    Keys.onReturnPressed: openNode()
    Keys.onEnterPressed: openNode()
    Keys.onSpacePressed: openNode()
    // The shell draws the focus ring around it, so that no tile carries one of its own.
    readonly property bool showsFocusRing: true

    function openNode() {
        if (hasChildren)
            itemClick(treenode.label, treenode.index, treenode)
    }

    HasChildren {
        id: hasChildrenIcon
        readonly property var placement: TileMetrics.iconPlacement(headline.iconPosition, headline.width,
                                                                   headline.height, width, height)
        visible: headline.hasChildren
        width: headline.iconWidth
        height: headline.iconHeight
        transformOrigin: Item.TopLeft
        x: placement.moved ? placement.x : 0
        y: placement.moved ? placement.y : 0
        rotation: placement.rotation
        // The disc in the outline's colour, the chevron in whichever of black and white stands out.
        readonly property int discColor: headline.tileStyle.valid ? headline.tileStyle.lineColor : 0x4a4a4a
        color: TileMetrics.color(discColor)
        chevronColor: TileMetrics.color(TileMetrics.textColor(discColor))
    }

    // A label cut short shows whole when the finger stays on the tile.
    function showWholeLabel() {
        if (labelCut)
            ToolTip.show(label, 5000)
    }

    MouseArea {
        anchors.fill: parent
        // Without children the tap travels on to whatever lies below.
        onPressed: (mouse) => { mouse.accepted = headline.hasChildren || headline.labelCut }
        onClicked: headline.openNode()
        onPressAndHold: headline.showWholeLabel()
    }
}
