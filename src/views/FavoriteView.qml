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
        Label {
            anchors.centerIn: parent
            text: view.title
            color: "white"
            font.bold: true
            font.pixelSize: Units.dp(28)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: results
            objectName: "results"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Follows each new settings record (every logon) and each change of its favourites.
            model: {
                view._logonAttempts
                return Preferences.settings ? Preferences.settings.favorite : null
            }
            delegate: SearchElementItemRenderer {}
            ScrollIndicator.vertical: ScrollIndicator {}

            Label {
                objectName: "emptyHint"
                anchors.fill: parent
                anchors.margins: Units.dp(36)
                visible: results.count === 0
                // Without settings nobody is logged on: there is nothing the server could have sent.
                text: Preferences.settings ? qsTrId("FAVORITES_NONE") : qsTrId("FAVORITES_LOG_IN")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
                color: "#6b7280"
                font.pixelSize: Units.dp(24)
            }
        }
    }
}
