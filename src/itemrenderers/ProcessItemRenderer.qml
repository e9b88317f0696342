import QtQuick
import QtQuick.Controls
import Skarnel

// One column of a process page: the headline tile of the column's node, and below it a scrolling
// list that begins with the info line and the link line and goes on with one bullet line per
// bullet. Bullet lines are built only as they come into view, and the list reuses them as it
// scrolls. The top strip stays free for the list's page dots. Everything shown comes from the node
// the column holds now, so a reused column never keeps anything of its previous node.
Item {
    id: column

    property Treenode treeNode: null
    property Link activeLink: null
    // The texts of the info and link lines; an empty text hides its line.
    property string infoText: ""
    property string linkText: ""
    // As tall as the page dots' targets.
    readonly property real indicatorStrip: Units.dp(PagedListMetrics.targetSize())
    // For screen readers the column is a group named after its headline.
    Accessible.role: Accessible.Grouping
    Accessible.name: treeNode && treeNode.label ? String(treeNode.label) : ""
    readonly property alias headline: headline
    // The headline's node with children was tapped.
    signal itemClick(string label, var index, QtObject node)
    // The header is an Item here: a cast to its inline component gives null in Qt 6.4.
    readonly property Item infoDisplay: details.headerItem ? details.headerItem.infoLine : null
    readonly property Item linkDisplay: details.headerItem ? details.headerItem.linkLine : null
    // The list of bullet lines (its header holds the info and link lines).
    readonly property alias bullets: details
    // What keeps the page's headline maximum (the page view's controller): every headline of the
    // page is as tall as the tallest. Without one, the headline is as tall as its own label.
    property PageViewController headlineHeights: null
    function raiseHeadlineHeight() {
        if (headlineHeights)
            headlineHeights.raiseMaxProcessChildHeight(headline.implicitHeight)
    }
    // Find on this page: the page's finder while its bar is open, this column's place on the page,
    // and the line of this column found now (its headline, info line or a bullet line), marked.
    property PageFinder finder: null
    property int columnIndex: -1
    readonly property bool holdsFound: finder !== null && finder.current >= 0 && finder.currentColumn === columnIndex
    property Item foundLine: null
    // The bullet the found line shows: a line the list reuses for another bullet is no longer it.
    property QtObject foundBullet: null
    property BulletItemRenderer foundBulletLine: null
    function showFound() {
        foundBullet = null
        foundBulletLine = null
        if (!holdsFound) {
            foundLine = null
        } else if (finder.currentKind === PageFinder.Headline) {
            foundLine = headline
        } else if (finder.currentKind === PageFinder.Info) {
            details.positionViewAtBeginning()
            foundLine = infoDisplay
        } else {
            details.positionViewAtIndex(finder.currentLine, ListView.Contain)
            foundBullet = details.model ? details.model.get(finder.currentLine) : null
            refindBulletLine()
        }
    }
    function refindBulletLine() {
        foundBulletLine = details.itemAtIndex(finder.currentLine) as BulletItemRenderer
        foundLine = foundBulletLine
    }
    onHoldsFoundChanged: showFound()
    onColumnIndexChanged: showFound()
    Connections {
        target: column.finder
        function onCurrentChanged() {
            if (column.holdsFound || column.foundLine)
                column.showFound()
        }
    }

    readonly property real headlineGap: Units.gapLarge + (headline.hasChildren && headline.iconPosition === "bottom"
                                                         ? headline.iconHeight / 2 : 0)

    // The list's item: a Treenode; anything else is ignored and the previous node remains.
    function setData(value) {
        if (!TileMetrics.isRecord(value, "Treenode"))
            return
        treeNode = value
        refresh()
    }

    // The last openable link of the node, or null.
    function chooseActiveLink(node) {
        const links = node ? node.link : null
        if (!links)
            return null
        const types = []
        for (let i = 0; i < links.count; ++i) {
            const l = links.get(i)
            types.push(l && l.type !== undefined && l.type !== null ? String(l.type) : "")
        }
        const index = TileMetrics.activeLinkIndex(types)
        return index >= 0 ? links.get(index) as Link : null
    }

    function refresh() {
        infoText = treeNode ? TileMetrics.infoText(treeNode.info) : ""
        activeLink = chooseActiveLink(treeNode)
        linkText = activeLink ? TileMetrics.linkText(activeLink.label ? activeLink.label : "") : ""
    }

    // Up and Down go through the column's headline, its link line and the bullet lines that
    // open something (places 0, 1 and 2 on), bringing each into view; bullet lines below the
    // column's bottom are built as they are reached.
    function lineAtPlace(place) {
        if (place === 0)
            return headline
        if (place === 1)
            return linkDisplay && linkDisplay.visible ? linkDisplay : null
        details.positionViewAtIndex(place - 2, ListView.Contain)
        return details.itemAtIndex(place - 2)
    }
    function placeOf(item) {
        if (item === headline)
            return 0
        if (item === linkDisplay)
            return 1
        for (let i = 0; i < details.count; ++i) {
            if (details.itemAtIndex(i) === item)
                return i + 2
        }
        return -1
    }
    function moveFocus(step) {
        const w = column.Window.window
        const from = placeOf(w ? w.activeFocusItem : null)
        if (from < 0)
            return false
        for (let place = from + step; place >= 0 && place < details.count + 2; place += step) {
            const line = lineAtPlace(place)
            if (line && (place === 0 || line.linkToOpen)) {
                if (place <= 1)
                    details.positionViewAtBeginning()
                line.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
        }
        return false
    }
    // At either end the focus stays where it is.
    Keys.onUpPressed: moveFocus(-1)
    Keys.onDownPressed: moveFocus(1)

    Connections {
        target: column.treeNode
        ignoreUnknownSignals: true
        function onInfoChanged() { column.refresh() }
        function onLinkChanged() { column.refresh() }
    }

    // The found line's mark: behind a line's text, around a headline tile.
    Rectangle {
        objectName: "foundMark"
        readonly property bool onHeadline: column.foundLine === headline
        parent: column.foundLine ? column.foundLine : column
        visible: column.foundLine !== null
                 && (column.foundBullet === null || (column.foundBulletLine !== null && column.foundBulletLine.item === column.foundBullet))
        anchors.fill: parent
        anchors.margins: onHeadline ? -Units.gapTiny : 0
        z: onHeadline ? 1 : -1
        radius: Units.dp(4)
        color: onHeadline ? "transparent" : Theme.findMark
        border.width: onHeadline ? Units.dp(4) : 0
        border.color: Theme.findOutline
    }

    HeadlineItemRenderer {
        id: headline
        y: column.indicatorStrip
        width: column.width
        item: column.treeNode
        // A column's headline takes the focus even when it leads nowhere: it is what the column says.
        takesFocus: true
        height: Math.max(implicitHeight, column.headlineHeights ? column.headlineHeights.maxProcessChildHeight : 0)
        onImplicitHeightChanged: column.raiseHeadlineHeight()
        Component.onCompleted: column.raiseHeadlineHeight()
        onItemClick: (label, index, node) => column.itemClick(label, index, node)
    }

    ListView {
        id: details
        objectName: "bullets"
        anchors.top: headline.bottom
        anchors.topMargin: column.headlineGap
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        reuseItems: true
        // The column moves the focus itself, only to lines that open something.
        keyNavigationEnabled: false
        // Bullet lines beyond the column's bottom are built when they scroll near.
        cacheBuffer: 0
        model: column.treeNode ? column.treeNode.bullet : null
        // The found bullet line scrolled away and back is another line item.
        onContentYChanged: {
            if (column.foundBullet && column.holdsFound)
                column.refindBulletLine()
        }

        header: DetailsHeader {}

        // A bullet line, with the group's gap below it; a place without a bullet takes no room.
        delegate: BulletItemRenderer {
            required property var modelData
            width: ListView.view.width
            item: modelData
            visible: item !== null
            height: visible ? shownHeight + Units.gapTiny : 0
        }
    }
    // The list's header: the info and link lines. It reaches the column through the view's
    // attached property, as qmllint 6.4 cannot follow the column's id into a component.
    component DetailsHeader: Column {
        id: lines
        readonly property ProcessItemRenderer owner: ListView.view ? ListView.view.parent as ProcessItemRenderer : null
        property alias infoLine: infoLine
        property alias linkLine: linkLine
        width: ListView.view ? ListView.view.width : 0
        spacing: Units.gapSmall
        bottomPadding: infoLine.visible || linkLine.visible ? Units.gapSmall : 0

        // The info text as the server sent it, as plain text: nothing in it is interpreted.
        BulletItemRenderer {
            id: infoLine
            objectName: "infoDisplay"
            width: parent.width
            label: lines.owner ? lines.owner.infoText : ""
            visible: label !== ""
            height: visible ? shownHeight : 0
            plainTextColor: Theme.mutedText
        }
        BulletItemRenderer {
            id: linkLine
            objectName: "linkDisplay"
            width: parent.width
            label: lines.owner ? lines.owner.linkText : ""
            tapLink: lines.owner ? lines.owner.activeLink : null
            visible: tapLink !== null
            height: visible ? shownHeight : 0
        }
    }
}
