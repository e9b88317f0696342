import QtQuick
import Skarnel

// The product logo: an S that runs as one flow into an arrow, in a ring.
VectorIcon {
    id: icon
    property color accentColor: Theme.accent
    viewBoxWidth: 283.465
    viewBoxHeight: 283.465
    svg: '<path d="M 16.73 141.732 A 125 125 0 1 1 266.73 141.732 A 125 125 0 1 1 16.73 141.732 Z" fill="none" '
         + icon.stroke(icon.color, 14) + '/>'
         + '<path d="M 171.222 85.084 A 36 36 0 1 0 141.732 141.732 A 36 36 0 1 1 112.243 198.381" fill="none" '
         + icon.stroke(icon.accentColor, 26) + ' stroke-linecap="round"/>'
         + '<path d="M 90.126 213.868 L 95.036 173.807 L 134.36 182.895 Z" ' + icon.fill(icon.accentColor) + ' '
         + icon.stroke(icon.accentColor, 4) + ' stroke-linejoin="round"/>'
}
