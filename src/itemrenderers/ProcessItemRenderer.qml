import QtQuick
import QtQuick.Controls
import Skarnel

// One column of a process page: the headline tile of the column's node, and below it a scrolling
// area with the info line, the link line and one bullet line per bullet. The top strip stays free
// for the list's page dots. Everything shown comes from the node the column holds now, so a reused
// column never keeps anything of its previous node.
Item {
    id: column

    property QtObject treeNode: null
    property QtObject activeLink: null
    readonly property real indicatorStrip: Units.dp(30)
    readonly property alias headline: headline
    readonly property alias infoDisplay: infoDisplay
    readonly property alias linkDisplay: linkDisplay
    readonly property alias bullets: bullets
    readonly property real headlineGap: Units.dp(18) + (headline.hasChildren && headline.iconPosition === "bottom"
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
        return index >= 0 ? links.get(index) : null
    }

    function refresh() {
        const info = treeNode ? TileMetrics.infoText(treeNode.info) : ""
        infoDisplay.label = info
        infoDisplay.visible = info !== ""
        activeLink = chooseActiveLink(treeNode)
        linkDisplay.label = activeLink ? TileMetrics.linkText(activeLink.label ? activeLink.label : "") : ""
        linkDisplay.visible = activeLink !== null
        linkDisplay.tapLink = activeLink
    }

    Connections {
        target: column.treeNode
        ignoreUnknownSignals: true
        function onInfoChanged() { column.refresh() }
        function onLinkChanged() { column.refresh() }
    }

    HeadlineItemRenderer {
        id: headline
        y: column.indicatorStrip
        width: column.width
        item: column.treeNode
        height: Math.max(implicitHeight, PageViewShared.maxProcessChildHeight)
        onImplicitHeightChanged: PageViewShared.raiseMaxProcessChildHeight(implicitHeight)
        Component.onCompleted: PageViewShared.raiseMaxProcessChildHeight(implicitHeight)
    }

    Flickable {
        id: details
        anchors.top: headline.bottom
        anchors.topMargin: column.headlineGap
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: detailColumn.height
        contentWidth: width
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: detailColumn
            width: details.width
            spacing: Units.dp(8)

            BulletItemRenderer {
                id: infoDisplay
                objectName: "infoDisplay"
                width: parent.width
                visible: false
                height: visible ? implicitHeight : 0
                plainTextColor: "#3b4656"
                // The raw info text keeps its simple formatting on screen instead of showing tags.
                textFormat: Text.StyledText
            }
            BulletItemRenderer {
                id: linkDisplay
                objectName: "linkDisplay"
                width: parent.width
                visible: false
                height: visible ? implicitHeight : 0
            }
            Column {
                id: bullets
                width: parent.width
                spacing: Units.dp(4)
                Repeater {
                    model: column.treeNode ? column.treeNode.bullet : null
                    BulletItemRenderer {
                        required property var modelData
                        width: bullets.width
                        item: modelData
                        visible: item !== null
                        height: visible ? implicitHeight : 0
                    }
                }
            }
        }
    }
}
