import QtQuick
import QtTest

// The game leftovers card inside a real shell window on the fake service: the automatic first
// scan (once, only when shown, not when the service has scanned or is busy), the list and its
// ticks, the drives line and action bar, the confirmation (what it lists, the folder flag it
// sends, Steam running until checked again, closing by the backdrop and by hiding the card), a
// Disk Cleanup purge, the report banner with its retry and dismiss, the empty states, and
// damaged service maps that must never show "NaN" or "undefined". Names and paths from Steam's
// files stay plain text.
TestCase {
    id: testCase

    readonly property int patience: 60000
    readonly property real mib: 1024 * 1024
    readonly property real gib: 1024 * 1024 * 1024
    name: "GameLeftoversPage"
    when: windowShown

    property var window: null
    property var card: null

    readonly property var groups: [
        { key: "app:10", appid: 10, name: "<b>Alpha</b>", bytes: 300 * mib + 2 * gib, kindList: ["shader", "folder"], hasFolder: true,
          items: [
              { id: "C:/cache/10", kind: "shader", path: "C:\\cache\\10", drive: "C:", bytes: 300 * mib, safe: true },
              { id: "D:/lib/common/Alpha", kind: "folder", path: "D:\\lib\\common\\<i>Alpha</i>", drive: "D:", bytes: 2 * gib,
                safe: false, installedElsewhere: true }] },
        { key: "app:20", appid: 20, name: "Beta", bytes: 250 * mib, kindList: ["workshop"], hasFolder: false,
          items: [{ id: "D:/lib/workshop/20", kind: "workshop", path: "D:\\lib\\workshop\\20", drive: "D:", bytes: 250 * mib, safe: true,
                    incomplete: true }] },
        { key: "dir:E:/Old", appid: 0, name: "Old game", bytes: 5 * mib, kindList: ["folder"], hasFolder: true,
          items: [{ id: "E:/Old", kind: "folder", path: "E:\\Old", drive: "E:", bytes: 5 * mib, safe: false }] }
    ]
    readonly property var summary: ({ totalBytes: 300 * mib + 2 * gib + 255 * mib, libraries: 2,
                                      kinds: { shader: 300 * mib, workshop: 250 * mib, folder: 2 * gib + 5 * mib },
                                      notes: ["foldersSkipped"], skipped: [{ path: "X:\\<b>Lib</b>", reason: "missing" }] })

    Component {
        id: purgeObject
        QtObject { property bool purgeAlive: true }
    }

    function part(name) {
        const found = findChild(card, name) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function click(item) {
        verify(item.visible, "hidden: " + item.objectName)
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        mouseClick(item)
    }

    function texts(item, into) {
        const list = into || []
        if (item.text !== undefined && typeof item.text === "string" && item.visible)
            list.push(item.text)
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], list)
        return list
    }

    function fillService() {
        gameLeftovers.groups = groups
        gameLeftovers.summary = summary
        gameLeftovers.scanned = true
        gameLeftovers.state = "ready"
    }

    function initTestCase() {
        gameLeftovers.reset()
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        tryCompare(findChild(window, "splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 3
        // Until its slot is ready the page is still being built, and the rows the card's lists
        // create meanwhile arrive in later frames.
        tryVerify(function () {
            const slot = findChild(window, "pageSlot3")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        card = findChild(window, "gameLeftoversCard")
        verify(card !== null)
        tryCompare(card, "visible", true, testCase.patience)
        // The card's own first scan, once it is shown.
        tryCompare(gameLeftovers, "calls", [{ name: "scan", arguments: [] }], testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        gameLeftovers.reset()
        backend.reset()
    }

    function init() {
        gameLeftovers.reset()
        card.choices = {}
        card.expanded = {}
        card.confirmVisible = false
        card._lastIds = []
        card._lastFolders = false
        card.cleanupService = null
        window.lang = "en"
        window.selectedPage = 3
        tryCompare(card, "visible", true, testCase.patience)
    }

    function test_firstScan_once_after_shown() {
        const holder = Qt.createQmlObject("import QtQuick; Item { visible: false; width: 700; height: 900 }", window.contentItem)
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/pages/GameLeftoversCard.qml")
        compare(component.status, Component.Ready, component.errorString())
        const fresh = component.createObject(holder, { width: 700 })
        verify(fresh !== null)
        const timer = findChild(fresh, "gleftFirstScanTimer")
        verify(!fresh._initialScanDone)
        verify(!timer.running)

        holder.visible = true
        verify(fresh._initialScanDone)
        tryCompare(gameLeftovers, "calls", [{ name: "scan", arguments: [] }], testCase.patience)
        holder.visible = false
        holder.visible = true
        verify(!timer.running)
        compare(gameLeftovers.callCount("scan"), 1)
        holder.destroy()

        // A service that has already scanned, or is busy when the timer fires, gets no scan.
        for (const state of [{ scanned: true, busy: false }, { scanned: false, busy: true }]) {
            gameLeftovers.reset()
            const hidden = Qt.createQmlObject("import QtQuick; Item { visible: false; width: 700 }", window.contentItem)
            const other = component.createObject(hidden, { width: 700 })
            gameLeftovers.scanned = state.scanned
            gameLeftovers.busy = state.busy
            hidden.visible = true
            const otherTimer = findChild(other, "gleftFirstScanTimer")
            verify(otherTimer.running)
            tryCompare(otherTimer, "running", false, testCase.patience)
            compare(gameLeftovers.callCount("scan"), 0)
            hidden.destroy()
        }
    }

    function test_scanButton_and_phases() {
        compare(part("gleftSummary").text, "Preparing the Steam library scan…")
        compare(part("gleftRescanIcon").kind, "speed")
        verify(!part("gleftEmpty").visible)
        click(part("gleftRescan"))
        compare(gameLeftovers.callCount("scan"), 1)

        fillService()
        gameLeftovers.state = "scanning"
        gameLeftovers.busy = true
        gameLeftovers.progress = 0.25
        compare(part("gleftSummary").text, "Scanning Steam libraries… 25%")
        verify(part("gleftProgress").visible)
        verify(!part("gleftRescan").enabled)
        // The previous result stays under the progress bar; notes only show in "ready".
        verify(part("gleftList").visible)
        compare(part("gleftNotes").count, 0)

        gameLeftovers.busy = false
        gameLeftovers.state = "ready"
        verify(!part("gleftProgress").visible)
        compare(part("gleftSummary").text, "Found 2.5 GB from 3 games")
        compare(part("gleftNotes").count, 2)
        // A skipped library's path comes from Steam's files: shown as it is, never as markup.
        const skipped = findChild(part("gleftNotes").itemAt(1), "gleftNoteText")
        compare(skipped.textFormat, Text.PlainText)
        compare(skipped.text, "Library not available: X:\\<b>Lib</b>")
        compare(part("gleftRescanIcon").kind, "search")
        const chips = part("gleftChips")
        verify(findChild(chips, "gleftChip-shader") !== null)
        verify(findChild(chips, "gleftChip-download") === null)
    }

    function test_list_ticks_and_totals() {
        fillService()
        // Defaults: caches ticked, folders not.
        compare(part("gleftGroupTick-app:10").mark, "some")
        compare(part("gleftGroupTick-app:20").mark, "all")
        compare(part("gleftGroupTick-dir:E:/Old").mark, "none")
        compare(part("gleftSelection").text, "Selected: 550 MB to delete")
        compare(part("gleftDrives").text, "The selection frees space on: C: 300 MB  \u2022  D: 250 MB")
        compare(part("gleftDrives").textFormat, Text.PlainText)

        // Names from Steam's files stay plain text.
        const names = []
        const list = part("gleftList")
        for (const t of texts(list)) names.push(t)
        verify(names.indexOf("<b>Alpha</b>") >= 0)
        compare(findChild(part("gleftGame-app:10"), "gleftGameName").textFormat, Text.PlainText)

        // The group tick box does not open the game; the header does.
        click(part("gleftGroupTick-app:10"))
        compare(part("gleftGroupTick-app:10").mark, "none")
        verify(!part("gleftGame-app:10").open)
        click(part("gleftGroupTick-app:10"))
        compare(part("gleftGroupTick-app:10").mark, "some")
        click(part("gleftGameHeader-app:10"))
        verify(part("gleftGame-app:10").open)

        // Ticking the folder by its own box: the check mark on the danger fill, and the drives
        // line and action bar follow.
        const folderTick = part("gleftTick-D:/lib/common/Alpha")
        click(folderTick)
        compare(part("gleftGroupTick-app:10").mark, "all")
        compare(part("gleftGroupTick-app:10").color, window.danger)
        compare(part("gleftSelection").text, "Selected: 550 MB to delete  \u2022  2.0 GB to the Recycle Bin")
        compare(part("gleftDrives").text, "The selection frees space on: C: 300 MB  \u2022  D: 250 MB"
                + "  Game folders (2.0 GB) go to the Recycle Bin and free space only once it is emptied.")
        const item = part("gleftItem-D:/lib/common/Alpha")
        const note = findChild(item, "gleftFolderNote")
        compare(note.text, window.tr("gleft.folderWarn") + " " + window.tr("gleft.elsewhere"))
        const path = findChild(item, "gleftPath")
        compare(path.text, "D:\\lib\\common\\<i>Alpha</i>")
        compare(path.textFormat, Text.PlainText)

        click(part("gleftOpen-D:/lib/common/Alpha"))
        compare(gameLeftovers.lastArguments("openFolder"), ["D:/lib/common/Alpha"])
        click(part("gleftStore-app:10"))
        compare(gameLeftovers.lastArguments("openStorePage"), [10])
        verify(part("gleftGame-app:10").open)
        verify(!findChild(part("gleftGame-dir:E:/Old"), "gleftStore-dir:E:/Old").visible)

        // The ticks survive a new scan result with the same ids.
        gameLeftovers.groups = groups.slice(0)
        compare(part("gleftGroupTick-app:10").mark, "all")

        window.lang = "pl"
        compare(part("gleftSelection").text, "Zaznaczono: 550 MB do usunięcia  \u2022  2,0 GB do Kosza")
    }

    function test_confirm_caches_only() {
        fillService()
        click(part("gleftCleanBtn"))
        compare(gameLeftovers.callCount("steamRunning"), 1)
        const dialog = part("gleftConfirmDialog")
        tryCompare(part("gleftConfirmOverlay"), "visible", true, testCase.patience)
        verify(part("gleftDeleteHeading").visible)
        verify(!part("gleftBinHeading").visible)
        compare(part("gleftConfirmDeleteTitle").text, "Deleted for good: 550 MB")
        compare(dialog.border.color, window.borderActive)
        verify(!part("gleftSteamRow").visible)
        click(part("gleftConfirmClean"))
        compare(gameLeftovers.lastArguments("clean"), [["C:/cache/10", "D:/lib/workshop/20"], false])
        verify(!card.confirmVisible)
        compare(card._lastIds, ["C:/cache/10", "D:/lib/workshop/20"])
    }

    function test_confirm_with_folder_and_steam() {
        fillService()
        card.setChecked(["E:/Old"], true)
        gameLeftovers.steamRunningAnswer = true
        click(part("gleftCleanBtn"))
        tryCompare(part("gleftConfirmOverlay"), "visible", true, testCase.patience)
        verify(part("gleftBinHeading").visible)
        compare(part("gleftConfirmBinTitle").text, "To the Recycle Bin: 5.0 MB")
        verify(part("gleftSteamRow").visible)
        const clean = part("gleftConfirmClean")
        verify(!clean.enabled)
        compare(clean.opacity, 0.42)
        mouseClick(clean)
        compare(gameLeftovers.callCount("clean"), 0)

        click(part("gleftCheckAgain"))
        verify(!clean.enabled)
        gameLeftovers.steamRunningAnswer = false
        click(part("gleftCheckAgain"))
        verify(clean.enabled)
        verify(!part("gleftSteamRow").visible)

        click(clean)
        compare(gameLeftovers.lastArguments("clean"), [["C:/cache/10", "D:/lib/workshop/20", "E:/Old"], true])
    }

    function test_confirm_closes_without_service_call() {
        fillService()
        click(part("gleftCleanBtn"))
        const overlay = part("gleftConfirmOverlay")
        tryCompare(overlay, "visible", true, testCase.patience)
        // A click inside the dialog changes nothing; one on the backdrop closes it.
        mouseClick(part("gleftConfirmDialog"), 10, 10)
        verify(card.confirmVisible)
        mouseClick(overlay, 5, 5)
        verify(!card.confirmVisible)

        click(part("gleftCleanBtn"))
        verify(card.confirmVisible)
        window.selectedPage = 0
        tryCompare(card, "visible", false, testCase.patience)
        verify(!card.confirmVisible)
        window.selectedPage = 3
        tryCompare(card, "visible", true, testCase.patience)
        verify(!overlay.visible)
        compare(gameLeftovers.callCount("clean"), 0)
    }

    // Forty caches and forty folders with Steam running: each list box stops at 150 px and scrolls
    // inside itself; in a window of the least height the dialog keeps 20 px clear above and below
    // and its body scrolls.
    function test_confirm_long_selection_scrolls() {
        const items = []
        const folders = []
        for (let i = 0; i < 40; ++i) {
            items.push({ id: "C:/cache/" + i, kind: "shader", path: "C:\\cache\\" + i, drive: "C:", bytes: mib, safe: true })
            items.push({ id: "D:/common/" + i, kind: "folder", path: "D:\\common\\" + i, drive: "D:", bytes: mib, safe: false })
            folders.push("D:/common/" + i)
        }
        gameLeftovers.groups = [{ key: "app:1", appid: 1, name: "Many", bytes: 80 * mib, kindList: ["shader", "folder"], items: items }]
        gameLeftovers.summary = { totalBytes: 80 * mib }
        gameLeftovers.scanned = true
        gameLeftovers.state = "ready"
        gameLeftovers.steamRunningAnswer = true
        card.setChecked(folders, true)
        window.height = window.minimumHeight
        card.requestClean()
        for (const name of ["gleftDeleteFlick", "gleftBinFlick"]) {
            const flick = part(name)
            tryCompare(flick.parent, "height", 150, testCase.patience)
            verify(flick.interactive, name)
        }
        const overlay = part("gleftConfirmOverlay")
        const dialog = part("gleftConfirmDialog")
        tryVerify(function () { return dialog.height === Math.max(200, overlay.height - 40) }, testCase.patience)
        verify(part("gleftConfirmBody").interactive)
        verify(part("gleftSteamRow").visible)
        window.height = 1200
        card.confirmVisible = false
    }

    function test_nothing_selected_and_purge() {
        fillService()
        card.toggleGroup(groups[0])
        card.toggleGroup(groups[1])
        compare(part("gleftSelection").text, "Nothing selected")
        const clean = part("gleftCleanBtn")
        verify(!clean.enabled)
        card.requestClean()
        verify(!card.confirmVisible)

        card.choices = {}
        verify(clean.enabled)
        card.cleanupService = purgeObject.createObject(card)
        verify(!clean.enabled)
        card.requestClean()
        verify(!card.confirmVisible)
        compare(gameLeftovers.callCount("steamRunning"), 0)
        card.cleanupService.purgeAlive = false
        verify(clean.enabled)
    }

    function test_answer_nothing_dismisses() {
        fillService()
        gameLeftovers.cleanAnswer = "nothing"
        gameLeftovers.lastResult = { state: "done", freedBytes: 1024 }
        card.runClean(["gone"], false)
        compare(gameLeftovers.callCount("dismissResult"), 1)
        verify(!part("gleftResultBanner").visible)
    }

    function test_banner_retry_and_dismiss() {
        fillService()
        card.runClean(["C:/cache/10"], false)
        gameLeftovers.lastResult = { state: "refused", code: "gameRunning" }
        const banner = part("gleftResultBanner")
        verify(banner.visible)
        verify(banner.refused)
        compare(part("gleftResultText").text, window.tr("gleft.refused.gameRunning"))
        const retry = part("gleftRetry")
        verify(retry.visible)
        gameLeftovers.busy = true
        verify(!retry.visible)
        gameLeftovers.busy = false
        card.cleanupService = purgeObject.createObject(card)
        verify(!retry.visible)
        card.cleanupService = null

        gameLeftovers.clearCalls()
        click(retry)
        compare(gameLeftovers.calls, [{ name: "clean", arguments: [["C:/cache/10"], false] }])
        verify(!card.confirmVisible)

        gameLeftovers.lastResult = { state: "done", freedBytes: 1.5 * gib, failures: [
            { name: "", appid: 570, kind: "shader", reason: "locked", count: 3 },
            { name: "<b>x</b>", kind: "folder", reason: "tooBigForBin", count: 1 },
            { path: "C:\\a", kind: "workshop", reason: "odd", count: 1 },
            { name: "d", kind: "download", reason: "denied", count: 2 },
            { name: "e", kind: "shader", reason: "links", count: 1 },
            { name: "f", kind: "shader", reason: "links", count: 1 }] }
        verify(!banner.refused)
        verify(!retry.visible)
        const lines = texts(banner)
        verify(lines.indexOf("\u2022  Steam AppID 570 (Shader cache): files in use: 3") >= 0, lines)
        verify(lines.indexOf("\u2022  <b>x</b> (Game folder): too big for the Recycle Bin – the folder stays") >= 0, lines)
        verify(lines.indexOf("\u2022  C:\\a (Workshop): odd") >= 0, lines)
        verify(lines.indexOf("…and 2 more") >= 0, lines)

        // Hidden while a removal runs, with Stop in its place.
        gameLeftovers.state = "cleaning"
        verify(!banner.visible)
        click(part("gleftStop"))
        compare(gameLeftovers.callCount("cancel"), 1)
        gameLeftovers.state = "ready"
        verify(banner.visible)

        click(part("gleftDismiss"))
        compare(gameLeftovers.callCount("dismissResult"), 1)
        verify(!banner.visible)
    }

    function test_empty_states_data() {
        return [
            { tag: "clean", phase: "ready", groups: [], icon: "check", text: "The checked Steam libraries (2) are clean." },
            { tag: "no steam", phase: "noSteam", groups: [], icon: "info", key: "gleft.noSteamD" },
            { tag: "damaged list hides rows", phase: "error", groups: groups, icon: "warning", key: "gleft.errorD" }
        ]
    }

    function test_empty_states(data) {
        gameLeftovers.scanned = true
        gameLeftovers.summary = { libraries: 2 }
        gameLeftovers.groups = data.groups
        gameLeftovers.state = data.phase
        verify(part("gleftEmpty").visible)
        verify(!part("gleftList").visible)
        compare(part("gleftEmptyIcon").kind, data.icon)
        compare(part("gleftEmptyText").text, data.text || window.tr(data.key))
    }

    function test_damaged_service_maps() {
        gameLeftovers.scanned = true
        gameLeftovers.summary = { totalBytes: "x", kinds: { shader: "NaN", folder: null }, notes: ["mystery"], skipped: "junk",
                                  libraries: "many" }
        gameLeftovers.groups = [
            { key: "app:x", appid: "abc", bytes: "lots", kindList: ["shader"],
              items: [{ id: "p1", kind: "shader", path: "C:\\p1", bytes: "NaN", safe: true }] },
            { key: "app:5", appid: 5, name: "", items: [{ id: "p2", kind: "shader", bytes: undefined, safe: true }] }
        ]
        gameLeftovers.state = "ready"
        gameLeftovers.lastResult = { state: "done", freedBytes: "?", failures: [{ reason: "nope" }] }
        card.expanded = { "app:x": true, "app:5": true }
        const all = texts(card)
        for (const t of all) {
            verify(t.indexOf("NaN") < 0, t)
            verify(t.indexOf("undefined") < 0, t)
        }
        compare(part("gleftSummary").text, "Found 0 B from 2 games")
        verify(all.indexOf("gleft.note.mystery") >= 0, all)
        verify(all.indexOf("Steam AppID 5") >= 0, all)
        compare(findChild(part("gleftGame-app:x"), "gleftGameName").text, "")
        compare(part("gleftSelection").text, "Selected: 0 B to delete")
    }
}
