import QtQuick
import QtQuick.Layouts

// The stand-in that every page file shows until its page lands: the page's title on a card that
// says so.
Item {
    id: page

    property string titleKey
    default property alias extra: card.data

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 24
        radius: 16
        color: window.bgCard
        border.width: 1
        border.color: window.borderSubtle

        Column {
            anchors.centerIn: parent
            spacing: 8

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.tr(page.titleKey)
                font.pixelSize: 20
                font.bold: true
                color: window.textPrimary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: window.lang === "pl" ? "Strona w budowie" : "Page under construction"
                font.pixelSize: 12
                color: window.textMuted
            }
        }
    }
}
