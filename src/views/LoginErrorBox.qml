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

    implicitHeight: errorLines.implicitHeight + 2 * Units.gapMedium
    radius: Units.dp(6)
    color: Theme.errorSurface
    border.color: Theme.errorOutline

    ColumnLayout {
        id: errorLines
        anchors.fill: parent
        anchors.margins: Units.gapMedium
        spacing: Units.gapSmall
        AlertText {
            id: errorText
            objectName: "errorText"
            Layout.fillWidth: true
            text: LoginFlow.message
            color: Theme.errorText
        }
        AlertText {
            id: errorCause
            objectName: "errorCause"
            Layout.fillWidth: true
            text: LoginFlow.cause
            color: Theme.errorText
        }
    }
    TapHandler {
        onTapped: LoginFlow.dismissMessage()
    }
}
