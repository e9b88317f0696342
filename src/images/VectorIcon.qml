import QtQuick
import Skarnel
import QtQuick.Shapes
import QtQuick.Window

// Base of the program's vector icons: the artwork is drawn in view-box coordinates and scaled,
// aspect kept and centred, to the size at which the icon is placed.
Item {
    id: icon
    property color color: Theme.text
    property real viewBoxWidth: 1
    property real viewBoxHeight: 1
    readonly property real drawingScale: Math.min(width / viewBoxWidth, height / viewBoxHeight)
    default property alias paths: shape.data

    implicitWidth: viewBoxWidth
    implicitHeight: viewBoxHeight

    // Drawn once at twice the size and scaled down through mipmaps: smooth outlines without a
    // multisampled layer. Only the few icons of the shell's bars are drawn this way.
    readonly property int supersampling: 2
    layer.enabled: true
    readonly property real layerScale: supersampling * Screen.devicePixelRatio
    layer.textureSize: Qt.size(Math.max(1, Math.ceil(width * layerScale)), Math.max(1, Math.ceil(height * layerScale)))
    layer.mipmap: true
    layer.smooth: true

    Shape {
        id: shape
        width: icon.viewBoxWidth
        height: icon.viewBoxHeight
        x: (icon.width - width) / 2
        y: (icon.height - height) / 2
        scale: icon.drawingScale
        transformOrigin: Item.Center
    }
}
