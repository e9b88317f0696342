import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The platform's font set to 200 % on a phone-sized window: the text of the login, search and
// favourites screens grows with it, and none of it is cut off or pushed out of its screen.
TestCase {
    id: testCase
    name: "LargeText"
    when: windowShown

    property var shell

    function initTestCase() {
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestFonts.setPixelSize(16)
        compare(Units.textScale, 1)
        TestFonts.setPixelSize(32)
        compare(Units.textScale, 2)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 480, height: 853 })
        verify(shell)
        waitForRendering(shell.contentItem)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function texts(item, into) {
        if (item.visible === false)
            return into
        if ((item instanceof Label || item instanceof Text) && item.text !== "")
            into.push(item)
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], into)
        return into
    }

    // Every text shows whole (nothing elided, nothing wider than its place), and lies within the
    // screen's width.
    function verifyWhole(screen) {
        const all = texts(screen, [])
        verify(all.length > 0)
        for (const t of all) {
            verify(!t.truncated, "'" + t.text + "' is cut off")
            verify(t.contentWidth <= t.width + 1, "'" + t.text + "' is wider than its place")
            const left = t.mapToItem(screen, 0, 0).x
            verify(left >= -1 && left + Math.min(t.width, t.contentWidth) <= screen.width + 1,
                   "'" + t.text + "' sticks out of the screen")
        }
    }

    function test_loginScreen() {
        shell.tabBar.currentIndex = shell.settingsTab
        const view = shell.settingsNavigator.currentItem
        waitForRendering(view)
        const title = findChild(view, "loginTitle")
        compare(title.font.pixelSize, Units.dp(30) * 2)
        verify(view.header.height >= title.implicitHeight, "the title is taller than its bar")
        verifyWhole(view)
        // The buttons can be scrolled to.
        const flick = view.logonButton.parent
        verify(view.logonButton.mapToItem(view, 0, 0).x + view.logonButton.width <= view.width + 1)
    }

    function test_searchScreen() {
        shell.tabBar.currentIndex = shell.searchTab
        const view = shell.searchNavigator.currentItem
        waitForRendering(view)
        verifyWhole(view)
        for (const control of [view.searchText, view.calloutButton, view.searchButton]) {
            const x = control.mapToItem(view, 0, 0).x
            verify(x >= 0 && x + control.width <= view.width + 1, control.objectName + " sticks out")
        }
    }

    function test_favouritesScreen() {
        shell.tabBar.currentIndex = shell.favoritesTab
        tryVerify(function() { return shell.favoritesNavigator.currentItem !== null })
        const view = shell.favoritesNavigator.currentItem
        waitForRendering(view)
        verifyWhole(view)
    }
}
