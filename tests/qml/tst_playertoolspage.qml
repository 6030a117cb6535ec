import QtQuick
import QtTest

// The player tools page inside a real shell window on the fake services: the tabs and the panel
// created only on its first visit, every control that starts or stops a test clicked by name and
// the call read from the fake's record, the metered-connection question, what each result map
// shows (verdicts, grades, DNS rows and advice, the mouse test's tiles), bad maps that show "N/A"
// and never "undefined", outside text shown as plain text, the charts painted only while they
// can be seen, and the reaction test driven through the panel: an early press repeats the round,
// five counted rounds are handed to the service once, and a series is dropped once the panel is
// out of reach (another tab, page or window, the window minimised) unless it has finished.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "PlayerToolsPage"
    when: windowShown

    property var window: null
    property var page: null
    property var otherWindow: null

    // Each chart's paints, read from the canvas's own signal.
    SignalSpy {
        id: stabilityPaints
        signalName: "paint"
    }
    SignalSpy {
        id: bloatPaints
        signalName: "paint"
    }

    // Through the item tree, which also holds what repeaters create.
    function itemNamed(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = itemNamed(root.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Panels and their delegates may still be incubating when a test reaches for them.
    function part(name) {
        let found = null
        tryVerify(function () {
            found = findChild(window, name) || itemNamed(window.contentItem, name)
            return found !== null
        }, testCase.patience, "no item " + name)
        return found
    }

    // Brings the item into its panel's view, as a user scrolls to it.
    function reveal(item) {
        verify(item.visible, "hidden: " + item.objectName)
        for (let p = item.parent; p; p = p.parent) {
            if (p.contentY !== undefined && p.contentHeight !== undefined && p.flickableDirection !== undefined) {
                const y = item.mapToItem(p.contentItem, 0, 0).y
                p.contentY = Math.max(0, Math.min(y - 120, p.contentHeight - p.height))
                break
            }
        }
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        // A button that has just been shown sizes its label in the next frame.
        waitForRendering(item)
    }

    function click(item) {
        reveal(item)
        mouseClick(item)
    }

    function texts(root) {
        const out = []
        const walk = function (item) {
            if (item.visible === false)
                return
            if (item.text !== undefined && typeof item.text === "string" && item.text !== "")
                out.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return out
    }

    function shows(root, text) {
        return texts(root).some(t => t.indexOf(text) >= 0)
    }

    function verifyClean(root) {
        for (const t of texts(root))
            verify(t.indexOf("undefined") < 0 && t.indexOf("NaN") < 0, t)
    }

    function selectTab(index) {
        const tab = part("playerTab-" + index)
        tryVerify(() => tab.width > 0, testCase.patience, "the tab strip is laid out")
        click(tab)
        tryCompare(page, "tab", index, testCase.patience)
    }

    function initTestCase() {
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 10
        // Until its slot is ready the page is still being built, and what it creates meanwhile
        // (its first panel, the rows of a result) arrives in later frames.
        tryVerify(function () {
            const slot = findChild(window, "pageSlot10")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        page = findChild(window, "playerToolsRoot")
        tryCompare(page, "visible", true, testCase.patience)
        tryVerify(function () { return findChild(window, "networkToolsRoot") !== null }, testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
    }

    // The shell window shown and in front, as a user finds it.
    function bringBack() {
        if (otherWindow) {
            teardown.release(otherWindow)
            otherWindow = null
        }
        if (window.visibility === Window.Minimized || !window.visible)
            window.showNormal()
        window.requestActivate()
        tryCompare(window, "renderActive", true, testCase.patience)
        tryCompare(window, "active", true, testCase.patience)
    }

    // Another window of the program comes to the front.
    function coverWindow() {
        otherWindow = Qt.createQmlObject("import QtQuick; Window { width: 200; height: 120; visible: true }", testCase)
        otherWindow.requestActivate()
        tryCompare(window, "active", false, testCase.patience)
    }

    function minimise() {
        window.showMinimized()
        tryCompare(window, "renderActive", false, testCase.patience)
    }

    function leavePage() {
        window.selectedPage = 0
        tryCompare(page, "visible", false, testCase.patience)
    }

    function backToPage() {
        window.selectedPage = 10
        tryCompare(page, "visible", true, testCase.patience)
    }

    function init() {
        bringBack()
        netTools.reset()
        inputTools.reset()
        backend.appTheme = "dark"
        page.tab = 0
        window.lang = "en"
        window.selectedPage = 10
        tryCompare(page, "visible", true, testCase.patience)
        netTools.clearCalls()
        inputTools.clearCalls()
    }

    // Runs first by name: the input panel does not exist before its tab is first selected.
    function test_a_panelsAreCreatedOnFirstVisit() {
        compare(page.tab, 0)
        compare(itemNamed(window.contentItem, "inputToolsRoot"), null)
        selectTab(1)
        const input = part("inputToolsRoot")
        tryCompare(input, "visible", true, testCase.patience)
        selectTab(0)
        compare(part("inputToolsRoot"), input, "kept, not created again")
        verify(part("networkToolsRoot").visible)
        verify(!input.visible)
        // A click on the selected tab changes nothing.
        click(part("playerTab-0"))
        compare(page.tab, 0)
        // Leaving the page and coming back shows the last tab.
        selectTab(1)
        window.selectedPage = 0
        window.selectedPage = 10
        compare(page.tab, 1)
        compare(part("inputToolsRoot"), input)
        window.lang = "pl"
        verify(shows(part("playerTab-1"), "Mysz i refleks"))
        verify(shows(part("playerTab-0"), "Sieć"))
        selectTab(0)
    }

    // A panel still building in the background (as inside a page that is itself being built)
    // stays when the user picks the other tab before it is ready, and is shown once done.
    function test_b_halfBuiltPanelIsKept() {
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/pages/PlayerToolsPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        const fresh = component.createObject(window.contentItem, { width: 900, height: 900 })
        verify(fresh !== null)
        const slot = findChild(fresh, "inputLoader")
        verify(slot !== null)
        compare(slot.status, Loader.Null)
        slot.asynchronous = true
        let statusWhenKept = -1
        slot.keptChanged.connect(function () {
            if (statusWhenKept !== -1)
                return
            statusWhenKept = slot.status
            // The user moves on at once.
            fresh.tab = 0
        })
        fresh.tab = 1
        compare(slot.status, Loader.Loading)
        tryVerify(function () { return statusWhenKept !== -1 }, testCase.patience, "the slot is marked kept")
        compare(statusWhenKept, Loader.Loading, "kept as soon as it began to build")
        compare(fresh.tab, 0)
        verify(slot.active)
        tryCompare(slot, "status", Loader.Ready, testCase.patience)
        const built = slot.item
        verify(built !== null)
        verify(!built.visible)
        fresh.tab = 1
        compare(slot.item, built, "not built again")
        tryCompare(built, "visible", true, testCase.patience)
        fresh.destroy()
    }

    // The cards name the hosts the service pings, as the chart's legend does, not the defaults.
    function test_hostsNamedAreThoseThatArePinged() {
        const hosts = netTools.pingHosts
        verify(part("stabilityCard").desc.indexOf("(" + hosts[0] + " and " + hosts[1] + ")") > 0, part("stabilityCard").desc)
        verify(part("bloatScale").text.indexOf(hosts[0] + " (" + hosts[1] + " as a fallback)") > 0, part("bloatScale").text)
    }

    function test_stabilityControls() {
        const root = part("networkToolsRoot")
        click(part("duration-60"))
        compare(root.duration, 60)
        compare(netTools.callCount("startStability"), 0)
        verify(part("duration-60").accent)
        click(part("stabilityStart"))
        compare(netTools.lastArguments("startStability"), [60])
        netTools.busy = true
        netTools.stability = { state: "running", seconds: 60, elapsedSec: 0 }
        verify(!part("duration-30").enabled)
        verify(!part("stabilityStart").visible)
        verify(!part("stabilityResults").visible, "no chart before the first progress map")
        click(part("stabilityStop"))
        compare(netTools.callCount("cancel"), 1)
        root.duration = 30
    }

    function test_stabilityResult() {
        netTools.stability = {
            state: "done", seconds: 30, elapsedSec: 30, chartCapacity: 120, chartSecondsPerPoint: 0.25,
            chartGateway: [2, 3, -1, 2], chartInternet: [14, -1, 15, 16], gatewayAddress: "192.168.1.1",
            internetAddress: "1.1.1.1", connection: "wifi", verdict: "localProblem", gatewayJudged: true,
            gatewayStats: { sent: 4, received: 3, avgMs: 2.3, medianMs: 2, p95Ms: 3, jitterMs: 0.7, lossPercent: 25, spikes: 0 },
            internetStats: { sent: 4, received: 3, avgMs: 15, medianMs: 15, p95Ms: 16, jitterMs: 1, lossPercent: 25, spikes: 1 }
        }
        const verdict = part("stabilityVerdict")
        verify(verdict.visible)
        compare(verdict.title, "The trouble starts before the router")
        compare(verdict.tint, window.danger)
        compare(verdict.tips.length, 3)
        compare(part("stabilityProgress").text, "Result from 30 s")
        verify(shows(part("stabilityTable"), "25.0%"))
        verify(shows(part("stabilityResults"), "Router (192.168.1.1), Wi-Fi"))
        window.lang = "pl"
        compare(verdict.title, "Problem zaczyna się przed routerem")
        window.lang = "en"
        // A map with missing figures and a verdict the card does not know.
        netTools.stability = { state: "done", seconds: 30, chartCapacity: 120, verdict: "sunny", gatewayStats: { avgMs: -1 } }
        verify(!verdict.visible)
        verify(shows(part("stabilityTable"), "N/A"))
        verifyClean(part("networkToolsRoot"))
        netTools.stability = { state: "failed", seconds: 30 }
        verify(!part("stabilityResults").visible)
        verify(shows(part("networkToolsRoot"), "Windows did not allow a ping measurement on this PC."))
    }

    function test_bufferbloatMeteredQuestion() {
        click(part("bloatStart"))
        compare(netTools.lastArguments("startBufferbloat"), [false])
        netTools.bufferbloat = { state: "meteredConfirm", meteredReason: "unknown", capDownloadBytes: 250000000,
                                 capUploadBytes: 80000000, plannedSec: 23, server: "speed.example" }
        const banner = part("bloatMeteredBanner")
        verify(banner.visible)
        compare(banner.title, "Unknown whether the connection has a data limit")
        verify(banner.text.indexOf("330 MB") > 0)
        verify(!part("bloatStart").visible)
        click(part("bloatRunAnyway"))
        compare(netTools.lastArguments("startBufferbloat"), [true])
        click(part("bloatConfirmCancel"))
        compare(netTools.callCount("dismissBufferbloatConfirm"), 1)
        // Another test of the service running: neither start button can be used.
        netTools.busy = true
        verify(!part("bloatRunAnyway").enabled)
        netTools.bufferbloat = { state: "idle" }
        verify(part("bloatStart").visible)
        verify(!part("bloatStart").enabled)
        verify(!part("bloatStop").visible)
    }

    function test_bufferbloatResult() {
        window.detectedGame = "Quake"
        const game = part("bloatGameBanner")
        netTools.bufferbloat = { state: "running", phase: "download", phaseElapsedSec: 4, phaseSeconds: 10, chartCapacity: 230,
                                 chartLatency: [20, 21, 80], chartPhases: [0, 1, 2], chartSecondsPerPoint: 0.1,
                                 download: { bytes: 61000000 }, plannedSec: 23 }
        verify(!game.visible, "no game warning while the test runs")
        compare(part("bloatStatus").text, "Phase: download  \u2022  4 / 10 s  \u2022  data: 61 MB")
        click(part("bloatStop"))
        compare(netTools.callCount("cancel"), 1)
        netTools.bufferbloat = {
            state: "done", verdict: "judged", grade: "C", worstDirection: "download", elapsedSec: 23.4, connection: "wifi",
            chartCapacity: 230, chartLatency: [20, 21, 80, -1, 150], chartPhases: [0, 1, 2, 3, 4], chartSecondsPerPoint: 0.1,
            idleStats: { sent: 50, received: 50, medianMs: 20, p95Ms: 25, lossPercent: 0 }, gradeLimitsMs: [5, 30, 60, 200, 400],
            download: { status: "judged", grade: "C", increaseMs: 120, mbps: 95.4, bytes: 120000000, stats: { medianMs: 140, p95Ms: 180, lossPercent: 0 } },
            upload: { status: "lostUnderLoad", bytes: 30000000, stats: { lossPercent: 60 } }
        }
        verify(game.visible)
        compare(part("bloatVerdict").title, "Grade C: bufferbloat, ping rises under load")
        compare(part("bloatVerdict").tint, window.warning)
        const down = part("grade-download")
        const up = part("grade-upload")
        compare(itemNamed(down, "gradeLetter").text, "C")
        compare(itemNamed(up, "gradeLetter").text, "\u2013")
        compare(itemNamed(up, "gradeLetter").color, window.textMuted)
        verify(shows(up, "no grade"))
        verify(shows(part("bloatTable"), "+120 ms"))
        verify(shows(part("bloatTable"), "\u2248 95 Mb/s"))
        verify(shows(part("bufferbloatCard"), "A+ < 5\u00a0ms, A < 30\u00a0ms, B < 60\u00a0ms, C < 200\u00a0ms, D < 400\u00a0ms, F from 400\u00a0ms"))
        // Hover over the chart: the point under the pointer and its phase.
        const chart = part("bloatChart")
        reveal(chart)
        // The pointer enters the chart at its left edge, then moves onto the third point.
        mouseMove(chart, 40, 60)
        mouseMove(chart, 46 + (chart.width - 52) * 2 / 229, 60)
        tryCompare(part("networkToolsRoot"), "bloatHover", 2, testCase.patience)
        compare(part("bloatHoverText").text, "0.3 s  \u2022  download  \u2022  80 ms")
        mouseMove(chart, chart.width - 10, 60)
        tryCompare(part("networkToolsRoot"), "bloatHover", -1, testCase.patience)
        // No answers at rest: no grade tiles, the banner explains.
        netTools.bufferbloat = { state: "done", verdict: "noReplies", chartCapacity: 230 }
        verify(!part("bloatGrades").visible)
        verify(part("bloatVerdict").text.indexOf("At rest only 0 of 0 pings were answered") === 0)
        verifyClean(part("bufferbloatCard"))
        window.detectedGame = ""
    }

    // A stability and a bufferbloat map with their charts; each `tick` gives a new pair.
    function publishCharts(tick) {
        netTools.stability = { state: "running", seconds: 30, elapsedSec: tick, chartCapacity: 120, chartSecondsPerPoint: 0.25,
                               chartGateway: [2, 3, tick], chartInternet: [14, -1, 15 + tick] }
        netTools.bufferbloat = { state: "running", phase: "download", phaseElapsedSec: tick, phaseSeconds: 10, chartCapacity: 230,
                                 chartLatency: [20, 21, 80 + tick], chartPhases: [0, 1, 2], chartSecondsPerPoint: 0.1 }
    }

    function charts() {
        return [part("stabilityChart"), part("bloatChart")]
    }

    // Waits until the charts and the layouts around them are done with what they asked for, then
    // counts the paints from here on.
    function watchCharts() {
        const c = charts()
        tryVerify(function () {
            for (const chart of c) {
                for (let p = chart; p; p = p.parent) {
                    if (isPolishScheduled(p))
                        return false
                }
            }
            return true
        }, testCase.patience, "the charts are laid out and painted")
        stabilityPaints.target = c[0]
        bloatPaints.target = c[1]
        stabilityPaints.clear()
        bloatPaints.clear()
    }

    // Paints per chart since watchCharts, a paint asked for and not yet made included: the canvas
    // has its polish pending until the next frame paints it.
    function paintsAskedFor() {
        const c = charts()
        return [stabilityPaints.count + (isPolishScheduled(c[0]) ? 1 : 0), bloatPaints.count + (isPolishScheduled(c[1]) ? 1 : 0)]
    }

    // Lets the asked-for paints happen, then counts them.
    function paintsMade() {
        for (const chart of charts()) {
            if (isPolishScheduled(chart))
                verify(waitForItemPolished(chart, testCase.patience))
        }
        return [stabilityPaints.count, bloatPaints.count]
    }

    // Each chart repaints for its own new map, and both for a theme switch, as they read the
    // theme's colours only when they paint.
    function test_chartsRepaintForNewMapsAndTheme() {
        publishCharts(1)
        watchCharts()
        netTools.stability = Object.assign({}, netTools.stability, { elapsedSec: 2 })
        compare(paintsMade(), [1, 0])
        watchCharts()
        netTools.bufferbloat = Object.assign({}, netTools.bufferbloat, { chartLatency: [20, 21, 81, 30], chartPhases: [0, 1, 2, 2] })
        compare(paintsMade(), [0, 1])
        // A map that changes nothing the chart shows paints nothing.
        watchCharts()
        netTools.bufferbloat = Object.assign({}, netTools.bufferbloat, { phaseElapsedSec: 2 })
        compare(paintsMade(), [0, 0])
        watchCharts()
        backend.appTheme = "light"
        verify(!window.isDark)
        compare(paintsMade(), [1, 1])
    }

    // A map that adds points draws the strip they take, not the whole series, and what it draws
    // is to the pixel what a whole repaint draws; anything else it shows changing (the scale here)
    // repaints it whole.
    function test_bloatChartDrawsOnlyTheNewPoints() {
        mouseMove(window.contentItem, 2, 2)
        const latency = []
        const phases = []
        const publish = function (count) {
            while (latency.length < count) {
                const i = latency.length
                phases.push(i < 30 ? 0 : i < 36 ? 1 : 2)
                latency.push(i % 17 === 5 ? -1 : 20 + (i >= 36 ? 40 : 0) + (i * 7) % 13)
            }
            netTools.bufferbloat = { state: "running", phase: "download", phaseElapsedSec: count / 10, phaseSeconds: 10,
                                     chartCapacity: 230, chartLatency: latency.slice(), chartPhases: phases.slice(),
                                     chartSecondsPerPoint: 0.1, idleStats: { medianMs: 21 } }
        }
        publish(40)
        const chart = part("bloatChart")
        reveal(chart)
        watchCharts()
        for (let n = 41; n <= 60; ++n)
            publish(n)
        compare(paintsMade()[1], 1, "the new points are drawn in one paint")
        const region = bloatPaints.signalArguments[0][0]
        verify(region.x > 46 && region.width < chart.width / 4, "a strip: " + region.x + " +" + region.width)
        // The band and the line of each new point are drawn, one at a time too.
        for (let n = 61; n <= 70; ++n) {
            watchCharts()
            publish(n)
            compare(paintsMade()[1], 1)
            verify(bloatPaints.signalArguments[0][0].width < 20)
        }
        const strips = grabImage(chart)
        watchCharts()
        const card = part("bufferbloatCard")
        card._drawn = null
        card.paintChart()
        compare(paintsMade()[1], 1)
        compare(bloatPaints.signalArguments[0][0].width, chart.width, "drawn whole")
        verify(strips.equals(grabImage(chart)), "the strips drew what the whole chart draws")

        // A new peak raises the scale: the whole chart again.
        watchCharts()
        latency.push(900)
        phases.push(2)
        publish(latency.length)
        compare(paintsMade()[1], 1)
        compare(bloatPaints.signalArguments[0][0].width, chart.width)
    }

    // No chart is painted while it cannot be seen: behind another tab or page, or with the window
    // minimised, new maps and a theme switch ask for nothing; coming back paints each chart once.
    function test_hiddenChartsWaitUntilSeen_data() {
        return [
            { tag: "another tab", leave: () => selectTab(1), back: () => selectTab(0) },
            { tag: "another page", leave: leavePage, back: backToPage },
            { tag: "minimised", leave: minimise, back: bringBack }
        ]
    }

    function test_hiddenChartsWaitUntilSeen(data) {
        // The pointer leaves the charts first: a pointer that a hover test left on a chart would
        // leave it on the way to the tab, and that exit rightly repaints the chart's crosshair.
        mouseMove(window.contentItem, 2, 2)
        publishCharts(1)
        watchCharts()
        data.leave()
        publishCharts(2)
        publishCharts(3)
        backend.appTheme = "light"
        verify(!window.isDark)
        compare(paintsAskedFor(), [0, 0])
        data.back()
        compare(paintsMade(), [1, 1])
    }

    // Every visible text item that shows `marked` (from outside the program, with markup in it).
    function showing(root, marked) {
        const found = []
        const walk = function (item) {
            if (item.visible === false)
                return
            if (item.textFormat !== undefined && typeof item.text === "string" && item.text.indexOf(marked) >= 0)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return found
    }

    // Addresses, resolver names, the game's and the test server's names are shown as they are,
    // never read as markup.
    function test_outsideTextStaysPlain() {
        window.detectedGame = "<b>Quake</b>"
        netTools.stability = { state: "done", seconds: 30, elapsedSec: 30, chartCapacity: 120, chartGateway: [2], chartInternet: [14],
                               gatewayAddress: "<b>192.168.1.1</b>", internetAddress: "<i>1.1.1.1</i>", connection: "wifi" }
        netTools.bufferbloat = { state: "idle", server: "<b>speed</b>.example", plannedSec: 23 }
        netTools.dns = { state: "done", progress: 1, advice: "similar", results: [
            { id: "<b>home</b>", address: "<i>10.0.0.1</i>", medianMs: 9, firstMs: 12, failures: 0, queries: 15 }] }
        const root = part("networkToolsRoot")
        for (const marked of ["<b>192.168.1.1</b>", "<i>1.1.1.1</i>", "<b>Quake</b>", "<b>speed</b>.example", "<b>home</b>", "<i>10.0.0.1</i>"]) {
            const items = showing(root, marked)
            verify(items.length > 0, "not shown: " + marked)
            for (const item of items)
                compare(item.textFormat, Text.PlainText, item.text)
        }
        window.detectedGame = ""
    }

    function test_dns() {
        click(part("dnsStart"))
        compare(netTools.callCount("startDnsTest"), 1)
        netTools.busy = true
        netTools.dns = { state: "running", progress: 0.4, results: [{ id: "system", address: "", medianMs: -1, firstMs: -1, failures: 0, queries: 0 }] }
        verify(part("dnsProgress").visible)
        verify(shows(part("dnsRow-0"), "address unknown"))
        verify(shows(part("dnsRow-0"), "Your current DNS"))
        click(part("dnsStop"))
        compare(netTools.callCount("cancel"), 1)
        netTools.busy = false
        netTools.dns = {
            state: "done", progress: 1, advice: "fasterAvailable", bestId: "cloudflare", gainMs: 23,
            results: [
                { id: "cloudflare", address: "1.1.1.1", medianMs: 9.2, firstMs: 12, failures: 0, queries: 15, current: false },
                { id: "system", address: "192.168.1.1", medianMs: 32, firstMs: 40, failures: 2, queries: 15, current: false },
                { id: "google", address: "8.8.8.8", medianMs: -1, firstMs: -1, failures: 15, queries: 15, current: false }
            ]
        }
        const first = itemNamed(part("dnsRow-0"), "dnsName")
        compare(first.text, "1. Cloudflare")
        compare(first.color, window.neonGreen)
        verify(first.font.bold)
        verify(shows(part("dnsRow-1"), "2 / 15"))
        compare(part("dnsAdvice").text, "Cloudflare answered faster than your current DNS by 23 ms (median).")
        verify(!part("dnsProgress").visible)
        // Stopped: the rows stay, unnumbered, nothing marked, no advice.
        netTools.dns = { state: "cancelled", results: netTools.dns.results, advice: "similar" }
        compare(itemNamed(part("dnsRow-0"), "dnsName").text, "Cloudflare")
        verify(!part("dnsAdvice").visible)
        verifyClean(part("networkToolsRoot"))
    }

    function test_mouseTest() {
        selectTab(1)
        const button = part("mouseTestButton")
        compare(button.text, "Start")
        verify(button.accent)
        verify(shows(part("inputToolsRoot"), "Press Start and move the mouse quickly in circles."))
        click(button)
        compare(inputTools.callCount("startMouseTest"), 1)
        inputTools.mouseTestRunning = true
        inputTools.mouseTest = { running: true, live: 998.6, liveRate: 1000, moving: true, average: 990, peak: 1001, jitter: 0.0421,
                                 rate: 1000, samples: 2400, ready: true, progress: 1, background: false, virtualReports: 0, stopReason: "" }
        compare(button.text, "Stop")
        compare(part("liveValue").text, "999 Hz")
        compare(itemNamed(part("inputToolsRoot"), "mouseTile-2").value, "0.04 ms")
        verify(shows(part("inputToolsRoot"), "Nearest standard: 1000 Hz"))
        click(button)
        compare(inputTools.callCount("stopMouseTest"), 1)
        // Bad map: nothing but "N/A".
        inputTools.mouseTest = { running: false, average: -3, peak: "fast", samples: undefined }
        compare(itemNamed(part("inputToolsRoot"), "mouseTile-0").value, "N/A")
        compare(itemNamed(part("inputToolsRoot"), "mouseTile-1").value, "N/A")
        verifyClean(part("inputToolsRoot"))
        // Leaving the tab stops the test.
        inputTools.clearCalls()
        selectTab(0)
        compare(inputTools.callCount("stopMouseTest"), 1)
        inputTools.mouseTestRunning = false
    }

    // The live dot pulses while the mouse test runs on screen, and is back at full opacity at
    // once when the pulse stops in mid-pulse: the test ends, the page is left, the window minimised.
    function test_liveDotStopsAtFullOpacity_data() {
        return [
            { tag: "test ends", stop: () => { inputTools.mouseTestRunning = false } },
            { tag: "another page", stop: leavePage },
            { tag: "minimised", stop: minimise }
        ]
    }

    function test_liveDotStopsAtFullOpacity(data) {
        selectTab(1)
        const dot = part("liveDot")
        compare(dot.opacity, 1)
        inputTools.mouseTestRunning = true
        tryVerify(() => dot.opacity < 0.9, testCase.patience, "the dot pulses")
        data.stop()
        compare(dot.opacity, 1)
        bringBack()
        backToPage()
        inputTools.mouseTestRunning = false
        selectTab(0)
    }

    // Out of the user's reach (another window in front, the window minimised, another page) an
    // unfinished reaction series is dropped and a finished one stays; the mouse test stops once
    // the panel cannot be seen, which another window only taking the focus does not do.
    function test_inputTestsOutOfReach_data() {
        return [
            { tag: "another window in front", leave: coverWindow, back: bringBack, stopsMouse: false },
            { tag: "minimised", leave: minimise, back: bringBack, stopsMouse: true },
            { tag: "another page", leave: leavePage, back: backToPage, stopsMouse: true }
        ]
    }

    function test_inputTestsOutOfReach(data) {
        selectTab(1)
        const input = part("inputToolsRoot")
        inputTools.mouseTestRunning = true
        inputTools.mouseTest = { running: true, live: 500, liveRate: 500, moving: true }
        click(part("reactionPanel"))
        compare(input.rxState, "waiting")
        inputTools.clearCalls()
        data.leave()
        compare(input.rxState, "idle")
        compare(input.rxRounds.length, 0)
        compare(inputTools.callCount("stopMouseTest"), data.stopsMouse ? 1 : 0)
        data.back()
        compare(input.rxState, "idle", "nothing starts again by itself")
        compare(inputTools.callCount("startMouseTest"), 0)
        // A finished series, as the panel holds it after its fifth round.
        input.rxRounds = [250, 200, 300, 220, 230]
        input.rxState = "done"
        data.leave()
        compare(input.rxState, "done")
        compare(input.rxRounds.length, 5)
        data.back()
        compare(part("reactionTitle").text, "Average: 240 ms")
        // A new series, dropped by leaving the tab, leaves the panel as the next test expects it.
        click(part("reactionPanel"))
        compare(input.rxState, "waiting")
        inputTools.mouseTestRunning = false
        selectTab(0)
        compare(input.rxState, "idle")
    }

    function test_reactionSeries() {
        selectTab(1)
        const input = part("inputToolsRoot")
        const panel = part("reactionPanel")
        compare(input.rxState, "idle")
        compare(part("round-4").value, "\u2026")
        click(panel)
        compare(input.rxState, "waiting")
        // A press while the panel is red repeats the round.
        click(panel)
        compare(input.rxState, "early")
        compare(part("reactionSecond").text, "This round repeats.")
        verify(part("reactionSecond").visible)
        // The pause, then a new wait of 1.5 to 4 s, then green.
        tryCompare(input, "rxState", "go", testCase.patience)
        compare(input.rxRounds.length, 0)
        inputTools.clockMs = input.rxGoAt + 99
        click(panel)
        compare(input.rxState, "early", "99 ms is too early")
        const times = [250, 200, 300, 220, 230]
        for (let i = 0; i < times.length; ++i) {
            tryCompare(input, "rxState", "go", testCase.patience)
            inputTools.clockMs = input.rxGoAt + times[i]
            click(panel)
            // Presses while the result shows are ignored.
            if (i < times.length - 1) {
                compare(input.rxState, "result")
                click(panel)
                compare(input.rxRounds.length, i + 1)
            }
        }
        compare(input.rxState, "done")
        compare(part("reactionTitle").text, "Average: 240 ms")
        compare(part("round-1").value, "200 ms")
        compare(inputTools.callCount("saveReactionResult"), 1)
        compare(inputTools.lastArguments("saveReactionResult"), [240, 200])
        // A finished series stays when the tab is hidden.
        selectTab(0)
        selectTab(1)
        compare(input.rxState, "done")
        // An unfinished one is dropped.
        click(panel)
        compare(input.rxState, "waiting")
        compare(part("round-0").value, "\u2026")
        selectTab(0)
        compare(input.rxState, "idle")
        compare(inputTools.callCount("saveReactionResult"), 1)
    }

    // The reaction test measures the mouse: Tab goes round the input panel without stopping on
    // its panel, whose accessible name and description tell what it shows and that the mouse is
    // part of the number, in the card's own words.
    function test_reactionPanelIsForTheMouse() {
        selectTab(1)
        const input = part("inputToolsRoot")
        const panel = part("reactionPanel")
        compare(panel.Accessible.name, "Click to start")
        compare(panel.Accessible.description,
                "The number includes the monitor, the mouse and you, so compare it only on the same setup. A click faster than 100 ms counts as too early.")
        verify(shows(input, panel.Accessible.description), "the card shows the same words")
        click(panel)
        compare(panel.Accessible.name, "Wait for the colour change…")
        input.rxAbort()
        part("mouseTestButton").forceActiveFocus(Qt.TabFocusReason)
        const within = function (item, root) {
            for (let up = item; up; up = up.parent) {
                if (up === root)
                    return true
            }
            return false
        }
        let stops = 0
        while (within(window.activeFocusItem, input) && stops++ < 40) {
            keyClick(Qt.Key_Tab)
            verify(!within(window.activeFocusItem, panel), "Tab stopped on the panel")
        }
        verify(!within(window.activeFocusItem, input), "Tab went past the panel and on out of the input tools")
        compare(input.rxState, "idle")
    }

    function test_reactionStoredResults() {
        selectTab(1)
        const reset = part("reactionResetButton")
        verify(!reset.enabled)
        compare(part("reactionTile-2").value, "N/A")
        inputTools.reactionBestMs = 187.4
        inputTools.reactionLastAverageMs = 231.6
        verify(reset.enabled)
        compare(part("reactionTile-2").value, "187 ms")
        compare(part("reactionTile-3").value, "232 ms")
        click(reset)
        compare(inputTools.callCount("resetReactionResults"), 1)
        selectTab(0)
    }
}
