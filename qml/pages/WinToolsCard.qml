import QtQuick
import QtQuick.Layouts
import "../components"

// A section card of the Windows tools page: an optional header with badge, title and two pills,
// a description, details behind a toggle, then the items declared inside it.
Rectangle {
    id: card

    default property alias content: cardContent.data
    property string icon: ""
    property string title: ""
    property string pill: ""
    property color pillTint: window.neonCyan
    property string pill2: ""
    property color pill2Tint: window.neonGreen
    property string desc: ""
    property string more: ""
    property bool expanded: false

    Layout.fillWidth: true
    implicitHeight: body.implicitHeight + 36
    color: window.bgCard
    radius: 16
    border.width: 1
    border.color: window.borderSubtle

    // A positioner, so that the items declared inside the card sit in a layout of their own and
    // not in one nested in another: a nested layout that the outer one has already sized is not
    // arranged again when one of its items (a status banner) appears, and that item is left at
    // the card's top, over its title.
    Column {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 10

        RowLayout {
            width: parent.width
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
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                font.bold: true
                color: window.textPrimary
            }

            Pill {
                text: card.pill
                tint: card.pillTint
            }

            Pill {
                objectName: "pill2"
                text: card.pill2
                tint: card.pill2Tint
            }
        }

        Paragraph {
            width: parent.width
            height: Math.ceil(implicitHeight)
            visible: card.desc !== ""
            text: card.desc
        }

        Item {
            objectName: "detailsToggle"
            visible: card.more !== ""
            implicitWidth: detailsRow.implicitWidth
            implicitHeight: detailsRow.implicitHeight

            Row {
                id: detailsRow
                spacing: 2

                VectorIcon {
                    objectName: "detailsChevron"
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "chevron"
                    tint: window.neonCyanText
                    rotation: card.expanded ? -90 : 90
                }

                Text {
                    objectName: "detailsLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: window.lang === "pl" ? "Szczegóły" : "Details"
                    font.pixelSize: 11
                    color: window.neonCyanText
                }
            }

            PressArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.expanded = !card.expanded
            }
        }

        Paragraph {
            objectName: "detailsText"
            width: parent.width
            height: Math.ceil(implicitHeight)
            visible: card.more !== "" && card.expanded
            text: card.more
            color: window.textMuted
            font.pixelSize: 11
        }

        ColumnLayout {
            id: cardContent
            width: parent.width
            spacing: 10
        }
    }
}
