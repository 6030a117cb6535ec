import QtQuick
import QtQuick.Controls

// The main window. The window shell replaces this content; what the start-up code and the tray
// rely on is already here: the window itself, the selected page and the update block.
ApplicationWindow {
    id: window

    property int selectedPage: 0
    property bool updateBlocked: false

    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 640
    visible: true
    title: "Pacefire"
    color: palette.window

    Label {
        anchors.centerIn: parent
        text: "Pacefire"
        font.pixelSize: 32
    }
}
