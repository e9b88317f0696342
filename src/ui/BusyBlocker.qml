import QtQuick
import QtQuick.Controls
import Skarnel

// The counted busy blocker's indicator. Its parent is the tab navigator, on which it is centred;
// while it is up, the screens below take no input.
Popup {
    id: blocker
    objectName: "busyBlocker"
    width: Units.dp(BlockerHandler.size)
    height: Units.dp(BlockerHandler.size)
    anchors.centerIn: parent
    padding: Units.dp(6)
    modal: true
    dim: false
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
    contentItem: BusyIndicator {
        running: blocker.visible
        // Screen readers announce the wait.
        Accessible.role: Accessible.Animation
        Accessible.name: qsTrId("BUSY_LOADING")
    }

    // Every new wait puts the indicator up anew, in front of pop-ups opened since.
    function raise() {
        close()
        open()
    }

    Connections {
        target: BlockerHandler
        function onRaised() { blocker.raise() }
        function onLowered() { blocker.close() }
    }

    Component.onCompleted: if (BlockerHandler.visible) open()
}
