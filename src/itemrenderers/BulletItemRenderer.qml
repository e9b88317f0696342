import QtQuick
import QtQuick.Controls
import Skarnel

// A bullet line: wrapped plain text without a tile behind it, one Text and nothing else to build.
// A line whose bullet links to a document or a web page wears the style "linkBullet" (link colour,
// underlined) and opens the link when tapped; a link the app does not hand on ("closedLinkBullet",
// muted, not underlined) says why when tapped. The info and link lines of a process column are
// bullet lines without an item; the column sets their text.
Text {
    id: line

    // A Bullet, or nothing for the info and link lines.
    property QtObject item: null
    readonly property Bullet bullet: item as Bullet
    property string label: bullet ? bullet.label : ""
    // The style name the line was created with; "linkBullet" replaces it while the bullet links.
    property string baseStyleName: ""
    readonly property Link bulletLink: bullet && bullet.link ? bullet.link : null
    readonly property bool hasOpenableLink: bulletLink !== null && TileMetrics.isOpenableLinkType(bulletLink.type)
    // The name under which a document is opened: the label of the bullet's link.
    readonly property string filename: hasOpenableLink && bulletLink.label ? bulletLink.label : ""
    // Set by the column for its link line, which opens the column's active link.
    property Link tapLink: null
    readonly property Link linkToOpen: tapLink ? tapLink : (hasOpenableLink ? bulletLink : null)
    // Why the link is not opened (an address of a scheme the system may not be handed); such a
    // link is drawn as one that cannot be opened, and a tap says why.
    readonly property string linkRefusal: linkToOpen ? LinkOpener.refusal(linkToOpen) : ""
    readonly property string styleName: linkToOpen ? (linkRefusal === "" ? "linkBullet" : "closedLinkBullet")
                                                   : baseStyleName
    property color linkColor: Theme.link
    property color plainTextColor: Theme.text

    property alias paddingLeft: line.leftPadding
    property alias paddingRight: line.rightPadding
    property alias paddingTop: line.topPadding
    property alias paddingBottom: line.bottomPadding
    readonly property real availableWidth: width - leftPadding - rightPadding
    // Narrower than its margins: the label gets no height at all.
    readonly property real labelHeight: availableWidth > 0 ? contentHeight : 0
    // The room the line takes: none for a line without item and text.
    readonly property real shownHeight: label === "" && !item ? 0 : labelHeight + topPadding + bottomPadding

    leftPadding: Units.gapTiny
    rightPadding: Units.gapTiny
    // A line that opens something is a finger's room tall (48 points) at least.
    readonly property real touchPadding: linkToOpen ? Math.max(0, (Units.touchTarget - contentHeight) / 2) : 0
    topPadding: Math.max(Units.gapSmall, touchPadding)
    bottomPadding: Math.max(Units.gapSmall, touchPadding)
    text: label
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    lineHeight: 1.1
    font.pixelSize: Units.text(22)
    font.underline: styleName === "linkBullet"
    color: styleName === "linkBullet" ? linkColor : styleName === "closedLinkBullet" ? Theme.mutedText : plainTextColor
    opacity: availableWidth > 0 ? 1 : 0

    Accessible.role: linkToOpen ? Accessible.Link : Accessible.StaticText
    // Without the bullet sign in front, which a screen reader would read out.
    Accessible.name: label.startsWith("\u25E6 ") ? label.substring(2) : label
    Accessible.description: linkRefusal
    // A line with a link is reached by Tab and opened by Enter or Space, or by a screen reader.
    activeFocusOnTab: linkToOpen !== null
    Accessible.focusable: linkToOpen !== null
    // Listed by the bus only while the role is a link: a line that opens nothing offers no Press.
    function accessiblePressAction() { tap() }
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()
    // The shell draws the focus ring around it: the line itself stays a lone Text.
    readonly property bool showsFocusRing: true

    // Opens the line's link: the column's link for the link line, the bullet's own otherwise.
    // Offline, only a document kept on the device opens.
    function tap() {
        const link = linkToOpen
        if (!link)
            return
        const why = LinkOpener.open(link, tapLink ? (link.label ? link.label : "") : filename)
        if (why !== "")
            ToolTip.show(why, 4000)
    }

    // A document (not a web link) can be kept on the device for reading offline, or let go: the
    // menu for it is made the first time it is asked for.
    readonly property bool isDocument: linkToOpen !== null && linkToOpen.type !== "http"
    property Menu documentMenu: null
    function showDocumentMenu() {
        if (!isDocument)
            return
        if (!documentMenu)
            documentMenu = Qt.createComponent("DocumentMenu.qml").createObject(line, { line: line })
        documentMenu.show()
    }

    // A MouseArea rather than a TapHandler: a flick of the list around it must cancel the tap.
    MouseArea {
        anchors.fill: parent
        enabled: line.linkToOpen !== null
        cursorShape: !enabled ? Qt.ArrowCursor : line.linkRefusal === "" ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: line.tap()
        onPressAndHold: line.showDocumentMenu()
    }
}
