import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../../components"
import "../../pageHelpers.js" as PageHelpers
import "../networkTests.js" as Net

// The network tab of the player tools: the stability, bufferbloat and DNS tests of the netTools
// service, one scrolling column. The panel keeps no copy of a test's state: it shows the maps the
// service replaces whole, and paints its two charts only while they can be seen.
Item {
    id: root
    objectName: "networkToolsRoot"

    property int duration: 30
    property int hoverIndex: -1
    property int bloatHover: -1
    readonly property var st: netTools.stability
    readonly property var dns: netTools.dns
    readonly property var bb: netTools.bufferbloat
    readonly property list<string> pingHosts: netTools.pingHosts
    readonly property bool stabilityRunning: Net.asMap(st).state === "running"
    readonly property bool dnsRunning: Net.asMap(dns).state === "running"
    readonly property bool bloatRunning: Net.asMap(bb).state === "running"
    readonly property color routerTint: window.neonCyan
    readonly property color internetTint: window.neonGreen
    readonly property color downloadTint: window.neonCyan
    readonly property color uploadTint: window.neonGreen
    // The charts' 10 px text in the application's font. The canvas refuses the generic aliases a
    // Linux font set-up reports as a family ("Sans Serif"), so those are written as the generic kind.
    readonly property string chartFont: {
        const family = Qt.application.font.family
        return ["sans serif", "sans", "serif", "monospace"].indexOf(family.toLowerCase()) >= 0 ? "10px sans-serif"
                                                                                                : '10px "' + family + '"'
    }

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    // A theme colour by name, or a panel tint ("downloadTint").
    function colour(name) {
        if (name === "downloadTint")
            return root.downloadTint
        if (name === "uploadTint")
            return root.uploadTint
        return window[name]
    }

    function canPaint() {
        return root.visible && window.renderActive
    }

    function redraw() {
        if (canPaint())
            stabilityCard.paintChart()
    }

    function redrawBloat() {
        if (canPaint())
            bloatCard.paintChart()
    }

    function redrawBoth() {
        redraw()
        redrawBloat()
    }

    onStChanged: redraw()
    onBbChanged: redrawBloat()
    onVisibleChanged: redrawBoth()

    Connections {
        target: window
        function onRenderActiveChanged() { root.redrawBoth() }
        function onIsDarkChanged() { root.redrawBoth() }
    }

    ScrollView {
        id: scroll
        objectName: "networkScroll"
        ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
        ScrollBar.horizontal.contentItem.visible: ScrollBar.horizontal.contentItem.opacity > 0
        anchors.fill: parent
        clip: true
        // (The player tools page keeps 32 px margins outside the view.)
        contentWidth: PageHelpers.pageContentWidth(availableWidth, 64)
        // Shown for as long as the page is wider than the view, so the page tells that it goes on.
        ScrollBar.horizontal.policy: contentWidth > availableWidth + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        // The bar takes its own strip below the view rather than lie over the content, which
        // the view clips above it.
        bottomPadding: contentWidth > availableWidth + 0.5 ? ScrollBar.horizontal.height : 0
        contentItem.clip: true

        ColumnLayout {
            width: scroll.contentWidth
            spacing: 16

            StabilityCard {
                id: stabilityCard
                objectName: "stabilityCard"
                panel: root
            }
            BufferbloatCard {
                id: bloatCard
                panel: root
            }
            DnsCard {
                panel: root
            }
            Item {
                implicitHeight: 4
            }
        }
    }

    FocusReveal {
        root: scroll
    }
}
