import QtQuick
import QtQuick.Controls
import Skarnel

// Minimal page view: shows the node it was given until the page browsing screens land.
Page {
    id: view
    property int viewData: 0
    property var navigationContext
    readonly property int nodeId: viewData === 0 ? Preferences.startNode : viewData
    title: " " + nodeId
    function pageReload() {}
    Label {
        anchors.centerIn: parent
        text: "Node " + view.nodeId
    }
}
