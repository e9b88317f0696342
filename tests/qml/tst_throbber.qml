import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel

Item {
    id: window
    width: 600
    height: 800

    Rectangle {
        id: navigator
        x: 60
        y: 20
        width: 400
        height: 700
    }

    Throbber { id: placed }

    Component {
        id: throbberComponent
        Throbber {}
    }

    SignalSpy { id: ticks; target: placed; signalName: "ticksChanged" }

    TestCase {
        name: "Throbber"
        when: windowShown

        function test_measuredSize() {
            compare(placed.implicitWidth, Units.dp(74))
            compare(placed.implicitHeight, Units.dp(74))
            compare(ThrobberGeometry.size, 74)
        }

        function test_turnsWhileOnScreen() {
            verify(placed.playing)
            ticks.clear()
            ticks.wait(1000)
            ticks.wait(1000)
            compare(placed.rotationAngle, ThrobberGeometry.rotation(placed.ticks))
            const layer = findChild(placed, "throbberLayer")
            compare(layer.rotation, placed.rotationAngle)
            compare(layer.x, 37)
            compare(layer.y, 37)
        }

        function test_stopsWhenRemoved() {
            const t = createTemporaryObject(throbberComponent, window)
            verify(t.playing)
            t.parent = null
            verify(!t.playing)
            t.parent = window
            verify(t.playing)
            t.stop()
            verify(!t.playing)
            t.play()
            verify(t.playing)
        }

        function test_showTwiceLeavesOne_data() {
            return [
                { tag: "created off the screen", parentItem: null },
                // As the shell declares the preferences' spinner.
                { tag: "declared hidden", parentItem: window },
            ]
        }

        function test_showTwiceLeavesOne(data) {
            const spinner = throbberComponent.createObject(data.parentItem,
                                                           { popupOwner: navigator, visible: false })
            verify(!spinner.playing)
            verify(spinner.show())
            verify(spinner.show())
            compare(spinner.shown, true)
            verify(spinner.playing)
            const popupItem = spinner.parent.parent
            const overlay = popupItem.parent
            let shownSpinners = 0
            for (let i = 0; i < overlay.children.length; ++i) {
                const child = overlay.children[i]
                if (child.visible && findChild(child, "throbberLayer"))
                    shownSpinners++
            }
            compare(shownSpinners, 1)
            const centre = spinner.mapToItem(navigator, spinner.width / 2, spinner.height / 2)
            fuzzyCompare(centre.x, navigator.width / 2, 0.5)
            fuzzyCompare(centre.y, navigator.height / 2, 0.5)

            spinner.hide()
            compare(spinner.shown, false)
            verify(!spinner.playing)
            spinner.destroy()
        }
    }
}
