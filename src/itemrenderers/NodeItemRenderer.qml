import QtQuick
import QtQuick.Controls
import Skarnel

// One item drawn as a tile in its element style: a rounded rectangle with a 2-pixel outline, a flat
// or 60-degree gradient fill, and the item's label in black or white, whichever stands out, wrapped
// over as many lines as it needs. Base of the headline renderer; bullet lines, which draw no tile,
// are a lighter item of their own (BulletItemRenderer).
Item {
    id: renderer

    // A Treenode: something with a label and a style.
    property QtObject item: null
    property string label: item && item.label !== undefined ? item.label : ""
    property bool isMultiline: true
    property string styleName: ""

    property real paddingLeft: Units.gapLarge
    property real paddingRight: Units.gapLarge
    property real paddingTop: Units.gapMedium
    property real paddingBottom: Units.gapMedium
    property real fontSize: Units.text(24)
    property bool fontBold: true
    property bool underline: false
    // Text colour of a tile without a registered style.
    property color plainTextColor: Theme.text
    property alias horizontalAlignment: labelDisplay.horizontalAlignment
    // The most room the label may take; a longer one ends in an ellipsis (a tile of fixed size).
    property real maximumLabelHeight: Infinity
    readonly property bool labelCut: labelDisplay.truncated

    readonly property int roundness: TileMetrics.roundness(Units.densityClass)
    readonly property real outlineWidth: Units.dp(2)
    readonly property alias tileStyle: tileStyle
    readonly property alias labelDisplay: labelDisplay
    readonly property color textColor: tileStyle.valid ? tileStyle.textColor : plainTextColor

    // The internal-link rule: a link into the server's own web client shows that node on the page
    // tab, any other URL of the web or of e-mail opens in the system browser; the answer is why
    // a URL was not opened, or "".
    function openUrl(url) {
        return LinkOpener.openUrl(String(url))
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

    // Painted once into a bitmap, shared with every tile that looks the same.
    TileBackground {
        id: tile
        anchors.fill: parent
        visible: tileStyle.valid
        unit: Units.dp(1)
        radius: Units.dp(renderer.roundness) / 2
        outlineWidth: renderer.outlineWidth
        lineColor: TileMetrics.color(tileStyle.lineColor)
        fillStart: TileMetrics.color(tileStyle.fillStart)
        fillEnd: TileMetrics.color(tileStyle.fillEnd)
    }

    // Where no text colour reads at 4.5:1 over the whole gradient, the label stands on a plate of
    // the style's own colour. Made only for such tiles.
    Loader {
        id: plate
        active: tileStyle.textNeedsPlate && labelDisplay.visible && labelDisplay.text !== ""
        x: labelDisplay.x - Units.gapSmall
        y: labelDisplay.y - Units.gapTiny
        width: Math.min(labelDisplay.contentWidth, labelDisplay.width) + 2 * Units.gapSmall
        height: labelDisplay.contentHeight + 2 * Units.gapTiny
        sourceComponent: Component {
            Rectangle {
                objectName: "labelPlate"
                radius: Units.dp(6)
            }
        }
        // Set from here: inside the component the style's id is out of qmllint's reach.
        Binding {
            target: plate.item
            property: "color"
            value: TileMetrics.color(tileStyle.bgColor)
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
        height: Math.max(0, Math.min(shownHeight, renderer.maximumLabelHeight))
        visible: availableWidth > 0
        text: renderer.label
        textFormat: Text.PlainText
        wrapMode: renderer.isMultiline ? Text.Wrap : Text.NoWrap
        maximumLineCount: renderer.isMultiline ? 1000 : 1
        elide: renderer.isMultiline && renderer.maximumLabelHeight === Infinity ? Text.ElideNone : Text.ElideRight
        color: renderer.textColor
        font.pixelSize: renderer.fontSize
        font.bold: renderer.fontBold
        font.underline: renderer.underline
        lineHeight: 1.1
    }
}
