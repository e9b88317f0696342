import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// One search hit or favourite: its label with its place in the tree below it. A tap shows the page
// that holds it, with the hit's column brought into view.
ItemDelegate {
    id: row
    required property var modelData
    required property int index

    readonly property string labelText: modelData ? SearchElementText.label(modelData.label) : ""
    readonly property string pathText: modelData ? SearchElementText.path(modelData.path) : ""

    width: ListView.view ? ListView.view.width : implicitWidth
    padding: 0
    leftPadding: Units.dp(24)
    rightPadding: Units.dp(24)
    topPadding: Units.dp(18)
    bottomPadding: Units.dp(18)
    Accessible.name: labelText
    Accessible.description: pathText
    Accessible.onPressAction: clicked()
    // The row the keyboard is on, while its list has the focus.
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view && ListView.view.activeFocus

    contentItem: ColumnLayout {
        spacing: Units.dp(4)
        Label {
            objectName: "labelText"
            Layout.fillWidth: true
            text: row.labelText
            textFormat: Text.PlainText
            font.pixelSize: Units.dp(26) * Units.textScale
            color: Theme.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "pathText"
            Layout.fillWidth: true
            visible: text !== ""
            text: row.pathText
            textFormat: Text.PlainText
            font.pixelSize: Units.dp(20) * Units.textScale
            color: Theme.mutedText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    FocusRing {
        anchors.fill: parent
        shown: row.keyboardCurrent || row.visualFocus
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: row.leftPadding
        height: 1
        color: Theme.separator
    }

    onClicked: {
        if (modelData)
            Navigator.showNode(modelData.parent, modelData.pos)
    }
}
