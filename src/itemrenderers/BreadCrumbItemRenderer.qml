import QtQuick
import QtQuick.Controls
import Skarnel

// One breadcrumb entry in the action bar: the label of its PathElement, on a dark field while the
// entry is pressed or selected. All entries share the action bar's background otherwise, and no
// border or separator is drawn: entries stand apart by their padding. A label shows whole while it
// fits the bar; the bar scrolls when the entries together do not.
Item {
    id: crumb

    property string label: ""
    property bool selected: false
    readonly property bool pressed: tapArea.pressed
    property string styleName: "breadCrumbItemRenderer"
    readonly property color fieldColor: TileMetrics.color(0x404040)
    // The widest a label may be before it is cut: the breadcrumb bar's width when in one.
    property real maximumLabelWidth: ListView.view ? ListView.view.width - 2 * padding : Units.dp(600)
    readonly property real padding: Units.gapLarge
    readonly property int maximumLineCount: 2
    readonly property alias labelDisplay: labelDisplay
    signal clicked()

    implicitWidth: labelDisplay.width + 2 * padding
    implicitHeight: Math.max(Units.touchTarget, labelDisplay.implicitHeight + 2 * Units.gapSmall)
    width: implicitWidth

    // Tab reaches it, Enter or Space goes there; a screen reader presses it.
    activeFocusOnTab: true
    // It draws its own ring, in the action bar's text colour.
    readonly property bool showsFocusRing: false
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.focusable: true
    function accessiblePressAction() { clicked() }

    Rectangle {
        id: field
        anchors.fill: parent
        color: crumb.fieldColor
        opacity: crumb.pressed || crumb.selected ? 1 : 0
    }

    Label {
        id: labelDisplay
        objectName: "crumbLabel"
        // The entry says it: read once, as the button's name.
        Accessible.ignored: true
        x: crumb.padding
        anchors.verticalCenter: parent.verticalCenter
        text: crumb.label
        textFormat: Text.PlainText
        color: Theme.onPrimary
        font.pixelSize: Units.text(22)
        // Large text: a label wider than the bar goes on over a second line before it is cut.
        wrapMode: Text.Wrap
        maximumLineCount: crumb.maximumLineCount
        elide: Text.ElideRight
        width: Math.min(implicitWidth, Math.max(Units.dp(48), crumb.maximumLabelWidth))
    }

    FocusRing {
        anchors.fill: parent
        anchors.margins: Units.gapTiny
        ringColor: Theme.onPrimary
        shown: crumb.activeFocus
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        onClicked: crumb.clicked()
    }
}
