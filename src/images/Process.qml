import QtQuick

// Tab icon of the page tab: three chevrons in a row, a process flow.
VectorIcon {
    id: icon
    viewBoxWidth: 56.6934
    viewBoxHeight: 28.3496
    svg: '<path d="M 1 5.2 L 14.998 5.2 L 22.498 14.175 L 14.998 23.15 L 1 23.15 Z '
         + 'M 17.598 5.2 L 31.596 5.2 L 39.096 14.175 L 31.596 23.15 L 17.598 23.15 L 25.098 14.175 Z '
         + 'M 34.196 5.2 L 48.193 5.2 L 55.693 14.175 L 48.193 23.15 L 34.196 23.15 L 41.696 14.175 Z" '
         + icon.fill(icon.color) + ' ' + icon.stroke(icon.color, 1) + ' stroke-linejoin="round"/>'
}
