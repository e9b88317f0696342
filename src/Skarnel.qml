import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: app
    width: 480
    height: 800
    visible: true
    title: "Skarnel"
}
