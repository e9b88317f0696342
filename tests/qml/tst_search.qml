import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// The search screen inside the real shell, against the demo server serving a small process map
// (tests/data/search/content.xml): "supplier" is in the labels of 201 and 302 and in the info texts
// of 200, 6001, 202 and 300.
TestCase {
    id: testCase
    name: "Search"
    when: windowShown

    property var shell
    property var view

    TestServer {
        id: server
        contentFile: String(Qt.resolvedUrl("../data/search/content.xml")).replace(/^file:\/\//, "")
    }

    CallResponder { id: logonResponder }
    SignalSpy { id: logonSpy; target: logonResponder; signalName: "result" }
    SignalSpy { id: resultSpy; signalName: "result" }
    SignalSpy { id: faultSpy; signalName: "fault" }

    function initTestCase() {
        verify(TestPrefs.install("memory", ""))
        verify(server.running, server.lastError)
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null)
        verify(shell)
        waitForRendering(shell.contentItem)
        shell.tabBar.currentIndex = shell.searchTab
        view = shell.searchNavigator.currentItem
        verify(view)
        compare(view.objectName, "searchView")
        resultSpy.target = view.searchResponder
        faultSpy.target = view.searchResponder
    }

    function cleanupTestCase() {
        shell.destroy()
    }

    function init() {
        failOnWarning(/SearchView\.qml|SearchElementItemRenderer\.qml/)
        shell.tabBar.currentIndex = shell.searchTab
        tryCompare(BlockerHandler, "count", 0)
    }

    // The login screen's road: a fresh client, logon, and the reply handed to the preferences.
    function logOn(user, password) {
        Preferences.url = String(server.baseUrl)
        Preferences.domain = "SRCH"
        Preferences.username = user
        Preferences.password = password
        Preferences.reset()
        logonSpy.clear()
        logonResponder.token = Preferences.sk.invoke("logon", ["SRCH", user, password])
        logonSpy.wait(10000)
        Preferences.logonResponse(logonResponder.lastResult)
        compare(Preferences.sessionID !== "0" && Preferences.sessionID !== "", true, "logged on as " + user)
        tryCompare(BlockerHandler, "count", 0)
    }

    function ensureLoggedOn() {
        if (Preferences.userData === null || Preferences.username !== "anna")
            logOn("anna", "Anemone-7")
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    function pickOption(button) {
        mouseClick(view.calloutButton)
        tryCompare(view.searchTypePopup, "opened", true)
        mouseClick(button)
        tryCompare(view.searchTypePopup, "visible", false)
    }

    // Taps the search button and waits for the call to complete one way or the other.
    function tapSearch(text) {
        if (text !== undefined)
            view.searchText.text = text
        resultSpy.clear()
        faultSpy.clear()
        mouseClick(view.searchButton)
        tryVerify(function() { return resultSpy.count + faultSpy.count > 0 }, 10000)
        tryCompare(BlockerHandler, "count", 0)
    }

    function labels() {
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

    function emptyHint() {
        return findChild(view.results, "emptyHint")
    }

    function test_1_emptyBeforeTheFirstSearch() {
        compare(view.results.count, 0)
        verify(emptyHint().visible)
        compare(emptyHint().text, qsTrId("SEARCH_NOTHING_YET"))
        compare(view.selectedSearchType, "text")
        compare(view.calloutButton.text, qsTrId("SEARCH_TYPE_TEXT"))
        // The default option is marked as selected without counting as a pick.
        verify(view.textRadioButton.checked)
        compare(view.searchType.checkedButton, view.textRadioButton)
        compare(server.requestCount("searchNodes"), 0)
    }

    function failureBox() {
        return findChild(view, "searchFailure")
    }

    // Without a session there is nobody to search for: the screen says so and sends nothing.
    function test_1b_searchWithoutASessionSaysSo() {
        view.searchText.text = "supplier"
        mouseClick(view.searchButton)
        compare(server.requestCount("searchNodes"), 0)
        verify(failureBox().visible)
        compare(failureBox().textItem.text, qsTrId("SEARCH_NOT_LOGGED_ON"))
        // Retry cannot help before a logon: the action leads to the login screen instead.
        compare(failureBox().actionButton.text, qsTrId("LOGIN_LOGON"))
        // One thing said: not "Nothing searched yet." under it as well.
        verify(!emptyHint().visible)
        view.searchText.text = ""
    }

    function test_2_searchBeforeAnyPickSendsText() {
        ensureLoggedOn()
        mouseClick(view.searchText)
        typeText("supplier")
        compare(view.searchText.text, "supplier")
        tapSearch()
        compare(resultSpy.count, 1)
        compare(server.lastRequestArguments("searchNodes"), ["supplier", "text", "0"])
        compare(view.results.count, 2)
        compare(labels(), ["Choose a supplier", "Audit a supplier"])
        verify(!emptyHint().visible)
    }

    function test_3_rowShowsLabelAndReadablePath() {
        ensureLoggedOn()
        tapSearch("supplier")
        const first = view.results.itemAtIndex(0)
        verify(first)
        compare(first.width, view.results.width)
        compare(first.labelText, "Choose a supplier")
        compare(findChild(first, "pathText").text, "Process map \u203A Purchasing")
        const second = view.results.itemAtIndex(1)
        compare(findChild(second, "pathText").text, "Process map \u203A Quality & audits")
        verify(second.y >= first.y + first.height, "rows do not overlap")
    }

    // Each hit shows why it matched: the text marked in its label, and a piece of its info text
    // around it where that holds it; a screen reader gets both unmarked.
    function test_3b_hitsShowWhyTheyMatched() {
        ensureLoggedOn()
        tapSearch("supplier")
        let row = view.results.itemAtIndex(0)
        const label = findChild(row, "labelText")
        compare(label.text, "Choose a <b>supplier</b>")
        compare(label.textFormat, Text.StyledText)
        compare(row.Accessible.name, "Choose a supplier")
        verify(!findChild(row, "snippetText").visible)
        // Said without the separator sign.
        compare(row.Accessible.description, "Process map, Purchasing")

        pickOption(view.fileRadioButton)
        tapSearch("SUPPLIER")
        const rows = []
        for (let i = 0; i < view.results.count; ++i) {
            view.results.positionViewAtIndex(i, ListView.Contain)
            tryVerify(() => view.results.itemAtIndex(i) !== null)
            rows.push(view.results.itemAtIndex(i))
        }
        row = rows.find(r => r.labelText === "Purchasing")
        verify(row, "the info hit Purchasing is listed")
        compare(findChild(row, "labelText").text, "Purchasing")
        const snippet = findChild(row, "snippetText")
        verify(snippet.visible)
        compare(snippet.text, "Buying from <b>supplier</b>s.")
        compare(row.Accessible.description, "Buying from suppliers.\nProcess map")
        // A label's own characters stay text, marked or not.
        tapSearch("audit")
        row = view.results.itemAtIndex(0)
        verify(labels().includes("Quality & audits"))
        for (let i = 0; i < view.results.count; ++i) {
            if (view.results.itemAtIndex(i).labelText === "Quality & audits")
                compare(findChild(view.results.itemAtIndex(i), "labelText").text, "Quality &amp; <b>audit</b>s")
        }
        pickOption(view.textRadioButton)
        compare(view.selectedSearchType, "text")
    }

    function test_4_enterInTheFieldSearches() {
        ensureLoggedOn()
        view.searchText.text = ""
        view.searchText.forceActiveFocus()
        typeText("audit")
        resultSpy.clear()
        const before = server.requestCount("searchNodes")
        keyClick(Qt.Key_Return)
        resultSpy.wait(10000)
        compare(server.requestCount("searchNodes"), before + 1)
        compare(server.lastRequestArguments("searchNodes"), ["audit", "text", "0"])
        compare(labels(), ["Quality & audits", "Plan the audit", "Audit a supplier"])
    }

    function test_5_pickedOptionIsSentAndShown_data() {
        return [
            { tag: "third option", button: "fileRadioButton", type: "both", label: qsTrId("SEARCH_TYPE_BOTH"),
              hits: ["Purchasing", "Choose a supplier", "Check the approved list", "Order goods",
                     "Quality & audits", "Audit a supplier"] },
            { tag: "second option", button: "infoRadioButton", type: "info", label: qsTrId("SEARCH_TYPE_INFO"),
              hits: ["Purchasing", "Check the approved list", "Order goods", "Quality & audits"] },
            { tag: "first option again", button: "textRadioButton", type: "text", label: qsTrId("SEARCH_TYPE_TEXT"),
              hits: ["Choose a supplier", "Audit a supplier"] },
        ]
    }

    function test_5_pickedOptionIsSentAndShown(data) {
        ensureLoggedOn()
        pickOption(view[data.button])
        compare(view.calloutButton.text, data.label)
        compare(view.selectedSearchType, data.type)
        verify(view[data.button].checked)
        tapSearch("supplier")
        compare(server.lastRequestArguments("searchNodes"), ["supplier", data.type, "0"])
        compare(labels(), data.hits)
    }

    function test_6_textGoesOutAsTyped_data() {
        return [
            { tag: "empty", text: "", hits: 0 },
            { tag: "spaces around", text: "  supplier ", hits: 2 },
            { tag: "markup characters", text: "R&D <b>", hits: 0 },
        ]
    }

    function test_6_textGoesOutAsTyped(data) {
        ensureLoggedOn()
        tapSearch(data.text)
        compare(resultSpy.count, 1)
        compare(server.lastRequestArguments("searchNodes"), [data.text, "text", "0"])
        compare(view.results.count, data.hits)
        compare(emptyHint().visible, data.hits === 0)
        if (data.hits === 0)
            compare(emptyHint().text, qsTrId("SEARCH_NO_HITS_FOR").arg(data.text).arg(qsTrId("SEARCH_TYPE_TEXT")))
        else
            compare(resultsFor().text, qsTrId("SEARCH_HITS_FOR").arg(data.text).arg(qsTrId("SEARCH_TYPE_TEXT")))
    }

    function resultsFor() {
        return findChild(view, "resultsFor")
    }

    // The hits say what they were found for: another type or text picked since marks them as the
    // last search's, and the next search makes them current again.
    function test_6b_hitsSayWhatTheyWereFoundFor() {
        ensureLoggedOn()
        pickOption(view.textRadioButton)
        tapSearch("supplier")
        const titles = qsTrId("SEARCH_TYPE_TEXT")
        verify(resultsFor().visible)
        compare(resultsFor().text, qsTrId("SEARCH_HITS_FOR").arg("supplier").arg(titles))
        pickOption(view.infoRadioButton)
        compare(labels(), ["Choose a supplier", "Audit a supplier"])
        compare(resultsFor().text, qsTrId("SEARCH_HITS_EARLIER").arg("supplier").arg(titles))
        pickOption(view.textRadioButton)
        compare(resultsFor().text, qsTrId("SEARCH_HITS_FOR").arg("supplier").arg(titles))
        view.searchText.text = "supplie"
        compare(resultsFor().text, qsTrId("SEARCH_HITS_EARLIER").arg("supplier").arg(titles))
        pickOption(view.infoRadioButton)
        tapSearch("supplier")
        compare(resultsFor().text, qsTrId("SEARCH_HITS_FOR").arg("supplier").arg(qsTrId("SEARCH_TYPE_INFO")))
        pickOption(view.textRadioButton)
    }

    // A failure where there are no hits is all the list area says.
    function test_7_failureOverNoHitsSaysOneThing() {
        ensureLoggedOn()
        tapSearch("no such words")
        compare(view.results.count, 0)
        verify(emptyHint().visible)
        server.failNext("searchNodes", 1, "http")
        tapSearch("audit")
        verify(failureBox().visible)
        verify(!emptyHint().visible)
        verify(!resultsFor().visible)
    }

    function test_7_failedSearchKeepsTheHits_data() {
        return [
            { tag: "HTTP 500", kind: "http" },
            { tag: "SOAP fault", kind: "fault" },
            { tag: "malformed reply", kind: "garbage" },
            // The network stack sends a request again once when a kept-alive connection closes
            // without an answer, so the connection has to drop twice for the call to fail.
            { tag: "connection dropped", kind: "drop", times: 2 },
        ]
    }

    function test_7_failedSearchKeepsTheHits(data) {
        ensureLoggedOn()
        tapSearch("supplier")
        const before = labels()
        compare(before, ["Choose a supplier", "Audit a supplier"])
        const hits = view.searchResponder.lastResult

        server.failNext("searchNodes", data.times || 1, data.kind)
        tapSearch("audit")
        compare(faultSpy.count, 1)
        compare(resultSpy.count, 0)
        compare(server.lastRequestArguments("searchNodes"), ["audit", "text", "0"])
        compare(view.searchResponder.lastResult, hits)
        compare(labels(), before)
        verify(!emptyHint().visible)
        // It says so, and why, and offers to try again.
        verify(failureBox().visible)
        compare(failureBox().textItem.text, qsTrId("SEARCH_FAILED"))
        verify(failureBox().detailItem.text !== "")
        const retry = failureBox().actionButton
        verify(retry.visible)
        compare(retry.text, qsTrId("ACTION_RETRY"))
        // The box has just opened: let it take its place before tapping.
        waitForRendering(view)

        // Retry works again and replaces the hits.
        resultSpy.clear()
        mouseClick(retry)
        tryCompare(resultSpy, "count", 1, 10000)
        tryCompare(BlockerHandler, "count", 0)
        compare(labels(), ["Quality & audits", "Plan the audit", "Audit a supplier"])
        verify(!failureBox().visible)
    }

    function test_7_laterSearchReplacesAnEarlierOneStillRunning() {
        ensureLoggedOn()
        tapSearch("invoice")
        compare(labels(), ["Pay the invoice"])
        const before = server.requestCount("searchNodes")
        server.delayMs = 300
        resultSpy.clear()
        // The blocker keeps the user from doing this; the screen must cope all the same.
        view.searchText.text = "supplier"
        view.search()
        view.searchText.text = "audit"
        view.search()
        tryCompare(BlockerHandler, "count", 0, 10000)
        server.delayMs = 0
        compare(server.requestCount("searchNodes"), before + 2)
        compare(resultSpy.count, 1)
        compare(labels(), ["Quality & audits", "Plan the audit", "Audit a supplier"])
    }

    function test_8_leavingTheTabKeepsTextTypeAndHits() {
        ensureLoggedOn()
        pickOption(view.fileRadioButton)
        tapSearch(" invoice")
        const hits = labels()
        compare(hits, ["Pay the invoice"])

        for (const tab of [shell.favoritesTab, shell.settingsTab, shell.processTab]) {
            shell.tabBar.currentIndex = tab
            waitForRendering(shell.contentItem)
        }
        shell.tabBar.currentIndex = shell.searchTab
        compare(shell.searchNavigator.currentItem, view)
        compare(shell.searchNavigator.depth, 1)
        compare(view.searchText.text, " invoice")
        compare(view.selectedSearchType, "both")
        compare(view.calloutButton.text, qsTrId("SEARCH_TYPE_BOTH"))
        verify(view.fileRadioButton.checked)
        compare(labels(), hits)

        // The search after the return still uses the kept type.
        tapSearch()
        compare(server.lastRequestArguments("searchNodes"), [" invoice", "both", "0"])
        pickOption(view.textRadioButton)
    }

    function test_99_hitsGoWithTheSession() {
        ensureLoggedOn()
        tapSearch("invoice")
        compare(labels(), ["Pay the invoice"])
        // Another user's logon starts without the hits of the one before.
        logOn("bo", "Birch&Bark<9>")
        compare(view.results.count, 0)
        verify(emptyHint().visible)
        compare(emptyHint().text, qsTrId("SEARCH_NOTHING_YET"))
        // So does a log-off.
        tapSearch("invoice")
        verify(view.results.count > 0)
        Preferences.loggedOff()
        compare(view.results.count, 0)
        compare(view.searchText.text, "invoice")
        // A search then says that nobody is logged on, rather than nothing at all.
        const requests = server.requestCount("searchNodes")
        mouseClick(view.searchButton)
        compare(server.requestCount("searchNodes"), requests)
        compare(failureBox().textItem.text, qsTrId("SEARCH_NOT_LOGGED_ON"))
    }

    function test_9_tappedHitShowsItsPageAndColumn_data() {
        return [
            { tag: "first column", row: 0, parent: 200, pos: 0 },
            { tag: "second column", row: 1, parent: 300, pos: 1 },
        ]
    }

    function test_9_tappedHitShowsItsPageAndColumn(data) {
        ensureLoggedOn()
        tapSearch("supplier")
        compare(view.results.count, 2)
        shell.processNavigator.push(shell.pageViewComponent(), { viewData: 999 })
        tryCompare(shell.processNavigator, "busy", false)

        const row = view.results.itemAtIndex(data.row)
        verify(row)
        mouseClick(row)
        compare(shell.tabBar.currentIndex, shell.processTab)
        compare(shell.processNavigator.depth, 1)
        const page = shell.processNavigator.currentItem
        compare(page.viewData, data.parent)
        compare(page.navigationContext, data.pos)
        tryCompare(shell.processNavigator, "busy", false)
        verifyColumnInView(page, data.pos)
        tryCompare(BlockerHandler, "count", 0)

        // The search tab still shows its hits.
        shell.tabBar.currentIndex = shell.searchTab
        compare(shell.searchNavigator.currentItem, view)
        compare(labels(), ["Choose a supplier", "Audit a supplier"])
    }

    // A server that cannot be reached (not one that refuses): the pages saved on this device are
    // searched instead, and the screen says so; online search is what it was once it answers.
    function test_9c_unreachableServerSearchesTheStoredPages() {
        ensureLoggedOn()
        // The page of the supplier hits is stored once shown.
        verify(Navigator.showNode(200, 0))
        tryVerify(function() { return OfflinePages.hasStoredPage(200) }, 10000)
        tryCompare(BlockerHandler, "count", 0)
        shell.tabBar.currentIndex = shell.searchTab
        pickOption(view.fileRadioButton)

        server.networkOff = true
        tapSearch("three OFFERS")
        compare(faultSpy.count, 1)
        const stored = findChild(view, "storedResults")
        verify(stored.visible)
        compare(stored.text, qsTrId("OFFLINE_SEARCH_RESULTS"))
        verify(!failureBox().visible)
        verify(view.hitsOffline)
        compare(view.results.count, 1)
        const row = view.results.itemAtIndex(0)
        compare(row.labelText, "Choose a supplier")
        compare(findChild(row, "snippetText").text, "Compare <b>three offers</b>.")
        compare(row.modelData.parent, 200)
        compare(row.modelData.pos, 0)
        verify(findChild(row, "savedText").visible)

        // Back: the server answers, and the same search is the server's again.
        server.networkOff = false
        tapSearch("three offers")
        compare(resultSpy.count, 1)
        verify(!view.hitsOffline)
        verify(!stored.visible)
        verify(!findChild(view.results.itemAtIndex(0), "savedText").visible)

        // A server that answers with an error is not searched around.
        server.failNext("searchNodes", 1, "fault")
        tapSearch("supplier")
        verify(failureBox().visible)
        verify(!stored.visible)
        verify(!view.hitsOffline)
        pickOption(view.textRadioButton)
    }

    function test_rowTexts_data() {
        return [
            { tag: "plain label", label: "Order goods", expected: "Order goods" },
            { tag: "markup and references", label: "<p>Quality &amp; <b>audits</b></p>", expected: "Quality & audits" },
            { tag: "paragraphs on one line", label: "<p>Sales</p><p>Europe</p>", expected: "Sales Europe" },
            { tag: "line break", label: "Two<br>lines", expected: "Two lines" },
            { tag: "empty", label: "", expected: "" },
        ]
    }

    function test_rowTexts(data) {
        compare(SearchElementText.label(data.label), data.expected)
    }

    function test_rowPaths_data() {
        return [
            { tag: "entries with markup", path: "<p>Process <b>map</b></p>|<p>Purchasing</p>|Choose a supplier",
              expected: "Process map \u203A Purchasing \u203A Choose a supplier" },
            { tag: "one entry", path: "Quality &amp; audits", expected: "Quality & audits" },
            { tag: "empty", path: "", expected: "" },
            { tag: "empty entries left out", path: "A||<p></p>|B|", expected: "A \u203A B" },
        ]
    }

    function test_rowPaths(data) {
        compare(SearchElementText.path(data.path), data.expected)
    }
}
