import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skarnel

// Why the last logon was refused or failed: the message, and below it one line with the cause
// when there is one. A tap hides it.
Rectangle {
    id: box
    objectName: "errorBox"

    readonly property alias errorText: errorText
    readonly property alias errorCause: errorCause

    implicitHeight: errorLines.implicitHeight + Units.dp(24)
    radius: Units.dp(6)
    color: Theme.errorSurface
    border.color: Theme.errorOutline

    ColumnLayout {
        id: errorLines
        anchors.fill: parent
        anchors.margins: Units.dp(12)
        spacing: Units.dp(6)
        Label {
            id: errorText
            objectName: "errorText"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: LoginFlow.message
            color: Theme.errorText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Label {
            id: errorCause
            objectName: "errorCause"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: text !== ""
            wrapMode: Text.Wrap
            text: LoginFlow.cause
            color: Theme.errorText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
    TapHandler {
        onTapped: LoginFlow.dismissMessage()
    }
}
