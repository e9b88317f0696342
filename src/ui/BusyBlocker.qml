import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skarnel

// The counted busy blocker's indicator. Its parent is the tab navigator, on which it is centred;
// while it is up, the screens below take no input. It is the spinner's ring, drawn from the first
// frame on. A wait that goes on says after a few seconds what it waits for ("Waiting for
// 127.0.0.1:8640…") and offers Cancel (Escape too), which ends the waits for the server as
// failed: each screen then says so in its own way, with Retry.
Popup {
    id: blocker
    objectName: "busyBlocker"

    // The wait has lasted BlockerHandler.longWaitMs: the indicator explains itself.
    property bool longWait: false
    readonly property alias waitingText: waitingText
    readonly property alias cancelButton: cancelButton

    readonly property real boxSize: Units.dp(BlockerHandler.size)
    width: longWait ? Math.min(parent.width - 2 * Units.gapHuge, Math.max(boxSize, explanation.implicitWidth + 2 * padding))
                    : boxSize
    height: longWait ? explanation.implicitHeight + 2 * padding : boxSize
    anchors.centerIn: parent
    padding: longWait ? Units.gapLarge : Units.gapTiny
    modal: true
    dim: false
    // Escape cancels (below); nothing else closes it.
    closePolicy: Popup.NoAutoClose
    // Taking it down and putting it up again must be immediate, so no transitions.
    enter: null
    exit: null

    background: Rectangle {
        radius: Units.dp(12)
        color: Theme.blockerSurface
        border.color: Theme.scrim
        border.width: 1
    }

    // The content item's own children (the content item is deferred: ids inside it would not be).
    Item {
        anchors.fill: parent
        // The spinner's ring of balls, scaled into the box; it turns from the moment it is up.
        Throbber {
            id: ring
            readonly property real side: blocker.longWait ? Units.dp(BlockerHandler.size) : blocker.availableWidth
            x: blocker.longWait ? (parent.width - side) / 2 : 0
            width: side
            height: side
            scale: side / implicitWidth
            transformOrigin: Item.TopLeft
            Accessible.role: Accessible.Animation
            Accessible.name: qsTrId("BUSY_LOADING")
        }

        ColumnLayout {
            id: explanation
            visible: blocker.longWait
            anchors.fill: parent
            spacing: Units.gapMedium
            // The ring's room at the top.
            Item { Layout.preferredHeight: Units.dp(BlockerHandler.size); Layout.preferredWidth: 1 }
            AlertText {
                id: waitingText
                objectName: "waitingText"
                Layout.fillWidth: true
                Layout.maximumWidth: Units.dp(600)
                horizontalAlignment: Text.AlignHCenter
                text: BlockerHandler.waitingFor !== "" ? qsTrId("BUSY_WAITING_FOR").arg(BlockerHandler.waitingFor)
                                                       : qsTrId("BUSY_STILL_WAITING")
            }
            Button {
                id: cancelButton
                objectName: "cancelWait"
                Layout.alignment: Qt.AlignHCenter
                visible: BlockerHandler.cancellable
                text: qsTrId("ACTION_CANCEL")
                Accessible.name: text
                // A Qt 6.4 button has no press of its own for the bus; this one is listed once.
                function accessiblePressAction() { clicked() }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: BlockerHandler.cancel()
            }
        }
    }

    Shortcut {
        sequences: ["Esc", "Back"]
        enabled: blocker.visible && blocker.longWait && BlockerHandler.cancellable
        onActivated: BlockerHandler.cancel()
    }

    Timer {
        interval: BlockerHandler.longWaitMs
        // The blocker's count, not the pop-up's visibility: every new wait puts the pop-up up anew.
        running: BlockerHandler.visible && !blocker.longWait
        onTriggered: blocker.longWait = true
    }
    // The keyboard goes to Cancel when it shows, and back where it was when the wait is over.
    property Item focusBefore: null
    onLongWaitChanged: {
        if (longWait && BlockerHandler.cancellable) {
            focusBefore = Window.activeFocusItem
            Qt.callLater(() => { if (blocker.longWait) cancelButton.forceActiveFocus(Qt.TabFocusReason) })
        }
    }
    function giveFocusBack() {
        if (cancelButton.activeFocus && focusBefore)
            focusBefore.forceActiveFocus(Qt.OtherFocusReason)
        focusBefore = null
    }

    // Every new wait puts the indicator up anew, in front of pop-ups opened since.
    function raise() {
        close()
        open()
    }

    Connections {
        target: BlockerHandler
        function onRaised() { blocker.raise() }
        function onLowered() {
            blocker.giveFocusBack()
            blocker.longWait = false
            blocker.close()
        }
    }

    Component.onCompleted: if (BlockerHandler.visible) open()
}
