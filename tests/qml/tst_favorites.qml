import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The favourites screen inside the real shell, against the demo server serving a small process map
// (tests/data/search/content.xml) with two users whose favourites differ.
TestCase {
    id: testCase
    name: "Favorites"
    when: windowShown

    property var shell

    readonly property var users: ({
        anna: { password: "Anemone-7", favorites: ["Audit a supplier", "Receive the goods"] },
        bo: { password: "Birch&Bark<9>", favorites: ["Pay the invoice"] },
    })

    TestServer {
        id: server
        contentFile: String(Qt.resolvedUrl("../data/search/content.xml")).replace(/^file:\/\//, "")
    }

    CallResponder { id: logonResponder }
    SignalSpy { id: logonSpy; target: logonResponder; signalName: "result" }

    function initTestCase() {
        verify(TestPrefs.install("memory", ""))
        verify(server.running, server.lastError)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null)
        verify(shell)
        waitForRendering(shell.contentItem)
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    function init() {
        failOnWarning(/FavoriteView\.qml|SearchElementItemRenderer\.qml/)
        shell.tabBar.currentIndex = shell.settingsTab
        tryCompare(BlockerHandler, "count", 0)
    }

    // The login screen's road: a fresh client, logon, and the reply handed over unless refused.
    function logOn(user, password) {
        Preferences.url = String(server.baseUrl)
        Preferences.domain = "SRCH"
        Preferences.username = user
        Preferences.password = password
        Preferences.reset()
        logonSpy.clear()
        logonResponder.token = Preferences.sk.invoke("logon", ["SRCH", user, password])
        logonSpy.wait(10000)
        tryCompare(BlockerHandler, "count", 0)
        const response = logonResponder.lastResult
        if (response.sessionId === "0")
            return false
        Preferences.logonResponse(response)
        return true
    }

    function showFavorites() {
        shell.tabBar.currentIndex = shell.favoritesTab
        const view = shell.favoritesNavigator.currentItem
        verify(view)
        compare(view.objectName, "favoriteView")
        // The shell brings the screen in with a replace; it must end up fully shown.
        tryCompare(view, "opacity", 1)
        // The page tab may still be loading the user's start page under the modal blocker.
        tryCompare(BlockerHandler, "count", 0)
        return view
    }

    function labels(view) {
        const out = []
        for (let i = 0; i < view.results.count; ++i) {
            view.results.positionViewAtIndex(i, ListView.Contain)
            tryVerify(function() { return view.results.itemAtIndex(i) !== null }, 2000, "row " + i + " is made")
            out.push(view.results.itemAtIndex(i).labelText)
        }
        return out
    }

    // The page view of a process page has its columns in, and the one at pos is wholly in view.
    function verifyColumnInView(page, pos) {
        tryCompare(page, "state", "processView", 10000)
        const list = page.processList
        tryVerify(function() { return list.count > pos && list.itemAtIndex(pos) !== null }, 5000)
        tryVerify(function() {
            const column = list.itemAtIndex(pos)
            return column.x >= list.contentX - 1 && column.x + column.width <= list.contentX + list.width + 1
        }, 5000, "column " + pos + " is in view")
    }

    function compareEmpty(view) {
        compare(view.results.count, 0)
        const hint = findChild(view.results, "emptyHint")
        verify(hint.visible)
        compare(hint.text, Preferences.settings ? qsTrId("FAVORITES_NONE") : qsTrId("FAVORITES_LOG_IN"))
    }

    function test_1_emptyBeforeLogon() {
        compare(Preferences.settings, null)
        const view = showFavorites()
        compareEmpty(view)
        compare(findChild(view.results, "emptyHint").text, qsTrId("FAVORITES_LOG_IN"))
    }

    function test_2_emptyAfterARefusedLogon() {
        verify(!logOn("anna", "wrong"))
        compareEmpty(showFavorites())
    }

    function test_3_favoritesOfTheUserLoggedOn_data() {
        return [
            { tag: "first user", user: "anna" },
            { tag: "second user", user: "bo" },
            { tag: "first user again", user: "anna" },
        ]
    }

    function test_3_favoritesOfTheUserLoggedOn(data) {
        verify(logOn(data.user, users[data.user].password))
        const view = showFavorites()
        compare(labels(view), users[data.user].favorites)
        const row = view.results.itemAtIndex(0)
        compare(row.width, view.results.width)
        verify(findChild(row, "pathText").text !== "")
        verify(!findChild(view.results, "emptyHint").visible)
    }

    function test_4_rebuiltEachTimeTheTabIsShown() {
        verify(logOn("anna", users.anna.password))
        const first = showFavorites()
        compare(labels(first), users.anna.favorites)
        shell.tabBar.currentIndex = shell.settingsTab
        compare(shell.favoritesNavigator.depth, 0)
        verify(logOn("bo", users.bo.password))
        const second = showFavorites()
        verify(second !== first)
        compare(labels(second), users.bo.favorites)
    }

    function test_5_followsTheSettingsWhileShown() {
        verify(logOn("anna", users.anna.password))
        const view = showFavorites()
        compare(labels(view), users.anna.favorites)

        // A new logon replaces the settings under the shown list.
        verify(logOn("bo", users.bo.password))
        compare(shell.favoritesNavigator.currentItem, view)
        compare(labels(view), users.bo.favorites)

        // So does a change of the settings' favourites.
        Preferences.settings.favorite = null
        compareEmpty(view)

        // A logon attempt drops the settings; a refused one leaves none.
        verify(logOn("anna", users.anna.password))
        compare(labels(view), users.anna.favorites)
        verify(!logOn("bo", "wrong"))
        compare(Preferences.settings, null)
        compareEmpty(view)
    }

    function test_6_tappedFavoriteShowsItsPageAndColumn_data() {
        return [
            { tag: "column of a process", row: 0, parent: 300, pos: 1, processPage: true },
            { tag: "bullet of a column", row: 1, parent: 202, pos: 0, processPage: false },
        ]
    }

    function test_6_tappedFavoriteShowsItsPageAndColumn(data) {
        verify(logOn("anna", users.anna.password))
        const view = showFavorites()
        compare(labels(view), users.anna.favorites)
        const row = view.results.itemAtIndex(data.row)
        verify(row)
        mouseClick(row)
        // What the tap asked for; the page view itself may go on from there once its page is in.
        compare(shell.tabBar.currentIndex, shell.processTab)
        compare(shell.processNavigator.depth, 1)
        const page = shell.processNavigator.currentItem
        compare(page.viewData, data.parent)
        compare(page.navigationContext, data.pos)
        tryCompare(shell.processNavigator, "busy", false)
        if (data.processPage)
            verifyColumnInView(page, data.pos)
        tryCompare(BlockerHandler, "count", 0)
    }
}
