import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// A first start with the provisioning file that ships: no logon by itself; then the user works the
// form: the enter key, a refused logon and its error label, logons by the button with and without
// remember-me.
TestCase {
    id: testCase
    name: "LoginForm"
    when: windowShown

    TestServer { id: server }

    property var shell
    property var view
    // The page views the page tab got from showNode, with the store as it was at that moment.
    property var shown: []

    Connections {
        target: testCase.shell ? testCase.shell.processNavigator : null
        function onCurrentItemChanged() {
            const item = testCase.shell.processNavigator.currentItem
            if (item && item.navigationContext !== undefined)
                testCase.shown.push({ viewData: item.viewData, context: item.navigationContext,
                                      url: TestPrefs.storedValue("url"), secret: TestPrefs.secret("password"),
                                      empty: TestPrefs.storeIsEmpty() })
        }
    }

    function initTestCase() {
        failOnWarning(/PreferencesView\.qml/)
        verify(server.running, server.lastError)
        verify(TestPrefs.install("memory", TestPrefs.shippedProvisioningFile))
        verify(TestPrefs.storeIsEmpty())
        const component = Qt.createComponent("qrc:/qt/qml/Skarnel/Skarnel.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(null, { width: 800, height: 1000 })
        verify(shell)
        view = shell.settingsNavigator.currentItem
        verify(view)
        waitForRendering(view)
    }

    function cleanupTestCase() {
        if (shell)
            shell.destroy()
    }

    function settle() {
        tryCompare(BlockerHandler, "visible", false, 15000)
        tryCompare(shell.processNavigator, "busy", false)
    }

    // Replaces an input's text the way a user does, key by key.
    function typeInto(input, text) {
        input.forceActiveFocus()
        input.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of text)
            keyClick(c)
        compare(input.text, text)
    }

    // The first screen is drawn in one render pass: an item rendered into a layer of its own
    // (Material's elevation does that for every raised control) costs the first frame a pass
    // and shader compilations.
    function test_0_firstScreenHasNoLayers() {
        const layered = []
        function walk(item) {
            if (!item.visible)
                return
            if (item.layer && item.layer.enabled)
                layered.push(String(item) + " in " + String(item.parent))
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(shell.contentItem.parent ? shell.contentItem.parent : shell.contentItem)
        verify(view.logonButton.visible)
        compare(layered, [])
    }

    function test_1_shippedFileDoesNotLogOn() {
        compare(LoginFlow.state, LoginFlow.Idle)
        // No logon was started: a logon begins by making a client.
        compare(Preferences.sk, null)
        compare(view.logonResult.token, null)
        compare(server.requestCount(), 0)
        compare(view.state, "Normal")
        verify(!view.errorText.visible)
        verify(!view.logoffButton.enabled)
        compare(shell.tabBar.currentIndex, 3)
        verify(!shell.tabBar.visible, "nothing behind the other tabs before the first logon")
        compare(shell.processNavigator.depth, 0)

        compare(view.urlTextInput.text, Preferences.url)
        verify(view.urlTextInput.text.endsWith("sk2/"))
        compare(view.domainTextInput.text, "DEMO")
        compare(view.userNameTextInput.text, "demo")
        compare(view.passwordTextInput.text, "demo")
        compare(view.passwordTextInput.echoMode, TextInput.Password)
        verify(view.rememberMe.checked)
        compare(view.title, qsTrId("LOGIN_LOGIN"))
    }

    function test_2_editsReachThePreferencesAtOnce() {
        typeInto(view.urlTextInput, String(server.baseUrl))
        compare(Preferences.url, String(server.baseUrl))
        typeInto(view.domainTextInput, "dem")
        compare(Preferences.domain, "dem")
        keyClick("O")
        compare(Preferences.domain, "demO")
        typeInto(view.domainTextInput, "DEMO")
        typeInto(view.userNameTextInput, "demo")
        typeInto(view.passwordTextInput, "nope")
        compare(Preferences.password, "nope")

        mouseClick(view.rememberMe)
        compare(Preferences.rememberMe, false)
        mouseClick(view.rememberMe)
        compare(Preferences.rememberMe, true)

        // And the inputs follow the preferences.
        Preferences.username = "someone"
        compare(view.userNameTextInput.text, "someone")
        Preferences.username = "demo"
        // Editing saves nothing.
        verify(TestPrefs.storeIsEmpty())
    }

    function test_3_enterMovesThroughTheInputsAndNeverLogsOn_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter }
        ]
    }

    // Enter moves from input to input; in the password, the last one, it only takes the focus
    // away: the enter key never starts a logon.
    function test_3_enterMovesThroughTheInputsAndNeverLogsOn(data) {
        const logons = server.requestCount("logon")
        if (view.state === "ErrorState")
            mouseClick(view.errorText)
        compare(view.state, "Normal")
        view.urlTextInput.forceActiveFocus()
        keyClick(data.key)
        verify(!view.urlTextInput.activeFocus)
        verify(view.domainTextInput.activeFocus)
        keyClick(data.key)
        verify(view.userNameTextInput.activeFocus)
        keyClick(data.key)
        verify(view.passwordTextInput.activeFocus)
        keyClick(data.key)
        verify(!view.passwordTextInput.activeFocus)
        verify(!view.logonButton.activeFocus)
        // A logon makes a client and hands its call to logonResult at once: none was made.
        compare(view.logonResult.token, null)
        compare(Preferences.sk, null)
        wait(100)
        compare(server.requestCount("logon"), logons)
        compare(view.state, "Normal")
        compare(shell.tabBar.currentIndex, 3)
    }

    function test_3a_enterOnTheFocusedLogOnButtonLogsOn_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
            { tag: "Space", key: Qt.Key_Space }
        ]
    }

    function test_3a_enterOnTheFocusedLogOnButtonLogsOn(data) {
        const logons = server.requestCount("logon")
        view.logonButton.forceActiveFocus()
        keyClick(data.key)
        tryCompare(view, "state", "ErrorState", 15000)
        compare(server.requestCount("logon"), logons + 1)
        settle()
    }

    // A server address that leads nowhere is a failed logon like any other, never a hang or a
    // crash; one that is no http(s) address with a host is refused before anything is sent.
    function test_3b_unusableServerAddress_data() {
        return [
            { tag: "empty", url: "", refused: true },
            { tag: "not a URL", url: "::not a url::", refused: true },
            { tag: "file", url: "file:///etc/", refused: true },
            { tag: "javascript", url: "javascript:alert(1)//", refused: true },
            { tag: "no host", url: "http:///sk2/", refused: true },
            { tag: "control character", url: "http://127.0.0.1:1/s\nk2/", refused: true },
            { tag: "too long", url: "http://127.0.0.1:1/" + "a".repeat(2100), refused: true },
            // The server that never answered is named first, with the cause: no word of credentials.
            { tag: "nothing listening", url: "http://127.0.0.1:1/sk2/", refused: false,
              message: "Cannot reach 127.0.0.1:1: connection refused", cause: qsTrId("LOGIN_CHECK_CONNECTION") },
            { tag: "no such path", url: String(server.baseUrl) + "missing/", refused: false,
              cause: qsTrId("FAULT_SERVER").arg("") }
        ]
    }

    function test_3b_unusableServerAddress(data) {
        const stateBefore = LoginFlow.state
        const usable = Preferences.url
        const client = Preferences.sk
        const requests = server.requestCount()
        Preferences.url = data.url
        compare(view.urlTextInput.text, data.url)
        mouseClick(view.logonButton)
        tryCompare(view, "state", "ErrorState", 15000)
        compare(view.errorText.text, data.refused ? qsTrId("LOGIN_URL_INVALID") : data.message || qsTrId("LOGIN_ERROR"))
        // A failed call says why in a line of its own: a dead server is no wrong password.
        if (data.cause) {
            verify(view.errorCause.visible)
            verify(view.errorCause.text.startsWith(data.cause), view.errorCause.text)
        }
        if (data.refused) {
            // Refused before anything changed: no new client, no request, nothing saved.
            compare(Preferences.sk, client)
            compare(server.requestCount(), requests)
            verify(TestPrefs.storeIsEmpty())
        }
        compare(LoginFlow.state, data.refused ? stateBefore : data.message ? LoginFlow.Unreachable : LoginFlow.Failed)
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        verify(!view.logoffButton.enabled)
        settle()
        if (!data.refused) {
            // Editing the address, by keyboard in the field, takes the server's message away.
            view.urlTextInput.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Backspace)
            compare(view.state, "Normal")
            verify(!view.errorText.visible)
            compare(LoginFlow.state, LoginFlow.Idle)
        }
        Preferences.url = usable
        if (view.state === "ErrorState")
            mouseClick(view.errorText)
        compare(view.state, "Normal")
    }

    function test_4_refusedLogonShowsTheErrorAndTapHidesIt() {
        compare(Preferences.password, "nope")
        mouseClick(view.logonButton)
        verify(Preferences.sk)
        compare(Preferences.sk.url, String(server.baseUrl))
        verify(view.logonResult.token)
        tryCompare(view, "state", "ErrorState", 15000)
        verify(view.errorText.visible)
        compare(view.errorText.text, qsTrId("LOGIN_ERROR"))
        compare(view.errorCause.text, qsTrId("FAULT_CREDENTIALS"))
        compare(server.lastRequestArguments("logon"), ["DEMO", "demo", "nope"])
        // A refusal is no logon.
        verify(!view.logoffButton.enabled)
        compare(Preferences.sessionID, "")
        compare(shell.tabBar.currentIndex, 3)
        compare(shell.processNavigator.depth, 0)
        verify(TestPrefs.storeIsEmpty())

        settle()
        mouseClick(view.errorText)
        compare(view.state, "Normal")
        verify(!view.errorText.visible)

        // Starting the next logon hides it too, before the answer.
        mouseClick(view.logonButton)
        tryCompare(view, "state", "ErrorState", 15000)
        settle()
        mouseClick(view.logonButton)
        compare(view.state, "Normal")
        verify(!view.errorText.visible)
        tryCompare(view, "state", "ErrorState", 15000)
        settle()
    }

    function test_5_buttonLogonSavesThenShowsTheStartNode() {
        typeInto(view.passwordTextInput, "demo")
        shown = []
        mouseClick(view.logonButton)
        compare(view.state, "Normal")
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)

        compare(shown.length, 1)
        compare(shown[0].viewData, 1000)
        compare(shown[0].context, 0)
        // Saved before the start node was shown; the keychain takes the password a moment later.
        compare(shown[0].url, String(server.baseUrl))
        tryVerify(function() { return TestPrefs.secret("password") === "demo" }, 5000)
        compare(TestPrefs.storedValue("username"), "demo")
        compare(TestPrefs.storedValue("domain"), "DEMO")

        compare(shell.processNavigator.depth, 1)
        compare(shell.processNavigator.currentItem.viewData, 1000)
        compare(Preferences.startNode, 1000)
        verify(shell.tabBar.visible)
        verify(view.logoffButton.enabled)
        compare(LoginFlow.state, LoginFlow.Live)
        settle()
    }

    function test_6_rememberMeOffClearsTheStore() {
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        verify(!TestPrefs.storeIsEmpty())
        mouseClick(view.rememberMe)
        compare(Preferences.rememberMe, false)
        verify(!TestPrefs.storeIsEmpty(), "the switch alone saves nothing")

        shown = []
        mouseClick(view.logonButton)
        tryCompare(shell.tabBar, "currentIndex", 0, 15000)
        compare(shown.length, 1)
        compare(shown[0].viewData, 1000)
        verify(shown[0].empty)
        tryVerify(function() { return TestPrefs.secret("password") === undefined }, 5000)
        settle()
        verify(TestPrefs.storeIsEmpty())
    }
    // An error while logged on: an address that is refused before anything changes.
    function showRefusedAddress() {
        const url = Preferences.url
        Preferences.url = "file:///etc/"
        LoginFlow.logOn()
        Preferences.url = url
        compare(view.state, "ErrorState")
        verify(Preferences.sessionLive)
    }

    // A phone-sized window while logged on, with the session note: the whole form shows above the
    // tab bar without scrolling (the logo gives way); an error shown then does not move it.
    function test_7_formFitsASmallWindowWhileLoggedOn_data() {
        return [
            { tag: "400 x 720", width: 400, height: 720 },
            { tag: "400 x 680", width: 400, height: 680 },
            { tag: "480 x 800", width: 480, height: 800 },
        ]
    }

    function test_7_formFitsASmallWindowWhileLoggedOn(data) {
        shell.width = data.width
        shell.height = data.height
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        verify(Preferences.sessionLive)
        verify(findChild(view, "sessionNote").visible)
        waitForRendering(view)
        const card = findChild(view, "loginCard")
        const tabTop = shell.tabBar.mapToItem(shell.contentItem, 0, 0).y
        const cardBottom = card.mapToItem(shell.contentItem, 0, card.height).y
        verify(cardBottom <= tabTop + 0.5, "the form reaches under the tab bar: " + cardBottom + " > " + tabTop)
        const buttonTop = view.logonButton.mapToItem(shell.contentItem, 0, 0).y
        showRefusedAddress()
        waitForRendering(view)
        compare(view.logonButton.mapToItem(shell.contentItem, 0, 0).y, buttonTop)
        LoginFlow.dismissMessage()
        shell.width = 800
        shell.height = 1000
    }

    // A phone-sized window while logged on, with the session note and an error shown: scrolled to
    // its end, the form shows its buttons and its error whole, above the tab bar.
    function test_7_everythingFitsAPhoneWhileLoggedOn() {
        shell.width = 400
        shell.height = 720
        shell.tabBar.currentIndex = 3
        tryCompare(view, "visible", true)
        verify(Preferences.sessionLive)
        verify(findChild(view, "sessionNote").visible)
        showRefusedAddress()
        waitForRendering(view)
        let flick = view.logonButton.parent
        while (flick && !(flick instanceof Flickable))
            flick = flick.parent
        verify(flick)
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        waitForRendering(view)
        for (const item of [view.logonButton, view.logoffButton, findChild(view, "errorBox")]) {
            const top = item.mapToItem(flick, 0, 0).y
            verify(top >= 0 && top + item.height <= flick.height + 0.5,
                   item.objectName + " is not whole in view (" + top + " + " + item.height + " in " + flick.height + ")")
            const bottom = item.mapToItem(shell.contentItem, 0, item.height).y
            verify(bottom <= shell.tabBar.mapToItem(shell.contentItem, 0, 0).y + 0.5, item.objectName + " reaches under the tab bar")
        }
        LoginFlow.dismissMessage()
    }
}
