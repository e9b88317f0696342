import QtQuick
import QtQuick.Controls
import Skarnel

// One breadcrumb entry in the action bar: the label of its PathElement, on a dark field while the
// entry is pressed or selected. All entries share the action bar's background otherwise.
Item {
    id: crumb

    property string label: ""
    property bool selected: false
    readonly property bool pressed: tapArea.pressed
    property string styleName: "breadCrumbItemRenderer"
    // Drawn after every entry but the last: the way down the tree.
    property bool showSeparator: true
    readonly property color fieldColor: TileMetrics.color(0x404040)
    signal clicked()

    implicitWidth: row.implicitWidth
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        id: field
        anchors.fill: parent
        color: crumb.fieldColor
        opacity: crumb.pressed || crumb.selected ? 1 : 0
    }

    Row {
        id: row
        height: parent.height
        leftPadding: Units.dp(12)
        rightPadding: crumb.showSeparator ? Units.dp(4) : Units.dp(12)
        spacing: Units.dp(10)

        Label {
            id: labelDisplay
            anchors.verticalCenter: parent.verticalCenter
            text: crumb.label
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: Units.dp(22)
            elide: Text.ElideRight
            width: Math.min(implicitWidth, Units.dp(300))
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: crumb.showSeparator
            text: "\u203A"
            color: "#b8c6d8"
            font.pixelSize: Units.dp(30)
        }
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        onClicked: crumb.clicked()
    }
}
