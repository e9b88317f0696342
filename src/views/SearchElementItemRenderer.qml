import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// One search hit or favourite: its label with its place in the tree below it. A tap shows the page
// that holds it, with the hit's column brought into view. A hit shows why it matched: the searched
// text marked in its label and, where its info text holds it, a short piece of that text around it;
// screen readers get the same texts unmarked.
ItemDelegate {
    id: row
    required property var modelData
    required property int index
    // The text the hits were found for, as the list of hits says (its hitsText); empty for a
    // favourite.
    readonly property var hitList: ListView.view
    property string query: hitList && hitList.hitsText !== undefined ? hitList.hitsText : ""

    readonly property string labelText: modelData ? SearchElementText.label(modelData.label) : ""
    readonly property string pathText: modelData ? SearchElementText.path(modelData.path) : ""
    readonly property string infoText: query !== "" && modelData && modelData.info ? SearchElementText.label(modelData.info) : ""
    readonly property bool infoMatches: infoText !== "" && SearchHighlight.matches(infoText, query)
    readonly property string snippetText: infoMatches ? SearchHighlight.snippetText(infoText, query) : ""
    // A hit from a page saved on this device says when that page was saved.
    readonly property string savedText: modelData && modelData.saved ? String(modelData.saved) : ""

    width: ListView.view ? ListView.view.width : implicitWidth
    padding: 0
    leftPadding: Units.gapHuge
    rightPadding: Units.gapHuge
    topPadding: Units.gapLarge
    bottomPadding: Units.gapLarge
    Accessible.name: labelText
    // Its place as a screen reader says it: the entries without the separator sign.
    readonly property string spokenPath: modelData ? SearchElementText.spokenPath(modelData.path) : ""
    function lines(first, second, third) {
        let out = ""
        for (const t of [first, second, third]) {
            if (t !== "")
                out += (out === "" ? "" : "\n") + t
        }
        return out
    }
    Accessible.description: lines(snippetText, spokenPath, savedText)
    Accessible.onPressAction: clicked()
    // It draws its own ring, on the row the keyboard is on.
    readonly property bool showsFocusRing: false
    // The row the keyboard is on, while its list has the focus.
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view && ListView.view.activeFocus

    contentItem: ColumnLayout {
        spacing: Units.gapTiny
        Label {
            objectName: "labelText"
            // The row says it, in its name and description.
            Accessible.ignored: true
            Layout.fillWidth: true
            // Marked up from plain text only: whatever the server's label holds stays text.
            text: row.query !== "" ? SearchHighlight.highlighted(row.labelText, row.query) : row.labelText // own text: escaped, only <b> added
            textFormat: row.query !== "" ? Text.StyledText : Text.PlainText
            font.pixelSize: Units.text(26)
            color: Theme.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "snippetText"
            // The row says it, in its name and description.
            Accessible.ignored: true
            Layout.fillWidth: true
            visible: row.snippetText !== ""
            text: row.infoMatches ? SearchHighlight.snippetMarkup(row.infoText, row.query) : "" // own text: escaped, only <b> added
            textFormat: Text.StyledText
            font.pixelSize: Units.text(20)
            color: Theme.text
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Label {
            objectName: "savedText"
            // The row says it, in its name and description.
            Accessible.ignored: true
            Layout.fillWidth: true
            visible: text !== ""
            text: row.savedText
            textFormat: Text.PlainText
            font.pixelSize: Units.text(20)
            font.italic: true
            color: Theme.warningText
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "pathText"
            // The row says it, in its name and description.
            Accessible.ignored: true
            Layout.fillWidth: true
            visible: text !== ""
            text: row.pathText
            textFormat: Text.PlainText
            font.pixelSize: Units.text(20)
            color: Theme.mutedText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    FocusRing {
        anchors.fill: parent
        shown: row.keyboardCurrent || row.visualFocus
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: row.leftPadding
        height: 1
        color: Theme.separator
    }

    onClicked: {
        if (modelData)
            Navigator.showNode(modelData.parent, modelData.pos)
    }
}
