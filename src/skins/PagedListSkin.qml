import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skarnel

// Dresses a paged list: a row of dots, one per item, with the dots of the items in view lit, over
// the list's top strip; a press or release on the row scrolls the list to the tapped place, and
// each dot is a button of its own for the keyboard and screen readers ("Column 2 of 4"). The
// dots are redrawn when a drag ends, when the list's content changes and after a jump, not while
// the user drags; presses on the row are ignored while dragging.
Item {
    id: skin

    // The ListView being dressed; the skin lies over it.
    property ListView list: null
    property color selectionColor: Theme.accent
    // After a jump, settle on the nearest whole item instead of stopping between two.
    property bool snapToItems: false
    readonly property real indicatorSize: Units.dp(PagedListMetrics.indicatorSize(Units.densityClass))
    readonly property bool _isHorizontal: list !== null && list.orientation === ListView.Horizontal
    property bool _suspendPageIndicatorShortcut: false
    readonly property alias pageIndicator: pageIndicator
    // The list was scrolled by a press or release on the dots.
    signal jumped()

    // What the last drawing showed.
    property int drawnCount: 0
    property int drawnFirst: 0
    property int drawnVisible: 0

    readonly property real scrollPosition: !list ? 0 : (_isHorizontal ? list.contentX - list.originX
                                                                      : list.contentY - list.originY)
    readonly property real viewLength: !list ? 0 : (_isHorizontal ? list.width : list.height)
    readonly property real contentLength: !list ? 0 : (_isHorizontal ? list.contentWidth : list.contentHeight)
    readonly property int itemCount: list ? list.count : 0
    readonly property real itemLength: PagedListMetrics.itemLength(contentLength, itemCount)

    function redraw() {
        drawnCount = itemCount
        drawnVisible = PagedListMetrics.visibleItems(viewLength, itemLength)
        drawnFirst = PagedListMetrics.firstVisible(scrollPosition, itemLength)
    }

    function isLit(i) {
        return PagedListMetrics.isLit(i, drawnFirst, drawnVisible)
    }

    // A press or release at `along` pixels along the row.
    function jump(along) {
        if (!list || _suspendPageIndicatorShortcut)
            return
        const length = PagedListMetrics.rowLength(itemCount, pitch)
        const fraction = PagedListMetrics.jumpFraction(along, length, pitch)
        const target = PagedListMetrics.jumpTarget(fraction, contentLength, viewLength)
        if (snapToItems && itemLength > 0) {
            const visible = PagedListMetrics.visibleItems(viewLength, itemLength)
            list.positionViewAtIndex(PagedListMetrics.snappedFirst(along, pitch, itemCount, visible), ListView.Beginning)
        } else if (_isHorizontal) {
            list.contentX = target + list.originX
        } else {
            list.contentY = target + list.originY
        }
        redraw()
        jumped()
    }

    Connections {
        target: skin.list
        function onCountChanged() { skin.redraw() }
        function onContentWidthChanged() { if (!skin.list.moving) skin.redraw() }
        function onContentHeightChanged() { if (!skin.list.moving) skin.redraw() }
        function onWidthChanged() { if (!skin.list.moving) skin.redraw() }
        function onHeightChanged() { if (!skin.list.moving) skin.redraw() }
        // Positioned from code (a restored column, a jump): no drag involved.
        function onContentXChanged() { if (!skin.list.moving) skin.redraw() }
        function onContentYChanged() { if (!skin.list.moving) skin.redraw() }
        function onDraggingChanged() {
            if (skin.list.dragging) {
                skin._suspendPageIndicatorShortcut = true
            } else {
                skin.redraw()
                skin._suspendPageIndicatorShortcut = false
            }
        }
        function onMovementEnded() { skin.redraw() }
    }

    // Brings one item into view, as from its dot (keyboard, screen reader, the "n / m" buttons).
    function showItem(index) {
        if (!list || itemCount === 0)
            return
        list.positionViewAtIndex(Math.max(0, Math.min(itemCount - 1, index)), ListView.Beginning)
        redraw()
        jumped()
    }

    function focusDot(index) {
        const dot = dotRepeater.itemAt(Math.max(0, Math.min(drawnCount - 1, index)))
        if (dot)
            dot.forceActiveFocus(Qt.TabFocusReason)
    }

    // Each dot is a finger's room (48 points) across the row, and as wide while the row has room;
    // with more items than fit even at the dot's own size, the row says "n / m" instead.
    readonly property real targetSize: Units.dp(PagedListMetrics.targetSize())
    readonly property real pitch: PagedListMetrics.dotPitch(drawnCount, _isHorizontal ? width : height,
                                                            indicatorSize, targetSize)
    readonly property bool compact: drawnCount > 0 && pitch === 0

    Item {
        id: pageIndicator
        objectName: "pageIndicator"
        readonly property real rowLength: skin.compact ? 3 * skin.targetSize
                                                       : PagedListMetrics.rowLength(skin.drawnCount, skin.pitch)
        x: skin._isHorizontal ? Math.floor((skin.width - rowLength) / 2) : Math.floor(skin.width - skin.targetSize)
        y: skin._isHorizontal ? 0 : Math.floor((skin.height - rowLength) / 2)
        width: skin._isHorizontal ? rowLength : skin.targetSize
        height: skin._isHorizontal ? skin.targetSize : rowLength

        MouseArea {
            anchors.fill: parent
            enabled: !skin.compact
            onPressed: (mouse) => skin.jump(skin._isHorizontal ? mouse.x : mouse.y)
            onReleased: (mouse) => skin.jump(skin._isHorizontal ? mouse.x : mouse.y)
        }

        Repeater {
            id: dotRepeater
            // One entry a dot, each the skin it belongs to: a Repeater's delegate has no attached
            // view, and qmllint 6.4 cannot follow the skin's id into it.
            model: skin.compact ? 0 : new Array(skin.drawnCount).fill(skin)
            // The dot's target: reached by Tab (the first lit one), the others by the arrow keys.
            Item {
                id: target
                required property int index
                required property PagedListSkin modelData
                readonly property PagedListSkin skin: modelData
                readonly property bool lit: PagedListMetrics.isLit(index, skin.drawnFirst, skin.drawnVisible)
                readonly property alias dot: dot
                readonly property bool showsFocusRing: true
                x: skin._isHorizontal ? index * skin.pitch : 0
                y: skin._isHorizontal ? 0 : index * skin.pitch
                width: skin._isHorizontal ? skin.pitch : skin.targetSize
                height: skin._isHorizontal ? skin.targetSize : skin.pitch
                activeFocusOnTab: index === Math.min(skin.drawnFirst, skin.drawnCount - 1)
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId("PAGE_DOT").arg(index + 1).arg(skin.drawnCount)
                Accessible.focusable: true
                Accessible.selected: lit
                function accessiblePressAction() { skin.showItem(index) }
                Keys.onReturnPressed: skin.showItem(index)
                Keys.onEnterPressed: skin.showItem(index)
                Keys.onSpacePressed: skin.showItem(index)
                Keys.onLeftPressed: if (skin._isHorizontal) skin.focusDot(index - 1)
                Keys.onRightPressed: if (skin._isHorizontal) skin.focusDot(index + 1)
                Keys.onUpPressed: if (!skin._isHorizontal) skin.focusDot(index - 1)
                Keys.onDownPressed: if (!skin._isHorizontal) skin.focusDot(index + 1)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                        skin.focusDot(event.key === Qt.Key_Home ? 0 : skin.drawnCount - 1)
                        event.accepted = true
                    }
                }

                Rectangle {
                    id: dot
                    readonly property real radius_: PagedListMetrics.dotRadius(target.skin.indicatorSize)
                    anchors.centerIn: parent
                    width: radius_ * 2
                    height: radius_ * 2
                    radius: radius_
                    // Lit: the selection colour, opaque; else black at a quarter (light) or its dark
                    // theme counterpart, which shows on the dark ground.
                    color: target.lit ? Theme.opaque(target.skin.selectionColor) : Theme.dotInactive
                }
            }
        }

        // Too many items for dots: where the view is, out of how many, and a step either way.
        Row {
            id: compactRow
            objectName: "pageCounter"
            visible: skin.compact
            anchors.centerIn: parent
            component Step: ToolButton {
                font.pixelSize: Units.text(30)
                Material.foreground: Theme.text
                Accessible.name: text
                function accessiblePressAction() { clicked() }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Step {
                objectName: "previousColumn"
                width: skin.targetSize
                height: skin.targetSize
                text: "\u2039"
                Accessible.name: qsTrId("PAGE_PREVIOUS_COLUMN")
                enabled: skin.drawnFirst > 0
                onClicked: skin.showItem(skin.drawnFirst - 1)
            }
            Label {
                objectName: "pageCounterText"
                width: skin.targetSize
                height: skin.targetSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: qsTrId("PAGE_DOTS_COUNT").arg(skin.drawnFirst + 1).arg(skin.drawnCount)
                textFormat: Text.PlainText
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTrId("PAGE_DOT").arg(skin.drawnFirst + 1).arg(skin.drawnCount)
            }
            Step {
                objectName: "nextColumn"
                width: skin.targetSize
                height: skin.targetSize
                text: "\u203a"
                Accessible.name: qsTrId("PAGE_NEXT_COLUMN")
                enabled: skin.drawnFirst + skin.drawnVisible < skin.drawnCount
                onClicked: skin.showItem(skin.drawnFirst + 1)
            }
        }
    }

    Component.onCompleted: redraw()
}
