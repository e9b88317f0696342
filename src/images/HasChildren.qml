import QtQuick
import QtQuick.Shapes

// Marker of a headline tile whose node has children: a chevron in a disc.
VectorIcon {
    id: icon
    property color chevronColor: "#ffffff"
    viewBoxWidth: 64
    viewBoxHeight: 64

    ShapePath {
        fillColor: icon.color
        strokeColor: "transparent"
        PathSvg { path: "M 2 32 A 30 30 0 1 1 62 32 A 30 30 0 1 1 2 32 Z" }
    }
    ShapePath {
        fillColor: "transparent"
        strokeColor: icon.chevronColor
        strokeWidth: 7
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg { path: "M 27 18 L 41 32 L 27 46" }
    }
}
