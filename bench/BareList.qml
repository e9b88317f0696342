import QtQuick

// The baseline of the page benchmark: a bare ListView of 200 Rectangle+Text delegates, laid out
// like the process list (same place, delegate width, spacing, orientation and snapping), so that
// the same drags move it the same way.
Window {
    id: window
    property int delegateWidth: 300
    property real spacing: 8
    property rect listRect: Qt.rect(0, 0, width, height)
    visible: true
    color: "#f4f6f9"

    ListView {
        x: window.listRect.x
        y: window.listRect.y
        width: window.listRect.width
        height: window.listRect.height
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        spacing: window.spacing
        clip: true
        model: 200
        delegate: Rectangle {
            required property int index
            width: window.delegateWidth
            height: ListView.view.height
            color: index % 2 ? "#dcebf7" : "#e8f1f8"
            Text {
                anchors.fill: parent
                anchors.margins: 12
                text: "Column " + (parent.index + 1)
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
        }
    }
}
