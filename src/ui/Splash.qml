import QtQuick
import Skarnel

// The start-up splash: the logo scaled to fit with its aspect ratio kept (letterbox), fading out.
Rectangle {
    id: splash
    color: "#1f3a5f"
    opacity: 1
    visible: opacity > 0

    readonly property string scaleMode: "letterbox"

    SkarnelLogo {
        anchors.centerIn: parent
        readonly property real side: Math.min(parent.width, parent.height) * 0.45
        width: side
        height: side * implicitHeight / Math.max(1, implicitWidth)
        color: "#ffffff"
    }

    SequentialAnimation on opacity {
        running: true
        PauseAnimation { duration: 700 }
        NumberAnimation { to: 0; duration: 300 }
    }
}
