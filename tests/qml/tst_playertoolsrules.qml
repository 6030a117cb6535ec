import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/pages/networkTests.js" as Net
import "qrc:/qt/qml/Pacefire/pages/bufferbloat.js" as Bloat
import "qrc:/qt/qml/Pacefire/pages/inputTests.js" as Input

// The player tools' rules without a window: number formats, chart scales and hover points, the
// stability verdicts, the bufferbloat status line, verdict, bands and grades, the DNS rows and
// advice, the mouse test's hints and tiles, and the reaction test's state machine. Missing keys
// and values of the wrong type read as "N/A" or nothing, never as "undefined" or NaN.
TestCase {
    name: "PlayerToolsRules"

    function noJunk(text) {
        verify(String(text).indexOf("undefined") < 0 && String(text).indexOf("NaN") < 0, text)
    }

    // ---- Formats ----

    // When a new map may be drawn as a strip of the chart, and when the chart is drawn whole.
    function test_bloatStrip_data() {
        const map = function (latency, phases, extra) {
            return Object.assign({ chartCapacity: 100, chartLatency: latency, chartPhases: phases, idleStats: { medianMs: 20 } }, extra || {})
        }
        const drawn = map([20, 21, 22], [0, 0, 1])
        return [
            { tag: "points added", map: map([20, 21, 22, 23, 24], [0, 0, 1, 1, 1]), strip: true },
            { tag: "nothing the chart shows", map: map([20, 21, 22], [0, 0, 1], { phaseElapsedSec: 9 }), width: 0 },
            { tag: "a band begins", map: map([20, 21, 22, 23], [0, 0, 1, 2]), strip: false },
            { tag: "a drawn point changes", map: map([20, 25, 22, 23], [0, 0, 1, 1]), strip: false },
            { tag: "a higher scale", map: map([20, 21, 22, 400], [0, 0, 1, 1]), strip: false },
            { tag: "another idle line", map: map([20, 21, 22, 23], [0, 0, 1, 1], { idleStats: { medianMs: 30 } }), strip: false },
            { tag: "fewer points", map: map([20, 21], [0, 0]), strip: false },
            { tag: "another size", map: map([20, 21, 22, 23], [0, 0, 1, 1]), strip: false, chartWidth: 500 },
        ].map(function (row) { row.drawn = drawn; return row })
    }

    function test_bloatStrip(data) {
        const before = Bloat.chartState(data.drawn, 400, 160, "en")
        const after = Bloat.chartState(data.map, data.chartWidth || 400, 160, "en")
        const strip = Bloat.newStrip(before, after, 46, 348)
        if (data.width === 0 && data.strip === undefined) {
            compare(strip, { x: 0, width: 0 })
            return
        }
        if (!data.strip) {
            compare(strip, null)
            return
        }
        // From just before the last drawn point to just after the new last one.
        const step = 348 / 99
        verify(strip.x <= 46 + 2 * step - step / 2 - 3 && strip.x >= 46 + 2 * step - step / 2 - 4, "starts at " + strip.x)
        verify(strip.x + strip.width >= 46 + 4 * step + step / 2 + 3, "ends at " + (strip.x + strip.width))
        verify(Bloat.firstPointFor(strip.x, 46, 348, 100) <= 0, "the line starts two points before the strip")
        compare(Bloat.newStrip(null, after, 46, 348), null, "nothing drawn yet: whole")
    }

    function test_ms_data() {
        return [
            { tag: "missing", v: undefined, text: "N/A" }, { tag: "minus one", v: -1, text: "N/A" },
            { tag: "text", v: "12", text: "N/A" }, { tag: "zero", v: 0, text: "<1 ms" },
            { tag: "just under one", v: 0.99, text: "<1 ms" }, { tag: "one", v: 1, text: "1.0 ms" },
            { tag: "tie upwards", v: 2.25, text: "2.3 ms" }, { tag: "rounds to ten", v: 9.96, text: "10.0 ms" },
            { tag: "ten", v: 10, text: "10 ms" }, { tag: "half up", v: 12.5, text: "13 ms" }
        ]
    }

    function test_ms(data) {
        compare(Net.ms(data.v), data.text)
    }

    function test_small_formats_data() {
        return [
            { tag: "percent zero", text: Net.percent(0), expected: "0.0%" },
            { tag: "percent negative", text: Net.percent(-1), expected: "N/A" },
            { tag: "percent one decimal", text: Net.percent(12.345), expected: "12.3%" },
            { tag: "count zero of sent", text: Net.count(0, 120), expected: "0" },
            { tag: "count nothing sent", text: Net.count(3, 0), expected: "N/A" },
            { tag: "count sent missing", text: Net.count(3, undefined), expected: "N/A" },
            { tag: "connection other pl", text: Net.connectionName("pl", "other"), expected: "inne połączenie" },
            { tag: "connection other en", text: Net.connectionName("en", "other"), expected: "other connection" },
            { tag: "connection unknown", text: Net.connectionName("en", "bluetooth"), expected: "" },
            { tag: "connection empty", text: Net.connectionName("en", ""), expected: "" },
            { tag: "mb just under ten", text: Bloat.mb(9999999), expected: "10.0 MB" },
            { tag: "mb ten", text: Bloat.mb(10000000), expected: "10 MB" },
            { tag: "mb cap", text: Bloat.mb(250000000), expected: "250 MB" },
            { tag: "mb negative", text: Bloat.mb(-1), expected: "N/A" },
            { tag: "mbps one decimal", text: Bloat.mbps(9.96), expected: "\u2248 10.0 Mb/s" },
            { tag: "mbps ten", text: Bloat.mbps(10), expected: "\u2248 10 Mb/s" },
            { tag: "mbps rounded", text: Bloat.mbps(95.4), expected: "\u2248 95 Mb/s" },
            { tag: "plusMs under one", text: Bloat.plusMs(0.4), expected: "+<1 ms" },
            { tag: "plusMs rounded", text: Bloat.plusMs(12.6), expected: "+13 ms" },
            { tag: "plusMs missing", text: Bloat.plusMs(undefined), expected: "N/A" },
            { tag: "secs", text: Bloat.secs(23.04), expected: "23.0 s" },
            { tag: "stat cell time", text: Net.statCell("p95Ms", { p95Ms: 31.4 }), expected: "31 ms" },
            { tag: "stat cell loss", text: Net.statCell("lossPercent", { lossPercent: 2 }), expected: "2.0%" },
            { tag: "stat cell spikes without a router", text: Net.statCell("spikes", { spikes: 0, sent: 0 }), expected: "N/A" },
            { tag: "stat cell missing stats", text: Net.statCell("avgMs", undefined), expected: "N/A" }
        ]
    }

    function test_small_formats(data) {
        compare(data.text, data.expected)
    }

    // ---- Charts ----

    function test_chartCeiling_data() {
        return [
            { tag: "nothing", peak: 0, ceiling: 20 }, { tag: "18 stays", peak: 18, ceiling: 20 },
            { tag: "18.2 doubles", peak: 18.2, ceiling: 40 }, { tag: "19 doubles", peak: 19, ceiling: 40 },
            { tag: "145 fits under 160", peak: 145, ceiling: 160 },
            // 160 would leave under 10 % headroom above 150.
            { tag: "150 needs 320", peak: 150, ceiling: 320 }, { tag: "missing", peak: undefined, ceiling: 20 }
        ]
    }

    function test_chartCeiling(data) {
        compare(Net.chartCeiling(data.peak), data.ceiling)
    }

    // Every label of the axes fits the charts' left margin: a 70,000 ms reading took the axis to
    // 81,920 ms, whose label was cut to "1920 ms".
    function test_axisLabel_data() {
        return [
            { tag: "zero", v: 0, label: "0 ms" }, { tag: "half of 20", v: 10, label: "10 ms" },
            { tag: "largest in ms", v: 5120, label: "5120 ms" }, { tag: "9,999", v: 9999, label: "9999 ms" },
            { tag: "10,240 in seconds", v: 10240, label: "10.2 s" }, { tag: "40,960", v: 40960, label: "41 s" },
            { tag: "81,920", v: 81920, label: "81.9 s" }, { tag: "1,310,720", v: 1310720, label: "1311 s" },
            { tag: "missing", v: undefined, label: "" }
        ]
    }

    function test_axisLabel(data) {
        compare(Net.axisLabel(data.v), data.label)
    }

    function test_axisLabelsOfEveryCeilingFitTheMargin() {
        for (let peak = 1; peak < 1e7; peak *= 1.7) {
            const ceiling = Net.chartCeiling(peak)
            for (const v of [0, ceiling / 2, ceiling])
                verify(Net.axisLabel(v).length <= "9999 ms".length, Net.axisLabel(v))
        }
    }

    function test_peaks_and_capacity() {
        compare(Net.seriesPeak([[-1, -1], [3, -1, 7]], 0), 7)
        compare(Net.seriesPeak([[-1]], 0), 0)
        compare(Net.seriesPeak([undefined, [5]], 9), 9)
        compare(Net.chartCapacity(undefined, [1]), 2)
        compare(Net.chartCapacity(1, [1, 0]), 2)
        compare(Net.chartCapacity(230, [240]), 240)
        compare(Net.chartCapacity(120, []), 120)
        // Bufferbloat: a median at rest alone sets the scale when every ping was lost.
        compare(Bloat.ceiling({ chartLatency: [-1, -1], idleStats: { medianMs: 30 } }), 40)
        compare(Bloat.ceiling({ chartLatency: [19] }), 40)
        compare(Bloat.ceiling({ chartLatency: [18] }), 20)
        compare(Bloat.ceiling({}), 20)
    }

    function test_hoverIndex_data() {
        return [
            { tag: "left edge", px: 46, count: 10, index: 0 },
            { tag: "left of the plot", px: 10, count: 10, index: -1 },
            { tag: "right end, all there", px: 546, count: 120, index: 119 },
            { tag: "right end, not reached yet", px: 546, count: 60, index: -1 },
            { tag: "middle", px: 296, count: 120, index: 60 }
        ]
    }

    function test_hoverIndex(data) {
        // A chart 552 wide: plot from 46 to 546; 120 points.
        compare(Net.hoverIndex(data.px, 552, 120, data.count), data.index)
    }

    function test_hover_readouts() {
        const st = { chartGateway: [4, -1], chartInternet: [12, 14, 15], chartSecondsPerPoint: 0.25 }
        compare(Net.stabilityHover("en", st, 0), "0.3 s  \u2022  router 4.0 ms  \u2022  internet 12 ms")
        compare(Net.stabilityHover("pl", st, 1), "0.5 s  \u2022  router strata  \u2022  internet 14 ms")
        compare(Net.stabilityHover("en", st, 2), "0.8 s  \u2022  router \u2013  \u2022  internet 15 ms")
        compare(Net.stabilityHover("en", st, -1), "")
        const bb = { chartLatency: [20, 87, -1], chartPhases: [0, 2, 4], chartSecondsPerPoint: 0.1 }
        compare(Bloat.hoverText("en", bb, 1), "0.2 s  \u2022  download  \u2022  87 ms")
        compare(Bloat.hoverText("pl", bb, 2), "0.3 s  \u2022  wysyłanie  \u2022  strata")
        compare(Bloat.hoverText("en", bb, 3), "")
        compare(Bloat.hoverText("en", {}, 0), "")
    }

    function test_phase_bands() {
        const runs = Bloat.phaseRuns([0, 0, 1, 2, 2, 3, 4, 0])
        compare(runs.map(r => r.code), [0, 1, 2, 3, 4, 0])
        compare(runs.map(r => r.start), [0, 2, 3, 5, 6, 7])
        compare(runs.map(r => r.end), [1, 2, 4, 5, 6, 7])
        compare(runs.map(r => Bloat.bandLabel("en", r.code, r.start)), ["rest", "download", "", "upload", "", ""])
        compare(Bloat.phaseRuns([]).length, 0)
        compare(Bloat.phaseRuns(undefined).length, 0)
        compare([0, 1, 2, 3, 4].map(Bloat.bandTint), ["", "downloadTint", "downloadTint", "uploadTint", "uploadTint"])
        compare(Bloat.bandAlpha(1), 0.06)
        compare(Bloat.bandAlpha(4), 0.14)
    }

    // A band's label stays whole inside the plot (46 to 594 here), wherever the band starts.
    function test_band_label_place_data() {
        return [
            { tag: "a band in the middle", x0: 200, width: 58, x: 203 },
            { tag: "a band at the plot's left edge", x0: 46, width: 30, x: 49 },
            { tag: "a load begun at the last point", x0: 590, width: 58, x: 536 },
            { tag: "a label just fitting", x0: 533, width: 58, x: 536 },
            { tag: "a label wider than the plot", x0: 300, width: 700, x: 46 },
        ]
    }

    function test_band_label_place(data) {
        compare(Bloat.bandLabelX(data.x0, data.width, 46, 594), data.x)
    }

    // ---- Stability card ----

    function test_stability_texts() {
        compare(Net.stabilityProgress("en", { state: "running", elapsedSec: 12, seconds: 30 }), "Measuring: 12 / 30 s")
        compare(Net.stabilityProgress("en", { state: "cancelled", elapsedSec: 7 }),
                "Test stopped after 7 s. The numbers cover only that time, so there is no verdict.")
        compare(Net.stabilityProgress("pl", { state: "done", seconds: 60 }), "Wynik z 60 s")
        compare(Net.routerLegend("en", { gatewayAddress: "192.168.1.1", connection: "wifi" }), "Router (192.168.1.1), Wi-Fi")
        compare(Net.routerLegend("en", { gatewayAddress: "", connection: "" }), "Router")
        compare(Net.internetLegend({ internetAddress: "1.1.1.1" }), "Internet (1.1.1.1)")
        compare(Net.internetLegend({}), "Internet")
        verify(Net.stabilityDescription("en", ["192.0.2.1", "198.51.100.2"]).indexOf("(192.0.2.1 and 198.51.100.2)") > 0)
        verify(Net.stabilityDescription("pl", ["192.0.2.1", "198.51.100.2"]).indexOf("(192.0.2.1 i 198.51.100.2)") > 0)
        // A service that names no two hosts pings its defaults.
        verify(Net.stabilityDescription("en", undefined).indexOf("(1.1.1.1 and 8.8.8.8)") > 0)
    }

    function test_verdict_data() {
        const stableText = "Traffic to the internet showed no significant loss or spikes in this test. If a game still stutters, look at the game server or the PC itself first."
        return [
            { tag: "stable, silent router", st: { verdict: "stable", gatewayJudged: false },
              tint: "neonGreen", icon: "check", title: "The connection is stable",
              body: stableText + " The router does not answer ping (many do not), so the link to the router cannot be judged on its own.", tips: 0 },
            { tag: "stable, noisy router", st: { verdict: "stable", gatewayJudged: true, gatewayNoisy: true },
              tint: "neonGreen", icon: "check", title: "The connection is stable",
              body: stableText + " The router's own ping replies were uneven, but traffic through it stayed clean. Many routers give ping low priority on purpose, so this is no proof of a problem.", tips: 0 },
            { tag: "local, other connection", st: { verdict: "localProblem", connection: "other" },
              tint: "danger", icon: "warning", title: "The trouble starts on the first hop of this connection",
              body: "Loss or spikes already show on the way to the router (the first hop of this connection), so they also hurt traffic to the internet. Fix this first, then repeat the test.",
              tips: 2, firstTip: "Restart the device you connect through (modem, hotspot or router)." },
            { tag: "local, wifi", st: { verdict: "localProblem", connection: "wifi" },
              tint: "danger", icon: "warning", title: "The trouble starts before the router",
              body: "Loss or spikes already show on the way to the router (Wi-Fi), so they also hurt traffic to the internet. Fix this first, then repeat the test.",
              tips: 3, firstTip: "Move closer to the router or connect the PC with a cable." },
            { tag: "provider, hosts silent", st: { verdict: "providerProblem", internetStats: { received: 0 } },
              tint: "warning", icon: "warning", title: "The trouble is past the router: a full link, the provider or the internet route",
              body: "The way to the router is clean, the way to the internet is not. The public hosts never answered: there is no internet, or this network blocks ping.", tips: 4 },
            { tag: "provider, hosts answered", st: { verdict: "providerProblem", internetStats: { received: 1 } },
              tint: "warning", icon: "warning", title: "The trouble is past the router: a full link, the provider or the internet route",
              body: "The way to the router is clean, the way to the internet is not.", tips: 4 },
            { tag: "undetermined, judged, ethernet", st: { verdict: "undetermined", gatewayJudged: true, connection: "ethernet" },
              tint: "warning", icon: "warning", title: "The internet is unstable, but the cause cannot be pinned down",
              body: "The router's replies were uneven too, but not at the moments traffic to the internet suffered. Routers often give ping low priority, so this is not enough to point at the local link or the provider.",
              tips: 3, firstTip: "Stop downloads and streams on this network, other devices included, and repeat the test." },
            { tag: "no router, stable", st: { verdict: "noGateway", internetBad: false },
              tint: "neonCyan", icon: "info", title: "The internet is stable, no router was found",
              body: "Windows lists no router on the route to the internet (VPN, a direct link or no network), so the local link cannot be judged on its own.", tips: 0 },
            { tag: "no router, unstable", st: { verdict: "noGateway", internetBad: true },
              tint: "warning", icon: "warning", title: "The internet is unstable, no router was found",
              body: "Windows lists no router on the route to the internet (VPN, a direct link or no network), so the local link cannot be judged on its own.", tips: 2 },
            { tag: "nothing", st: { verdict: "noData" }, tint: "danger", icon: "warning", title: "Nothing answered",
              body: "Neither the router nor the public hosts answered ping. There is no verdict because there is nothing to judge.", tips: 2 }
        ]
    }

    function test_verdict(data) {
        const info = Net.verdictInfo("en", data.st)
        compare(info.tint, data.tint)
        compare(info.icon, data.icon)
        compare(info.title, data.title)
        compare(info.body, data.body)
        compare(info.tips.length, data.tips)
        if (data.firstTip)
            compare(info.tips[0], data.firstTip)
    }

    function test_verdict_unknown() {
        compare(Net.verdictInfo("en", { verdict: "sunny" }), null)
        compare(Net.verdictInfo("en", {}), null)
        compare(Net.verdictInfo("en", undefined), null)
        compare(Net.verdictInfo("pl", { verdict: "noData" }).title, "Nic nie odpowiedziało")
    }

    // ---- Bufferbloat card ----

    readonly property var plan: ({ state: "idle", capDownloadBytes: 250000000, capUploadBytes: 80000000, plannedSec: 23,
                                   gradeLimitsMs: [5, 30, 60, 200, 400], server: "speed.example" })

    function test_bloat_card_texts() {
        compare(Bloat.dataUse("en", plan), "The test uses Cloudflare's servers (speed.example): it downloads at most about 250 MB and uploads at most about 80 MB, for about 23 s in total. Meanwhile other downloads, videos and games on this network slow down. If Windows marks the connection as metered (with a data limit), or cannot tell, the test asks for an extra confirmation first.")
        verify(Bloat.dataUse("en", {}).indexOf("(speed.cloudflare.com): it downloads at most about N/A") > 0)
        compare(Bloat.gameWarning("en", "Quake", plan), "A game is running (Quake). For about 23 s the test fills the line and raises the game's ping. Run it after you finish playing.")
        compare(Bloat.meteredTitle("en", { meteredReason: "unknown" }), "Unknown whether the connection has a data limit")
        compare(Bloat.meteredTitle("pl", { meteredReason: "metered" }), "Połączenie taryfowe")
        compare(Bloat.meteredText("en", Object.assign({ meteredReason: "unknown" }, plan)),
                "Windows did not say whether this connection is metered (with a data limit). The test uses up to about 330 MB of data. Run it anyway?")
        compare(Bloat.meteredText("en", { meteredReason: "metered" }),
                "Windows marks this connection as metered (with a data limit). The test uses up to about 0.0 MB of data. Run it anyway?")
        compare(Bloat.gradeScale("en", plan.gradeLimitsMs), "A+ < 5\u00a0ms, A < 30\u00a0ms, B < 60\u00a0ms, C < 200\u00a0ms, D < 400\u00a0ms, F from 400\u00a0ms")
        compare(Bloat.gradeScale("pl", plan.gradeLimitsMs), "A+ < 5\u00a0ms, A < 30\u00a0ms, B < 60\u00a0ms, C < 200\u00a0ms, D < 400\u00a0ms, F od 400\u00a0ms")
        compare(Bloat.gradeScale("en", [5, 30, 60, 200]), "")
        verify(Bloat.closingText("en", { gradeLimitsMs: [1] }).indexOf("(the worse of the two directions): , following") > 0)
        verify(Bloat.closingText("en", {}, ["192.0.2.1", "198.51.100.2"]).indexOf("Pings go to 192.0.2.1 (198.51.100.2 as a fallback)") > 0)
        verify(Bloat.closingText("pl", {}, ["192.0.2.1", "198.51.100.2"]).indexOf("Ping trafia do 192.0.2.1 (zapasowo 198.51.100.2)") > 0)
    }

    function test_status_line_data() {
        return [
            { tag: "download", bb: { state: "running", phase: "download", phaseElapsedSec: 4.7, phaseSeconds: 10, download: { bytes: 61000000 } },
              text: "Phase: download  \u2022  4 / 10 s  \u2022  data: 61 MB" },
            { tag: "finishing", bb: { state: "running", phase: "finishing", download: { bytes: 200000000 }, upload: { bytes: 12000000 } },
              text: "Phase: last pings  \u2022  data: 212 MB" },
            { tag: "running, bare map", bb: { state: "running" }, text: "Phase:   \u2022  0 / 0 s  \u2022  data: 0.0 MB" },
            { tag: "cancelled", bb: { state: "cancelled", elapsedSec: 6.25 },
              text: "Test stopped after 6.3 s. The numbers cover only that time, so there is no grade." },
            { tag: "done", bb: { state: "done", elapsedSec: 23.4, download: { bytes: 100000000 }, upload: { bytes: 30000000 } },
              text: "Result from 23.4 s  \u2022  data used: 130 MB" }
        ]
    }

    function test_status_line(data) {
        compare(Bloat.statusLine("en", data.bb), data.text)
    }

    function test_direction_texts_data() {
        return [
            { tag: "http without status", d: { status: "loadFailed", error: "http", httpStatus: 0 },
              text: "the load did not start: the server refused (HTTP ?)" },
            { tag: "http 503", d: { status: "loadFailed", error: "http", httpStatus: 503 }, text: "the load did not start: the server refused (HTTP 503)" },
            { tag: "tls", d: { status: "loadFailed", error: "tls" },
              text: "the load did not start: no secure (TLS) connection could be made; antivirus or a company network often blocks it" },
            { tag: "no error class", d: { status: "loadFailed" }, text: "the load did not start: no data arrived" },
            { tag: "cap reached", d: { status: "tooShort", capReached: true, seconds: 2.4 },
              text: "the test's data cap ran out after just 2.4 s, too short to judge (the line is very fast)" },
            { tag: "too short", d: { status: "tooShort" }, text: "the load lasted too briefly to judge" },
            { tag: "too small", d: { status: "loadTooSmall", bytes: 200000 },
              text: "only 0.2 MB moved: the line is too slow or something throttles the traffic, so it is unclear whether it was ever full" },
            { tag: "lost, no stats", d: { status: "lostUnderLoad" },
              text: "more than half of the pings were lost under load (N/A). Severe bufferbloat does this, but some routers simply drop ping while busy, so there is no grade" },
            { tag: "judged", d: { status: "judged" }, text: "" }
        ]
    }

    function test_direction_texts(data) {
        compare(Bloat.statusText("en", data.d), data.text)
    }

    function test_bloat_verdict_examples() {
        // Both graded A, worst download, nothing lost.
        let info = Bloat.verdictInfo("en", {
            verdict: "judged", grade: "A", worstDirection: "download", idleStats: { medianMs: 14 },
            download: { status: "judged", grade: "A", increaseMs: 12, stats: { p95Ms: 31 } },
            upload: { status: "judged", grade: "A+", increaseMs: 3 } })
        compare(info.title, "Grade A: the router handles load well")
        compare(info.body, "The median ping rose by 12 ms during download (at rest 14 ms, 95th percentile under load 31 ms). Neither downloads nor uploads in the background should ruin a game. If ping still jumps, look at Wi-Fi, the provider or the game server instead.")
        compare(info.tips.length, 0)
        compare(info.tint, "neonGreen")
        compare(info.icon, "check")

        // Download A, upload B, wired, 300 and 40 Mb/s.
        info = Bloat.verdictInfo("en", {
            verdict: "judged", grade: "B", worstDirection: "upload", connection: "ethernet", idleStats: { medianMs: 14 },
            download: { status: "judged", grade: "A", increaseMs: 12, mbps: 300 },
            upload: { status: "judged", grade: "B", increaseMs: 41, mbps: 40, stats: { p95Ms: 80 } } })
        compare(info.title, "Grade B: mild bufferbloat")
        verify(info.body.endsWith("In competitive games this can be noticeable while someone on the network downloads or uploads large files."))
        compare(info.tips.length, 2)
        verify(info.tips[0].endsWith("(measured here: \u2248 300 Mb/s download and \u2248 40 Mb/s upload). This is usually the most effective fix."), info.tips[0])
        verify(info.tips[1].startsWith("Uploads choke the line"))
        compare(info.tint, "neonCyan")
        compare(info.icon, "warning")
    }

    function test_bloat_verdict_edges() {
        // No answers at rest and no stats at all.
        let info = Bloat.verdictInfo("en", { verdict: "noReplies" })
        compare(info.body, "At rest only 0 of 0 pings were answered, so there is nothing to compare with. The load was not started, so no data was spent for nothing.")
        compare(info.tint, "danger")
        compare(info.tips.length, 2)
        // A good grade with lost pings: no assessment, the notes follow "). " with one space.
        info = Bloat.verdictInfo("en", {
            verdict: "judged", grade: "A", worstDirection: "download", idleStats: { medianMs: 10 },
            download: { status: "judged", grade: "A", increaseMs: 8, lossy: true, stats: { p95Ms: 20, lossPercent: 4 } },
            upload: { status: "judged", grade: "A" } })
        compare(info.title, "Grade A: ping barely rises under load")
        verify(info.body.indexOf("). Pings were also lost under load (download 4.0%).") > 0, info.body)
        verify(info.body.indexOf("  ") < 0 && info.body === info.body.trim(), info.body)
        compare(info.icon, "info")
        // Partial, the other direction lost most pings: a warning even with a good grade.
        info = Bloat.verdictInfo("en", {
            verdict: "partial", grade: "A+", worstDirection: "download", connection: "wifi",
            download: { status: "judged", grade: "A+", increaseMs: 2 },
            upload: { status: "lostUnderLoad", stats: { lossPercent: 70 } } })
        compare(info.title, "Download: grade A+. Upload not graded")
        verify(info.body.endsWith("so do not treat this line as fine."), info.body)
        compare(info.tint, "warning")
        compare(info.icon, "warning")
        verify(info.tips.length >= 3)
        // Nothing graded: the notes alone.
        info = Bloat.verdictInfo("pl", { verdict: "notJudged", download: { status: "notRun" }, upload: { status: "tooShort" } })
        compare(info.body, "Pobieranie: obciążenie nie zostało uruchomione. Wysyłanie: obciążenie trwało za krótko, żeby je ocenić.")
        // Unknown or missing verdict: no banner.
        compare(Bloat.verdictInfo("en", { state: "done" }), null)
        compare(Bloat.verdictInfo("en", undefined), null)
        // Every string of a bare judged map is free of junk.
        info = Bloat.verdictInfo("en", { verdict: "judged" })
        noJunk(info.title)
        noJunk(info.body)
    }

    function test_grades_data() {
        return [
            { tag: "A+", grade: "A+", tint: "neonGreen" }, { tag: "A", grade: "A", tint: "neonGreen" },
            { tag: "B", grade: "B", tint: "neonCyan" }, { tag: "C", grade: "C", tint: "warning" },
            { tag: "D", grade: "D", tint: "danger" }, { tag: "F", grade: "F", tint: "danger" },
            { tag: "none", grade: "", tint: "textMuted" }, { tag: "missing", grade: undefined, tint: "textMuted" }
        ]
    }

    function test_grades(data) {
        compare(Bloat.gradeTint(data.grade), data.tint)
    }

    function test_grade_tile() {
        compare(Bloat.gradeLetter({ status: "lostUnderLoad" }), "\u2013")
        compare(Bloat.gradeDetail("en", { status: "lostUnderLoad" }), "no grade")
        compare(Bloat.gradeDetail("en", { status: "judged", increaseMs: 12, mbps: 95.4 }), "ping +12 ms  \u2022  \u2248 95 Mb/s")
        verify(Bloat.tilesShown({ state: "done", verdict: "judged" }))
        verify(!Bloat.tilesShown({ state: "done", verdict: "noReplies" }))
        verify(!Bloat.tilesShown({ state: "cancelled" }))
    }

    // ---- DNS card ----

    function test_dns_rows() {
        const done = { state: "done" }
        compare(Net.dnsRowName("en", done, { id: "cloudflare", current: true }, 0), "1. Cloudflare (same as your current)")
        compare(Net.dnsRowName("pl", { state: "cancelled" }, { id: "system" }, 2), "Twój obecny DNS")
        compare(Net.dnsRowName("en", done, { id: "nextdns" }, 4), "5. nextdns")
        verify(Net.dnsBest(done, { medianMs: 0 }, 0))
        verify(!Net.dnsBest(done, { medianMs: -1 }, 0))
        verify(!Net.dnsBest(done, { medianMs: 5 }, 1))
        verify(!Net.dnsBest({ state: "cancelled" }, { medianMs: 5 }, 0))
        compare(Net.dnsFailures({ failures: 0, queries: 15 }), "0 / 15")
        compare(Net.dnsFailures({ failures: 2, queries: 0 }), "N/A")
        verify(!Net.dnsHasFailures({ failures: 0 }))
        verify(Net.dnsHasFailures({ failures: 3 }))
        compare(Net.dnsAddress("en", { address: "" }), "address unknown")
        compare(Net.dnsAddress("pl", {}), "adres nieznany")
        compare(Net.dnsProgress({}), 0)
        compare(Net.dnsProgress({ progress: 0.4 }), 0.4)
    }

    function test_dns_advice_data() {
        return [
            { tag: "best", dns: { advice: "systemBest" }, tint: "neonGreen", icon: "check",
              text: "Your current DNS came out best. There is no reason to change it." },
            { tag: "similar", dns: { advice: "similar", gainMs: 4.2 }, tint: "neonGreen", icon: "check",
              text: "Your current DNS is nearly as fast as the best one (difference 4.2 ms). A change would not be noticeable." },
            { tag: "faster", dns: { advice: "fasterAvailable", gainMs: 23, bestId: "quad9" }, tint: "neonCyan", icon: "info",
              text: "Quad9 answered faster than your current DNS by 23 ms (median)." },
            { tag: "reliable", dns: { advice: "moreReliable", bestId: "google" }, tint: "warning", icon: "warning",
              text: "Your current DNS often failed to answer. Google answered reliably." },
            { tag: "cached", dns: { advice: "systemCached", systemFirstMs: 31, systemLaterMs: 0.5 }, tint: "neonCyan", icon: "info",
              text: "Your router or local DNS answers repeated lookups from its cache (first lookups 31 ms, repeats <1 ms), and this test repeats the same domains, so the median flatters it. Compare the \"First\" column." },
            { tag: "unknown system", dns: { advice: "systemUnknown", bestId: "opendns" }, tint: "warning", icon: "info",
              text: "Your current DNS could not be measured, so there is no comparison. Fastest of the others: OpenDNS." },
            { tag: "no data", dns: { advice: "noData" }, tint: "danger", icon: "warning",
              text: "No server answered. Check the internet connection or the firewall." }
        ]
    }

    function test_dns_advice(data) {
        const info = Net.dnsAdvice("en", data.dns)
        compare(info.tint, data.tint)
        compare(info.icon, data.icon)
        compare(info.text, data.text)
    }

    function test_dns_advice_unknown() {
        compare(Net.dnsAdvice("en", { advice: "shrug" }), null)
        compare(Net.dnsAdvice("en", {}), null)
        noJunk(Net.dnsAdvice("en", { advice: "fasterAvailable" }).text)
    }

    // ---- Mouse polling rate ----

    function test_mouse_hint_data() {
        return [
            { tag: "background", mt: { running: true, background: true }, en: "Pacefire is not in front. Windows limits background apps to about 125 reports per second, so these readings are skipped.", tint: "warning" },
            { tag: "20 virtual reports", mt: { running: true, virtualReports: 20, samples: 0 }, en: "Keep moving the mouse, fast and in circles. The result appears after about a second of movement.", tint: "textSecondary" },
            { tag: "21 virtual reports", mt: { running: true, virtualReports: 21, samples: 0 }, en: "Movement arrives without a physical mouse (remote desktop, virtual machine, tablet). It cannot be measured here.", tint: "warning" },
            { tag: "virtual after a measured one", mt: { running: true, virtualReports: 50, samples: 3 }, en: "Keep moving the mouse, fast and in circles. The result appears after about a second of movement.", tint: "textSecondary" },
            { tag: "ready", mt: { running: true, ready: true }, en: "Keep moving to refine the result, or stop the test.", tint: "textSecondary" },
            { tag: "stopped idle", mt: { running: false, stopReason: "idle", ready: true }, en: "The test stopped after 30 s without movement.", tint: "textSecondary" },
            { tag: "failed", mt: { running: false, stopReason: "failed" }, en: "Windows did not allow Raw Input to start, so nothing can be measured.", tint: "warning" },
            { tag: "finished", mt: { running: false, ready: true }, en: "Measurement finished.", tint: "textSecondary" },
            { tag: "never started", mt: {}, en: "Press Start and move the mouse quickly in circles.", tint: "textSecondary" }
        ]
    }

    function test_mouse_hint(data) {
        compare(Input.mouseHint("en", data.mt), data.en)
        compare(Input.mouseHintTint(data.mt), data.tint)
    }

    function test_mouse_values() {
        compare(Input.hz(999.5), "1000 Hz")
        compare(Input.hz(0), "N/A")
        compare(Input.hz(undefined), "N/A")
        compare(Input.ms(-1), "N/A")
        compare(Input.ratePill("en", { rate: 1000 }), "Nearest standard: 1000 Hz")
        compare(Input.ratePill("en", { rate: 0 }), "")
        compare(Input.nearestLine("pl", { liveRate: 500 }), "najbliżej 500 Hz")
        compare(Input.nearestLine("en", {}), " ")
        compare(Input.liveText({ live: 0 }), "N/A")
        compare(Input.liveTint({ live: 0 }), "textMuted")
        compare(Input.liveTint({ live: 990 }), "neonCyan")
        const tiles = Input.mouseTiles("en", { ready: true, jitter: 1 / 3, average: 999.5, peak: 1002, samples: 4321 })
        compare(tiles.map(t => t.value), ["1000 Hz", "1002 Hz", "0.33 ms", "4321"])
        compare(Input.mouseTiles("en", {}).map(t => t.value), ["N/A", "N/A", "N/A", "N/A"])
        compare(Input.mouseTiles("en", { jitter: 2, samples: 12 })[2].value, "N/A")
        verify(Input.progressShown({ running: true, ready: false }))
        verify(!Input.progressShown({ running: true, ready: true }))
        compare(Input.progressFraction({ progress: 1.7 }), 1)
        compare(Input.gridColumns(560), 2)
        compare(Input.gridColumns(561), 4)
    }

    // ---- Reaction test ----

    function test_reaction_press_data() {
        return [
            { tag: "idle starts a series", state: "idle", rounds: [250], at: 0, goAt: 0, action: "begin", count: 0 },
            { tag: "done starts anew", state: "done", rounds: [1, 2, 3, 4, 5], at: 0, goAt: 0, action: "begin", count: 0 },
            { tag: "press while red", state: "waiting", rounds: [200], at: 500, goAt: 0, action: "early", count: 1 },
            { tag: "99 ms is too early", state: "go", rounds: [], at: 1099, goAt: 1000, action: "early", count: 0 },
            { tag: "100 ms counts", state: "go", rounds: [], at: 1100, goAt: 1000, action: "result", count: 1 },
            { tag: "fifth round", state: "go", rounds: [200, 210, 220, 230], at: 1250.5, goAt: 1000, action: "done", count: 5 },
            { tag: "ignored while too early shows", state: "early", rounds: [200], at: 0, goAt: 0, action: "none", count: 1 },
            { tag: "ignored while a result shows", state: "result", rounds: [200], at: 0, goAt: 0, action: "none", count: 1 }
        ]
    }

    function test_reaction_press(data) {
        const before = data.rounds.slice()
        const step = Input.press(data.state, data.rounds, data.at, data.goAt)
        compare(step.action, data.action)
        compare(step.rounds.length, data.count)
        compare(data.rounds, before, "the old list stays as it was")
        if (data.action === "result" || data.action === "done")
            compare(step.rounds[step.rounds.length - 1], data.at - data.goAt)
    }

    // A whole series as the panel plays it: an early press repeats the round, five counted rounds
    // end it with their average and best.
    function test_reaction_series() {
        let state = "idle", rounds = []
        const play = (at, goAt) => {
            const step = Input.press(state, rounds, at, goAt)
            rounds = step.rounds
            state = step.action === "begin" ? "waiting" : step.action === "none" ? state : step.action
            return step
        }
        play(0, 0)
        compare(state, "waiting")
        compare(Input.roundPill("en", state, rounds.length), "Round 1 / 5")
        play(10, 0)
        compare(state, "early")
        compare(Input.roundPill("en", state, rounds.length), "Round 1 / 5")
        const times = [180, 240.5, 199.5, 320, 260]
        for (let i = 0; i < times.length; ++i) {
            state = "go"
            play(1000 + times[i], 1000)
        }
        compare(state, "done")
        compare(rounds.length, 5)
        compare(Input.average(rounds), 240)
        compare(Input.best(rounds), 180)
        compare(Input.roundPill("en", "done", 5), "")
        compare(Input.roundPill("pl", "result", 5), "Runda 5 / 5")
        compare(Input.roundTile(rounds, 1), "241 ms")
        compare(Input.roundTile([], 0), "\u2026")
        compare(Input.resultTiles("en", [], -1, -1).map(t => t.value), ["N/A", "N/A", "N/A", "N/A"])
        compare(Input.resultTiles("en", rounds, 180, 240).map(t => t.value), ["240 ms", "180 ms", "180 ms", "240 ms"])
        verify(Input.keepsOnAbort("done"))
        verify(!Input.keepsOnAbort("go"))
        verify(!Input.canReset(-1, -1))
        verify(Input.canReset(-1, 240))
    }

    function test_reaction_waits() {
        compare(Input.waitMs(0), 1500)
        compare(Input.waitMs(0.9999999), 4000)
        compare(Input.waitMs(0.5), 2750)
    }

    function test_reaction_looks() {
        compare(Input.panelLook("en", "waiting", 0, 0).fill, "#8f2733")
        compare(Input.panelLook("pl", "go", 0, 0).title, "KLIKNIJ!")
        const early = Input.panelLook("en", "early", 0, 0)
        compare(early.title, "Too early!")
        compare(early.second, "This round repeats.")
        compare(Input.panelLook("en", "result", 243.5, 0).title, "244 ms")
        compare(Input.panelLook("en", "done", 0, 240.2).title, "Average: 240 ms")
        compare(Input.panelLook("en", "idle", 0, 0).second, "")
    }
}
