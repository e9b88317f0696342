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

    // Large text on a narrow screen: the buttons go below the title where, beside them, one of
    // its words would not fit a line or the title would take more than its three lines.
    // Not an item of the layout: its size changes would have the layout placed anew.
    readonly property Text fitBeside: Text {
        visible: false
        Accessible.ignored: true
        // From the width of what holds the title, not the title's own: the layout that sets that
        // would see its items change while it places them.
        width: Math.max(0, pageTitle.rowWidth - pageTitle.buttonsWidth - titleRow.columnSpacing)
        text: titleLabel.text
        font: titleLabel.font
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
    }
    readonly property bool stacked: fitBeside.text !== ""
                                    && (fitBeside.contentWidth > fitBeside.width + 0.5 || fitBeside.lineCount > 3)
    readonly property real rowWidth: (parent ? parent.width : width) - 1.5 * sideMargin
    // The buttons' own widths, not their row's: a row's size is found while the layout places it.
    readonly property real buttonsWidth: (findButton.visible ? findButton.implicitWidth + buttons.spacing : 0)
                                         + (shareButton.visible ? shareButton.implicitWidth : 0)

    GridLayout {
        id: titleRow
        Layout.fillWidth: true
        Layout.leftMargin: pageTitle.sideMargin
        Layout.rightMargin: pageTitle.sideMargin / 2
        Layout.topMargin: Units.gapMedium
        Layout.bottomMargin: Units.gapMedium
        columns: pageTitle.stacked ? 1 : 2
        columnSpacing: Units.gapMedium
        rowSpacing: 0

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
        RowLayout {
            id: buttons
            // Beside the title, or in the row below it.
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            spacing: Units.gapMedium
            // Find on this page, for a process page (also Ctrl+F).
            Button {
                id: findButton
                objectName: "findButton"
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
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(1, Units.dp(2))
        color: Theme.separator
    }
}
