import QtQuick
import QtQuick.Controls

// A masked one-line input that screen readers can name. A password TextField of Qt 6.4 gives the
// accessibility bus an empty name whatever Accessible.name says, and the typed text itself as its
// content. So the field stays off the bus, and an unseen masked stand-in below it carries the
// name and as many bullets as the field holds characters; focusing the stand-in focuses the field.
// Text that a screen reader or an automation tool sets on the stand-in is the password: it goes
// into the field as if typed, and the stand-in shows bullets again.
TextField {
    id: field
    property string accessibleName

    echoMode: TextInput.Password
    Accessible.ignored: true

    TextInput {
        id: standIn
        objectName: "passwordStandIn"
        readonly property string masked: "\u25CF".repeat(field.length)
        z: -1
        anchors.fill: parent
        echoMode: TextInput.Password
        text: masked
        readOnly: true
        activeFocusOnPress: false
        cursorVisible: false
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        Accessible.name: field.accessibleName
        onActiveFocusChanged: if (activeFocus) field.forceActiveFocus()
        onTextChanged: {
            if (text === masked)
                return
            const given = text
            text = Qt.binding(function() { return standIn.masked })
            // Replaced as typing would, so that whatever the field's text is bound to stays bound.
            field.remove(0, field.length)
            field.insert(0, given)
        }
    }
}
