import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The scrolling column of a page: sections stacked with a margin, no horizontal bar, and the
// window's smooth wheel scrolling. Sections are given as children.
ScrollView {
    id: scrollRoot

    default property alias sections: column.data

    anchors.fill: parent
    clip: true
    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 24
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    NumberAnimation {
        id: smoothScrollAnim
        target: scrollRoot.contentItem
        property: "contentY"
        duration: 350
        easing.type: Easing.OutCubic
    }

    Item {
        width: scrollRoot.availableWidth
        height: scrollRoot.contentHeight

        WheelHandler {
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: function (event) {
                window.scrollPageByWheel(event, scrollRoot.contentItem, smoothScrollAnim)
            }
        }

        ColumnLayout {
            id: column
            x: 40
            y: 24
            width: scrollRoot.availableWidth - 80
            spacing: 16
        }
    }
}
