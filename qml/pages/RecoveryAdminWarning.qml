import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"

// Tells a user without administrator rights that Windows restore points are listed and made
// only as administrator. Elevation does not change while the process runs, so it is read once.
Rectangle {
    objectName: "recAdminWarning"

    Layout.preferredHeight: Math.max(56, warningRow.implicitHeight + 24)
    radius: 14
    color: Palette.withAlpha(window.warning, 0.08)
    border.width: 1
    border.color: Palette.withAlpha(window.warning, 0.3)
    visible: !elevated

    readonly property bool elevated: backend.isAdmin()

    RowLayout {
        id: warningRow
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 9
            color: Palette.withAlpha(window.warning, 0.2)

            VectorIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                kind: "warning"
                tint: window.warningText
            }
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("rec.adminWarn")
            color: window.warningText
            font.pixelSize: 12
            font.weight: Font.Bold
            font.letterSpacing: 0.5
            // Two lines where a narrow window leaves no room for one.
            wrapMode: Text.WordWrap
        }
    }
}
