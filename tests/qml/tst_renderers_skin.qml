import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel

// The paged list skin over a real ListView of five columns, 150 long each in a view 300 long, and
// the breadcrumb entry's dark field.
Item {
    id: root
    width: 500
    height: 400

    ListView {
        id: list
        width: 300
        height: 200
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        model: 5
        delegate: Rectangle { width: 150; height: list.height; color: index % 2 ? "#ddd" : "#bbb" }
    }

    PagedListSkin {
        id: skin
        anchors.fill: list
        list: list
    }

    BreadCrumbItemRenderer {
        id: crumb
        y: 250
        height: 50
        label: "Sales"
    }

    // A breadcrumb bar as wide as a tablet's action bar.
    ListView {
        id: crumbBar
        y: 320
        width: 1100
        height: 56
        orientation: ListView.Horizontal
        model: ["Nordhavn Components Process map", "Sales & Customer Service", "Order"]
        delegate: BreadCrumbItemRenderer {
            required property var modelData
            height: crumbBar.height
            label: modelData
        }
    }

    TestCase {
        name: "PagedListSkin"
        when: windowShown

        function init() {
            list.model = 5
            list.contentX = list.originX
            skin.snapToItems = false
            skin.redraw()
        }

        function dots() {
            const result = []
            for (let i = 0; i < skin.pageIndicator.children.length; ++i) {
                const c = skin.pageIndicator.children[i]
                if (c.lit !== undefined)
                    result.push(c)
            }
            return result
        }

        function litIndexes() {
            return dots().filter(d => d.lit).map(d => d.index)
        }

        function test_litRange_data() {
            return [
                { tag: "at 0", scroll: 0, lit: [0, 1] },
                { tag: "at 225", scroll: 225, lit: [2, 3] },
                { tag: "at the end", scroll: 450, lit: [3, 4] },
            ]
        }

        function test_litRange(data) {
            compare(skin.contentLength, 750)
            compare(skin.itemLength, 150)
            list.contentX = list.originX + data.scroll
            compare(litIndexes(), data.lit)
            compare(dots().length, 5)
        }

        // Five dots have room for a finger each (48 points); the dots keep their drawn size.
        function test_dotGeometry() {
            const size = Units.dp(24)
            const pitch = Units.dp(72)
            compare(skin.indicatorSize, size)
            compare(skin.pitch, pitch)
            verify(!skin.compact)
            compare(skin.pageIndicator.width, 5 * pitch)
            compare(skin.pageIndicator.height, pitch)
            compare(skin.pageIndicator.x, Math.floor((300 - 5 * pitch) / 2))
            compare(skin.pageIndicator.y, 0)
            const third = dots()[2]
            compare(third.x + third.width / 2, 2 * pitch + pitch / 2)
            compare(third.width, pitch)
            compare(third.height, pitch)
            compare(third.dot.width, size / 2)
        }

        function test_jump_data() {
            const pitch = Units.dp(72)
            return [
                { tag: "start of the row", along: 0, target: 0 },
                { tag: "centre of the third dot", along: 2.5 * pitch, target: 150 },
                { tag: "centre of the fifth dot", along: 4.5 * pitch, target: 450 },
            ]
        }

        function test_jump(data) {
            const indicator = skin.pageIndicator
            mousePress(indicator, data.along, indicator.height / 2)
            compare(list.contentX - list.originX, data.target)
            mouseRelease(indicator, data.along, indicator.height / 2)
            compare(list.contentX - list.originX, data.target)
        }

        // Each dot is a button of its own: named by its place, reached by Tab, moved along with
        // the arrow keys, and it brings its item into view with Enter, Space or its action.
        function test_dotsAsButtons_data() {
            return [
                { tag: "Enter", key: Qt.Key_Return },
                { tag: "Space", key: Qt.Key_Space },
            ]
        }

        function test_dotsAsButtons(data) {
            const all = dots()
            compare(all[2].Accessible.name, "Column 3 of 5")
            compare(all[2].Accessible.role, Accessible.Button)
            verify(all[0].activeFocusOnTab)
            verify(!all[1].activeFocusOnTab, "one Tab stop for the whole row")
            root.Window.window.requestActivate()
            all[0].forceActiveFocus()
            tryVerify(() => all[0].activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            verify(all[2].activeFocus)
            keyClick(Qt.Key_Left)
            verify(all[1].activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            verify(all[3].activeFocus)
            keyClick(data.key)
            compare(list.contentX - list.originX, 450, "the fourth item in view, at the end")
            compare(litIndexes(), [3, 4])
            // The row's Tab stop follows the view.
            verify(dots()[3].activeFocusOnTab)
            keyClick(Qt.Key_Home)
            verify(dots()[0].activeFocus)
        }

        // More items than fit as dots even at their own size: "n / m" with a step either way.
        function test_manyItemsSayWhereTheViewIs() {
            list.model = 40
            skin.redraw()
            verify(skin.compact)
            compare(dots().length, 0)
            const counter = findChild(skin, "pageCounterText")
            compare(counter.text, "1 / 40")
            const previous = findChild(skin, "previousColumn")
            const next = findChild(skin, "nextColumn")
            verify(!previous.enabled)
            verify(next.width >= Units.dp(72) && next.height >= Units.dp(72))
            mouseClick(next)
            compare(counter.text, "2 / 40")
            compare(list.contentX - list.originX, 150)
            verify(previous.enabled)
            mouseClick(previous)
            compare(counter.text, "1 / 40")
            verify(skin.pageIndicator.x >= 0 && skin.pageIndicator.width <= skin.width)
        }

        function test_noJumpWhileDragging() {
            skin._suspendPageIndicatorShortcut = true
            skin.jump(skin.pageIndicator.width)
            compare(list.contentX - list.originX, 0)
            skin._suspendPageIndicatorShortcut = false
            skin.jump(skin.pageIndicator.width)
            compare(list.contentX - list.originX, 450)
        }

        function test_dragSuspendsAndRedrawsAtTheEnd() {
            mousePress(list, 250, 150)
            for (let x = 240; x >= 120; x -= 10)
                mouseMove(list, x, 150)
            tryCompare(skin, "_suspendPageIndicatorShortcut", true)
            const during = litIndexes()
            mouseRelease(list, 120, 150)
            tryCompare(skin, "_suspendPageIndicatorShortcut", false)
            tryCompare(list, "moving", false)
            const first = PagedListMetrics.firstVisible(list.contentX - list.originX, 150)
            compare(litIndexes(), [first, first + 1])
            verify(list.contentX - list.originX > 0, "the drag scrolled the list")
            compare(during, [0, 1])
        }

        function test_snapToItems() {
            skin.snapToItems = true
            // Centre of the second dot: target 0.2 * 750 - 150 = 0, the first column.
            skin.jump(1.5 * skin.pitch)
            compare(list.contentX - list.originX, 0)
            // Three quarters along the fourth dot: target 300 + a little, snapped to column 2.
            skin.jump(3.6 * skin.pitch)
            compare(list.contentX - list.originX, 300)
        }

        function test_emptyListDrawsNoDot() {
            list.model = 0
            compare(dots().length, 0)
            compare(skin.pageIndicator.width, 0)
        }
    }

    TestCase {
        name: "BreadCrumbItemRenderer"
        when: windowShown

        function fieldOpacity() {
            return crumb.children[0].opacity
        }

        function test_darkFieldWhenPressedOrSelected() {
            compare(fieldOpacity(), 0)
            compare(crumb.fieldColor, Qt.rgba(64 / 255, 64 / 255, 64 / 255, 1))
            mousePress(crumb, 20, 20)
            compare(fieldOpacity(), 1)
            mouseRelease(crumb, 20, 20)
            compare(fieldOpacity(), 0)
            crumb.selected = true
            compare(fieldOpacity(), 1)
            crumb.selected = false
        }

        function test_clickSignals() {
            let clicks = 0
            crumb.clicked.connect(function() { clicks++ })
            mouseClick(crumb, 20, 20)
            compare(clicks, 1)
            // The keyboard: Tab reaches it, Enter and Space press it.
            crumb.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(clicks, 3)
        }

        // Labels show whole where they fit (the root crumb was cut at 200 pixels even on a tablet),
        // and nothing but text and padding is drawn: no separator.
        function test_wholeLabelsAndNoSeparator() {
            tryCompare(crumbBar, "count", 3)
            for (let i = 0; i < crumbBar.count; ++i) {
                const entry = crumbBar.itemAtIndex(i)
                const label = findChild(entry, "crumbLabel")
                verify(!label.truncated, "'" + label.text + "' is cut off")
                const others = []
                const walk = function(item) {
                    for (let j = 0; j < item.children.length; ++j) {
                        const child = item.children[j]
                        if (child instanceof Text && child !== label && child.visible)
                            others.push(child.text)
                        walk(child)
                    }
                }
                walk(entry)
                compare(others, [], "the entry draws more than its label")
            }
            // A label longer than the whole bar is cut at the bar, not before.
            crumb.maximumLabelWidth = 60
            crumb.label = "A label far longer than sixty pixels"
            verify(findChild(crumb, "crumbLabel").truncated)
            verify(findChild(crumb, "crumbLabel").width <= 60)
            crumb.maximumLabelWidth = Qt.binding(function() { return 600 })
            crumb.label = "Sales"
        }
    }
}
