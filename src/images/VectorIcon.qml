import QtQuick
import Skarnel

// Base of the program's vector icons: the artwork, SVG elements in view-box coordinates (`svg`;
// fill() and stroke() give the paint attributes of a colour), drawn scaled, aspect kept and
// centred, to the size at which the icon is placed: a bitmap painted once and shared by the icons
// that look alike, no layer (VectorDrawing).
VectorDrawing {
    property color color: Theme.text

    implicitWidth: viewBoxWidth
    implicitHeight: viewBoxHeight
}
