import QtQuick

// Tab icon of the search tab: a magnifier.
VectorIcon {
    id: icon
    viewBoxWidth: 28.3467
    viewBoxHeight: 28.3457
    svg: '<path d="M 3.8 11.8 A 8 8 0 1 1 19.8 11.8 A 8 8 0 1 1 3.8 11.8 Z" fill="none" '
         + icon.stroke(icon.color, 2.8) + '/>'
         + '<path d="M 18.2 18.2 L 25.4 25.4" fill="none" ' + icon.stroke(icon.color, 4.2) + ' stroke-linecap="round"/>'
}
