import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// The login tab's screen: server, domain, user name and password, remember-me, log on and log off.
// What happens when is LoginFlow's: this screen shows its state and hands it the user's taps.
Page {
    id: view
    objectName: "preferencesView"
    title: qsTrId("LOGIN_LOGIN")

    readonly property var logonResult: LoginFlow.logonResult

    readonly property Item urlTextInput: fields.urlTextInput
    readonly property Item domainTextInput: fields.domainTextInput
    readonly property Item userNameTextInput: fields.userNameTextInput
    readonly property Item passwordTextInput: fields.passwordTextInput
    readonly property Item rememberMe: fields.rememberMe
    readonly property Item logonButton: buttons.logonButton
    readonly property Item logoffButton: buttons.logoffButton
    readonly property Item errorText: errorBox.errorText
    readonly property Item errorCause: errorBox.errorCause

    // Read for the room the form has: the tab bar takes some of the window.
    readonly property var shell: ApplicationWindow.window

    state: LoginFlow.message !== "" ? "ErrorState" : "Normal"
    states: [
        State { name: "Normal"; PropertyChanges { target: errorBox; visible: false } },
        State { name: "ErrorState"; PropertyChanges { target: errorBox; visible: true } }
    ]

    Connections {
        target: LoginFlow
        function onPasswordWanted() { view.passwordTextInput.forceActiveFocus() }
    }

    header: LoginTitleBar { title: view.title }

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

        // What the keyboard focuses comes into view (large text pushes the buttons below the
        // screen's edge), with a margin's room around it for its focus ring.
        function showFocused(item) {
            let inside = item
            while (inside && inside !== flick.contentItem)
                inside = inside.parent
            if (!inside || !view.visible)
                return
            const box = item.mapToItem(flick.contentItem, 0, 0, item.width, item.height)
            const room = column.margin
            if (box.y - room < contentY)
                contentY = Math.max(0, box.y - room)
            else if (box.y + box.height + room > contentY + height)
                contentY = Math.max(0, Math.min(contentHeight - height, box.y + box.height + room - height))
        }
        Connections {
            target: view.Window.window
            function onActiveFocusItemChanged() { flick.showFocused(view.Window.activeFocusItem) }
        }

        ColumnLayout {
            id: column
            readonly property real margin: view.width < Units.dp(900) ? Units.gapLarge : 2 * Units.gapHuge
            width: Math.min(flick.width - 2 * margin, Units.dp(780))
            x: (flick.width - width) / 2
            // At a fixed place below the top: centring it would move the form under the user's finger
            // whenever the tab bar appears or the error label opens.
            y: Math.max(margin, Math.round((view.Window.height > 0 ? view.Window.height : flick.height) * 0.06))
            spacing: Units.gapLarge

            SkarnelLogo {
                id: logo
                // Shown only where the whole form fits below it (a small phone, or one held
                // sideways, needs the room): counted without the tab bar, which is there or comes,
                // and without the error box, so that neither moves the form.
                readonly property real roomForForm: (view.Window.height > 0 ? view.Window.height : flick.height)
                                                    - (view.header ? view.header.height : 0)
                                                    - (view.shell && view.shell.tabBar ? view.shell.tabBar.implicitHeight : 0)
                readonly property real formHeight: card.implicitHeight
                                                   - (errorBox.visible ? errorBox.height + cardColumn.spacing : 0)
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
                padding: view.width < Units.dp(900) ? Units.gapHuge : Units.gapVast
                background: Rectangle {
                    color: Theme.surface
                    radius: Units.dp(3)
                    SoftShadow { radius: parent.radius }
                }

                ColumnLayout {
                    id: cardColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    // The notices stand a little apart from the fields and from each other.
                    spacing: Units.gapMedium

                    LoginFields { id: fields; Layout.fillWidth: true }
                    LoginNotices {}
                    LoginButtons { id: buttons; Layout.fillWidth: true; Layout.topMargin: Units.gapSmall }
                    LoginErrorBox { id: errorBox; Layout.fillWidth: true }
                }
            }
        }
    }

    Component.onCompleted: LoginFlow.screenCreated()
}
