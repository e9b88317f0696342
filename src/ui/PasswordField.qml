import QtQuick
import QtQuick.Controls

// A masked one-line input that screen readers can name. A password TextField of Qt 6.4 gives the
// accessibility bus an empty name whatever Accessible.name says, and the typed text itself as its
// content. So the field stays off the bus, and an unseen masked stand-in below it carries the
// name and as many bullets as the field holds characters; focusing the stand-in focuses the field.
TextField {
    id: field
    property string accessibleName

    echoMode: TextInput.Password
    Accessible.ignored: true

    TextInput {
        id: standIn
        objectName: "passwordStandIn"
        z: -1
        anchors.fill: parent
        echoMode: TextInput.Password
        text: "\u25CF".repeat(field.length)
        readOnly: true
        activeFocusOnPress: false
        cursorVisible: false
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        Accessible.name: field.accessibleName
        onActiveFocusChanged: if (activeFocus) field.forceActiveFocus()
    }
}
