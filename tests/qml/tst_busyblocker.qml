import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel

// A harness window: a stand-in tab navigator off the window's centre, with the indicator on it.
Item {
    id: window
    width: 600
    height: 800

    Rectangle {
        id: navigator
        x: 40
        y: 100
        width: 480
        height: 640
        color: "#eeeeee"

        MouseArea {
            id: screenBelow
            anchors.fill: parent
            property int clicks: 0
            onClicked: clicks++
        }

        BusyBlocker { id: blocker }
    }

    Popup {
        id: otherPopup
        parent: navigator
        width: 200
        height: 200
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        enter: null
        exit: null
    }

    TestCase {
        name: "BusyBlocker"
        when: windowShown

        function init() {
            BlockerHandler.reset()
            otherPopup.close()
            screenBelow.clicks = 0
            compare(blocker.visible, false)
        }

        function cleanup() {
            BlockerHandler.reset()
            otherPopup.close()
        }

        function overlayIndex(popup) {
            const item = popup.contentItem.parent
            const children = item.parent.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i] === item)
                    return i
            }
            return -1
        }

        function test_sizeAndCentre() {
            BlockerHandler.addBlocker()
            compare(blocker.visible, true)
            compare(blocker.width, Units.dp(60))
            compare(blocker.height, Units.dp(60))
            compare(blocker.width, Units.dp(BlockerHandler.size))
            const centre = blocker.contentItem.parent.mapToItem(navigator, blocker.width / 2, blocker.height / 2)
            fuzzyCompare(centre.x, navigator.width / 2, 0.5)
            fuzzyCompare(centre.y, navigator.height / 2, 0.5)
            verify(blocker.modal)
            compare(blocker.dim, false)
        }

        function test_visibleWhileCounted_data() {
            // '+' add, '-' remove, 'r' reset
            return [
                { tag: "add", calls: "+", up: true, count: 1 },
                { tag: "add add remove", calls: "++-", up: true, count: 1 },
                { tag: "add add remove remove", calls: "++--", up: false, count: 0 },
                { tag: "remove at zero", calls: "-", up: false, count: 0 },
                { tag: "reset at three", calls: "+++r", up: false, count: 0 },
                { tag: "reset then remove", calls: "+++r-", up: false, count: 0 },
                { tag: "unmatched remove then add", calls: "-+", up: true, count: 1 },
            ]
        }

        function test_visibleWhileCounted(data) {
            for (const c of data.calls) {
                if (c === "+")
                    BlockerHandler.addBlocker()
                else if (c === "-")
                    BlockerHandler.removeBlocker()
                else
                    BlockerHandler.reset()
                compare(blocker.visible, BlockerHandler.count > 0)
            }
            compare(BlockerHandler.count, data.count)
            compare(BlockerHandler.visible, data.up)
            compare(blocker.visible, data.up)
        }

        function test_screensBelowTakeNoInput() {
            BlockerHandler.addBlocker()
            mouseClick(navigator, 30, 30)
            mouseClick(navigator, navigator.width / 2, navigator.height / 2)
            compare(screenBelow.clicks, 0)
            compare(blocker.visible, true)

            BlockerHandler.removeBlocker()
            mouseClick(navigator, 30, 30)
            compare(screenBelow.clicks, 1)
        }

        // The indicator is there in the very first frame the blocker is up, and stands out from
        // its box (3:1 at least) in both themes: nothing fades in.
        function test_indicatorDrawnFromTheFirstFrame_data() {
            return [ { tag: "light", mode: "light" }, { tag: "dark", mode: "dark" } ]
        }

        function test_indicatorDrawnFromTheFirstFrame(data) {
            if (Theme.modeFixedByEnvironment)
                skip("the environment fixes the theme")
            const before = Theme.mode
            Theme.mode = data.mode
            compare(Theme.dark, data.mode === "dark")
            BlockerHandler.addBlocker()
            const box = blocker.contentItem.parent
            const image = grabImage(box)
            Theme.mode = before
            // The ring's middle is the box's own colour.
            const ground = image.pixel(Math.floor(box.width / 2), Math.floor(box.height / 2))
            let marked = 0
            for (let y = 0; y < box.height; ++y) {
                for (let x = 0; x < box.width; ++x) {
                    if (Contrast.ratio(image.pixel(x, y), ground) >= 3)
                        ++marked
                }
            }
            // The ring's eleven balls, some 3 % of the box at the least.
            verify(marked > box.width * box.height * 0.03,
                   marked + " pixels of " + box.width * box.height + " stand out from the box")
        }

        function test_everyAddComesInFront() {
            BlockerHandler.addBlocker()
            otherPopup.open()
            verify(overlayIndex(otherPopup) > overlayIndex(blocker))

            BlockerHandler.addBlocker()
            compare(blocker.visible, true)
            compare(otherPopup.visible, true)
            verify(overlayIndex(blocker) > overlayIndex(otherPopup))
            // And it is what a tap in its middle reaches.
            const overlay = blocker.contentItem.parent.parent
            const middle = navigator.mapToItem(overlay, navigator.width / 2, navigator.height / 2)
            compare(overlay.childAt(middle.x, middle.y), blocker.contentItem.parent)
        }
    }
}
