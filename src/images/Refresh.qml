import QtQuick

// Icon of the refresh button: a circular arrow.
VectorIcon {
    id: icon
    viewBoxWidth: 48
    viewBoxHeight: 48
    svg: '<path d="M 37.156 28.788 A 14 14 0 1 1 31 11.876" fill="none" ' + icon.stroke(icon.color, 4.6)
         + ' stroke-linecap="round"/>'
         + '<path d="M 34.75 5.38 L 39.227 16.626 L 27.25 18.371 Z" ' + icon.fill(icon.color) + ' '
         + icon.stroke(icon.color, 1.2) + ' stroke-linejoin="round"/>'
}
