import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../pageHelpers.js" as PageHelpers

// The scrolling column of a page: sections stacked with a margin, and the window's smooth wheel
// scrolling; sideways only where the window is narrower than a page is laid out for. Sections
// are given as children.
ScrollView {
    id: scrollRoot
    // The style fades a bar's handle out to opacity 0 and leaves it there; hidden, it leaves the
    // scene graph, which walks every shown item at each frame (as every scroll bar of the window).
    ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
    ScrollBar.horizontal.contentItem.visible: ScrollBar.horizontal.contentItem.opacity > 0

    default property alias sections: column.data
    // The space between two sections, for a section that stacks items of its own in the same step.
    readonly property alias sectionSpacing: column.spacing
    // The stretch of the column whose long lists build their entries (PageHelpers.builtStretch),
    // in the coordinates of the column the sections stand in.
    readonly property var _built: PageHelpers.builtStretch(contentItem.contentY - column.y, height)
    readonly property real builtTop: _built.top
    readonly property real builtBottom: _built.bottom
    // The item to bring into view once it has its place, and where it was at the last frame.
    property Item _revealItem: null
    property string _revealPlace: ""

    // Glides (at once with animations off) as little as brings the item into view with a margin.
    function reveal(item, margin) {
        const flick = scrollRoot.contentItem
        const target = PageHelpers.revealScroll(flick.contentY, flick.height, flick.contentHeight,
                                                item.mapToItem(content, 0, 0).y, item.height, margin)
        if (Math.abs(target - (smoothScrollAnim.running ? smoothScrollAnim.to : flick.contentY)) < 0.5)
            return
        smoothScrollAnim.stop()
        if (!window.uiAnimationsEnabled) {
            flick.contentY = target
            return
        }
        smoothScrollAnim.from = flick.contentY
        smoothScrollAnim.to = target
        smoothScrollAnim.start()
    }

    // Brings an item that has just been shown into view, and keeps it there while the page is
    // laid out around it: it has its place only once the layouts above it have run, which on a
    // slow machine may come frames after one that looked settled, so that two frames in one place
    // said nothing. Each frame that finds it moved brings it back, until the user scrolls the page
    // or the item goes; an item never shown is given up once two frames find it hidden.
    function revealWhenPlaced(item) {
        _revealItem = item
        _revealPlace = ""
        window.update()
    }

    Connections {
        target: window
        enabled: scrollRoot._revealItem !== null
        function onFrameSwapped() {
            const item = scrollRoot._revealItem
            const place = [item.visible, item.mapToItem(content, 0, 0).y, item.height].join()
            if (place === scrollRoot._revealPlace) {
                if (!item.visible)
                    scrollRoot._revealItem = null
                return
            }
            scrollRoot._revealPlace = place
            if (item.visible)
                scrollRoot.reveal(item, 16)
            // One more frame to look again; after that, only a frame the page draws for a change.
            window.update()
        }
    }

    // The user's own scrolling ends the following of an item brought into view.
    Connections {
        target: scrollRoot.contentItem
        function onMovementStarted() {
            scrollRoot._revealItem = null
        }
    }

    anchors.fill: parent
    clip: true
    contentWidth: PageHelpers.pageContentWidth(availableWidth, 0)
    contentHeight: column.implicitHeight + 24
    // Shown for as long as the page is wider than the view, so the page tells that it goes on.
    ScrollBar.horizontal.policy: contentWidth > availableWidth + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    // The bar takes its own strip below the view rather than lie over the content, which
    // the view clips above it.
    bottomPadding: contentWidth > availableWidth + 0.5 ? ScrollBar.horizontal.height : 0
    contentItem.clip: true
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    FocusReveal {
        root: scrollRoot
    }

    NumberAnimation {
        id: smoothScrollAnim
        target: scrollRoot.contentItem
        property: "contentY"
        duration: 350
        easing.type: Easing.OutCubic
    }

    Item {
        id: content
        width: scrollRoot.contentWidth
        height: scrollRoot.contentHeight

        WheelHandler {
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: function (event) {
                scrollRoot._revealItem = null
                window.scrollPageByWheel(event, scrollRoot.contentItem, smoothScrollAnim)
            }
        }

        ColumnLayout {
            id: column
            x: 40
            y: 24
            width: content.width - 80
            spacing: 16
        }
    }
}
