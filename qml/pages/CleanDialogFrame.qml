import QtQuick
import QtQuick.Layouts
import "../components"

// The frame of the cleaning page's confirmations: a dark scrim over the page that closes the
// dialog on a click beside the card or on Escape, and the card whose column holds the dialog's
// content, with an optional danger strip along the card's top edge.
ModalDialog {
    id: frame

    default property alias content: dialogCol.data
    property real cardWidth: 440
    property real cardRadius: 18
    property color cardColor: window.bgCard
    property color cardBorder: window.borderActive
    property real cardBorderWidth: 1
    property real inset: 22
    property real columnSpacing: 14
    // What the card adds to its column's height: less than both insets squeezes the column.
    property real cardExtraHeight: 2 * inset - 8
    property bool dangerStrip: false
    property alias card: dialogCard

    function show() {
        visible = true
    }

    function hide() {
        visible = false
    }

    color: Qt.rgba(2 / 255, 6 / 255, 18 / 255, 0.86)
    backdrop.objectName: frame.objectName + "Scrim"

    Rectangle {
        id: dialogCard
        anchors.centerIn: parent
        width: frame.cardWidth
        height: dialogCol.implicitHeight + frame.cardExtraHeight
        radius: frame.cardRadius
        color: frame.cardColor
        border.width: frame.cardBorderWidth
        border.color: frame.cardBorder

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        Rectangle {
            objectName: frame.objectName + "Strip"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 5
            radius: 3
            visible: frame.dangerStrip
            color: window.danger
        }

        ColumnLayout {
            id: dialogCol
            anchors.fill: parent
            anchors.margins: frame.inset
            spacing: frame.columnSpacing
        }
    }
}
