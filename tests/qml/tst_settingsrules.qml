import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/settings.js" as Rules

// The settings page's rules without a window: switch states with missing keys, placeholders,
// the network diagnostics rows, the startup status line and row buttons, the readiness verdict
// and findings, and the changelog's notes. Texts come from the real catalogue.
TestCase {
    name: "SettingsRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    function test_toggleState_data() {
        return [
            { tag: "stored on", map: { autostart: true }, key: "autostart", fallback: false, shown: true },
            { tag: "stored off", map: { autostart: false }, key: "autostart", fallback: true, shown: false },
            { tag: "missing key shows fallback", map: { notifications: true }, key: "minimizeToTray", fallback: false, shown: false },
            { tag: "null value shows fallback", map: { uiAnimations: null }, key: "uiAnimations", fallback: true, shown: true },
            { tag: "no map", map: undefined, key: "autostart", fallback: true, shown: true },
            { tag: "empty key", map: { "": false }, key: "", fallback: true, shown: true }
        ]
    }

    function test_toggleState(data) {
        compare(Rules.toggleState(data.map, data.key, data.fallback), data.shown)
    }

    function test_rows_cover_the_switches() {
        const keys = Rules.generalToggles.concat(Rules.performanceToggles).map(function (t) { return t.settingKey })
        compare(keys, ["autostart", "notifications", "usageAnalytics", "minimizeToTray", "uiAnimations",
                       "autoOptimize", "restoreBeforeChanges", "tweakGuardNotify"])
        for (const t of Rules.generalToggles.concat(Rules.performanceToggles)) {
            verify(en(t.labelKey) !== t.labelKey, t.labelKey)
            verify(en(t.descKey) !== t.descKey, t.descKey)
        }
    }

    function test_trArgs_data() {
        return [
            { tag: "two values", key: "netdiag.noReply", args: [0, 4], text: "No response (0/4)" },
            { tag: "missing value stays", key: "netdiag.noReply", args: [3], text: "No response (3/%2)" },
            { tag: "no args", key: "netdiag.noReply", args: undefined, text: "No response (%1/%2)" },
            { tag: "third unused", key: "gh.refresh", args: ["DELL", 60, 144], text: "Display DELL runs at 60 Hz" }
        ]
    }

    function test_trArgs(data) {
        compare(Rules.trArgs(en, data.key, data.args), data.text)
    }

    function test_trArgs_high_numbers_first() {
        const tr = function () { return "%1|%10|%2" }
        compare(Rules.trArgs(tr, "x", ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]), "a|j|b")
    }

    function test_netDiagRow_data() {
        return [
            { tag: "clean", e: { server: "a", resolved: true, sent: 10, received: 10, loss: 0, ping: 12.0, min: 12.0, max: 15.5, jitter: 1 },
              dot: "neonGreen", detail: "min 12 · max 15.5 ms · 10/10 replies", avg: "12.0 ms", jitter: true, loss: "Packet loss 0%", lossTone: "textMuted" },
            { tag: "loss", e: { server: "a", resolved: true, sent: 10, received: 9, loss: 10.0, ping: 20, min: 1, max: 3, jitter: 20.1 },
              dot: "warning", detail: "min 1 · max 3 ms · 9/10 replies", avg: "20.0 ms", jitter: true, loss: "Packet loss 10%", lossTone: "danger", jitterTone: "warning" },
            { tag: "no dns", e: { server: "x", resolved: false, sent: 0, received: 0, loss: 100, ping: -1 },
              dot: "danger", detail: "Could not resolve the server", avg: "-", jitter: false, loss: "Packet loss 100%", lossTone: "danger" },
            { tag: "no reply", e: { server: "x", resolved: true, sent: 4, loss: 100, ping: -1.0 },
              dot: "danger", detail: "No response (0/4)", avg: "-", jitter: false, loss: "Packet loss 100%", lossTone: "danger" },
            { tag: "zero ping answered", e: { server: "x", resolved: true, sent: 1, received: 1, loss: 0, ping: 0.0, min: 0, max: 0, jitter: 20.0 },
              dot: "neonGreen", detail: "min 0 · max 0 ms · 1/1 replies", avg: "0.0 ms", jitter: true, loss: "Packet loss 0%", lossTone: "textMuted", jitterTone: "textMuted" },
            { tag: "malformed", e: "junk", dot: "danger", detail: "No response (0/0)", avg: "-", jitter: false, loss: "Packet loss 100%", lossTone: "danger" }
        ]
    }

    function test_netDiagRow(data) {
        const row = Rules.netDiagRow(en, data.e)
        compare(row.dot, data.dot)
        compare(row.detail, data.detail)
        compare(row.average, data.avg)
        compare(row.showJitter, data.jitter)
        compare(row.lossText, data.loss)
        compare(row.lossTone, data.lossTone)
        if (data.jitterTone !== undefined)
            compare(row.jitterTone, data.jitterTone)
    }

    function test_netSummary() {
        compare(Rules.netSummaryText("pl", 3), "3 serwerów")
        compare(Rules.netSummaryText("en", 3), "3 servers")
    }

    function test_startupStatus_data() {
        const five = [{ enabled: true }, { enabled: true }, { enabled: true }, { enabled: false }, {}]
        return [
            { tag: "scanning, empty", scanning: true, scanned: false, list: [], text: en("startup.scanning") },
            { tag: "scanning keeps count", scanning: true, scanned: true, list: five, text: "3 enabled · 2 disabled" },
            { tag: "never scanned", scanning: false, scanned: false, list: [], text: en("startup.hint") },
            { tag: "empty", scanning: false, scanned: true, list: [], text: en("startup.empty") },
            { tag: "counts", scanning: false, scanned: true, list: five, text: "3 enabled · 2 disabled" },
            { tag: "not a list", scanning: false, scanned: true, list: null, text: en("startup.empty") }
        ]
    }

    function test_startupStatus(data) {
        compare(Rules.startupStatus(en, data.scanning, data.scanned, data.list), data.text)
    }

    function test_startupRow_data() {
        return [
            { tag: "on", e: { enabled: true }, admin: true, label: "startup.disable", click: "confirm", tip: "", badge: false },
            { tag: "off", e: { enabled: false }, admin: true, label: "startup.enable", click: "enable", tip: "", badge: false },
            { tag: "protected on", e: { enabled: true, "protected": true }, admin: true, label: "startup.protected", click: "none", tip: "startup.protectedTip", badge: false },
            { tag: "protected off", e: { enabled: false, "protected": true }, admin: true, label: "startup.enable", click: "enable", tip: "", badge: false },
            { tag: "legacy", e: { enabled: false, legacy: true }, admin: true, label: "startup.enable", click: "enable", tip: "startup.legacyTip", badge: false },
            { tag: "needs admin, not elevated", e: { enabled: true, needsAdmin: true }, admin: false, label: "startup.disable", click: "confirm", tip: "", badge: true },
            { tag: "needs admin, elevated", e: { enabled: true, needsAdmin: true }, admin: true, label: "startup.disable", click: "confirm", tip: "", badge: false },
            { tag: "malformed", e: null, admin: false, label: "startup.enable", click: "enable", tip: "", badge: false }
        ]
    }

    function test_startupRow(data) {
        const row = Rules.startupRow(data.e, data.admin)
        compare(row.labelKey, data.label)
        compare(row.click, data.click)
        compare(row.tipKey, data.tip)
        compare(row.adminNeeded, data.badge)
    }

    function test_readiness_verdict_data() {
        return [
            { tag: "empty", rows: [], worst: "success", key: "gh.scoreGood" },
            { tag: "info only", rows: [{ severity: "success" }, { severity: "info" }], worst: "success", key: "gh.scoreGood" },
            { tag: "warnings", rows: [{ severity: "warning" }, { severity: "info" }], worst: "warning", key: "gh.scoreCheck" },
            { tag: "danger anywhere", rows: [{ severity: "warning" }, { severity: "danger" }, { severity: "warning" }], worst: "danger", key: "gh.scoreBad" },
            { tag: "not a list", rows: undefined, worst: "success", key: "gh.scoreGood" }
        ]
    }

    function test_readiness_verdict(data) {
        compare(Rules.worstSeverity(data.rows), data.worst)
        compare(Rules.verdictKey(data.worst), data.key)
    }

    function test_findings() {
        const rows = [
            { id: "ok", severity: "success", icon: "check", titleKey: "gh.ok", detailKey: "gh.okD" },
            { id: "gameMode", severity: "info", icon: "gamepad", titleKey: "gh.gameMode", detailKey: "gh.gameModeD", action: "windowsGaming" },
            { id: "cpu", severity: "danger", icon: "cpu", titleKey: "gh.cpu", detailKey: "gh.cpuD", args: [97] }
        ]
        const f = Rules.findings(en, rows)
        compare(f.length, 3)
        compare(f[0].action, "")
        compare(Rules.badgeKey(f[0].tone), "")
        compare(Rules.badgeKey(f[1].tone), "gh.info")
        compare(Rules.findingActionKey(f[1].action), "gh.openGaming")
        compare(f[2].title, "High CPU usage: 97%")
        compare(Rules.toneName(f[2].tone), "danger")
        compare(Rules.toneName("success"), "neonGreen")
        compare(Rules.findingActionKey("power"), "gh.openPower")
        compare(Rules.findingActionKey("cleaning"), "gh.openCleaning")
        compare(Rules.findingActionKey("other"), "")
        compare(Rules.scoreText(5, 7), "5/7")
        compare(Rules.scoreText(0, 0), "—")
    }

    function test_schedule() {
        compare(Rules.runTimeText(""), "-")
        compare(Rules.runTimeText(undefined), "-")
        compare(Rules.runTimeText("2025-03-14T18:05:00"), "2025-03-14T18:05:00")
        const enChips = Rules.cleanItemLabels("en")
        compare(enChips.length, 9)
        compare(enChips[2].label, "Thumbnails")
        compare(enChips[2].name, "Pamięć miniatur")
        compare(Rules.cleanItemLabels("pl")[2].label, "Miniatury")
        verify(Rules.chipSelected(["Pliki tymczasowe", "Pamięć miniatur"], "Pamięć miniatur"))
        verify(!Rules.chipSelected(["pamięć miniatur"], "Pamięć miniatur"))
        verify(!Rules.chipSelected(undefined, "Kosz"))
    }

    function test_changelogNotes_data() {
        return [
            { tag: "pl has pl", lang: "pl", pl: "Polskie", en: "English", notes: "Polskie" },
            { tag: "en has en", lang: "en", pl: "Polskie", en: "English", notes: "English" },
            { tag: "pl falls back to en", lang: "pl", pl: "", en: "English", notes: "English" },
            { tag: "en falls back to pl", lang: "en", pl: "Polskie", en: "", notes: "Polskie" },
            { tag: "none", lang: "en", pl: "", en: undefined, notes: "" }
        ]
    }

    function test_changelogNotes(data) {
        compare(Rules.changelogNotes(data.lang, data.pl, data.en), data.notes)
    }
}
