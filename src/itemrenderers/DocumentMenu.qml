import QtQuick
import QtQuick.Controls
import Skarnel

// The press-and-hold menu of a bullet line that links a document: keep it on the device for
// reading offline, or let it go. Made for a line only when it is first asked for.
Menu {
    id: menu
    objectName: "documentMenu"

    required property BulletItemRenderer line
    property bool documentKept: false

    function show() {
        documentKept = OfflinePages.isKept(line.linkToOpen.id)
        popup()
    }

    function toggleKeptOffline() {
        const link = line.linkToOpen
        if (!link)
            return
        if (documentKept)
            OfflinePages.removeKeptDocument(link.id)
        else if (!OfflinePages.keepDocument(link.id, link.label, Preferences.getFileLink(link)))
            line.ToolTip.show(qsTrId("DOC_CANNOT_KEEP"), 4000)
    }

    MenuItem {
        objectName: "keepOfflineItem"
        text: menu.documentKept ? qsTrId("DOC_REMOVE_OFFLINE") : qsTrId("DOC_KEEP_OFFLINE")
        onTriggered: menu.toggleKeptOffline()
        // A Qt 6.4 menu item has no press of its own for the bus.
        function accessiblePressAction() { triggered() }
    }

    Connections {
        target: OfflinePages
        function onDocumentKept(linkId, ok, message) {
            if (menu.line.linkToOpen && menu.line.linkToOpen.id === linkId)
                menu.line.ToolTip.show(ok ? qsTrId("DOC_KEPT") : message, 4000)
        }
    }
}
