import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A start with a saved record: the login screen logs on by itself and returns to the saved page
// and column; then the user logs off from the login tab, and nothing of that user stays behind.
TestCase {
    id: testCase
    name: "LoginSaved"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view
    // Every page view the page tab got, with the store as it was at that moment.
    property var shown: []

    Connections {
        target: testCase.shell ? testCase.shell.processNavigator : null
        function onCurrentItemChanged() {
            const item = testCase.shell.processNavigator.currentItem
            if (item)
                testCase.shown.push({ viewData: item.viewData, context: item.navigationContext })
        }
    }

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        TestPrefs.writeSavedRecord({ url: String(server.baseUrl), username: "demo", domain: "DEMO",
                                     password: "demo", currentPage: 1220, activeElement: 2 })
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        verify(view)
        compare(view.objectName, "preferencesView")
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    function test_1_logsOnByItselfToTheSavedPosition() {
        // The logon started at creation: it waits for the saved password, under the busy blocker.
        compare(LoginFlow.state, LoginFlow.ReadingPassword)
        verify(Preferences.passwordPending)
        verify(BlockerHandler.visible)
        compare(Preferences.sk, null)
        tryVerify(function() { return Preferences.sk !== null }, 5000)
        compare(Preferences.sk.url, String(server.baseUrl))

        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(LoginFlow.state, LoginFlow.Live)
        compare(server.requestCount("logon"), 1)
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "demo"])
        verify(Preferences.sessionID !== "0" && Preferences.sessionID !== "")
        compare(Preferences.startNode, 1000)

        const page = shell.processNavigator.currentItem
        compare(page.viewData, 1220)
        compare(page.navigationContext, 2)
        compare(shell.processNavigator.depth, 1)
        // The start node's view that the new start node brought was replaced, not stacked.
        compare(shown[shown.length - 1].viewData, 1220)
        compare(shown[shown.length - 1].context, 2)

        verify(shell.tabBar.visible)
        verify(view.logoffButton.enabled)
        compare(view.state, "Normal")
        verify(!view.errorText.visible)

        // The form shows the restored record.
        compare(view.urlTextInput.text, String(server.baseUrl))
        compare(view.domainTextInput.text, "DEMO")
        compare(view.userNameTextInput.text, "demo")
        compare(view.passwordTextInput.text, "demo")
        verify(view.rememberMe.checked)

        // The page view saves once it shows the page: the position survives the next start.
        settle()
        tryVerify(function() { return Number(TestPrefs.storedValue("currentPage")) === 1220 }, 15000)
        compare(Number(TestPrefs.storedValue("activeElement")), 2)
    }

    function showFavorites() {
        shell.tabBar.currentIndex = shell.favoritesTab
        const favorites = shell.favoritesNavigator.currentItem
        verify(favorites)
        tryCompare(favorites, "opacity", 1)
        return favorites
    }

    // The favourites the server sent and the pages opened on this device are this user's: a
    // log-off empties both lists, and the password field.
    function test_2_logOffLeavesNothingOfTheUserBehind() {
        settle()
        let favorites = showFavorites()
        verify(favorites.results.count > 0)
        tryVerify(function() { return favorites.recent.count > 0 }, 5000)

        shell.tabBar.currentIndex = 3
        tryCompare(shell.settingsNavigator.currentItem, "visible", true)
        const session = Preferences.sessionID
        const logoffs = server.requestCount("logoff")
        verify(!TestPrefs.storeIsEmpty())
        compare(TestPrefs.secret("password"), "demo")

        mouseClick(view.logoffButton)

        // Done on the spot, without waiting for the server's answer.
        compare(Preferences.sessionID, "0")
        compare(Preferences.startNode, 0)
        compare(Preferences.currentPage, 0)
        compare(Preferences.activeElement, 0)
        compare(LoginFlow.state, LoginFlow.Idle)
        verify(TestPrefs.storeIsEmpty())
        tryVerify(function() { return TestPrefs.secret("password") === undefined }, 5000)

        tryVerify(function() { return server.requestCount("logoff") === logoffs + 1 }, 10000)
        compare(server.lastRequestArguments("logoff"), [session])

        compare(shell.tabBar.currentIndex, 3)
        verify(!view.logoffButton.enabled)
        compare(view.state, "Normal")
        // The form keeps whose record it was, not the password.
        compare(view.urlTextInput.text, String(server.baseUrl))
        compare(view.domainTextInput.text, "DEMO")
        compare(view.userNameTextInput.text, "demo")
        compare(view.passwordTextInput.text, "")
        compare(Preferences.password, "")
        verify(view.rememberMe.checked)
        // The page tab starts over at node 0, in the background.
        settle()
        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 0)

        favorites = showFavorites()
        compare(favorites.results.count, 0)
        compare(favorites.recent.count, 0)
        compare(findChild(favorites.results, "emptyHint").text, qsTrId("FAVORITES_LOG_IN"))
        // Nor does a later look at the page tab bring them back.
        shell.tabBar.currentIndex = 0
        settle()
        favorites = showFavorites()
        compare(favorites.results.count, 0)
        compare(favorites.recent.count, 0)
    }
}
