import QtQuick
import QtQuick.Layouts
import "../components"
import "../palette.js" as Palette

// A settings row: the tinted icon tile, a title over a description, and the row's control at the
// right edge (given as children).
Item {
    id: row

    property string iconName: "gear"
    property color accent: window.neonCyan
    property string title: ""
    property string description: ""
    property int descriptionElide: Text.ElideNone
    default property alias control: controlSlot.data

    Layout.fillWidth: true
    implicitHeight: Math.max(70, texts.implicitHeight + 24)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 14
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 9
            color: Palette.withAlpha(row.accent, 0.12)
            VectorIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                kind: row.iconName
                tint: window.textTone(row.accent)
            }
        }
        // A positioner rather than a nested layout, for the reason given in SettingsToggle.qml:
        // a nested layout holding a wrapping text is measured again while the row arranges it,
        // and a row whose width settles while its page is built can then need more passes than Qt
        // Quick Layouts allow ("Polish loop detected"), which leaves the row unarranged.
        Column {
            id: texts
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 2
            Text {
                width: parent.width
                height: Math.ceil(implicitHeight)
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: window.textPrimary
                font.pixelSize: 13
                font.bold: true
            }
            Text {
                objectName: "rowDescription"
                width: parent.width
                height: Math.ceil(implicitHeight)
                text: row.description
                textFormat: Text.PlainText
                // Up to three lines where the row's control leaves it little room, as a switch's
                // description does.
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: row.descriptionElide === Text.ElideNone ? Text.ElideRight : row.descriptionElide
                color: window.textMuted
                font.pixelSize: 11
            }
        }
        Item {
            id: controlSlot
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
    }
}
