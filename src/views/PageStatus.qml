import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skarnel

// What the page area says in place of a page, from the loader's status: that the page is on its
// way (the title and breadcrumb are there already), or why there is none and what can be done.
Item {
    id: status
    required property PageViewController controller
    required property real sideMargin
    readonly property int value: controller.loader.status

    ColumnLayout {
        id: loadingState
        objectName: "loadingState"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: status.value === PageLoader.Loading && status.controller.currentPage < 0
        spacing: Units.gapLarge
        ProgressBar {
            Layout.fillWidth: true
            indeterminate: true
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTrId("BUSY_LOADING")
        }
        Label {
            objectName: "loadingText"
            Layout.fillWidth: true
            Layout.leftMargin: status.sideMargin
            Layout.rightMargin: status.sideMargin
            text: qsTrId("BUSY_LOADING")
            horizontalAlignment: Text.AlignHCenter
            color: Theme.mutedText
            font.pixelSize: Units.text(24)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    InlineMessage {
        id: pageMessage
        objectName: "pageMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * status.sideMargin, Units.dp(900))
        visible: text !== ""
        tone: status.value === PageLoader.NoSession ? "notice" : "error"
        text: status.controller.loader.message
        actionText: status.value === PageLoader.Failed || status.value === PageLoader.NotStored ? qsTrId("ACTION_RETRY")
                  : status.value === PageLoader.NoSession ? qsTrId("LOGIN_LOGON") : ""
        onActionTriggered: {
            if (status.value === PageLoader.NoSession)
                Navigator.selectTab(Navigator.LoginTab)
            else
                status.controller.loader.retry()
        }
    }
}
