import QtQuick
import Skarnel

// The ring that shows where the keyboard is: drawn inside the item it marks, so that neighbours
// and clipping lists never hide it.
Rectangle {
    property bool shown: false
    visible: shown
    color: "transparent"
    border.color: Theme.focusRing
    border.width: Math.max(2, Units.dp(4))
    radius: Units.dp(6)
    z: 10
}
