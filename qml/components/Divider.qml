import QtQuick
import QtQuick.Layouts

// The upright line between two figures of a row.
Rectangle {
    Layout.preferredWidth: 1
    Layout.preferredHeight: 36
    color: window.borderSubtle
}
