import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import "qrc:/qt/qml/Pacefire/components"

// A page's scroll bar: its handle, which the style fades out to opacity 0 and leaves there, is
// hidden at 0 and shown again while the bar is active.
Item {
    id: window
    width: 300
    height: 200

    property bool uiAnimationsEnabled: true
    function update() {}
    function scrollPageByWheel() {}

    PageScroll {
        id: scroll
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1000
            color: "#202830"
        }
    }

    TestCase {
        name: "PageScroll"
        when: windowShown

        function test_handleHiddenAtRest() {
            const bar = scroll.ScrollBar.vertical
            tryVerify(function () { return bar.size > 0 && bar.size < 1 })
            compare(bar.contentItem.opacity, 0)
            verify(!bar.contentItem.visible)
            bar.active = true
            tryVerify(function () { return bar.contentItem.opacity > 0 })
            verify(bar.contentItem.visible)
            bar.active = false
            tryCompare(bar.contentItem, "visible", false, 5000)
            compare(bar.contentItem.opacity, 0)
        }
    }
}
