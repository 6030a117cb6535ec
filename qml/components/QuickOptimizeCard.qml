import QtQuick
import QtQuick.Layouts

// Placeholder until the one-click optimization card lands: a card of the form the pages place
// (full, or compact) that opens the one-click dialog in its confirmation mode.
Rectangle {
    id: card

    property bool compact: false

    implicitHeight: compact ? 64 : 92
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    RowLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 12

        VectorIcon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            kind: "bolt"
            tint: window.warning
        }
        Text {
            Layout.fillWidth: true
            text: window.tr("dash.quickRun")
            color: window.textPrimary
            font.pixelSize: 13
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Text {
            text: window.lang === "pl" ? "Wkrótce" : "Coming soon"
            color: window.textMuted
            font.pixelSize: 11
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: window.showQuickOptimize("confirm")
    }
}
