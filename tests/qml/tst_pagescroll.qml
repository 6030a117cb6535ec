import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import "qrc:/qt/qml/Pacefire/components"

// A page's scroll bar: its handle, which the style fades out to opacity 0 and leaves there, is
// hidden at 0 and shown again while the bar is active. An item brought into view stays there
// while the page is laid out around it, until the user scrolls.
Item {
    id: window
    width: 300
    height: 200

    property bool uiAnimationsEnabled: true
    // The frames the window draws, told by the test.
    signal frameSwapped()
    function update() {}
    function scrollPageByWheel() {}

    PageScroll {
        id: scroll
        Rectangle {
            id: above
            Layout.fillWidth: true
            Layout.preferredHeight: 100
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1000
            color: "#202830"
        }
        Rectangle {
            id: target
            Layout.fillWidth: true
            Layout.preferredHeight: 20
        }
    }

    function targetInView() {
        const y = target.mapToItem(scroll, 0, 0).y
        return y >= 0 && y + target.height <= scroll.height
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

        // The frames that find the item in one place say nothing of layouts still to run above
        // it, as on a slow machine: the item is brought back when they move it.
        function test_revealFollowsUntilTheUserScrolls() {
            window.uiAnimationsEnabled = false
            scroll.contentItem.contentY = 0
            tryVerify(function () { return !targetInView() })
            scroll.revealWhenPlaced(target)
            for (let frame = 0; frame < 3; ++frame)
                window.frameSwapped()
            verify(targetInView())

            above.Layout.preferredHeight = 400
            tryVerify(function () { return !targetInView() })
            window.frameSwapped()
            verify(targetInView(), "the item was left where a later layout moved it")

            scroll.contentItem.movementStarted()
            const left = scroll.contentItem.contentY
            above.Layout.preferredHeight = 700
            tryVerify(function () { return !targetInView() })
            window.frameSwapped()
            compare(scroll.contentItem.contentY, left)
            window.uiAnimationsEnabled = true
        }
    }
}
