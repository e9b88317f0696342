import QtQuick
import QtQuick.Controls
import Skarnel

// Above a stored page, shown because the server cannot be reached: "Offline, as saved on ...".
Rectangle {
    id: banner
    objectName: "offlineBanner"
    required property string text
    required property real sideMargin
    implicitHeight: bannerText.implicitHeight + Units.gapLarge
    visible: text !== ""
    color: Theme.warningSurface
    AlertText {
        id: bannerText
        objectName: "offlineBannerText"
        anchors.fill: parent
        anchors.leftMargin: banner.sideMargin
        anchors.rightMargin: banner.sideMargin
        verticalAlignment: Text.AlignVCenter
        text: banner.text
        color: Theme.warningText
        font.pixelSize: Units.text(22)
    }
}
