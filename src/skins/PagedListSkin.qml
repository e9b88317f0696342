import QtQuick
import QtQuick.Controls
import Skarnel

// Dresses a paged list: a row of dots, one per item, with the dots of the items in view lit, over
// the list's top strip; a press or release on the row scrolls the list to the tapped place. The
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
        const length = PagedListMetrics.rowLength(itemCount, indicatorSize)
        const fraction = PagedListMetrics.jumpFraction(along, length, indicatorSize)
        const target = PagedListMetrics.jumpTarget(fraction, contentLength, viewLength)
        if (snapToItems && itemLength > 0) {
            list.positionViewAtIndex(Math.min(itemCount - 1, PagedListMetrics.roundHalfUp(target / itemLength)),
                                     ListView.Beginning)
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

    Item {
        id: pageIndicator
        objectName: "pageIndicator"
        readonly property real rowLength: PagedListMetrics.rowLength(skin.drawnCount, skin.indicatorSize)
        readonly property point position: PagedListMetrics.indicatorPosition(skin._isHorizontal, skin.width,
                                                                            skin.height, rowLength, skin.indicatorSize)
        x: position.x
        y: position.y
        width: skin._isHorizontal ? rowLength : skin.indicatorSize
        height: skin._isHorizontal ? skin.indicatorSize : rowLength

        Repeater {
            model: skin.drawnCount
            Rectangle {
                required property int index
                readonly property point centre: PagedListMetrics.dotCentre(index, skin.indicatorSize, skin._isHorizontal)
                readonly property bool lit: PagedListMetrics.isLit(index, skin.drawnFirst, skin.drawnVisible)
                readonly property real radius_: PagedListMetrics.dotRadius(skin.indicatorSize)
                x: centre.x - radius_
                y: centre.y - radius_
                width: radius_ * 2
                height: radius_ * 2
                radius: radius_
                // Lit: the selection colour, opaque; else black at a quarter (light) or its dark
                // theme counterpart, which shows on the dark ground.
                color: lit ? Theme.opaque(skin.selectionColor) : Theme.dotInactive
            }
        }

        MouseArea {
            anchors.fill: parent
            // The row is small: let a finger hit it from a little around it.
            anchors.margins: -Units.dp(6)
            onPressed: (mouse) => skin.jump(skin._isHorizontal ? mouse.x - Units.dp(6) : mouse.y - Units.dp(6))
            onReleased: (mouse) => skin.jump(skin._isHorizontal ? mouse.x - Units.dp(6) : mouse.y - Units.dp(6))
        }
    }

    Component.onCompleted: redraw()
}
