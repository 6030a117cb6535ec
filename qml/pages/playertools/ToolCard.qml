import QtQuick
import QtQuick.Layouts
import "../../components"

// A section card of the player tools: an optional header (badge, title, pill), an optional
// description and the items declared inside it. It grows with its content.
Rectangle {
    id: card

    default property alias content: cardContent.data
    property string icon: ""
    property string title: ""
    property string pill: ""
    property string desc: ""
    property int spacing: 10

    Layout.fillWidth: true
    implicitHeight: body.implicitHeight + 36
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    radius: 16

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: card.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            visible: card.title !== ""
            IconBadge {
                visible: card.icon !== ""
                kind: card.icon
            }
            Text {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                color: window.textPrimary
                font.bold: true
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            Pill {
                text: card.pill
            }
        }
        Paragraph {
            visible: card.desc !== ""
            text: card.desc
        }
        ColumnLayout {
            id: cardContent
            Layout.fillWidth: true
            spacing: card.spacing
        }
    }
}
