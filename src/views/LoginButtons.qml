import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// Log off and log on, at the end of the form.
RowLayout {
    readonly property alias logonButton: logonButton
    readonly property alias logoffButton: logoffButton

    spacing: Units.gapMedium

    Item { Layout.fillWidth: true }
    Button {
        id: logoffButton
        objectName: "logoffButton"
        text: qsTrId("LOGIN_LOGOFF")
        flat: true
        enabled: LoginFlow.canLogOff
        Accessible.name: text
        function accessiblePressAction() { if (enabled) clicked() }
        onClicked: LoginFlow.logOff()
    }
    Button {
        id: logonButton
        objectName: "logonButton"
        text: qsTrId("LOGIN_LOGON")
        highlighted: true
        Material.accent: Theme.buttonFill
        Accessible.name: text
        function accessiblePressAction() { if (enabled) clicked() }
        // Space presses a focused button by itself; Enter does so here too, as on every focused
        // button. (Enter in the password field does not reach it.)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: LoginFlow.logOn()
        // A filled button, flat: the style's own fill keeps its ripple and states.
        Component.onCompleted: background.layer.enabled = false
    }
}
