import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skarnel

// A page's action bar: the breadcrumb, one entry per page above this one (the shell's refresh
// button stands in its top-right corner).
// Text sizes of the page's parts are whole pixels with the fraction dropped, as the page view drew
// them when it was one file: here the same expressions came out a pixel larger otherwise.
ToolBar {
    id: header
    required property PageViewController controller
    readonly property alias breadCrumbList: breadCrumbList

    // The breadcrumb's last entry, the page's parent, comes into view.
    function showLastCrumb() {
        if (breadCrumbList.count > 0 && Preferences.path.length > 0)
            breadCrumbList.positionViewAtEnd()
    }

    // The breadcrumb's text, for the height of the action bar.
    FontMetrics {
        id: crumbFont
        font.pixelSize: Units.text(22)
    }

    // Tall enough for crumbs of two lines, which large text makes of long labels.
    height: Math.max(Units.dp(84), Math.ceil(2 * crumbFont.height) + Units.gapLarge)
    Material.foreground: Theme.onPrimary
    background: Rectangle { color: Theme.primary }

    ListView {
        id: breadCrumbList
        objectName: "breadCrumbList"
        anchors.fill: parent
        // Room for the shell's refresh button in the top-right corner.
        anchors.rightMargin: Units.touchTarget
        orientation: ListView.Horizontal
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        property int selectedIndex: -1
        model: header.controller.breadcrumb
        delegate: BreadCrumbItemRenderer {
            required property var modelData
            required property int index
            height: ListView.view.height
            label: modelData.label
            selected: index === breadCrumbList.selectedIndex
            onClicked: {
                breadCrumbList.selectedIndex = index
                header.controller.selectBreadcrumb(index)
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: Units.gapLarge
            visible: breadCrumbList.count === 0
            text: "Skarnel"
            color: Theme.onPrimary
            font.pixelSize: Units.text(26)
            font.bold: true
        }
    }
}
