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

    Repeater {
        model: 3
        Rectangle {
            required property int index
            readonly property real grow: shadow.spread * (index + 1) / 3
            x: -grow
            y: -grow + shadow.drop
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            color: Theme.shadow
        }
    }
}
