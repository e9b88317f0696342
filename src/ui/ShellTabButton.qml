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
    Accessible.name: text
    // Screen readers announce the tab in front as selected, and can switch tabs by pressing one
    // (a TabButton of Qt 6.4 offers the bus nothing but SetFocus).
    Accessible.selected: checked
    Accessible.onPressAction: if (TabBar.tabBar) TabBar.tabBar.setCurrentIndex(TabBar.index)
    implicitHeight: Units.dp(96)

    contentItem: ColumnLayout {
        spacing: Units.dp(3)
        Loader {
            id: iconLoader
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: item ? Units.dp(42) * item.implicitWidth / item.implicitHeight : Units.dp(42)
            Layout.preferredHeight: Units.dp(42)
            Layout.maximumWidth: Units.dp(72)
            sourceComponent: button.iconComponent
            onLoaded: {
                item.anchors.fill = iconLoader
                if (item.color !== undefined)
                    item.color = Qt.binding(function() { return button.tint })
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: button.text
            font.pixelSize: Units.dp(19) * Units.textScale
            color: button.tint
            elide: Text.ElideRight
        }
    }
}
