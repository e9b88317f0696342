import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skarnel

// The login screen's notices, one line each and only while there is something to say: for whom
// the live session is and that edits wait for the next logon; that stored pages are read offline;
// that the saved password must be typed; a launch link that waits for the session's end; what
// the keychain refused; what the device could not keep (the shell's banner says it elsewhere). The
// lines go into the layout the repeater stands in.
Repeater {
    model: [
        { name: "sessionNote", text: Preferences.sessionNote, warning: false },
        { name: "offlineNote", text: LoginFlow.offlineNote, warning: false },
        { name: "passwordNote", text: LoginFlow.passwordNote, warning: true },
        { name: "linkNotice", text: Preferences.linkNotice, warning: false },
        { name: "keychainMessage", text: Preferences.keychainMessage, warning: true },
        { name: "storageNotice", text: StorageNotices.message, warning: true }
    ]
    // Each is announced when it appears, but for whom the session is, which is always there.
    delegate: AlertText {
        required property var modelData
        objectName: modelData.name
        Layout.fillWidth: true
        text: modelData.text
        color: modelData.warning ? Theme.warningText : Theme.mutedText
        Accessible.role: modelData.name === "sessionNote" ? Accessible.StaticText : Accessible.AlertMessage
    }
}
