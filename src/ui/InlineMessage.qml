import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// A message in the place where something could not be done: what happened, optionally why, and
// up to two actions (Retry, Log on, Close). Every screen says its failures this one way.
Rectangle {
    id: box

    property string text: ""
    property string detail: ""
    // "error": something failed; "notice": a state to know of (nobody logged on).
    property string tone: "error"
    property string actionText: ""
    property string secondActionText: ""
    readonly property alias textItem: textItem
    readonly property alias detailItem: detailItem
    readonly property alias actionButton: actionButton
    readonly property alias secondActionButton: secondActionButton
    readonly property color foreground: tone === "error" ? Theme.errorText : Theme.onBanner
    signal actionTriggered()
    signal secondActionTriggered()

    implicitHeight: row.implicitHeight + 2 * Units.gapMedium
    implicitWidth: row.implicitWidth + 2 * Units.gapMedium
    radius: Units.dp(8)
    color: tone === "error" ? Theme.errorSurface : Theme.banner
    border.color: tone === "error" ? Theme.errorOutline : color

    component Action: Button {
        flat: true
        visible: text !== ""
        Accessible.name: text
        function accessiblePressAction() { clicked() }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.gapLarge
        anchors.rightMargin: Units.gapSmall
        anchors.topMargin: Units.gapSmall
        anchors.bottomMargin: Units.gapSmall
        spacing: Units.gapSmall

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: Units.gapSmall
            Layout.bottomMargin: Units.gapSmall
            spacing: Units.gapTiny
            AlertText {
                id: textItem
                Layout.fillWidth: true
                text: box.text
                color: box.foreground
            }
            AlertText {
                id: detailItem
                Layout.fillWidth: true
                text: box.detail
                color: box.foreground
            }
        }
        Action {
            id: actionButton
            text: box.actionText // own text: callers give a qsTrId() text (scripts/check-plain-text)
            Material.foreground: box.foreground
            onClicked: box.actionTriggered()
        }
        Action {
            id: secondActionButton
            text: box.secondActionText // own text: as actionText
            Material.foreground: box.foreground
            onClicked: box.secondActionTriggered()
        }
    }
}
