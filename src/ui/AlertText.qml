import QtQuick
import QtQuick.Controls
import Skarnel

// A line that a screen reader is to hear the moment it shows: an error, a notice, what the busy
// blocker waits for. A Text, not a Controls Label: Qt 6.4 hands a Label to the accessibility bus
// as a label whatever role it is given, while a Text with the alert role goes there as an alert
// and its showing is announced. It takes the window's font, as a Label would.
Text {
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.text
    font.pixelSize: ApplicationWindow.window ? ApplicationWindow.window.font.pixelSize : Units.text(21)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
