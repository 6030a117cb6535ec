import QtQuick
import QtQuick.Layouts
import "recovery.js" as Rules
import "../palette.js" as Palette
import "../components"

// When there is no restore point at all: says so and makes the first settings snapshot at once.
// The filter plays no part: points hidden by the chips are not "none".
Rectangle {
    objectName: "recEmptyState"

    visible: Rules.total(window.restorePoints) === 0
    Layout.preferredHeight: 220
    color: window.bgCard
    radius: 16
    border.width: 1
    border.color: window.borderSubtle

    ColumnLayout {
        width: 400
        anchors.centerIn: parent
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 70
            Layout.preferredHeight: 70
            Layout.alignment: Qt.AlignHCenter
            radius: 18
            color: Palette.withAlpha(window.neonCyan, 0.1)
            border.width: 1
            border.color: Palette.withAlpha(window.neonCyan, 0.25)

            VectorIcon {
                anchors.centerIn: parent
                width: 32
                height: 32
                kind: "shield"
                tint: window.neonCyanText
                scale: 1 + recRoot.pulseValue * 0.08
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: window.tr("rec.emptyTitle")
            color: window.textPrimary
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("rec.emptyDesc")
            color: window.textSecondary
            font.pixelSize: 12
            lineHeight: 1.4
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item {
            Layout.preferredHeight: 4
        }
        Rectangle {
            Layout.preferredHeight: 38
            Layout.preferredWidth: emptyCreateRow.implicitWidth + 28
            Layout.alignment: Qt.AlignHCenter
            radius: 11
            color: "transparent"
            GradientFill {
                colors: [window.neonCyan, window.neonGreen]
            }
            scale: emptyCreateMa.pressed ? 0.96 : (emptyCreateMa.containsMouse ? 1.03 : 1)
            Behavior on scale { NumberAnimation { duration: 100 } }

            RowLayout {
                id: emptyCreateRow
                anchors.centerIn: parent
                spacing: 8

                VectorIcon {
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    kind: "shield"
                    tint: "#06140d"
                }
                Text {
                    text: window.tr("rec.create")
                    color: "#06140d"
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                }
            }
            PressArea {
                id: emptyCreateMa
                objectName: "emptyCreateMa"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                enabled: !window.restoreWorking
                onClicked: backend.createSoftRestorePoint(Rules.softName, Rules.softNotes)
            }
        }
    }
}
