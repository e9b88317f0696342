import QtQuick
import Skarnel

// A screen's or a section's title, which a screen reader lists among the headings. A Text, not a
// Controls Label: Qt 6.4 hands a Label to the accessibility bus as a label whatever role it is
// given, a Text with the heading role as a heading.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.bold: true
    color: Theme.text
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
