import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skarnel

// The page's title with its Share button (the page's launch link), and the line below them.
ColumnLayout {
    id: pageTitle
    required property PageViewController controller
    required property real sideMargin
    readonly property alias titleLabel: titleLabel
    readonly property alias shareButton: shareButton
    readonly property alias findButton: findButton
    // The Find button was pressed.
    signal findRequested()
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: pageTitle.sideMargin
        Layout.rightMargin: pageTitle.sideMargin / 2
        Layout.topMargin: Units.gapMedium
        Layout.bottomMargin: Units.gapMedium
        spacing: Units.gapMedium

        HeadingText {
            id: titleLabel
            objectName: "titleLabel"
            Layout.fillWidth: true
            // The title's leading blank would indent only its first line when it wraps.
            text: pageTitle.controller.processTitle.replace(/^ /, "")
            font.pixelSize: Units.text(32)
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        // Find on this page, for a process page (also Ctrl+F).
        Button {
            id: findButton
            objectName: "findButton"
            Layout.alignment: Qt.AlignTop
            visible: pageTitle.controller.currentPage > 0 && pageTitle.controller.pageState === "processView"
            flat: true
            text: qsTrId("FIND_OPEN")
            Accessible.name: qsTrId("FIND_FIELD")
            // A Qt 6.4 button has no press of its own for the bus.
            function accessiblePressAction() { clicked() }
            onClicked: pageTitle.findRequested()
        }
        // The launch link of this page: on the clipboard, and to the share sheet where there is one.
        Button {
            id: shareButton
            objectName: "shareButton"
            Layout.alignment: Qt.AlignTop
            visible: pageTitle.controller.currentPage > 0
            flat: true
            text: qsTrId("SHARE_PAGE")
            Accessible.name: qsTrId("SHARE_PAGE")
            function accessiblePressAction() { clicked() }
            onClicked: {
                if (PageLinkSharer.share(Preferences.pageLink(pageTitle.controller.currentPage), titleLabel.text))
                    ToolTip.show(qsTrId("SHARE_COPIED"), 3000)
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(1, Units.dp(2))
        color: Theme.separator
    }
}
