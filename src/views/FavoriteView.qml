import QtQuick
import QtQuick.Controls
import Skarnel

// Minimal favourites screen until the list lands.
Page {
    title: qsTrId("MS_FAVORITES")
    header: ToolBar {
        Label { anchors.centerIn: parent; text: parent.parent.title; color: "white"; font.bold: true }
    }
}
