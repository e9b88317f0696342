import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skarnel

// The login screen's title bar. It draws its shadow itself, without Material's elevation layers:
// the login form is the first screen, and those layers were most of its first frame.
ToolBar {
    id: bar
    property string title

    Material.foreground: Theme.onPrimary
    Material.elevation: 0
    // The bar grows with its title, so that large text is never cut off.
    implicitHeight: Math.max(Units.dp(84), loginTitle.implicitHeight + 2 * Units.gapMedium)
    HeadingText {
        id: loginTitle
        objectName: "loginTitle"
        anchors.centerIn: parent
        width: parent.width - 2 * Units.gapHuge
        horizontalAlignment: Text.AlignHCenter
        text: bar.title
        elide: Text.ElideRight
        font.pixelSize: Units.text(30)
        color: Theme.onPrimary
    }
    Rectangle {
        anchors.top: parent.bottom
        width: parent.width
        height: Units.dp(6)
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.shadow }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
