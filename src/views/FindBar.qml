import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// Find on this page: what to find, where the user is among the matches ("3 of 17"), the way to
// the previous and the next, and a way out. Enter goes to the next match, Shift+Enter to the one
// before, Escape closes the bar; a screen reader is told the count with the field.
Rectangle {
    id: bar
    objectName: "findBar"
    required property PageFinder finder
    readonly property alias field: field
    readonly property alias previousButton: previousButton
    readonly property alias nextButton: nextButton
    readonly property alias closeButton: closeButton
    readonly property alias statusLabel: statusLabel
    property bool opened: false
    required property real sideMargin
    // The bar was closed: the page takes the focus back.
    signal closed()

    function open() {
        opened = true
        field.forceActiveFocus(Qt.ShortcutFocusReason)
        field.selectAll()
    }
    function close() {
        if (!opened)
            return
        opened = false
        field.focus = false
        closed()
    }

    visible: opened
    implicitHeight: opened ? row.implicitHeight + 2 * Units.gapSmall : 0
    color: Theme.surface

    component Step: ToolButton {
        signal escaped()
        flat: true
        // Reached by Tab; a click leaves the keyboard in the field.
        focusPolicy: Qt.TabFocus
        font.pixelSize: Units.text(24)
        Accessible.name: ToolTip.text
        function accessiblePressAction() { clicked() }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onEscapePressed: escaped()
        // Escape is the bar's, not the shell's back key.
        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: bar.sideMargin
        anchors.rightMargin: bar.sideMargin / 2
        spacing: Units.gapSmall

        TextField {
            id: field
            objectName: "findField"
            Layout.fillWidth: true
            placeholderText: qsTrId("FIND_PLACEHOLDER")
            inputMethodHints: Qt.ImhNoPredictiveText
            selectByMouse: true
            font.pixelSize: Units.text(22)
            Accessible.name: qsTrId("FIND_FIELD")
            Accessible.description: bar.finder.status
            onTextChanged: bar.finder.text = text
            Keys.onReturnPressed: (event) => (event.modifiers & Qt.ShiftModifier) ? bar.finder.previous() : bar.finder.next()
            Keys.onEnterPressed: (event) => (event.modifiers & Qt.ShiftModifier) ? bar.finder.previous() : bar.finder.next()
            Keys.onEscapePressed: bar.close()
            // Escape is the bar's, not the shell's back key.
            Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
        }
        Label {
            id: statusLabel
            objectName: "findStatus"
            text: bar.finder.status
            textFormat: Text.PlainText
            color: bar.finder.count === 0 ? Theme.errorText : Theme.mutedText
            font.pixelSize: Units.text(20)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Step {
            id: previousButton
            objectName: "findPrevious"
            text: "\u25B2"
            ToolTip.text: qsTrId("FIND_PREVIOUS")
            enabled: bar.finder.count > 0
            onClicked: bar.finder.previous()
            onEscaped: bar.close()
        }
        Step {
            id: nextButton
            objectName: "findNext"
            text: "\u25BC"
            ToolTip.text: qsTrId("FIND_NEXT")
            enabled: bar.finder.count > 0
            onClicked: bar.finder.next()
            onEscaped: bar.close()
        }
        Step {
            id: closeButton
            objectName: "findClose"
            text: "\u2715"
            ToolTip.text: qsTrId("FIND_CLOSE")
            onClicked: bar.close()
            onEscaped: bar.close()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.separator
    }
}
