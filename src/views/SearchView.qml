import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// The search tab: a search text, what to search in, and the hits of the last completed search.
// The tab's stack keeps this screen for the whole run, so text, type and hits survive tab changes.
Page {
    id: view
    objectName: "searchView"
    title: qsTrId("SEARCH")

    // The search types the service knows.
    readonly property var searchTypes: ({ TEXT: "text", INFO: "info", BOTH: "both" })

    // What the next search sends.
    property string selectedSearchType: searchTypes.TEXT
    // False until the first search completes; picks the hint shown over an empty list.
    property bool searched: false
    // The hits of the last completed search; a failed search leaves them as they are.
    property var hits: null
    // What the hits were searched for: the list says so above them, so that hits of another text
    // or type than the form now shows never pass for the answer to it.
    property string searchedText: ""
    property string searchedType: ""
    readonly property bool hitsCurrent: searched && searchedText === searchText.text && searchedType === selectedSearchType
    function typeLabel(value) {
        return value === searchTypes.INFO ? qsTrId("SEARCH_TYPE_INFO")
             : value === searchTypes.BOTH ? qsTrId("SEARCH_TYPE_BOTH") : qsTrId("SEARCH_TYPE_TEXT")
    }
    // The text and type of the search under way.
    property string _askedText: ""
    property string _askedType: ""
    // The hits are from the pages saved on this device: the server could not be reached.
    property bool hitsOffline: false

    property alias searchText: searchText
    property alias calloutButton: calloutButton
    property alias searchTypePopup: searchTypePopup
    property alias searchType: searchType
    property alias textRadioButton: textRadioButton
    property alias infoRadioButton: infoRadioButton
    property alias fileRadioButton: fileRadioButton
    property alias searchButton: searchButton
    property alias searchResponder: searchResponder
    property alias results: results

    // A pick by the user; marking the default option at creation does not come through here.
    function pick(option) {
        calloutButton.text = option.text
        selectedSearchType = option.value
        searchTypePopup.close()
    }

    // What the last search attempt ended in, when it brought no hits: nobody logged on, or a
    // failure with its cause; empty otherwise.
    property string failure: ""
    property string failureCause: ""

    // The text goes out as typed: untrimmed, and empty too. Without a session there is nobody to
    // search for, and the screen says so rather than doing nothing. Offline, the pages saved on
    // this device are searched instead, and the server is asked at once in the background (as a
    // stored page put on the screen asks it): the schedule may not ask for minutes.
    function search() {
        if (OfflinePages.offline && OfflinePages.canSearchStored()) {
            searchStored(searchText.text, selectedSearchType)
            OfflinePages.probeNow()
            return
        }
        searchServer()
    }
    function searchServer() {
        failureCause = ""
        if (!Preferences.sessionLive || !Preferences.sk) {
            failure = qsTrId("SEARCH_NOT_LOGGED_ON")
            return
        }
        failure = ""
        _askedText = searchText.text
        _askedType = selectedSearchType
        searchResponder.token = Preferences.sk.invoke("searchNodes", [searchText.text, selectedSearchType, 0])
    }

    function searchStored(text, type) {
        hits = OfflinePages.searchStored(text, type)
        hitsOffline = true
        searched = true
        searchedText = text
        searchedType = type
        failure = ""
        failureCause = ""
        Qt.callLater(view.remeasure)
    }

    function remeasure() {
        results.forceLayout()
    }

    header: ToolBar {
        // The bar grows with its title, so that large text is never cut off.
        implicitHeight: Math.max(Units.dp(84), searchTitle.implicitHeight + 2 * Units.gapMedium)
        HeadingText {
            id: searchTitle
            objectName: "searchTitle"
            anchors.centerIn: parent
            text: view.title
            color: Theme.onPrimary
            font.pixelSize: Units.text(28)
        }
    }

    // Hits belong to the session that found them: a log-off or a new logon clears them, so that
    // nobody sees, or opens, what the previous user searched for.
    Connections {
        target: Preferences
        function onSessionIDChanged() {
            if (!Preferences.sessionLive) {
                view.hits = null
                view.hitsOffline = false
                view.searched = false
                view.searchedText = ""
                view.searchedType = ""
            }
        }
    }

    CallResponder {
        id: searchResponder
        onResult: {
            view.hits = searchResponder.lastResult
            view.hitsOffline = false
            view.searched = true
            view.searchedText = view._askedText
            view.searchedType = view._askedType
            view.failure = ""
            // Measure once the list has made its rows for the new hits.
            Qt.callLater(view.remeasure)
        }
    }

    // The hits of the previous search stay; the message says this one failed, and why.
    Connections {
        target: searchResponder
        function onFault(fault) {
            view.failedForConnection = OfflinePages.isUnreachable(fault)
            // A page opened from here is asked for again, not shown from memory as if fresh.
            if (view.failedForConnection)
                OfflinePages.searchUnreachable()
            // Not reached (not refused): the pages saved on this device answer instead.
            if (view.failedForConnection && OfflinePages.canSearchStored()) {
                view.searchStored(view._askedText, view._askedType)
                return
            }
            view.failure = qsTrId("SEARCH_FAILED")
            view.failureCause = FaultText.cause(fault)
        }
    }

    // A search that failed for want of the server says so only until the server answers again:
    // then the screen is back to what it showed before, and Search works.
    property bool failedForConnection: false
    Connections {
        target: OfflinePages
        function onOfflineChanged() { if (!OfflinePages.offline) view.serverAnswers() }
        function onServerBack() { view.serverAnswers() }
    }
    function serverAnswers() {
        if (failedForConnection && failure === qsTrId("SEARCH_FAILED")) {
            failure = ""
            failureCause = ""
        }
        failedForConnection = false
    }

    ButtonGroup {
        id: searchType
        onClicked: function(button) { view.pick(button) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GridLayout {
            id: form
            // Phones put the text on a line of its own; wider screens keep everything on one line.
            readonly property bool wide: view.width >= Units.dp(900)
            Layout.fillWidth: true
            Layout.leftMargin: Units.gapHuge
            Layout.rightMargin: Units.gapHuge
            Layout.topMargin: Units.gapMedium
            Layout.bottomMargin: Units.gapMedium
            columns: wide ? 3 : 2
            columnSpacing: Units.gapMedium
            rowSpacing: Units.gapSmall

            TextField {
                id: searchText
                objectName: "searchText"
                Layout.fillWidth: true
                Layout.columnSpan: form.wide ? 1 : 2
                placeholderText: qsTrId("SEARCH_PLACEHOLDER")
                // The window's text size, so that the hint still fits a phone at large text sizes.
                inputMethodHints: Qt.ImhNoPredictiveText
                selectByMouse: true
                Accessible.name: qsTrId("SEARCH_FIELD")
                onAccepted: view.search()
            }

            Button {
                id: calloutButton
                objectName: "calloutButton"
                Layout.fillWidth: !form.wide
                Layout.preferredWidth: form.wide ? Units.dp(300) : -1
                text: qsTrId("SEARCH_TYPE_TEXT")
                flat: true
                font.capitalization: Font.MixedCase
                font.pixelSize: Units.text(22)
                leftPadding: Units.gapMedium
                rightPadding: Units.gapMedium
                Accessible.role: Accessible.ComboBox
                // Says what the box is for, then what it holds.
                Accessible.name: qsTrId("SEARCH_TYPE_LABEL") + ": " + text
                function accessiblePressAction() { clicked() }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                contentItem: RowLayout {
                    spacing: Units.gapSmall
                    Label {
                        Layout.fillWidth: true
                        text: calloutButton.text
                        textFormat: Text.PlainText
                        font: calloutButton.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    Label {
                        // Drawn only: the box's name says what it is.
                        Accessible.ignored: true
                        text: "\u25BE"
                        font.pixelSize: Units.text(22)
                        color: Material.accentColor
                    }
                }
                onClicked: searchTypePopup.opened ? searchTypePopup.close() : searchTypePopup.open()

                Popup {
                    id: searchTypePopup
                    objectName: "searchTypePopup"
                    y: calloutButton.height
                    width: Math.max(calloutButton.width, implicitWidth)
                    padding: Units.gapSmall
                    modal: false
                    focus: true
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

                    // A child rather than the contentItem, which is deferred: the ids in it would undo that.
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 0
                        RadioButton {
                            id: textRadioButton
                            function accessiblePressAction() { textRadioButton.checked = true; view.pick(textRadioButton) }
                            function accessibleToggleAction() { textRadioButton.checked = true; view.pick(textRadioButton) }
                            objectName: "textRadioButton"
                            readonly property string value: view.searchTypes.TEXT
                            Layout.fillWidth: true
                            text: qsTrId("SEARCH_TYPE_TEXT")
                            font.pixelSize: Units.text(24)
                            ButtonGroup.group: searchType
                        }
                        RadioButton {
                            id: infoRadioButton
                            function accessiblePressAction() { infoRadioButton.checked = true; view.pick(infoRadioButton) }
                            function accessibleToggleAction() { infoRadioButton.checked = true; view.pick(infoRadioButton) }
                            objectName: "infoRadioButton"
                            readonly property string value: view.searchTypes.INFO
                            Layout.fillWidth: true
                            text: qsTrId("SEARCH_TYPE_INFO")
                            font.pixelSize: Units.text(24)
                            ButtonGroup.group: searchType
                        }
                        RadioButton {
                            id: fileRadioButton
                            function accessiblePressAction() { fileRadioButton.checked = true; view.pick(fileRadioButton) }
                            function accessibleToggleAction() { fileRadioButton.checked = true; view.pick(fileRadioButton) }
                            objectName: "fileRadioButton"
                            readonly property string value: view.searchTypes.BOTH
                            Layout.fillWidth: true
                            text: qsTrId("SEARCH_TYPE_BOTH")
                            font.pixelSize: Units.text(24)
                            ButtonGroup.group: searchType
                        }
                    }
                }
            }

            Button {
                id: searchButton
                objectName: "searchButton"
                Layout.preferredWidth: Math.max(implicitWidth, Units.dp(180))
                text: qsTrId("SEARCH_BUTTON")
                highlighted: true
                Material.accent: Theme.buttonFill
                font.pixelSize: Units.text(22)
                Accessible.name: text
                function accessiblePressAction() { clicked() }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: view.search()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        // A search that could not be made, or failed: what happened, why, and a way to try again
        // (or, without a session, to log on first).
        InlineMessage {
            id: failureBox
            objectName: "searchFailure"
            Layout.fillWidth: true
            Layout.margins: Units.gapLarge
            visible: view.failure !== ""
            readonly property bool notLoggedOn: view.failure === qsTrId("SEARCH_NOT_LOGGED_ON")
            tone: notLoggedOn ? "notice" : "error"
            text: view.failure
            // Offline, the hint below would say the same as the cause: the box says it instead.
            detail: OfflinePages.offline && !notLoggedOn ? qsTrId("OFFLINE_SEARCH") : view.failureCause
            actionText: notLoggedOn ? qsTrId("LOGIN_LOGON") : qsTrId("ACTION_RETRY")
            onActionTriggered: {
                if (notLoggedOn) {
                    Navigator.selectTab(Navigator.LoginTab)
                } else {
                    view.search()
                }
            }
        }

        // The hits are from the pages saved on this device, and why; Retry asks the server.
        InlineMessage {
            id: storedBox
            objectName: "storedResults"
            Layout.fillWidth: true
            Layout.margins: Units.gapLarge
            visible: view.hitsOffline && view.searched && !failureBox.visible
            readonly property bool unreachable: OfflinePages.offline || view.failedForConnection
            tone: "notice"
            text: unreachable ? qsTrId("OFFLINE_SEARCH_RESULTS") : qsTrId("OFFLINE_SEARCH_RESULTS_BACK")
            actionText: unreachable ? qsTrId("ACTION_RETRY") : qsTrId("SEARCH_BUTTON")
            onActionTriggered: view.searchServer()
        }

        // Offline, search looks through the stored pages (or, where they cannot be searched, says
        // that it needs the server).
        AlertText {
            objectName: "offlineHint"
            Layout.fillWidth: true
            Layout.margins: Units.gapHuge
            visible: OfflinePages.offline && !failureBox.visible && !storedBox.visible
            text: OfflinePages.offline && OfflinePages.canSearchStored() ? qsTrId("OFFLINE_SEARCH_STORED") : qsTrId("OFFLINE_SEARCH")
            color: Theme.warningText
            font.pixelSize: Units.text(22)
        }

        // What the hits below were searched for.
        Label {
            objectName: "resultsFor"
            Layout.fillWidth: true
            Layout.leftMargin: Units.gapHuge
            Layout.rightMargin: Units.gapHuge
            Layout.topMargin: Units.gapMedium
            visible: results.count > 0
            text: (view.hitsCurrent ? qsTrId("SEARCH_HITS_FOR") : qsTrId("SEARCH_HITS_EARLIER"))
                  .arg(view.searchedText).arg(view.typeLabel(view.searchedType))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.pixelSize: Units.text(22)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: results
            objectName: "results"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: view.hits
            // Tab reaches the hits; the arrow keys move among them and Enter opens one.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            function openCurrent() {
                const row = currentItem as ItemDelegate
                if (row)
                    row.clicked()
            }
            Keys.onReturnPressed: openCurrent()
            Keys.onEnterPressed: openCurrent()
            Keys.onSpacePressed: openCurrent()
            // What each hit marks.
            property string hitsText: view.searchedText
            delegate: SearchElementItemRenderer {}
            ScrollIndicator.vertical: ScrollIndicator {}

            Label {
                objectName: "emptyHint"
                anchors.fill: parent
                anchors.margins: Units.gapVast
                // Under a failure it would say a second thing: the failure says what there is.
                visible: results.count === 0 && !failureBox.visible
                text: view.searched ? qsTrId("SEARCH_NO_HITS_FOR").arg(view.searchedText).arg(view.typeLabel(view.searchedType))
                                    : qsTrId("SEARCH_NOTHING_YET")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font.pixelSize: Units.text(24)
            }
        }
    }

    Component.onCompleted: textRadioButton.checked = true
}
