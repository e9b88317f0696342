import QtQuick
import QtQuick.Controls
import Skarnel

// A bullet line: wrapped text without a tile behind it. A line whose bullet links to a document or
// a web page wears the style "linkBullet" and opens the link when tapped. The info and link lines
// of a process column are bullet lines without an item; the column sets their text.
NodeItemRenderer {
    id: line

    // The style name the line was created with; "linkBullet" replaces it while the bullet links.
    property string baseStyleName: ""
    readonly property QtObject bulletLink: item && TileMetrics.isRecord(item, "Bullet") && item.link ? item.link : null
    readonly property bool hasOpenableLink: bulletLink !== null && TileMetrics.isOpenableLinkType(bulletLink.type)
    // The name under which a document is opened: the label of the bullet's link.
    readonly property string filename: hasOpenableLink && bulletLink.label ? bulletLink.label : ""
    // Set by the column for its link line, which opens the column's active link.
    property QtObject tapLink: null
    readonly property QtObject linkToOpen: tapLink ? tapLink : (hasOpenableLink ? bulletLink : null)
    property color linkColor: "#1d5fa8"

    styleName: hasOpenableLink || tapLink ? "linkBullet" : baseStyleName
    drawsTile: false
    fontBold: false
    fontSize: Units.dp(22)
    paddingLeft: Units.dp(4)
    paddingRight: Units.dp(4)
    paddingTop: Units.dp(6)
    paddingBottom: Units.dp(6)
    plainTextColor: styleName === "linkBullet" ? linkColor : "#1d2430"
    underline: styleName === "linkBullet"
    implicitHeight: label === "" && !item ? 0 : labelDisplay.shownHeight + paddingTop + paddingBottom

    Accessible.role: linkToOpen ? Accessible.Link : Accessible.StaticText
    Accessible.name: label

    // Opens a link: a web link through the internal-link rule without a blocker, a document
    // through the document opener under the busy blocker until the opening completes.
    function openLink(link, fileName) {
        if (!link || !TileMetrics.isOpenableLinkType(link.type))
            return
        const url = Preferences.getFileLink(link)
        if (link.type === "http") {
            openUrl(url)
        } else if (OfflinePages.offline) {
            // Without the server only a document kept on the device opens.
            const kept = OfflinePages.keptDocumentUrl(link.id)
            if (kept !== "")
                documentOpener.open(kept, fileName)
            else
                ToolTip.show(qsTrId("DOC_NOT_KEPT"), 4000)
        } else {
            documentOpener.open(url, fileName)
        }
    }

    // A document (not a web link) can be kept on the device for reading offline, or let go.
    readonly property bool isDocument: linkToOpen !== null && linkToOpen.type !== "http"
    property bool documentKept: false
    function showDocumentMenu() {
        if (!isDocument)
            return
        documentKept = OfflinePages.isKept(linkToOpen.id)
        documentMenu.popup()
    }
    function toggleKeptOffline() {
        const link = linkToOpen
        if (!link)
            return
        if (documentKept)
            OfflinePages.removeKeptDocument(link.id)
        else if (!OfflinePages.keepDocument(link.id, link.label, Preferences.getFileLink(link)))
            ToolTip.show(qsTrId("DOC_CANNOT_KEEP"), 4000)
    }

    Menu {
        id: documentMenu
        objectName: "documentMenu"
        MenuItem {
            objectName: "keepOfflineItem"
            text: line.documentKept ? qsTrId("DOC_REMOVE_OFFLINE") : qsTrId("DOC_KEEP_OFFLINE")
            onTriggered: line.toggleKeptOffline()
        }
    }
    Connections {
        target: OfflinePages
        function onDocumentKept(linkId, ok, message) {
            if (line.linkToOpen && line.linkToOpen.id === linkId)
                ToolTip.show(ok ? qsTrId("DOC_KEPT") : message, 4000)
        }
    }

    function tap() {
        if (tapLink)
            openLink(tapLink, tapLink.label)
        else if (hasOpenableLink)
            openLink(bulletLink, filename)
    }

    DocumentOpener { id: documentOpener }

    MouseArea {
        anchors.fill: parent
        enabled: line.linkToOpen !== null
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: line.tap()
        onPressAndHold: line.showDocumentMenu()
    }
}
