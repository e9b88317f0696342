import QtQuick

// Tab icon of the login tab: a person.
VectorIcon {
    id: icon
    viewBoxWidth: 28.3467
    viewBoxHeight: 28.3467
    // The head, then the shoulders.
    svg: '<path d="M 8.6 8.6 A 5.57 5.57 0 1 1 19.74 8.6 A 5.57 5.57 0 1 1 8.6 8.6 Z '
         + 'M 3.4 26.2 C 3.4 19.6 8.2 16 14.17 16 C 20.15 16 24.95 19.6 24.95 26.2 '
         + 'Q 24.95 26.9 24.2 26.9 L 4.15 26.9 Q 3.4 26.9 3.4 26.2 Z" ' + icon.fill(icon.color) + '/>'
}
