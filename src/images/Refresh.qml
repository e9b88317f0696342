import QtQuick
import QtQuick.Shapes

// Icon of the refresh button: a circular arrow.
VectorIcon {
    id: icon
    viewBoxWidth: 48
    viewBoxHeight: 48

    ShapePath {
        fillColor: "transparent"
        strokeColor: icon.color
        strokeWidth: 4.6
        capStyle: ShapePath.RoundCap
        PathSvg { path: "M 37.156 28.788 A 14 14 0 1 1 31 11.876" }
    }
    ShapePath {
        fillColor: icon.color
        strokeColor: icon.color
        strokeWidth: 1.2
        joinStyle: ShapePath.RoundJoin
        PathSvg { path: "M 34.75 5.38 L 39.227 16.626 L 27.25 18.371 Z" }
    }
}
