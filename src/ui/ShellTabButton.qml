import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skarnel

// A tab with one of the program's vector icons above its label.
TabButton {
    id: button
    property Component iconComponent
    readonly property color tint: checked ? Theme.accent : Theme.mutedText
    // The bar it is on; one that offers labelPixelSize (the shell's) gives all its tabs that size.
    readonly property var bar: TabBar.tabBar
    Accessible.name: text
    // Screen readers announce the tab in front as selected, and can switch tabs by pressing one
    // (a TabButton of Qt 6.4 offers the bus nothing but SetFocus).
    Accessible.selected: checked
    Accessible.onPressAction: if (TabBar.tabBar) TabBar.tabBar.setCurrentIndex(TabBar.index)
    // Enter chooses the focused tab as Space does, as on every focused button of the app.
    Keys.onReturnPressed: if (TabBar.tabBar) TabBar.tabBar.setCurrentIndex(TabBar.index)
    Keys.onEnterPressed: if (TabBar.tabBar) TabBar.tabBar.setCurrentIndex(TabBar.index)
    // The label's size that fits the tab: the text size wanted, or smaller down to the layout's own.
    // Whole pixels, as a font takes them.
    readonly property int smallestPixelSize: Math.round(Units.dp(19))
    readonly property real fittedPixelSize: Math.max(smallestPixelSize, Math.min(labelWidth.font.pixelSize,
        Math.floor(labelWidth.font.pixelSize * 0.95 * availableWidth / Math.max(1, labelWidth.advanceWidth))))
    implicitHeight: Math.max(Units.dp(96), topPadding + bottomPadding + contentItem.implicitHeight)
    // The label fits the tab at the layout's own size; where one tab's does not, the bar shows
    // icons alone (a bar that offers labelsShown), and the name stays the tab's for screen readers.
    readonly property bool labelFits: Math.ceil(smallestLabel.implicitWidth) <= availableWidth
    readonly property bool labelShown: !bar || bar.labelsShown === undefined || bar.labelsShown

    TextMetrics {
        id: labelWidth
        text: button.text
        font.pixelSize: Units.text(19)
    }
    // Laid out as the label is, in the tab's font (a TextMetrics measures it a few per cent narrower).
    Label {
        id: smallestLabel
        visible: false
        // Only measures.
        Accessible.ignored: true
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: button.smallestPixelSize
    }

    contentItem: ColumnLayout {
        spacing: Units.gapTiny
        Loader {
            // The program's icons are VectorIcons, tinted as the tab is.
            readonly property VectorIcon icon: item as VectorIcon
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: icon ? Units.dp(42) * icon.implicitWidth / icon.implicitHeight : Units.dp(42)
            Layout.preferredHeight: Units.dp(42)
            Layout.maximumWidth: Units.dp(72)
            sourceComponent: button.iconComponent
            onLoaded: {
                if (!icon)
                    return
                icon.anchors.fill = icon.parent
                icon.color = Qt.binding(function() { return button.tint })
            }
        }
        Label {
            objectName: "tabLabel"
            visible: button.labelShown
            // The tab says its name itself.
            Accessible.ignored: true
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: button.availableWidth
            text: button.text
            textFormat: Text.PlainText
            // Large text on a narrow bar: the label gets smaller rather than run into the next
            // one, down to the layout's own size; beyond that the bar shows no labels.
            // All tabs of the bar share the smallest of their sizes.
            font.pixelSize: button.bar && button.bar.labelPixelSize > 0 ? button.bar.labelPixelSize
                                                                        : button.fittedPixelSize
            color: button.tint
            elide: Text.ElideRight
        }
    }
}
