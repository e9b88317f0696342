import QtQuick
import Skarnel

// The start-up splash: the logo scaled to fit with its aspect ratio kept (letterbox). It covers the
// window only while the program starts, that is until the shell's screens exist, with no pause of
// its own. Where the screens are built before the window's first frame (the app loads them at
// once), it is never drawn, and the platform's launch screen is followed by the login form.
Rectangle {
    id: splash
    objectName: "splash"
    color: Theme.primary

    readonly property string scaleMode: "letterbox"

    Loader {
        anchors.fill: parent
        active: splash.visible
        sourceComponent: Component {
            Item {
                SkarnelLogo {
                    anchors.centerIn: parent
                    readonly property real side: Math.min(parent.width, parent.height) * 0.45
                    width: side
                    height: side * implicitHeight / Math.max(1, implicitWidth)
                    color: Theme.onPrimary
                }
            }
        }
    }
}
