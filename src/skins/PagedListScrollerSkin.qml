import QtQuick
import QtQuick.Controls

// The paged list's scroller wears no scroll bars: the page dots take their place.
ScrollBar {
    policy: ScrollBar.AlwaysOff
    visible: false
    interactive: false
}
