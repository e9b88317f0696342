import QtQuick
import QtQuick.Shapes

// Tab icon of the search tab: a magnifier.
VectorIcon {
    id: icon
    viewBoxWidth: 28.3467
    viewBoxHeight: 28.3457

    ShapePath {
        fillColor: "transparent"
        strokeColor: icon.color
        strokeWidth: 2.8
        PathSvg { path: "M 3.8 11.8 A 8 8 0 1 1 19.8 11.8 A 8 8 0 1 1 3.8 11.8 Z" }
    }
    ShapePath {
        fillColor: "transparent"
        strokeColor: icon.color
        strokeWidth: 4.2
        capStyle: ShapePath.RoundCap
        PathSvg { path: "M 18.2 18.2 L 25.4 25.4" }
    }
}
