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

    // Labels beside the fields while every word of theirs fits the label column and every
    // appearance choice the field column; large text on a narrow screen puts each label above its
    // field instead, rather than break its words or cut a choice off.
    // As FieldLabel measures it.
    readonly property real labelColumnWidth: width * 0.4
    readonly property bool labelsBeside: {
        for (const label of [urlLabel, domainLabel, userNameLabel, passwordLabel, rememberLabel, themeLabel]) {
            if (!label.fitsBeside)
                return false
        }
        return themeChoice.widestChoice <= width - labelColumnWidth - columnSpacing - themeChoice.Layout.leftMargin
    }
    columns: labelsBeside ? 2 : 1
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
        id: fieldLabel
        // Long labels (German, Danish) wrap rather than squeeze the inputs (the parent is the form).
        readonly property GridLayout grid: parent as GridLayout
        readonly property real formWidth: grid ? grid.width : 0
        Layout.maximumWidth: grid && grid.columns === 1 ? formWidth : formWidth * 0.4
        wrapMode: Text.Wrap
        Layout.alignment: Qt.AlignBaseline | Qt.AlignLeft
        // Its words each fit a line of the label column.
        readonly property bool fitsBeside: wordsBeside.contentWidth <= wordsBeside.width + 0.5
        Text {
            id: wordsBeside
            visible: false
            // Only measures.
            Accessible.ignored: true
            width: fieldLabel.formWidth * 0.4
            text: fieldLabel.text
            textFormat: Text.PlainText
            font: fieldLabel.font
            wrapMode: Text.WordWrap
        }
    }

    FieldLabel { id: urlLabel; text: qsTrId("LOGIN_URL") }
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

    FieldLabel { id: domainLabel; text: qsTrId("LOGIN_DOMAIN") }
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

    FieldLabel { id: userNameLabel; text: qsTrId("LOGIN_USERNAME") }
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

    FieldLabel { id: passwordLabel; text: qsTrId("LOGIN_PASSWORD") }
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
        id: rememberLabel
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
        id: themeLabel
        text: qsTrId("LOGIN_THEME")
        Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
    }
    Flow {
        id: themeChoice
        objectName: "themeChoice"
        Layout.fillWidth: true
        Layout.leftMargin: -Units.gapMedium
        // The widest of the choices on one line.
        readonly property real widestChoice: {
            let widest = 0
            for (let i = 0; i < themeChoices.count; ++i) {
                const choice = themeChoices.itemAt(i)
                if (choice)
                    widest = Math.max(widest, choice.implicitWidth)
            }
            return widest
        }
        ButtonGroup { id: themeGroup }
        Repeater {
            id: themeChoices
            model: [
                { mode: "system", text: qsTrId("THEME_SYSTEM") },
                { mode: "light", text: qsTrId("THEME_LIGHT") },
                { mode: "dark", text: qsTrId("THEME_DARK") }
            ]
            delegate: RadioButton {
                id: choice
                required property var modelData
                objectName: "theme_" + modelData.mode
                text: modelData.text
                // Wider than the form, its text wraps.
                width: Math.min(implicitWidth, choice.parent ? choice.parent.width : implicitWidth)
                contentItem: Text {
                    leftPadding: choice.indicator.width + choice.spacing
                    textFormat: Text.PlainText
                    text: choice.text
                    font: choice.font
                    color: choice.enabled ? choice.Material.foreground : choice.Material.hintTextColor
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                }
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
