import QtQuick
import QtQuick.Layouts
import QtTest
import "qrc:/qt/qml/Pacefire/pages"

// The settings page inside a real shell window on the fake services, every control that changes
// the system or a setting clicked by name and the call it makes read from the fake's record:
// language and theme, each switch (one call per click, a map without the key shows the key's
// default, a refused change flips back), the booster mode (also when set elsewhere to a mode the
// page does not offer), the schedule's interval, items (labels follow the language, names do
// not) and run times, network diagnostics and the support bundle, the startup items (turning one
// off asks first, turning one on does not, a protected one offers nothing, the administrator
// badge, outside names and commands stay plain text), the game readiness check and its
// follow-up buttons, the changelog (the other language's notes when only those exist, shown
// with notifications off too), the feedback card by mouse and keyboard, the reset of all
// settings through its confirmation, and rows arranged while the language changes.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "SettingsPage"
    when: windowShown

    property var window: null
    property var page: null

    readonly property var startupEntries: [
        { id: "run:HKCU:Steam", name: "<b>Steam</b>", command: "\"C:/Steam/steam.exe\" -silent <i>x</i>", enabled: true,
          needsAdmin: false },
        { id: "run:HKLM:Helper", name: "Helper", command: "C:/Helper/helper.exe", enabled: false, needsAdmin: true },
        { id: "run:HKLM:Defender", name: "Security Health", command: "C:/Windows/SecurityHealthSystray.exe", enabled: true,
          "protected": true, needsAdmin: true }
    ]

    readonly property var readiness: [
        { severity: "danger", icon: "battery", action: "power", titleKey: "gh.powerSaver", detailKey: "gh.powerSaverD" },
        { severity: "warning", icon: "gamepad", action: "windowsGaming", titleKey: "gh.gameMode", detailKey: "gh.gameModeD" },
        { severity: "info", icon: "disk", action: "cleaning", titleKey: "gh.disk", detailKey: "gh.diskD", args: [3] },
        { severity: "success", icon: "check", titleKey: "gh.ok", detailKey: "gh.okD" }
    ]

    function part(name) {
        const found = (page ? findChild(page, name) : null) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Brings the item into the page's view, as a user scrolls to it, then clicks it.
    function click(item) {
        verify(item.visible, "hidden: " + item.objectName)
        const flick = part("settingsScroll").contentItem
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, y - 160)
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        mouseClick(item)
    }

    function rows(repeaterName) {
        const repeater = part(repeaterName)
        const list = []
        for (let i = 0; i < repeater.count; ++i)
            list.push(repeater.itemAt(i))
        return list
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
        window.selectedPage = 7
        // The page is built asynchronously: its object exists before its repeaters are filled.
        tryVerify(function () {
            const slot = findChild(window, "pageSlot7")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        tryVerify(function () { return findChild(window, "setRoot") !== null }, testCase.patience)
        page = findChild(window, "setRoot")
        tryCompare(page, "visible", true, testCase.patience)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
    }

    function init() {
        backend.reset()
        backend.elevated = true
        part("resetDialog").hide()
        part("feedbackDialog").visible = false
        page.startupScanned = false
        page.gameHealthScanned = false
        window.selectedPage = 7
        tryCompare(page, "visible", true, testCase.patience)
        backend.clearCalls()
    }

    function test_languageAndTheme() {
        click(part("lang-pl"))
        compare(backend.lastArguments("setAppLanguage"), ["pl"])
        compare(window.lang, "pl")
        verify(part("lang-pl").active)
        verify(!part("lang-en").active)
        compare(part("wordmarkDescriptor").text, "OPTYMALIZATOR PC DO GIER")
        click(part("lang-en"))
        compare(window.lang, "en")
        compare(part("wordmarkDescriptor").text, "GAMING PC OPTIMIZER")

        click(part("theme-light"))
        compare(backend.lastArguments("setAppTheme"), ["light"])
        compare(window.theme, "light")
        verify(part("theme-light").active)
        click(part("theme-dark"))
        compare(window.theme, "dark")
    }

    function test_switches_data() {
        return [
            { tag: "autostart", key: "autostart", fallback: true },
            { tag: "notifications", key: "notifications", fallback: true },
            { tag: "usageAnalytics", key: "usageAnalytics", fallback: true },
            { tag: "minimizeToTray", key: "minimizeToTray", fallback: false },
            { tag: "uiAnimations", key: "uiAnimations", fallback: true },
            { tag: "autoOptimize", key: "autoOptimize", fallback: false },
            { tag: "restoreBeforeChanges", key: "restoreBeforeChanges", fallback: true },
            { tag: "tweakGuardNotify", key: "tweakGuardNotify", fallback: true }
        ]
    }

    function test_switches(data) {
        // A map without the key shows the key's default.
        const map = Object.assign({}, backend.settingsMap)
        delete map[data.key]
        backend.settingsMap = map
        const row = part("toggle-" + data.key)
        compare(row.toggled, data.fallback)
        click(findChild(row, "stToggle"))
        compare(backend.callCount("setSetting"), 1)
        compare(backend.lastArguments("setSetting"), [data.key, !data.fallback])
        compare(row.toggled, !data.fallback)
        // A click anywhere on the row toggles back, once.
        click(row)
        compare(backend.callCount("setSetting"), 2)
        compare(backend.lastArguments("setSetting"), [data.key, data.fallback])
        compare(row.toggled, data.fallback)
        // The map decides what shows, whatever the last click was.
        map[data.key] = !data.fallback
        backend.settingsMap = map
        compare(row.toggled, !data.fallback)
        window.uiAnimationsEnabled = false
    }

    // Without a tray icon the tray switch says why closing minimises the window, in both languages.
    function test_traySwitchSaysWhyWithoutTray() {
        const desc = findChild(part("toggle-minimizeToTray"), "stDesc")
        const texts = { pl: "Ten pulpit nie ma zasobnika systemowego, więc zamknięcie okna minimalizuje je na pasek zadań zamiast je ukrywać",
                        en: "This desktop has no system tray, so closing the window minimizes it to the taskbar instead of hiding it" }
        for (const lang of ["pl", "en"]) {
            window.lang = lang
            backend.trayAvailable = true
            compare(desc.text, window.tr("set.minimizeTrayD"))
            backend.trayAvailable = false
            compare(desc.text, texts[lang])
        }
        window.lang = backend.appLanguage
    }

    // A refused change (the start-with-Windows entry could not be written) shows the old value
    // again before the click returns.
    function test_refusedSwitchFlipsBack() {
        backend.refusedSetting = "autostart"
        const row = part("toggle-autostart")
        verify(row.toggled)
        click(findChild(row, "stToggle"))
        compare(backend.lastArguments("setSetting"), ["autostart", false])
        verify(row.toggled)
        // The binding survives: a later change of the map still shows.
        const map = Object.assign({}, backend.settingsMap)
        map.autostart = false
        backend.settingsMap = map
        verify(!row.toggled)
    }

    function test_boostMode() {
        // A mode this page does not offer, set elsewhere: no card is active, and a click on one
        // switches to it.
        backend.boostMode = "fps"
        for (const mode of ["light", "balanced", "aggressive"]) {
            verify(!part("plan-" + mode).active)
            compare(findChild(part("plan-" + mode), "planBadgeText").text, window.tr("lbl.select"))
        }
        for (const mode of ["light", "aggressive", "balanced"]) {
            click(findChild(part("plan-" + mode), "planMa"))
            compare(backend.lastArguments("setBoostMode"), [mode])
            verify(part("plan-" + mode).active)
            compare(findChild(part("plan-" + mode), "planBadgeText").text, window.tr("lbl.active"))
        }
        verify(!part("plan-light").active)
    }

    function test_schedule() {
        verify(!part("scheduleRunTimes").visible)
        click(part("interval-weekly"))
        compare(backend.lastArguments("setScheduleInterval"), ["weekly"])
        verify(part("interval-weekly").active)
        verify(part("scheduleRunTimes").visible)
        compare(part("scheduleNextRun").text, "2026-12-19T03:00:00")
        compare(part("scheduleLastRun").text, "-")
        backend.scheduleLastRun = "2026-12-12T03:00:00"
        compare(part("scheduleLastRun").text, "2026-12-12T03:00:00")

        // The defaults are temporary files and thumbnails; a click adds or drops one item.
        verify(part("chip-Pliki tymczasowe").selected)
        verify(!part("chip-Kosz").selected)
        click(part("chip-Kosz"))
        compare(backend.lastArguments("setScheduleCleanItem"), ["Kosz", true])
        verify(part("chip-Kosz").selected)
        click(part("chip-Pliki tymczasowe"))
        compare(backend.lastArguments("setScheduleCleanItem"), ["Pliki tymczasowe", false])
        verify(!part("chip-Pliki tymczasowe").selected)

        click(part("interval-off"))
        verify(!part("scheduleRunTimes").visible)

        // Chips follow the language but send and match the catalogue's names.
        backend.appLanguage = "pl"
        compare(findChild(part("chip-Pamięć miniatur"), "chipLabel").text, "Miniatury")
        backend.appLanguage = "en"
        compare(findChild(part("chip-Pamięć miniatur"), "chipLabel").text, "Thumbnails")
        click(part("chip-Pamięć miniatur"))
        compare(backend.lastArguments("setScheduleCleanItem"), ["Pamięć miniatur", false])
    }

    // A card whose repeater adds switch rows after the card has been arranged, and a schedule
    // built in the background: either way a row is arranged once before it has its width.
    Component {
        id: growingCardComponent
        ColumnLayout {
            id: growingCard
            property int rows: 0
            width: 700
            Repeater {
                model: growingCard.rows
                SettingsToggle {
                    settingKey: "autostart"
                    labelKey: "set.autostart"
                    descKey: "set.autostartD"
                }
            }
            Repeater {
                model: growingCard.rows
                SettingsRow {
                    objectName: "row-autostart"
                    title: window.tr("set.autostart")
                    description: window.tr("set.autostartD")
                    Rectangle {
                        width: 44
                        height: 24
                    }
                }
            }
        }
    }
    Component {
        id: scheduleComponent
        ColumnLayout {
            width: 700
            SettingsSchedule {}
        }
    }

    // Rows that get their width while their texts change language are arranged without Qt Quick
    // Layouts giving up on them ("Polish loop detected"), which leaves a row unarranged.
    function test_rowsArrangedWhileTheLanguageChanges() {
        failOnWarning(/Polish loop detected/)
        const card = createTemporaryObject(growingCardComponent, testCase)
        for (let count = 1; count <= 6; ++count) {
            card.rows = count
            backend.appLanguage = count % 2 ? "pl" : "en"
            waitForRendering(testCase)
        }
        for (let i = 0; i < card.children.length; ++i) {
            if (card.children[i].objectName === "toggle-autostart" || card.children[i].objectName === "row-autostart")
                compare(card.children[i].width, 700)
        }

        for (let build = 0; build < 3; ++build) {
            const incubator = scheduleComponent.incubateObject(testCase, {})
            // The language changes at each of the first hundred turns; a creation that takes
            // longer then finishes at rest (under the sanitizer on a busy machine the changes
            // kept it from ending for more than ten minutes).
            for (let frame = 0; frame < 100 && (incubator.status !== Component.Ready || frame < 30); ++frame) {
                backend.appLanguage = frame % 2 ? "pl" : "en"
                wait(0)
            }
            tryVerify(function () { return incubator.status === Component.Ready || incubator.status === Component.Error }, testCase.patience,
                      "the schedule is never built")
            verify(incubator.status !== Component.Error)
            verify(findChild(incubator.object, "planRepeater").count > 0)
            incubator.object.destroy()
        }
    }

    function test_networkDiagnosticsAndBundle() {
        click(part("netDiagButton"))
        compare(backend.callCount("runNetworkDiagnostics"), 1)
        backend.netDiagRunning = true
        verify(!part("netDiagButton").enabled)
        backend.netDiagResults = [
            { server: "<b>1.1.1.1</b>", ping: 12.34, min: 10, max: 15, jitter: 1.2, loss: 0, sent: 4, received: 4 },
            { server: "nowhere.invalid", resolved: false, ping: -1, loss: 100, sent: 0, received: 0 }
        ]
        backend.netDiagRunning = false
        verify(part("netDiagButton").enabled)
        compare(part("netSummaryCount").text, "2 servers")
        const list = rows("netDiagRepeater")
        compare(list.length, 2)
        compare(findChild(list[0], "netDiagAverage").text, "12.3 ms")
        compare(findChild(list[1], "netDiagAverage").text, "-")
        compare(findChild(list[1], "netDiagDetail").text, window.tr("netdiag.noDns"))

        click(part("supportBundleButton"))
        compare(backend.callCount("exportSupportBundle"), 1)
    }

    function test_startupItems() {
        click(part("startupScanButton"))
        compare(backend.callCount("scanStartupItems"), 1)
        backend.scanningStartup = true
        verify(!part("startupScanButton").enabled)
        backend.startupItems = startupEntries
        backend.scanningStartup = false
        const list = rows("startupRepeater")
        compare(list.length, 3)
        const name = findChild(list[0], "startupName")
        compare(name.text, "<b>Steam</b>")
        compare(name.textFormat, Text.PlainText)
        compare(findChild(list[0], "startupCommand").textFormat, Text.PlainText)

        // Turning an entry off asks first; cancel calls nothing.
        const dialog = part("startupConfirm")
        click(findChild(list[0], "startupToggleMa"))
        tryCompare(dialog, "opened", true, testCase.patience)
        compare(part("startupConfirmTitle").text, "Turn off \"<b>Steam</b>\" at startup?")
        compare(part("startupConfirmTitle").textFormat, Text.PlainText)
        compare(part("startupConfirmCommand").text, startupEntries[0].command)
        mouseClick(part("startupConfirmCancel"))
        tryCompare(dialog, "visible", false, testCase.patience)
        compare(backend.callCount("toggleStartupItem"), 0)

        // A rescan while the confirmation is open does not change which entry goes off.
        click(findChild(list[0], "startupToggleMa"))
        tryCompare(dialog, "opened", true, testCase.patience)
        backend.startupItems = startupEntries.slice().reverse()
        mouseClick(part("startupConfirmDisable"))
        tryCompare(dialog, "visible", false, testCase.patience)
        compare(backend.lastArguments("toggleStartupItem"), ["run:HKCU:Steam", false])

        // The administrator badge shows only to a process without the rights.
        verify(!findChild(list[1], "startupAdminBadge").visible)
        backend.elevated = false
        backend.startupItems = startupEntries.slice()
        verify(findChild(rows("startupRepeater")[1], "startupAdminBadge").visible)
        backend.elevated = true

        // A rescan with rows listed keeps the count in the status line.
        backend.scanningStartup = true
        compare(findChild(part("startupHeader"), "rowDescription").text, "2 enabled · 1 disabled")
        backend.scanningStartup = false

        // Turning one on needs no confirmation; a protected entry offers nothing.
        backend.startupItems = startupEntries
        const again = rows("startupRepeater")
        click(findChild(again[1], "startupToggleMa"))
        verify(!dialog.visible)
        compare(backend.lastArguments("toggleStartupItem"), ["run:HKLM:Helper", true])
        click(findChild(again[2], "startupToggleMa"))
        verify(!dialog.visible)
        compare(backend.callCount("toggleStartupItem"), 2)
    }

    // A long startup list: each entry has its place in the list, only the places near the view
    // hold the row's content, and scrolling brings the others in. A place far from the view is
    // its item and an empty loader, whatever the length of the list.
    function test_farStartupRowsHoldNothing() {
        const count = 400
        const entries = []
        for (let i = 0; i < count; ++i)
            entries.push({ id: "run:HKCU:Helper" + i, name: "Helper " + i, command: "C:/Apps/helper" + i + ".exe",
                           enabled: i % 2 === 0, needsAdmin: false })
        backend.startupItems = entries
        const scroll = part("settingsScroll")
        const flick = scroll.contentItem
        const list = rows("startupRepeater")
        compare(list.length, count)
        // The rows stand at their places once the card's layout has placed them.
        for (let p = list[count - 1]; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        const check = function () {
            let near = 0
            for (let i = 0; i < count; ++i) {
                const row = list[i]
                const top = row.mapToItem(flick.contentItem, 0, 0).y - flick.contentY
                // In the view, or within the 100 px every built stretch keeps around it.
                if (top + row.height >= -100 && top <= scroll.height + 100)
                    verify(row.face !== null, "row " + i + " in the view holds its content")
                if (row.face === null) {
                    compare(row.children.length, 1, "row " + i + " far from the view is its place and an empty loader")
                    compare(row.children[0].children.length, 0, "row " + i)
                } else {
                    ++near
                    verify(top + row.height >= -200 && top <= scroll.height + 300, "row " + i + " far from the view is let go")
                    compare(findChild(row.face, "startupName").text, "Helper " + i)
                }
            }
            verify(near > 0 && near < 40, near + " rows hold their content")
            return near
        }
        flick.contentY = list[0].mapToItem(flick.contentItem, 0, 0).y
        check()
        flick.contentY = list[count / 2].mapToItem(flick.contentItem, 0, 0).y
        check()
        flick.contentY = flick.contentHeight - flick.height
        check()
        // A row brought into view answers as ever.
        const row = list[count - 2]
        click(findChild(row.face, "startupToggleMa"))
        tryCompare(part("startupConfirm"), "opened", true, testCase.patience)
        mouseClick(part("startupConfirmCancel"))
        tryCompare(part("startupConfirm"), "visible", false, testCase.patience)
    }

    function test_gameReadiness() {
        compare(rows("findingRepeater").length, 0)
        click(part("healthScanButton"))
        compare(backend.callCount("runGameReadinessScan"), 1)
        backend.gameReadinessScanning = true
        verify(!part("healthScanButton").enabled)
        backend.gameReadinessChecksOk = 9
        backend.gameReadinessChecksTotal = 12
        backend.gameReadiness = readiness
        backend.gameReadinessScanning = false
        compare(part("healthCountLbl").text, "9/12")
        compare(part("gameHealthVerdict").text, window.tr("gh.scoreBad"))
        const list = rows("findingRepeater")
        compare(list.length, 4)
        compare(findChild(list[0], "findingTitle").text, window.tr("gh.powerSaver"))
        verify(!findChild(list[3], "findingAction").visible)

        click(findChild(list[0], "findingActionMa"))
        compare(backend.lastArguments("openGamingSettings"), ["power"])
        compare(window.selectedPage, 7)
        click(findChild(list[2], "findingActionMa"))
        compare(window.selectedPage, 3)
        window.selectedPage = 7
        tryCompare(page, "visible", true, testCase.patience)
        window.windowsToolsTab = 2
        click(findChild(rows("findingRepeater")[1], "findingActionMa"))
        compare(window.selectedPage, 9)
        compare(window.windowsToolsTab, 0)
    }

    function test_changelogNotes_data() {
        return [
            { tag: "own language", pl: "Poprawki", en: "Fixes", lang: "en", shown: "Fixes" },
            { tag: "only the other language", pl: "Poprawki <b>PL</b>", en: "", lang: "en", shown: "Poprawki <b>PL</b>" },
            { tag: "only the other language, Polish view", pl: "", en: "Fixes", lang: "pl", shown: "Fixes" },
            { tag: "notifications off", pl: "Poprawki", en: "Fixes", lang: "en", shown: "Fixes", quiet: true }
        ]
    }

    function test_changelogNotes(data) {
        backend.updateNotesPl = data.pl
        backend.updateNotesEn = data.en
        backend.appLanguage = data.lang
        if (data.quiet) {
            const map = Object.assign({}, backend.settingsMap)
            map.notifications = false
            backend.settingsMap = map
        }
        click(part("changelogMa"))
        tryCompare(window, "toastMessage", data.shown, testCase.patience)
        compare(part("toastText").textFormat, Text.PlainText)
        mouseClick(part("toastClose"))
        tryCompare(window, "toastVisible", false, testCase.patience)
        backend.appLanguage = "en"
    }

    function test_feedbackCard() {
        const dialog = part("feedbackDialog")
        verify(!dialog.visible)
        click(part("feedbackMa"))
        tryCompare(dialog, "visible", true, testCase.patience)
        compare(dialog.mode, "manual")
        // The dialog is the shell's; a click on its dimmed layer outside the card closes it.
        mouseClick(dialog, 6, 6)
        tryCompare(dialog, "visible", false, testCase.patience)
        // From the keyboard: Return or Space on the focused card.
        for (const key of [Qt.Key_Return, Qt.Key_Space]) {
            const card = part("settingsFeedbackCard")
            card.forceActiveFocus()
            keyClick(key)
            tryCompare(dialog, "visible", true, testCase.patience)
            mouseClick(dialog, 6, 6)
            tryCompare(dialog, "visible", false, testCase.patience)
        }
    }

    function test_resetConfirms() {
        const dialog = part("resetDialog")
        click(part("resetMa"))
        verify(dialog.visible)
        mouseClick(part("resetNo"))
        verify(!dialog.visible)
        // The card's empty area keeps it open; the dimmed background closes it.
        click(part("resetMa"))
        mouseClick(part("resetCard"), 10, 10)
        verify(dialog.visible)
        mouseClick(dialog, 5, 5)
        verify(!dialog.visible)
        compare(backend.callCount("resetAllSettings"), 0)
        click(part("resetMa"))
        verify(dialog.visible)
        mouseClick(part("resetYes"))
        verify(!dialog.visible)
        compare(backend.callCount("resetAllSettings"), 1)
    }
}
