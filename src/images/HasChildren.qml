import QtQuick
import Skarnel

// Marker of a headline tile whose node has children: a chevron in a disc. Drawn as antialiased
// rectangles: the disc a circle, the chevron two strokes with round ends, which together are the
// 7-unit stroke "M 27 18 L 41 32 L 27 46" with round caps and a round join in a 64 x 64 view box.
// No layer, so every tile can wear one cheaply.
Item {
    id: icon
    property color color: Theme.text
    property color chevronColor: Theme.markerFill
    readonly property real viewBoxWidth: 64
    readonly property real viewBoxHeight: 64
    // View-box units to pixels: scaled, aspect kept and centred, to the size the icon is placed at.
    readonly property real drawingScale: Math.min(width / viewBoxWidth, height / viewBoxHeight)
    readonly property real originX: (width - viewBoxWidth * drawingScale) / 2
    readonly property real originY: (height - viewBoxHeight * drawingScale) / 2
    readonly property real strokeWidth: 7 * drawingScale

    implicitWidth: viewBoxWidth
    implicitHeight: viewBoxHeight

    Rectangle {
        x: icon.originX + 2 * icon.drawingScale
        y: icon.originY + 2 * icon.drawingScale
        width: 60 * icon.drawingScale
        height: width
        radius: width / 2
        color: icon.color
        antialiasing: true
    }

    // One stroke of the chevron, from (x1, y1) to (x2, y2) in view-box units; its parent is the
    // view box as placed and scaled.
    component Stroke: Rectangle {
        required property real x1
        required property real y1
        required property real x2
        required property real y2
        readonly property real unit: parent ? parent.width / 64 : 0
        readonly property real length: Math.hypot(x2 - x1, y2 - y1) * unit
        x: (x1 + x2) / 2 * unit - width / 2
        y: (y1 + y2) / 2 * unit - height / 2
        width: length + 7 * unit
        height: 7 * unit
        radius: height / 2
        rotation: Math.atan2(y2 - y1, x2 - x1) * 180 / Math.PI
        antialiasing: true
    }
    Item {
        x: icon.originX
        y: icon.originY
        width: icon.viewBoxWidth * icon.drawingScale
        height: icon.viewBoxHeight * icon.drawingScale
        Stroke { x1: 27; y1: 18; x2: 41; y2: 32; color: icon.chevronColor }
        Stroke { x1: 41; y1: 32; x2: 27; y2: 46; color: icon.chevronColor }
    }
}
