import QtQuick
import QtQuick.Controls
import Skarnel

// The spinner: a ring of eleven balls that turns while it is on the screen. show() puts it up as
// a modal pop-up centred on `popupOwner` (the shell's tab navigator).
Item {
    id: throbber
    objectName: "throbber"

    // Owner of the pop-up; without one, the window's content item.
    property Item popupOwner: null
    property int ticks: 0
    readonly property bool playing: timer.running
    readonly property bool shown: popup !== null && popup.visible
    // Made at the first show(), not at start-up.
    property Popup popup: null
    readonly property real rotationAngle: ThrobberGeometry.rotation(ticks)
    readonly property bool onScreen: visible && Window.window !== null

    implicitWidth: Units.dp(ThrobberGeometry.size)
    implicitHeight: Units.dp(ThrobberGeometry.size)

    function play() { timer.start() }
    function stop() { timer.stop() }

    function show() {
        hide()
        const owner = popupOwner ? popupOwner : (Window.window ? Window.window.contentItem : null)
        if (!owner)
            return false
        if (!popup) {
            popup = popupComponent.createObject(owner)
            popup.width = Qt.binding(function() { return throbber.width })
            popup.height = Qt.binding(function() { return throbber.height })
        }
        popup.parent = owner
        throbber.parent = popup.contentItem
        throbber.visible = true
        popup.open()
        return true
    }

    function hide() {
        if (popup && popup.visible)
            popup.close()
    }

    onOnScreenChanged: onScreen ? play() : stop()
    Component.onCompleted: if (onScreen) play()
    Component.onDestruction: stop()

    // Drawn in layout units and scaled as a whole.
    Item {
        width: ThrobberGeometry.size
        height: ThrobberGeometry.size
        scale: Units.scale
        transformOrigin: Item.TopLeft

        Item {
            id: layer
            objectName: "throbberLayer"
            x: ThrobberGeometry.origin
            y: ThrobberGeometry.origin
            transformOrigin: Item.TopLeft
            rotation: throbber.rotationAngle

            Repeater {
                model: ThrobberGeometry.balls
                Rectangle {
                    required property var modelData
                    x: modelData.x - modelData.radius
                    y: modelData.y - modelData.radius
                    width: 2 * modelData.radius
                    height: width
                    radius: modelData.radius
                    antialiasing: true
                    // The spinner's own black; on the dark theme's ground that would not show.
                    color: Theme.dark ? Theme.text : TileMetrics.color(ThrobberGeometry.ballColor)
                }
            }
        }
    }

    Timer {
        id: timer
        interval: ThrobberGeometry.timerInterval
        repeat: true
        onTriggered: throbber.ticks = (throbber.ticks + 1) % 12
    }

    Component {
        id: popupComponent
        Popup {
            objectName: "throbberPopup"
            modal: true
            dim: false
            closePolicy: Popup.NoAutoClose
            padding: 0
            background: null
            enter: null
            exit: null
            anchors.centerIn: parent
        }
    }
}
