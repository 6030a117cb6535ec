import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/catalogue.js" as Catalogue
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup
import "qrc:/qt/qml/Pacefire/pages/repair.js" as Rules

// The repair page's rules without a window: the tools and their confirmation contents, how
// result rows read (names, exit codes, known messages, raw tool output, backups, unknown
// statuses) and the PRO check's progress and report rows. Texts come from the real catalogue.
TestCase {
    name: "RepairRules"

    readonly property var catalogue: TextLookup.buildCatalogue(Catalogue.rows)

    function en(key) {
        return TextLookup.lookup(catalogue, null, "en", key)
    }

    function pl(key) {
        return TextLookup.lookup(catalogue, null, "pl", key)
    }

    function fmtSize(mb) {
        return mb >= 1024 ? (mb / 1024).toFixed(1) + " GB" : Math.round(mb) + " MB"
    }

    function test_tools_data() {
        return [
            { tag: "full", action: "full", effects: 4, risky: true, hint: true },
            { tag: "network", action: "network", effects: 3, risky: true, hint: false },
            { tag: "update", action: "update", effects: 2, risky: true, hint: false },
            { tag: "spooler", action: "spooler", effects: 2, risky: true, hint: false },
            { tag: "counters", action: "counters", effects: 2, risky: false, hint: false },
            { tag: "registryDefaults", action: "registryDefaults", effects: 3, risky: true, hint: true },
            { tag: "search", action: "search", effects: 1, risky: false, hint: false },
            { tag: "empty", action: "", effects: 0, risky: false, hint: false },
            { tag: "unknown", action: "format", effects: 0, risky: false, hint: false },
            { tag: "prototype name", action: "toString", effects: 0, risky: false, hint: false }
        ]
    }

    function test_tools(data) {
        const effects = Rules.toolEffects(data.action)
        compare(effects.length, data.effects)
        for (const key of effects)
            verify(en(key) !== key && pl(key) !== key, key)
        compare(Rules.toolIsRisky(data.action), data.risky)
        compare(Rules.showsRestoreHint(data.action), data.hint)
        compare(Rules.canRequest(data.action, false), data.effects > 0)
        compare(Rules.canRequest(data.action, true), false)
    }

    function test_navigation_card_data() {
        return [
            { tag: "no inventory", inv: undefined, count: 7 },
            { tag: "no state", inv: {}, count: 7 },
            { tag: "windows 11", inv: { state: { windows11: true } }, count: 7 },
            { tag: "windows11 missing", inv: { state: {} }, count: 7 },
            { tag: "windows 10", inv: { state: { windows11: false } }, count: 6 }
        ]
    }

    function test_navigation_card(data) {
        compare(Rules.visibleTools(data.inv).length, data.count)
    }

    function test_results_data() {
        return [
            { tag: "dism exit 0", r: { name: "Obraz Windows (DISM)", status: "ok", message: "Kod zakończenia: 0" },
              name: "Windows image (DISM)", message: "Exit code: 0", ok: true },
            { tag: "chkdsk exit 5", r: { name: "System plików (CHKDSK)", status: "warning", message: "Kod zakończenia: 5" },
              name: "File system (CHKDSK)", message: "Exit code: 5", ok: false },
            { tag: "negative code", r: { name: "Pliki systemowe (SFC)", status: "error", message: "Kod zakończenia: -2147024891" },
              name: "System files (SFC)", message: "Exit code: -2147024891", ok: false },
            { tag: "code with more text", r: { name: "x", status: "error", message: "Kod zakończenia: 5 (x)" },
              name: "x", message: "Kod zakończenia: 5 (x)", ok: false },
            { tag: "done with backup", r: { name: "Podstawowe zasady rejestru", status: "ok", message: "Operacja została zakończona.", backup: "C:/data/repair-backup/1" },
              name: "Basic registry policies", message: "The operation finished.\nBackup: C:/data/repair-backup/1", ok: true },
            { tag: "scan failed", r: { name: "Narzędzia naprawcze Windows", status: "warning", message: "Nie udało się zakończyć skanowania. Uruchom aplikację jako administrator." },
              name: "Windows repair tools", message: en("repair.msg.scanFailed"), ok: false },
            { tag: "raw stderr", r: { name: "Sieć i DNS", status: "error", message: "<b>Access denied</b>" },
              name: "Network and DNS", message: "<b>Access denied</b>", ok: false },
            { tag: "unknown status", r: { name: "Windows Update", status: "great", message: "" },
              name: "Windows Update", message: "", ok: false },
            { tag: "no name", r: { status: "ok" }, name: "", message: "", ok: true },
            { tag: "empty backup", r: { name: "Wyszukiwanie Windows", status: "ok", message: "Operacja została zakończona.", backup: "" },
              name: "Windows Search", message: "The operation finished.", ok: true },
            { tag: "not a map", r: "junk", name: "", message: "", ok: false }
        ]
    }

    function test_results(data) {
        compare(Rules.resultName(en, data.r), data.name)
        compare(Rules.resultMessage(en, data.r), data.message)
        compare(Rules.resultOk(data.r), data.ok)
    }

    function test_result_names_in_polish() {
        compare(Rules.resultName(pl, { name: "Bufor drukowania" }), "Bufor drukowania")
        compare(Rules.resultText(pl, { message: "Kod zakończenia: 3" }), "Kod zakończenia: 3")
    }

    function test_proDoneCount() {
        compare(Rules.proDoneCount(undefined), 0)
        compare(Rules.proDoneCount({ "0": "working", "1": "working" }), 0)
        compare(Rules.proDoneCount({ "0": "done", "1": "timeout", "2": "done", "3": "working" }), 2)
    }

    function test_proRows_data() {
        return [
            { tag: "full report", report: { generatedAt: "2026-12-18 10:00", cpuPercent: 0, ramPercent: 40, healthPercent: 88,
                  reclaimableMb: 1536, protection: "on", disks: 2, diskWarnings: 1, windowsRestorePoints: 3,
                  windowsPointsListed: true, tweaksApplied: 4, tweaksTotal: 30, undoAvailable: true, timedOut: [] },
              values: ["0% / 40%", "88%", "1.5 GB", "on", "1 / 2", "3", "4 / 30", "yes"], timedOut: false },
            { tag: "timed out steps", report: { generatedAt: "x", cpuPercent: 5, ramPercent: 6, healthPercent: 70,
                  reclaimableMb: 0, protection: "checking", windowsPointsListed: false, tweaksApplied: 0, tweaksTotal: 1,
                  undoAvailable: false, timedOut: ["3", "4"] },
              values: ["5% / 6%", "70%", "0 MB", "N/A", "N/A", "N/A", "0 / 1", "no"], timedOut: true },
            { tag: "not elevated", report: { generatedAt: "x", reclaimableMb: 800, protection: "off", windowsRestorePoints: 0,
                  windowsPointsListed: false },
              values: ["N/A", "N/A", "800 MB", "off", "N/A", "needs administrator", "N/A", "no"], timedOut: false }
        ]
    }

    function test_proRows(data) {
        verify(Rules.hasReport(data.report))
        const rows = Rules.proRows(en, fmtSize, data.report)
        compare(rows.map(function (r) { return r.k }), ["prem.rCpuRam", "prem.rHealth", "prem.rClean", "prem.rProtection",
                                                        "prem.rDisks", "prem.rRestore", "prem.rTweaks", "prem.rUndo"])
        compare(rows.map(function (r) { return r.v }), data.values)
        compare(Rules.proTimedOut(data.report), data.timedOut)
    }

    function test_no_report() {
        verify(!Rules.hasReport({}))
        verify(!Rules.hasReport(undefined))
        verify(!Rules.proTimedOut({}))
    }
}
