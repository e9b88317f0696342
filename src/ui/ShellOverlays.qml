import QtQuick
import QtQuick.Controls
import Skarnel

// The parts of the shell that lie over the tab navigator and that the login screen never shows:
// the page tab's refresh button and notices, and the spinner the preferences hold. The shell
// makes them once its first screen is drawn, so that their types are not read before it.
Item {
    id: overlays

    readonly property var shell: ApplicationWindow.window
    readonly property bool onPageTab: shell !== null && shell.tabBar.currentIndex === shell.processTab
    property alias refreshButton: refreshButton
    property alias spinner: spinner

    RoundButton {
        id: refreshButton
        objectName: "refreshButton"
        visible: overlays.onPageTab && overlays.shell.processNavigator.depth > 0
        anchors.top: parent.top
        anchors.right: parent.right
        // In the room the page's action bar keeps free for it (48 points at its right end).
        anchors.topMargin: Units.gapSmall
        // A touch target of at least 48 points.
        width: Units.touchTarget
        height: Units.touchTarget
        flat: true
        Accessible.name: qsTrId("ACTION_REFRESH")
        function accessiblePressAction() { clicked() }
        contentItem: Item {
            Refresh {
                anchors.centerIn: parent
                width: Units.dp(40)
                height: Units.dp(40)
                color: Theme.onPrimary
            }
        }
        onClicked: overlays.shell.reloadActivePage()
    }

    InlineMessage {
        id: sessionNotice
        objectName: "sessionEndedNotice"
        z: 9
        visible: overlays.onPageTab && overlays.shell.sessionEnded && overlays.shell.showsKeptPage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.gapMedium
        tone: "notice"
        text: qsTrId("SESSION_ENDED")
        actionText: qsTrId("LOGIN_LOGON")
        onActionTriggered: Navigator.selectTab(Navigator.LoginTab)
    }

    // A document that could not be opened: what went wrong, why, and Retry; on the page tab,
    // whose columns and bullet lines open documents.
    InlineMessage {
        id: documentNotice
        objectName: "documentFailureNotice"
        z: 9
        visible: overlays.onPageTab && DocumentFailure.active
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: sessionNotice.visible ? sessionNotice.top : parent.bottom
        anchors.margins: Units.gapMedium
        text: DocumentFailure.message
        detail: DocumentFailure.detail
        actionText: qsTrId("ACTION_RETRY")
        secondActionText: qsTrId("ACTION_CLOSE")
        onActionTriggered: DocumentFailure.retry()
        onSecondActionTriggered: DocumentFailure.dismiss()
    }

    // The spinner the preferences hold; screens show and hide it as a modal pop-up.
    Throbber {
        id: spinner
        visible: false
        popupOwner: overlays.shell ? overlays.shell.tabNavigator : null
        Component.onCompleted: Preferences.popup = spinner
    }
}
