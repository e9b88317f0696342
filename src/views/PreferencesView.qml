import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// The login tab's screen: server, domain, user name and password, remember-me, log on and log off.
// Created with the login tab; asks the preferences whether to log on by itself.
Page {
    id: view
    objectName: "preferencesView"
    title: qsTrId("LOGIN_LOGIN")

    // True while a logon runs that this screen started by itself at creation; a success then goes
    // to the saved position instead of the start node. A refusal leaves it set.
    property bool loadingState: false
    property alias logonResult: logonResult

    property alias urlTextInput: urlTextInput
    property alias domainTextInput: domainTextInput
    property alias userNameTextInput: userNameTextInput
    property alias passwordTextInput: passwordTextInput
    property alias rememberMe: rememberMe
    property alias logonButton: logonButton
    property alias logoffButton: logoffButton
    property alias errorText: errorText
    property alias errorCause: errorCause

    readonly property var shell: ApplicationWindow.window

    state: "Normal"
    states: [
        State { name: "Normal"; PropertyChanges { target: errorBox; visible: false } },
        State { name: "ErrorState"; PropertyChanges { target: errorBox; visible: true } }
    ]

    function logon() {
        state = "Normal"
        // Null when the server address is unusable; the preferences say why and nothing changed.
        const token = Preferences.logon()
        if (!token) {
            loadingState = false
            showError(Preferences.inputError)
            return
        }
        logonResult.token = token
    }

    function logoff() {
        // The answer is neither awaited nor read: the session ends here whatever the server says.
        Preferences.logoff()
    }

    // The message, and below it one line with the cause when there is one.
    function showError(message, cause) {
        errorText.text = message
        errorCause.text = cause ? cause : ""
        state = "ErrorState"
    }

    function logonSucceeded(response) {
        // Taken before the logon is handed over: a new start node makes the shell put up a page
        // view for it at once, and that view records itself as the current page.
        const savedPage = Preferences.currentPage
        const savedElement = Preferences.activeElement
        if (shell)
            shell.tabBar.visible = true
        Preferences.logonResponse(response)
        if (!loadingState) {
            Preferences.savePreferences()
            if (shell)
                shell.showNode(Preferences.startNode)
        } else {
            loadingState = false
            if (shell)
                shell.showNode(savedPage, savedElement)
        }
    }

    // Enter moves on to the next input; in the last one, the password, it logs on.
    function nextField(field) {
        field.focus = false
        const order = [urlTextInput, domainTextInput, userNameTextInput, passwordTextInput]
        const i = order.indexOf(field)
        if (i >= 0 && i + 1 < order.length) {
            order[i + 1].forceActiveFocus()
        } else {
            Qt.inputMethod.hide()
            logon()
        }
    }

    CallResponder {
        id: logonResult
        onResult: function(response) {
            // A reply without a session identifier is no logon either.
            const session = response ? response.sessionId : undefined
            if (typeof session === "string" && session !== "" && session !== "0") {
                view.logonSucceeded(response)
            } else {
                if (OfflinePages.offline)
                    view.offlineLogonRefused = true
                view.showError(qsTrId("LOGIN_ERROR"), FaultText.refusedCredentials())
            }
        }
        onFault: function(fault) {
            // The server of the saved record cannot be reached: its stored pages instead of the
            // error, and the logon again once the server answers.
            if (view.loadingState && OfflinePages.isUnreachable(fault)) {
                if (OfflinePages.offline && !Preferences.sessionLive)
                    return
                if (view.readOffline())
                    return
            }
            view.loadingState = false
            view.showError(qsTrId("LOGIN_ERROR"), FaultText.cause(fault))
        }
    }

    // Set when a logon made because the server answered again was refused: no more of them, so
    // that a changed password does not meet a logon every few seconds.
    property bool offlineLogonRefused: false

    function readOffline() {
        // Taken first: the stored start node brings a page view that records itself as current.
        const savedPage = Preferences.currentPage
        const savedElement = Preferences.activeElement
        if (!Preferences.startOffline())
            return false
        if (shell) {
            shell.tabBar.visible = true
            shell.showNode(savedPage, savedElement)
        }
        return true
    }

    Connections {
        target: OfflinePages
        function onServerBack() {
            if (!Preferences.sessionLive && view.loadingState && !view.offlineLogonRefused)
                view.logon()
        }
    }

    Connections {
        target: Preferences
        // A session taken over without this screen gives the tabs back too.
        function onSessionIDChanged() {
            if (view.shell && Preferences.sessionID !== "0" && Preferences.sessionID !== "")
                view.shell.tabBar.visible = true
        }
        function onInputRefused(message) { view.showError(message) }
        // A launch link filled the form as if this screen had been created with it: the logon
        // that follows goes to the link's page.
        function onLinkApplied() { view.loadingState = true }
    }

    // The raised surfaces of this screen draw their shadows without Material's elevation layers:
    // the login form is the first screen, and those layers were most of its first frame.
    header: ToolBar {
        Material.foreground: Theme.onPrimary
        Material.elevation: 0
        // The bar grows with its title, so that large text is never cut off.
        implicitHeight: Math.max(Units.dp(84), loginTitle.implicitHeight + Units.dp(24))
        Label {
            id: loginTitle
            objectName: "loginTitle"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            anchors.centerIn: parent
            width: parent.width - Units.dp(48)
            horizontalAlignment: Text.AlignHCenter
            text: view.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Units.dp(30) * Units.textScale
            font.bold: true
            color: Theme.onPrimary
        }
        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: Units.dp(6)
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.shadow }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    background: Rectangle { color: Theme.background }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        // The form stands lower than its margin on tall windows: all of that room counts.
        contentHeight: Math.max(height, column.y + column.implicitHeight + column.margin)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            readonly property real margin: Units.dp(view.width < Units.dp(900) ? 18 : 48)
            width: Math.min(flick.width - 2 * margin, Units.dp(780))
            x: (flick.width - width) / 2
            // At a fixed place below the top: centring it would move the form under the user's finger
            // whenever the tab bar appears or the error label opens.
            y: Math.max(margin, Math.round((view.Window.height > 0 ? view.Window.height : flick.height) * 0.06))
            spacing: Units.dp(18)

            SkarnelLogo {
                id: logo
                // Shown only where the whole form fits below it (a small phone, or one held
                // sideways, needs the room): counted without the tab bar, which is there or comes,
                // and without the error box, so that neither moves the form.
                readonly property real roomForForm: (view.Window.height > 0 ? view.Window.height : flick.height)
                                                    - (view.header ? view.header.height : 0)
                                                    - (view.shell && view.shell.tabBar ? view.shell.tabBar.implicitHeight : 0)
                readonly property real formHeight: card.implicitHeight
                                                   - (errorBox.visible ? errorBox.height + form.rowSpacing : 0)
                visible: roomForForm >= column.y + side + column.spacing + formHeight + column.margin
                Layout.alignment: Qt.AlignHCenter
                readonly property real side: Units.dp(flick.height < Units.dp(1100) ? 120 : 180)
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                color: Theme.dark ? Theme.text : Theme.primary
                Accessible.ignored: true
            }

            Pane {
                id: card
                objectName: "loginCard"
                Layout.fillWidth: true
                Material.background: Theme.surface
                padding: Units.dp(view.width < Units.dp(900) ? 24 : 36)
                background: Rectangle {
                    color: Theme.surface
                    radius: Units.dp(3)
                    SoftShadow { radius: parent.radius }
                }

                GridLayout {
                    id: form
                    anchors.left: parent.left
                    anchors.right: parent.right
                    columns: 2
                    columnSpacing: Units.dp(24)
                    rowSpacing: Units.dp(6)

                    Label {
                        text: qsTrId("LOGIN_URL")
                        // Long labels (German, Danish) wrap rather than squeeze the inputs.
                        Layout.maximumWidth: form.width * 0.4
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignBaseline | Qt.AlignLeft
                    }
                    TextField {
                        id: urlTextInput
                        objectName: "urlTextInput"
                        Layout.fillWidth: true
                        text: Preferences.url
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        selectByMouse: true
                        Accessible.name: qsTrId("LOGIN_URL")
                        onTextEdited: Preferences.url = text
                        onAccepted: view.nextField(urlTextInput)
                        // Show where the address begins unless the user is in it.
                        onTextChanged: if (!activeFocus) cursorPosition = 0
                        onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
                    }

                    Label {
                        text: qsTrId("LOGIN_DOMAIN")
                        Layout.maximumWidth: form.width * 0.4
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignBaseline | Qt.AlignLeft
                    }
                    TextField {
                        id: domainTextInput
                        objectName: "domainTextInput"
                        Layout.fillWidth: true
                        text: Preferences.domain
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        selectByMouse: true
                        Accessible.name: qsTrId("LOGIN_DOMAIN")
                        onTextEdited: Preferences.domain = text
                        onAccepted: view.nextField(domainTextInput)
                    }

                    Label {
                        text: qsTrId("LOGIN_USERNAME")
                        Layout.maximumWidth: form.width * 0.4
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignBaseline | Qt.AlignLeft
                    }
                    TextField {
                        id: userNameTextInput
                        objectName: "userNameTextInput"
                        Layout.fillWidth: true
                        text: Preferences.username
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        selectByMouse: true
                        Accessible.name: qsTrId("LOGIN_USERNAME")
                        onTextEdited: Preferences.username = text
                        onAccepted: view.nextField(userNameTextInput)
                    }

                    Label {
                        text: qsTrId("LOGIN_PASSWORD")
                        Layout.maximumWidth: form.width * 0.4
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignBaseline | Qt.AlignLeft
                    }
                    PasswordField {
                        id: passwordTextInput
                        objectName: "passwordTextInput"
                        Layout.fillWidth: true
                        text: Preferences.password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        accessibleName: qsTrId("LOGIN_PASSWORD")
                        onTextEdited: Preferences.password = text
                        onAccepted: view.nextField(passwordTextInput)
                    }

                    Label {
                        text: qsTrId("LOGIN_REMEMBER")
                        Layout.maximumWidth: form.width * 0.4
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                    }
                    Switch {
                        id: rememberMe
                        objectName: "rememberMe"
                        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                        Layout.leftMargin: -leftPadding
                        checked: Preferences.rememberMe
                        Accessible.name: qsTrId("LOGIN_REMEMBER")
                        // The bus's own toggle would set checked behind onToggled's back.
                        Accessible.onToggleAction: { toggle(); toggled() }
                        Accessible.onPressAction: { toggle(); toggled() }
                        onToggled: Preferences.rememberMe = checked
                        Component.onCompleted: indicator.Material.elevation = 0
                    }

                    // Light, dark, or as the system: kept on this device, whoever logs on.
                    Label {
                        id: themeLabel
                        text: qsTrId("LOGIN_THEME")
                        Layout.maximumWidth: form.width * 0.4
                        wrapMode: Text.Wrap
                        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                    }
                    Flow {
                        id: themeChoice
                        objectName: "themeChoice"
                        Layout.fillWidth: true
                        Layout.leftMargin: -Units.dp(12)
                        ButtonGroup { id: themeGroup }
                        Repeater {
                            model: [
                                { mode: "system", text: qsTrId("THEME_SYSTEM") },
                                { mode: "light", text: qsTrId("THEME_LIGHT") },
                                { mode: "dark", text: qsTrId("THEME_DARK") }
                            ]
                            delegate: RadioButton {
                                required property var modelData
                                objectName: "theme_" + modelData.mode
                                text: modelData.text
                                // QT_QUICK_CONTROLS_MATERIAL_THEME, when set, decides instead.
                                enabled: !Theme.modeFixedByEnvironment
                                checked: Theme.modeFixedByEnvironment ? (Theme.dark ? "dark" : "light") === modelData.mode
                                                                      : Theme.mode === modelData.mode
                                ButtonGroup.group: themeGroup
                                Accessible.name: themeLabel.text + ": " + text
                                onCheckedChanged: if (checked) Theme.mode = modelData.mode
                            }
                        }
                    }

                    // While logged on: for whom, and that edits wait for the next logon; a launch
                    // link that waits for the session's end; what the keychain refused.
                    Repeater {
                        model: [
                            { name: "sessionNote", text: Preferences.sessionNote, warning: false },
                            { name: "offlineNote", text: OfflinePages.offline && !Preferences.sessionLive
                                                         ? qsTrId("OFFLINE_LOGIN_NOTE") : "", warning: false },
                            { name: "linkNotice", text: Preferences.linkNotice, warning: false },
                            { name: "keychainMessage", text: Preferences.keychainMessage, warning: true }
                        ]
                        delegate: Label {
                            required property var modelData
                            objectName: modelData.name
                            Layout.columnSpan: 2
                            Layout.fillWidth: true
                            Layout.topMargin: Units.dp(6)
                            visible: text !== ""
                            text: modelData.text
                            wrapMode: Text.Wrap
                            color: modelData.warning ? Theme.warningText : Theme.mutedText
                            Accessible.role: modelData.warning ? Accessible.AlertMessage : Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    RowLayout {
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        Layout.topMargin: Units.dp(12)
                        spacing: Units.dp(12)

                        Item { Layout.fillWidth: true }
                        Button {
                            id: logoffButton
                            objectName: "logoffButton"
                            text: qsTrId("LOGIN_LOGOFF")
                            flat: true
                            // Only a live session has anything to log off from, or pages read
                            // offline, which log-off removes.
                            enabled: Preferences.sessionLive || OfflinePages.offline
                            Accessible.name: text
                            Accessible.onPressAction: if (enabled) clicked()
                            onClicked: view.logoff()
                        }
                        Button {
                            id: logonButton
                            objectName: "logonButton"
                            text: qsTrId("LOGIN_LOGON")
                            highlighted: true
                            Material.accent: Theme.buttonFill
                            Accessible.name: text
                            Accessible.onPressAction: if (enabled) clicked()
                            // Space presses a focused button by itself; Enter does so here too.
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: view.logon()
                            // A filled button, flat: the style's own fill keeps its ripple and states.
                            Component.onCompleted: background.layer.enabled = false
                        }
                    }

                    Rectangle {
                        id: errorBox
                        objectName: "errorBox"
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        Layout.topMargin: Units.dp(6)
                        implicitHeight: errorLines.implicitHeight + Units.dp(24)
                        radius: Units.dp(6)
                        color: Theme.errorSurface
                        border.color: Theme.errorOutline

                        ColumnLayout {
                            id: errorLines
                            anchors.fill: parent
                            anchors.margins: Units.dp(12)
                            spacing: Units.dp(6)
                            Label {
                                id: errorText
                                textFormat: Text.PlainText
                                objectName: "errorText"
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                color: Theme.errorText
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: text
                            }
                            Label {
                                id: errorCause
                                textFormat: Text.PlainText
                                objectName: "errorCause"
                                Layout.fillWidth: true
                                visible: text !== ""
                                wrapMode: Text.Wrap
                                color: Theme.errorText
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: text
                            }
                        }
                        TapHandler {
                            onTapped: view.state = "Normal"
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: {
        // Before the first logon there is nothing behind the other tabs.
        if (shell && (Preferences.sessionID === "0" || Preferences.sessionID === ""))
            shell.tabBar.visible = false
        // A link or a saved record refused before this screen existed.
        if (Preferences.inputError !== "")
            showError(Preferences.inputError)
        if (Preferences.loadAndCheckPreferences()) {
            loadingState = true
            logon()
        }
    }
}
