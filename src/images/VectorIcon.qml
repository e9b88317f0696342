import QtQuick
import QtQuick.Shapes

// Base of the program's vector icons: the artwork is drawn in view-box coordinates and scaled,
// aspect kept and centred, to the size at which the icon is placed.
Item {
    id: icon
    property color color: "#4a4a4a"
    property real viewBoxWidth: 1
    property real viewBoxHeight: 1
    readonly property real drawingScale: Math.min(width / viewBoxWidth, height / viewBoxHeight)
    default property alias paths: shape.data

    implicitWidth: viewBoxWidth
    implicitHeight: viewBoxHeight

    // Multisampled so that the outlines stay smooth at every size.
    layer.enabled: true
    layer.samples: 4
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
