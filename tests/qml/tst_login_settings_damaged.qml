import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A start whose settings file was damaged (a line that is no key and value, as a crash or a bad
// disk leaves it): the saved server is not forgotten, the app logs on by itself as with a whole
// file, the damaged file is kept aside, and one line says so, once.
TestCase {
    id: testCase
    name: "LoginSettingsDamaged"
    when: windowShown

    TestServer { id: server }

    property var shell

    function initTestCase() {
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 0 })
        verify(TestPrefs.damageStore("\u0001\u0002 half a line\n"))
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function test_savedServerKeptAndSaidOnce() {
        const said = qsTrId("STORAGE_SETTINGS_DAMAGED").arg(TestPrefs.storeFile() + ".broken")
        // Said on the login screen among its lines while it is in front.
        const view = shell.settingsNavigator.currentItem
        compare(findChild(view, "storageNotice").text, said)
        // The saved record holds: logged on by itself, back on the saved page.
        tryVerify(() => Preferences.sessionLive, 15000)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1220, 15000)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        // And on the page tab in the banner, until it is closed.
        const banner = findChild(shell.tabNavigator, "storageNoticeBanner")
        tryCompare(banner, "visible", true)
        compare(banner.text, said)
        mouseClick(banner.actionButton)
        verify(!banner.visible)
        compare(StorageNotices.message, "")
        // The file is whole again: the next save says nothing.
        Navigator.showNode(1200, 0)
        tryCompare(shell.processNavigator.currentItem, "currentPage", 1200, 15000)
        compare(TestPrefs.storedValue("currentPage"), 1200)
        compare(StorageNotices.message, "")
    }
}
