import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Skarnel

// The application shell: four tabs, each a stack of views, and the navigation to a node.
ApplicationWindow {
    id: app
    objectName: "skarnel"
    // A phone or tablet gives the window its whole screen; on a desktop it opens phone-sized.
    width: Math.min(400, Screen.desktopAvailableWidth)
    height: Math.min(720, Screen.desktopAvailableHeight)
    visible: true
    title: "Skarnel"

    // Light or dark as Theme decides; every colour of the screens comes from Theme.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.accent
    Material.background: Theme.background
    Material.foreground: Theme.text
    color: Theme.background
    // The controls' text follows the platform's font size setting (Material's 14 at 100 %).
    font.pixelSize: Units.text(21)

    readonly property int processTab: 0
    readonly property int searchTab: 1
    readonly property int favoritesTab: 2
    readonly property int settingsTab: 3

    // The three transitions of the page tab; the Navigator's Push, Pop and Reload name them.
    component PageTransition: QtObject {
        required property string kind
        required property int operation
    }
    readonly property PageTransition pushTransition: PageTransition {
        kind: "slide"
        operation: StackView.PushTransition
    }
    readonly property PageTransition popTransition: PageTransition {
        kind: "slideBack"
        operation: StackView.PopTransition
    }
    readonly property PageTransition reloadTransition: PageTransition {
        kind: "crossFade"
        operation: StackView.ReplaceTransition
    }

    property alias tabNavigator: tabNavigator
    property alias tabBar: tabBar
    property alias processNavigator: processNavigator
    property alias searchNavigator: searchNavigator
    property alias favoritesNavigator: favoritesNavigator
    property alias settingsNavigator: settingsNavigator

    // The page, search and favourites screens are loaded when first shown, not with the shell:
    // loading a screen loads every type it uses, and at start-up the login form comes first.
    property var screenComponents: ({})
    function screenComponent(file) {
        let component = screenComponents[file]
        if (!component) {
            component = Qt.createComponent(file)
            if (component.status === Component.Error)
                console.warn(component.errorString())
            screenComponents[file] = component
        }
        return component
    }
    function pageViewComponent() { return screenComponent("views/PageView.qml") }
    function favoriteViewComponent() { return screenComponent("views/FavoriteView.qml") }
    function searchViewComponent() { return screenComponent("views/SearchView.qml") }

    // Navigation comes in through the Navigator only: these handlers are the shell's whole part in it.
    NavigatorShell {
        id: navigation
        canGoBack: tabBar.currentIndex === app.processTab && processNavigator.depth > 1 && !processNavigator.busy
                   && !BlockerHandler.visible
        currentTab: tabBar.currentIndex
        onShowNodeRequested: (id, context, transition, placeholder, front) => app.replacePages(id, context, transition, placeholder, front)
        onPushRequested: (id, placeholder) => processNavigator.push(app.pageViewComponent(), { viewData: id, placeholder: placeholder })
        onBackRequested: processNavigator.pop()
        onTabRequested: (tab) => { tabBar.currentIndex = tab }
        onTabBarRequested: (shown) => { tabBar.visible = shown }
    }
    property alias navigation: navigation

    function focusShownScreen() {
        const focused = app.activeFocusItem
        if (focused && focused.visible)
            return
        const stack = [processNavigator, searchNavigator, favoritesNavigator, settingsNavigator][tabBar.currentIndex]
        if (stack && stack.currentItem)
            stack.currentItem.forceActiveFocus()
    }

    function transitionFor(transition): PageTransition {
        return transition === Navigator.Pop ? popTransition
             : transition === Navigator.Reload ? reloadTransition : pushTransition
    }

    // Empties the page tab, shows one page view for the node and, with front, brings the page tab
    // to the front.
    function replacePages(id, context, transition, placeholder, front) {
        processNavigator.replace(null, pageViewComponent(),
                                 { viewData: id, navigationContext: context, placeholder: placeholder },
                                 transitionFor(transition).operation)
        if (front)
            tabBar.currentIndex = processTab
        // A page that hid the tab bar (menu key) is gone: the new one starts with the tabs.
        tabBar.visible = true
    }

    // The start-node watch: a new start node resets the page tab without changing the selected tab.
    function loadPage() {
        processNavigator.replace(null, pageViewComponent(), { viewData: Preferences.startNode }, pushTransition.operation)
    }

    // The device's back key (Escape or Alt+Left on a desktop) goes back one page while there is one;
    // otherwise it is left to the platform.
    Shortcut {
        sequences: ["Back", "Esc", StandardKey.Back]
        enabled: tabBar.currentIndex === app.processTab && processNavigator.depth > 1
        onActivated: Navigator.goBack()
    }

    // The device's menu key shows or hides the tab bar while a page is shown. Caught here: in the
    // stacks of the tab layout the page view itself never holds the key focus.
    Shortcut {
        sequences: ["Menu"]
        enabled: tabBar.currentIndex === app.processTab && processNavigator.depth > 0
        onActivated: tabBar.visible = !tabBar.visible
    }

    // The page tab shows pages, but no session is live any more (a refused logon, a log-off):
    // what it shows stays, and it says that nothing new can be fetched until the next logon.
    readonly property bool sessionEnded: processNavigator.depth > 0 && !Preferences.sessionLive
                                         && !OfflinePages.offline
    // A page in front that came before the session ended; a view without a page says it itself.
    readonly property bool showsKeptPage: processNavigator.currentItem !== null
                                          && processNavigator.currentItem.currentPage > 0

    function reloadActivePage() {
        // Without a session a reload could only fail; the notice on the page tab says why.
        if (sessionEnded)
            return
        if (processNavigator.currentItem)
            processNavigator.currentItem.pageReload()
    }

    Connections {
        target: Preferences
        function onStartNodeChanged() { app.loadPage() }
        // A link into the live session's own documentation shows its page (0: the start node).
        function onPageLinkOpened(nodeId) { Navigator.showNode(nodeId) }
    }
    Connections {
        target: LaunchLinks
        function onLinkArrived(link) {
            if (link !== undefined && link !== null && link !== "")
                Preferences.loadFromUrl(String(link))
        }
    }

    footer: TabBar {
        id: tabBar
        objectName: "tabBar"
        currentIndex: app.settingsTab
        Material.background: Theme.surface
        // One text size for the labels of all tabs: the largest at which each fits its tab.
        readonly property real labelPixelSize: {
            let size = Infinity
            for (let i = 0; i < count; ++i) {
                const tab = itemAt(i)
                if (tab && tab.fittedPixelSize > 0)
                    size = Math.min(size, tab.fittedPixelSize)
            }
            return size === Infinity ? 0 : size
        }
        // Labels only where every tab's fits at the smallest size; otherwise icons alone.
        readonly property bool labelsShown: {
            for (let i = 0; i < count; ++i) {
                const tab = itemAt(i)
                if (tab && tab.labelFits === false)
                    return false
            }
            return true
        }

        ShellTabButton { text: qsTrId("TAB_PROCESS"); iconComponent: Component { Process {} } }
        ShellTabButton { text: qsTrId("TAB_SEARCH"); iconComponent: Component { Search {} } }
        ShellTabButton { text: qsTrId("TAB_FAVORITES"); iconComponent: Component { Favorite {} } }
        ShellTabButton { text: qsTrId("TAB_LOGIN"); iconComponent: Component { PreferencesIcon {} } }

        onCurrentIndexChanged: {
            // The focus left behind on the screen that went (a tap on a tab, a logon) goes to the
            // screen shown, so that the keyboard goes on from there.
            Qt.callLater(app.focusShownScreen)
            // The favourites screen is built anew from the current settings each time its tab is shown.
            // (Cleared and pushed, not replaced: an immediate replace leaves the new view transparent in Qt 6.4.)
            // The search screen is made when its tab is first shown (not at start-up, where the
            // login form comes first), and then kept for the whole run.
            if (currentIndex === app.searchTab && searchNavigator.depth === 0)
                searchNavigator.push(app.searchViewComponent(), {}, StackView.Immediate)
            if (currentIndex === app.favoritesTab) {
                favoritesNavigator.clear(StackView.Immediate)
                favoritesNavigator.push(favoriteViewComponent(), {}, StackView.Immediate)
            }
            else if (favoritesNavigator.depth > 0)
                favoritesNavigator.clear(StackView.Immediate)
        }
    }

    // The tab navigator: the four tabs' stacks; modal pop-ups are centred on it.
    Item {
        id: tabNavigator
        objectName: "tabNavigator"
        anchors.fill: parent

        StackLayout {
            anchors.fill: parent
            currentIndex: tabBar.currentIndex

            ShellStackView { id: processNavigator; objectName: "processNavigator" }
            ShellStackView { id: searchNavigator; objectName: "searchNavigator" }
            ShellStackView { id: favoritesNavigator; objectName: "favoritesNavigator" }
            ShellStackView { id: settingsNavigator; objectName: "settingsNavigator"; initialItem: Component { PreferencesView {} } }
        }
    }

    // Made with the first wait, not at start-up: the login form comes first.
    Loader {
        id: blockerLoader
        parent: tabNavigator
        anchors.fill: parent
        active: BlockerHandler.visible || item !== null
        // A file, not an inline component: the blocker's types are read when it is first needed.
        Component.onCompleted: setSource("ui/BusyBlocker.qml", { parent: tabNavigator })
    }
    readonly property Popup busyBlocker: blockerLoader.item as Popup

    // What the login form does not show (the refresh button, the page tab's notices, the
    // spinner) is made once the first screen is drawn: its types are read then, not before.
    property bool firstScreenDrawn: false
    Connections {
        target: app
        enabled: !app.firstScreenDrawn
        function onFrameSwapped() { app.firstScreenDrawn = true }
    }
    // A window that is never drawn (hidden at start) gets them all the same.
    Timer {
        interval: 1000
        running: !app.firstScreenDrawn
        onTriggered: app.firstScreenDrawn = true
    }
    Loader {
        id: overlays
        parent: tabNavigator
        anchors.fill: parent
        z: 10
        active: app.firstScreenDrawn
        source: "ui/ShellOverlays.qml"
    }
    readonly property Item refreshButton: overlays.item ? overlays.item.refreshButton : null

    // A launch link that arrived during a session says so for a moment, wherever the user is;
    // the login screen keeps saying it in its form until the link is used, so over the login
    // screen, where it would cover the buttons, the banner stays away.
    Rectangle {
        id: linkNotice
        objectName: "linkNoticeBanner"
        property bool shown: false
        parent: tabNavigator
        z: 20
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.gapHuge
        width: Math.min(parent.width - 2 * Units.gapLarge, noticeText.implicitWidth + 2 * Units.gapLarge)
        height: noticeText.implicitHeight + 2 * Units.gapMedium
        radius: Units.dp(8)
        color: Theme.banner
        opacity: 0.94
        visible: shown && tabBar.currentIndex !== app.settingsTab

        AlertText {
            id: noticeText
            anchors.fill: parent
            anchors.margins: Units.gapMedium
            text: Preferences.linkNotice
            color: Theme.onBanner
            horizontalAlignment: Text.AlignHCenter
        }
        TapHandler { onTapped: linkNotice.shown = false }
        Timer {
            id: noticeTimer
            interval: 8000
            onTriggered: linkNotice.shown = false
        }
        Connections {
            target: Preferences
            function onLinkNoticeChanged() {
                linkNotice.shown = Preferences.linkNotice !== ""
                if (linkNotice.shown)
                    noticeTimer.restart()
            }
        }
    }

    // What the device could not keep (the pages for reading offline, where the user is, a damaged
    // settings file): one line each, once a run, wherever the user is; the login screen lists it
    // among its own lines instead, where a banner would cover the buttons.
    InlineMessage {
        id: storageNotice
        objectName: "storageNoticeBanner"
        parent: tabNavigator
        z: 19
        visible: StorageNotices.message !== "" && tabBar.currentIndex !== app.settingsTab
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.gapMedium
        tone: "notice"
        text: StorageNotices.message
        actionText: qsTrId("ACTION_CLOSE")
        onActionTriggered: StorageNotices.dismiss()
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    // One focus ring for everything the keyboard reaches: controls that the keyboard focused (the
    // Material style marks them by little more than a shade), text fields reached by Tab, and the
    // items that ask for it at all times (tiles, bullet lines, page dots). Drawn over the window,
    // pop-ups and tab bar included, around the item with the focus, and kept on it while it moves
    // with its list. Items that draw their own (search rows, breadcrumb entries) say
    // showsFocusRing: false.
    function wantsRing(item) {
        // Not on what a hidden screen still holds (the login form's Log on once the page shows).
        if (!item || !item.visible || item.showsFocusRing === false)
            return false
        if (item.showsFocusRing === true || item.visualFocus === true)
            return true
        // A text field: its focus reason says whether the keyboard brought it there.
        return item.cursorPosition !== undefined && item.focusReason !== undefined
               && (item.focusReason === Qt.TabFocusReason || item.focusReason === Qt.BacktabFocusReason)
    }
    FocusRing {
        id: keyboardRing
        objectName: "keyboardRing"
        parent: Overlay.overlay
        z: 1000
        readonly property Item target: app.wantsRing(app.activeFocusItem) ? app.activeFocusItem : null
        shown: target !== null
        function place() {
            if (!target)
                return
            const p = target.mapToItem(parent, 0, 0)
            // Both of its lines outside the item: a tile of the ring's own colour still shows it.
            const margin = 2 * lineWidth
            // Inside the window all the same, for what stands at its edge (the tabs).
            const origin = parent.mapFromItem(null, 0, 0)
            const left = Math.max(origin.x, p.x - margin)
            const top = Math.max(origin.y, p.y - margin)
            x = left
            y = top
            width = Math.min(origin.x + app.width, p.x + target.width + margin) - left
            height = Math.min(origin.y + app.height, p.y + target.height + margin) - top
        }
        onTargetChanged: place()
    }
    onAfterAnimating: if (keyboardRing.target) keyboardRing.place()
    readonly property alias keyboardRing: keyboardRing

    // True until the shell's screens exist; the splash covers the window meanwhile.
    property bool starting: true
    Component.onCompleted: starting = false

    Splash { anchors.fill: parent; z: 100; visible: app.starting }
}
