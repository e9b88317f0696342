import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// Log off and log on, at the end of the form: side by side on the right, or one above the other
// where large text makes them wider together than the form (a row that wide would widen the form
// past its card).
GridLayout {
    id: buttons
    readonly property alias logonButton: logonButton
    readonly property alias logoffButton: logoffButton

    // The width of what holds the buttons, which its anchors set, not the layout that places them.
    readonly property bool sideBySide: logoffButton.implicitWidth + logonButton.implicitWidth + columnSpacing
                                       <= (parent ? parent.width : width)
    columns: sideBySide ? 3 : 1
    columnSpacing: Units.gapMedium
    rowSpacing: Units.gapSmall

    Item { visible: buttons.sideBySide; Layout.fillWidth: true }
    Button {
        id: logoffButton
        objectName: "logoffButton"
        text: qsTrId("LOGIN_LOGOFF")
        flat: true
        Layout.alignment: Qt.AlignRight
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
        Layout.alignment: Qt.AlignRight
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
