import QtQuick
import QtQuick.Controls
import Skarnel

// Minimal search screen until the search form lands.
Page {
    title: qsTrId("SEARCH")
    header: ToolBar {
        Label { anchors.centerIn: parent; text: parent.parent.title; color: "white"; font.bold: true }
    }
}
