import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// The favourites tab: the favourites the server sent with the settings of the last logon. The
// shell builds this screen anew each time its tab is shown; it keeps no data of its own.
Page {
    id: view
    objectName: "favoriteView"
    title: qsTrId("MS_FAVORITES")

    property alias results: results
    property alias recent: recent
    property alias clearRecent: clearRecent

    // A logon attempt (Preferences.reset) drops the settings without a change signal; it makes a
    // new client first, so the list looks again once that has run.
    property int _logonAttempts: 0
    function _settingsMayHaveGone() { _logonAttempts++ }
    Connections {
        target: Preferences
        function onSkChanged() { Qt.callLater(view._settingsMayHaveGone) }
    }

    // Qt 6.4's StackView leaves a view that an immediate replace brought in at the first opacity of
    // the replace transition, which is how the shell brings this screen in.
    StackView.onActivated: opacity = 1

    header: ToolBar {
        // The bar grows with its title, so that large text is never cut off.
        implicitHeight: Math.max(Units.dp(84), favoritesTitle.implicitHeight + 2 * Units.gapMedium)
        HeadingText {
            id: favoritesTitle
            objectName: "favoritesTitle"
            anchors.centerIn: parent
            text: view.title
            color: Theme.onPrimary
            font.pixelSize: Units.text(28)
        }
    }

    // A list as tall as its rows (the screen scrolls, not the list), walked like the search
    // list: Tab into it, Up and Down along it, Enter or Space opens the row; the screen scrolls
    // the row the keyboard is on into view.
    component RowList: ListView {
        Layout.fillWidth: true
        interactive: false
        activeFocusOnTab: count > 0
        keyNavigationEnabled: true
        function openCurrent() {
            const row = currentItem as ItemDelegate
            if (row)
                row.clicked()
        }
        Keys.onReturnPressed: openCurrent()
        Keys.onEnterPressed: openCurrent()
        Keys.onSpacePressed: openCurrent()
        // The row the keyboard is on now.
        signal rowFocused(Item row)
        onCurrentItemChanged: if (activeFocus) rowFocused(currentItem)
        onActiveFocusChanged: if (activeFocus) rowFocused(currentItem)
    }

    function bringIntoView(item) {
        if (!item)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = top
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(top + item.height - flick.height, Math.max(0, flick.contentHeight - flick.height))
    }

    // The favourites the server sent, then the pages the user opened last (kept on the device, so
    // they are there offline too). One scroll for both.
    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            RowList {
                id: results
                objectName: "results"
                onRowFocused: (row) => view.bringIntoView(row)
                Layout.preferredHeight: count > 0 ? contentHeight : emptyHint.implicitHeight + 2 * emptyHint.anchors.margins
                // Follows each new settings record (every logon) and each change of its favourites.
                model: {
                    view._logonAttempts
                    // The favourites are the live session's: after a log-off there are none.
                    return Preferences.sessionLive && Preferences.settings ? Preferences.settings.favorite : null
                }
                delegate: SearchElementItemRenderer {}

                Label {
                    id: emptyHint
                    objectName: "emptyHint"
                    anchors.fill: parent
                    anchors.margins: Units.gapVast
                    visible: results.count === 0
                    // Without settings nobody is logged on: there is nothing the server could have
                    // sent. Offline the server cannot be asked.
                    text: OfflinePages.offline && !Preferences.sessionLive ? qsTrId("OFFLINE_FAVORITES")
                        : Preferences.sessionLive ? qsTrId("FAVORITES_NONE") : qsTrId("FAVORITES_LOG_IN")
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignTop
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                    font.pixelSize: Units.text(24)
                }
            }

            RowLayout {
                objectName: "recentHeader"
                Layout.fillWidth: true
                Layout.topMargin: Units.gapMedium
                Layout.leftMargin: Units.gapHuge
                Layout.rightMargin: Units.gapMedium
                visible: recent.count > 0
                HeadingText {
                    objectName: "recentTitle"
                    Layout.fillWidth: true
                    text: qsTrId("RECENT_TITLE")
                    font.pixelSize: Units.text(24)
                }
                Button {
                    id: clearRecent
                    objectName: "clearRecent"
                    text: qsTrId("RECENT_CLEAR")
                    flat: true
                    Accessible.name: text
                    function accessiblePressAction() { clicked() }
                    onClicked: OfflinePages.clearRecent()
                }
            }

            // At most twenty rows: all of them are made.
            RowList {
                id: recent
                objectName: "recent"
                onRowFocused: (row) => view.bringIntoView(row)
                Layout.preferredHeight: contentHeight
                model: OfflinePages.recent
                delegate: SearchElementItemRenderer {}
            }
        }
    }
}
