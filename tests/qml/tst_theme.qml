import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Skarnel
import SkarnelTest

// The theme picked on the login screen: the whole shell turns light or dark, and every text of the
// login card stays readable on the card (it turned white on a white card once the light pin was
// gone while the fixed light backgrounds stayed). 4.5:1 is the AA ratio for text.
TestCase {
    id: testCase
    name: "Theme"
    when: windowShown

    property var shell
    property var view

    function initTestCase() {
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        verify(view)
        waitForRendering(view)
    }

    function cleanupTestCase() {
        Theme.mode = "system"
        if (shell)
            shell.destroy()
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function labels(item, into) {
        if (item instanceof Label && item.visible && item.text !== "")
            into.push(item)
        for (let i = 0; i < item.children.length; ++i)
            labels(item.children[i], into)
        return into
    }

    function test_pickedThemeTurnsTheScreens_data() {
        return [
            { tag: "dark", mode: "dark", dark: true, material: Material.Dark },
            { tag: "light", mode: "light", dark: false, material: Material.Light }
        ]
    }

    function test_pickedThemeTurnsTheScreens(data) {
        const radio = find(view, "theme_" + data.mode)
        verify(radio, "the login screen offers " + data.mode)
        mouseClick(radio)
        compare(Theme.mode, data.mode)
        compare(Theme.dark, data.dark)
        compare(shell.Material.theme, data.material)
        compare(shell.color, Theme.background)
        compare(view.background.color, Theme.background)
        const card = find(view, "loginCard")
        verify(card)
        compare(card.Material.background, Theme.surface)
        const texts = labels(card, [])
        verify(texts.length >= 5)
        for (const label of texts)
            verify(Contrast.ratio(label.color, Theme.surface) >= 4.5,
                   "'" + label.text + "' reads " + Contrast.ratio(label.color, Theme.surface).toFixed(2) + ":1 on the card")
        // The inputs' own text too.
        verify(Contrast.ratio(view.urlTextInput.color, Theme.surface) >= 4.5)
    }
}
