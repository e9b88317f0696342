import QtQuick
import QtQuick.Controls
import Skarnel

// Minimal login screen until the form lands.
Page {
    title: qsTrId("LOGIN_LOGIN")
    header: ToolBar {
        Label { anchors.centerIn: parent; text: parent.parent.title; color: "white"; font.bold: true }
    }
}
