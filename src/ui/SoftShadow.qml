import QtQuick
import Skarnel

// The shadow of a raised surface, to go inside its background with a negative z: a few
// translucent rounded rectangles a little larger than the surface and a little lower. No layer
// and no shader of its own: Material's elevation renders every raised item into two layers,
// which costs the first frame a render pass and shader compilations for each.
Item {
    id: shadow
    property real radius: 0
    // How far the shadow reaches past the surface's edge, and how much lower it falls.
    property real spread: Units.dp(3)
    property real drop: Units.dp(1.5)

    anchors.fill: parent
    z: -1

    // One of the rectangles, `grow` beyond the surface (its parent) on each side and `drop` lower.
    component Ring: Rectangle {
        required property real grow
        required property real drop
        required property real surfaceRadius
        x: -grow
        y: -grow + drop
        width: (parent ? parent.width : 0) + 2 * grow
        height: (parent ? parent.height : 0) + 2 * grow
        radius: surfaceRadius + grow
        color: Theme.shadow
    }
    Ring { grow: shadow.spread / 3; drop: shadow.drop; surfaceRadius: shadow.radius }
    Ring { grow: shadow.spread * 2 / 3; drop: shadow.drop; surfaceRadius: shadow.radius }
    Ring { grow: shadow.spread; drop: shadow.drop; surfaceRadius: shadow.radius }
}
