import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// The login form's fields, a column of labels beside a column of controls: server, domain, user
// name, password, remember-me and the appearance. Each shows what the preferences hold and writes
// every change of its text back at once, however the text changed: typed, pasted, or set through
// the accessibility interface by a screen reader or an automation tool.
GridLayout {
    id: form

    readonly property alias urlTextInput: urlTextInput
    readonly property alias domainTextInput: domainTextInput
    readonly property alias userNameTextInput: userNameTextInput
    readonly property alias passwordTextInput: passwordTextInput
    readonly property alias rememberMe: rememberMe

    columns: 2
    columnSpacing: Units.gapHuge
    rowSpacing: Units.gapSmall

    // Enter takes the focus away and gives it to the next input; from the password, the last one,
    // it only takes the focus away. The enter key never starts a logon.
    function nextField(field) {
        field.focus = false
        const order = [urlTextInput, domainTextInput, userNameTextInput, passwordTextInput]
        const i = order.indexOf(field)
        if (i >= 0 && i + 1 < order.length)
            order[i + 1].forceActiveFocus()
        else
            Qt.inputMethod.hide()
    }

    component FieldLabel: Label {
        // Long labels (German, Danish) wrap rather than squeeze the inputs (the parent is the form).
        Layout.maximumWidth: parent.width * 0.4
        wrapMode: Text.Wrap
        Layout.alignment: Qt.AlignBaseline | Qt.AlignLeft
    }

    FieldLabel { text: qsTrId("LOGIN_URL") }
    TextField {
        id: urlTextInput
        objectName: "urlTextInput"
        Layout.fillWidth: true
        text: Preferences.url
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        selectByMouse: true
        Accessible.name: qsTrId("LOGIN_URL")
        onTextChanged: {
            Preferences.url = text
            // Show where the address begins unless the user is in it.
            if (!activeFocus)
                cursorPosition = 0
        }
        onAccepted: form.nextField(urlTextInput)
        onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
    }

    FieldLabel { text: qsTrId("LOGIN_DOMAIN") }
    TextField {
        id: domainTextInput
        objectName: "domainTextInput"
        Layout.fillWidth: true
        text: Preferences.domain
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        selectByMouse: true
        Accessible.name: qsTrId("LOGIN_DOMAIN")
        onTextChanged: Preferences.domain = text
        onAccepted: form.nextField(domainTextInput)
    }

    FieldLabel { text: qsTrId("LOGIN_USERNAME") }
    TextField {
        id: userNameTextInput
        objectName: "userNameTextInput"
        Layout.fillWidth: true
        text: Preferences.username
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        selectByMouse: true
        Accessible.name: qsTrId("LOGIN_USERNAME")
        onTextChanged: Preferences.username = text
        onAccepted: form.nextField(userNameTextInput)
    }

    FieldLabel { text: qsTrId("LOGIN_PASSWORD") }
    PasswordField {
        id: passwordTextInput
        objectName: "passwordTextInput"
        Layout.fillWidth: true
        text: Preferences.password
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        accessibleName: qsTrId("LOGIN_PASSWORD")
        onTextChanged: Preferences.password = text
        onAccepted: form.nextField(passwordTextInput)
    }

    FieldLabel {
        text: qsTrId("LOGIN_REMEMBER")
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
        function accessibleToggleAction() { toggle(); toggled() }
        function accessiblePressAction() { toggle(); toggled() }
        onToggled: Preferences.rememberMe = checked
        Component.onCompleted: indicator.Material.elevation = 0
    }

    // Light, dark, or as the system: kept on this device, whoever logs on.
    FieldLabel {
        text: qsTrId("LOGIN_THEME")
        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
    }
    Flow {
        id: themeChoice
        objectName: "themeChoice"
        Layout.fillWidth: true
        Layout.leftMargin: -Units.gapMedium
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
                Accessible.name: qsTrId("LOGIN_THEME") + ": " + text
                onCheckedChanged: if (checked) Theme.mode = modelData.mode
            }
            onItemAdded: (index, item) => themeGroup.addButton(item as RadioButton)
        }
    }
}
