import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Skarnel

// One item drawn as a tile in its element style: a rounded rectangle with a 2-pixel outline, a flat
// or 60-degree gradient fill, and the item's label in black or white, whichever stands out, wrapped
// over as many lines as it needs. Base of the headline and bullet renderers.
Item {
    id: renderer

    // A Treenode or a Bullet: something with a label and a style.
    property QtObject item: null
    property string label: item && item.label !== undefined ? item.label : ""
    property bool isMultiline: true
    property string styleName: ""
    // A bullet line draws no tile behind its text.
    property bool drawsTile: true

    property real paddingLeft: Units.dp(18)
    property real paddingRight: Units.dp(18)
    property real paddingTop: Units.dp(14)
    property real paddingBottom: Units.dp(14)
    property real fontSize: Units.dp(24)
    property bool fontBold: true
    property bool underline: false
    property int textFormat: Text.PlainText
    // Text colour of a line that draws no tile, and of a tile without a registered style.
    property color plainTextColor: "#1d2430"
    property alias horizontalAlignment: labelDisplay.horizontalAlignment

    readonly property int roundness: TileMetrics.roundness(Units.densityClass)
    readonly property real outlineWidth: Units.dp(2)
    readonly property alias tileStyle: tileStyle
    readonly property alias labelDisplay: labelDisplay
    readonly property color textColor: tileStyle.valid && drawsTile ? tileStyle.textColor : plainTextColor

    // The internal-link rule: a link into the server's own web client shows that node on the page
    // tab, any other URL opens in the system browser.
    function openUrl(url) {
        const link = TileMetrics.internalLink(String(url))
        if (link.kind === "node") {
            const shell = ApplicationWindow.window
            if (shell && typeof shell.showNode === "function")
                shell.showNode(link.id, 0)
        } else if (link.kind === "external") {
            Qt.openUrlExternally(url)
        }
    }

    function toggleMultiline() {
        isMultiline = !isMultiline
    }

    implicitWidth: labelDisplay.implicitWidth + paddingLeft + paddingRight
    implicitHeight: labelDisplay.shownHeight + paddingTop + paddingBottom

    TileStyle {
        id: tileStyle
        styleId: renderer.item && renderer.item.style !== undefined ? renderer.item.style : -1
    }

    // Drawn once into a texture and reused while nothing changes.
    Item {
        id: tile
        anchors.fill: parent
        visible: renderer.drawsTile && tileStyle.valid
        layer.enabled: visible
        layer.samples: 4
        layer.smooth: true

        Shape {
            id: shape
            anchors.fill: parent
            readonly property real unit: Units.dp(1)
            readonly property rect box: {
                const r = TileMetrics.backgroundRect(width / unit, height / unit)
                return Qt.rect(r.x * unit, r.y * unit, r.width * unit, r.height * unit)
            }
            readonly property real radius: Math.min(Units.dp(renderer.roundness) / 2, box.width / 2, box.height / 2)
            readonly property point gradientFrom: TileMetrics.gradientStartPoint(width, height)
            readonly property point gradientTo: TileMetrics.gradientEndPoint(width, height)

            ShapePath {
                strokeWidth: renderer.outlineWidth
                strokeColor: TileMetrics.color(tileStyle.lineColor)
                fillColor: TileMetrics.color(tileStyle.bgColor)
                fillGradient: tileStyle.depth ? gradient : null
                joinStyle: ShapePath.RoundJoin

                PathSvg {
                    path: {
                        const b = shape.box, r = shape.radius
                        const x0 = b.x, y0 = b.y, x1 = b.x + b.width, y1 = b.y + b.height
                        return "M " + (x0 + r) + " " + y0
                            + " L " + (x1 - r) + " " + y0
                            + " A " + r + " " + r + " 0 0 1 " + x1 + " " + (y0 + r)
                            + " L " + x1 + " " + (y1 - r)
                            + " A " + r + " " + r + " 0 0 1 " + (x1 - r) + " " + y1
                            + " L " + (x0 + r) + " " + y1
                            + " A " + r + " " + r + " 0 0 1 " + x0 + " " + (y1 - r)
                            + " L " + x0 + " " + (y0 + r)
                            + " A " + r + " " + r + " 0 0 1 " + (x0 + r) + " " + y0 + " Z"
                    }
                }
            }

            LinearGradient {
                id: gradient
                x1: shape.gradientFrom.x
                y1: shape.gradientFrom.y
                x2: shape.gradientTo.x
                y2: shape.gradientTo.y
                GradientStop { position: 0; color: TileMetrics.color(tileStyle.fillStart) }
                GradientStop { position: 1; color: TileMetrics.color(tileStyle.fillEnd) }
            }
        }
    }

    Text {
        id: labelDisplay
        readonly property real availableWidth: renderer.width - renderer.paddingLeft - renderer.paddingRight
        // Narrower than its margins: the label gets no height at all.
        readonly property real shownHeight: availableWidth > 0 ? implicitHeight : 0
        x: renderer.paddingLeft
        y: renderer.paddingTop
        width: Math.max(0, availableWidth)
        height: shownHeight
        visible: availableWidth > 0
        text: renderer.label
        textFormat: renderer.textFormat
        wrapMode: renderer.isMultiline ? Text.Wrap : Text.NoWrap
        maximumLineCount: renderer.isMultiline ? 1000 : 1
        elide: renderer.isMultiline ? Text.ElideNone : Text.ElideRight
        color: renderer.textColor
        font.pixelSize: renderer.fontSize
        font.bold: renderer.fontBold
        font.underline: renderer.underline
        lineHeight: 1.1
    }
}
