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
        if (link.type === "http")
            openUrl(url)
        else
            documentOpener.open(url, fileName)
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
    }
}
