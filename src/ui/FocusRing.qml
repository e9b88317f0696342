import QtQuick
import Skarnel

// The ring that shows where the keyboard is: the focus ring's colour inside a halo of the ground's
// own, so that one of the two stands out (3:1 at least) from whatever lies next to them, the
// action bar and dark tiles included. Drawn inside the item it marks, so that neighbours and
// clipping lists never hide it.
Rectangle {
    id: ring
    property bool shown: false
    // The colour of the inner ring (the breadcrumb's on the action bar is the bar's text colour).
    property color ringColor: Theme.focusRing
    readonly property real lineWidth: Math.max(2, Units.dp(3))
    visible: shown
    color: "transparent"
    border.color: Theme.focusHalo
    border.width: lineWidth
    radius: Units.dp(6)
    z: 10

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.lineWidth
        color: "transparent"
        border.color: ring.ringColor
        border.width: ring.lineWidth
        radius: Math.max(0, ring.radius - ring.lineWidth)
    }
}
