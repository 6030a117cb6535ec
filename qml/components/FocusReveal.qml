import QtQuick
import "../pageHelpers.js" as PageHelpers

// Brings what the keyboard's focus lands on into view: every scrolling area between the focused
// item and the root (a list or a strip of chips in a card, the page's own scroll view) scrolls as
// little as shows it with a margin. Focus outside the root (the sidebar, a dialog) moves nothing.
Item {
    id: focusReveal

    property Item root: parent
    // The room left between the item and the edge it is brought to.
    property real margin: 16

    function bringIntoView(item) {
        const scrollers = []
        let up = item.parent
        for (; up && up !== root; up = up.parent) {
            if (up.flickableDirection !== undefined && up.contentItem !== undefined)
                scrollers.push(up)
        }
        if (up !== root)
            return
        for (const flick of scrollers) {
            const at = item.mapToItem(flick.contentItem, 0, 0)
            if (flick.contentHeight > flick.height + 0.5)
                flick.contentY = PageHelpers.revealScroll(flick.contentY, flick.height, flick.contentHeight, at.y, item.height, margin)
            if (flick.contentWidth > flick.width + 0.5)
                flick.contentX = PageHelpers.revealScroll(flick.contentX, flick.width, flick.contentWidth, at.x, item.width, margin)
        }
    }

    Connections {
        target: window
        enabled: focusReveal.root !== null && focusReveal.root.visible
        function onActiveFocusItemChanged() {
            if (window.activeFocusItem)
                focusReveal.bringIntoView(window.activeFocusItem)
        }
    }
}
