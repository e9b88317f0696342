import QtQuick
import QtQuick.Shapes
import Skarnel

// The ways a tile's background could be drawn, for bench_tile_variants: "layer" (a Shape in a 4x
// multisampled layer, as tiles were drawn before), "shape" (the same Shape without the layer:
// aliased edges; the curve renderer that would smooth them needs Qt 6.6), "rectangle" (a Rectangle
// with radius, border and gradient, which can run only vertically or horizontally, not at 60
// degrees), "bitmap" (TileBackground, what the tiles use) and "none" (an empty item: what the grid
// costs by itself).
Window {
    id: window
    property string variant: "bitmap"
    property int count: 0
    readonly property alias grid: grid
    readonly property var fills: [["#13315C", "#4F6D98"], ["#DCEBF7", "#DCEBF7"], ["#1B6F7A", "#57ABB6"],
                                  ["#E07A1F", "#FFB65B"]]
    readonly property real u: 2 / 3
    width: 1280
    height: 800
    visible: true
    color: "#f4f6f9"

    // The rounded rectangle 2 units in from the edges with corners of 12 units, as an SVG path.
    function outline(w, h) {
        const x0 = 2 * u, y0 = 2 * u, x1 = w - 2 * u, y1 = h - 2 * u, r = 8
        return "M " + (x0 + r) + " " + y0 + " L " + (x1 - r) + " " + y0
            + " A " + r + " " + r + " 0 0 1 " + x1 + " " + (y0 + r) + " L " + x1 + " " + (y1 - r)
            + " A " + r + " " + r + " 0 0 1 " + (x1 - r) + " " + y1 + " L " + (x0 + r) + " " + y1
            + " A " + r + " " + r + " 0 0 1 " + x0 + " " + (y1 - r) + " L " + x0 + " " + (y0 + r)
            + " A " + r + " " + r + " 0 0 1 " + (x0 + r) + " " + y0 + " Z"
    }

    component ShapeTile: Shape {
        id: shape
        required property int index
        ShapePath {
            strokeWidth: 2 * window.u
            strokeColor: "#0B2545"
            fillGradient: LinearGradient {
                x1: shape.width / 4; y1: shape.height / 2 - shape.width * 0.433
                x2: shape.width * 3 / 4; y2: shape.height / 2 + shape.width * 0.433
                GradientStop { position: 0; color: window.fills[shape.index % 4][0] }
                GradientStop { position: 1; color: window.fills[shape.index % 4][1] }
            }
            PathSvg { path: window.outline(shape.width, shape.height) }
        }
    }
    Component {
        id: layerTile
        Item {
            id: tile
            required property int index
            layer.enabled: true
            layer.samples: 4
            layer.smooth: true
            ShapeTile { anchors.fill: parent; index: tile.index }
        }
    }
    Component {
        id: shapeTile
        ShapeTile {}
    }
    Component {
        id: rectangleTile
        Item {
            id: tile
            required property int index
            Rectangle {
                x: window.u
                y: window.u
                width: tile.width - 2 * window.u
                height: tile.height - 2 * window.u
                radius: 8 + window.u
                border.width: 2 * window.u
                border.color: "#0B2545"
                gradient: Gradient {
                    GradientStop { position: 0; color: window.fills[tile.index % 4][0] }
                    GradientStop { position: 1; color: window.fills[tile.index % 4][1] }
                }
            }
        }
    }
    Component {
        id: bitmapTile
        TileBackground {
            required property int index
            unit: window.u
            radius: 8
            outlineWidth: 2 * window.u
            lineColor: "#0B2545"
            fillStart: window.fills[index % 4][0]
            fillEnd: window.fills[index % 4][1]
        }
    }
    Component {
        id: noTile
        Item { required property int index }
    }

    GridView {
        id: grid
        anchors.fill: parent
        cellWidth: 213
        cellHeight: 150
        model: window.count
        readonly property Component tile: window.variant === "layer" ? layerTile : window.variant === "shape" ? shapeTile
                                        : window.variant === "rectangle" ? rectangleTile
                                        : window.variant === "bitmap" ? bitmapTile : noTile
        delegate: Item {
            id: cell
            required property int index
            width: 213
            height: 150
            Component.onCompleted: grid.tile.createObject(cell, { x: 8, width: 197, height: 113, index: cell.index })
        }
    }
}
