import QtQuick
import QtQuick.Layouts

// The line between two rows of a settings card.
Rectangle {
    Layout.fillWidth: true
    Layout.leftMargin: 18
    Layout.rightMargin: 18
    Layout.preferredHeight: 1
    color: window.borderSubtle
}
