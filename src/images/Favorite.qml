import QtQuick

// Tab icon of the favourites tab: a five-pointed star.
VectorIcon {
    id: icon
    viewBoxWidth: 28.3496
    viewBoxHeight: 28.3496
    svg: '<path d="M 14.175 2.4 L 17.173 10.874 L 26.158 11.106 L 19.025 16.576 L 21.581 25.194 '
         + 'L 14.175 20.1 L 6.769 25.194 L 9.324 16.576 L 2.191 11.106 L 11.177 10.874 Z" '
         + icon.fill(icon.color) + ' ' + icon.stroke(icon.color, 1.6) + ' stroke-linejoin="round"/>'
}
