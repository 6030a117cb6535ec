import QtQuick
import "../components"

// Placeholder until this page lands; the one-click card already stands at its top in its compact
// form.
PagePlaceholder {
    titleKey: "title.advanced"

    QuickOptimizeCard {
        compact: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
    }
}
