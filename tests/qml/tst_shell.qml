import QtQuick
import QtTest

// The window shell against fake services: start-up, toasts, the administrator dialog, the
// confirmations, the required-update overlay, the shortcuts and the state mirror.
TestCase {
    id: testCase

    // How long a wait for a state may take: generous, because the suite runs on machines whose
    // cores are all busy; a wait ends as soon as the state is there.
    readonly property int patience: 60000
    name: "Shell"
    when: windowShown

    property var win: null

    function init() {
        backend.reset()
        windowsTools.reset()
        netTools.reset()
        overlayHelper.reset()
    }

    function cleanup() {
        if (win) {
            teardown.release(win)
            win = null
        }
    }

    // A shell window on the fakes as they are now; by default it waits until the splash has gone
    // and the window is the active one, as a user finds it.
    function openShell(waitForSplash) {
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        if (waitForSplash === false)
            return win
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        win.requestActivate()
        tryCompare(win, "active", true, testCase.patience)
        return win
    }

    function part(name) {
        const found = findChild(win, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // Where a toast stands once it has slid into place: 16 px below the title bar.
    function toastTop() {
        const bar = part("customTitleBar")
        return bar.mapToItem(null, 0, bar.height).y + 16
    }

    // Clicks on the toast once it has slid into place.
    function clickToast(name) {
        tryCompare(part("toastContainer"), "y", toastTop(), testCase.patience)
        mouseClick(part(name))
    }

    function ctrl(key) {
        keyClick(key, Qt.ControlModifier)
    }

    // ---- start-up ----

    function test_startPage_data() {
        return [
            { tag: "nothing remembered", stored: -1, afterInstall: false, page: 0, views: [0] },
            { tag: "remembered page", stored: 5, afterInstall: false, page: 5, views: [5, 5] },
            { tag: "index without a page", stored: 6, afterInstall: false, page: 0, views: [0] },
            { tag: "after installation", stored: 3, afterInstall: true, page: 9, views: [3, 9, 9] },
        ]
    }

    function test_startPage(data) {
        backend.storedReturnPage = data.stored
        windowsTools.afterInstall = data.afterInstall
        openShell(false)
        compare(win.selectedPage, data.page)
        compare(backend.callCount("takeReturnPage"), 1)
        compare(backend.storedReturnPage, -1, "the remembered page is taken once")
        const views = backend.calls.filter(function (c) { return c.name === "trackScreenView" })
                                   .map(function (c) { return c.arguments[0] })
        compare(views, data.views)
        compare(backend.callCount("checkForUpdates"), 1)
    }

    function test_splashLeavesThenPagesWarmUp() {
        openShell(false)
        verify(part("splashScreen").visible)
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        compare(backend.callCount("feedbackUiReady"), 1)
        tryCompare(part("pageSlot8"), "status", Loader.Ready, testCase.patience)
        for (const index of [1, 2, 3, 4, 5, 7])
            compare(part("pageSlot" + index).status, Loader.Ready)
        for (const tool of [9, 10, 11])
            compare(part("pageSlot" + tool).item, null, "tools pages wait for their first visit")
        win.selectedPage = 10
        tryCompare(part("pageSlot10"), "status", Loader.Ready, testCase.patience)
        compare(win.getPageTitle(), "Player tools")
    }

    // A page chosen and left again before it is built, in one pass of the event loop as two
    // queued shortcuts do, goes on building: dropping its creation half done leaves the engine a
    // creation it never finishes (and the page is built again from nothing at the next visit).
    function test_pageLeftWhileBuildingStays() {
        openShell(false)
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        const slot = part("pageSlot11")
        compare(slot.status, Loader.Null)
        win.selectedPage = 11
        win.selectedPage = 0
        verify(slot.active, "the page's creation was dropped")
        compare(slot.status, Loader.Loading)
        tryCompare(slot, "status", Loader.Ready, testCase.patience)
    }

    function test_closeHidesToTrayOrAsksToQuit() {
        openShell()
        backend.minimizeToTray = false
        backend.quitResult = false
        win.close()
        verify(win.visible, "a refused quit leaves the window open")
        compare(backend.callCount("requestQuit"), 1)
        backend.minimizeToTray = true
        win.close()
        verify(!win.visible)
        compare(backend.callCount("requestQuit"), 1)
    }

    // Where the desktop shows no tray icon nothing would bring a hidden window back.
    function test_closeWithoutTrayMinimises() {
        openShell()
        backend.trayAvailable = false
        win.close()
        verify(win.visible, "the window stays reachable")
        compare(win.visibility, Window.Minimized)
        compare(backend.callCount("requestQuit"), 0)
        win.showNormal()
        backend.minimizeToTray = false
        backend.quitResult = true
        win.close()
        compare(backend.callCount("requestQuit"), 1)
    }

    function test_applyThemeSwitchesOnlyForAValidCode() {
        openShell()
        win.applyTheme("Light")
        compare(win.theme, "dark")
        verify(!win.themeSwitching)
        win.applyTheme("light")
        compare(win.theme, "light")
        verify(!win.isDark)
        compare(String(win.bgBase), "#f4f7fb")
        verify(!win.themeSwitching)
    }

    // ---- toasts ----

    // A toast leaves the title bar free: its minimise and close buttons stay in sight and take
    // clicks while it shows.
    function test_toastStandsBelowTheTitleBar() {
        openShell()
        win.showToast(new Array(60).join("a long notice "), "warning")
        const toast = part("toastContainer")
        tryCompare(toast, "y", toastTop(), testCase.patience)
        const bar = part("customTitleBar")
        verify(toast.y >= bar.mapToItem(null, 0, bar.height).y, "the toast starts at " + toast.y)
        mouseClick(part("titleMinMa"))
        compare(win.visibility, Window.Minimized)
        win.showNormal()
        mouseClick(part("titleCloseMa"))
        verify(!win.visible, "the close button hid the window to the tray")
    }

    function test_toastQueueKeepsOrderAndTimes() {
        openShell()
        const timer = part("toastTimer")
        win.showToast("first", "success")
        win.showToast(new Array(151).join("y"), "warning")
        win.showToast("third", "info")
        compare(win.toastMessage, "first")
        compare(timer.interval, 5000)
        verify(timer.running)
        compare(win.toastQueue.length, 2)

        timer.triggered()
        verify(win.toastVisible, "the next toast takes the place at once")
        compare(win.toastType, "warning")
        compare(timer.interval, 10500)

        clickToast("toastClose")
        compare(win.toastMessage, "third")
        compare(win.toastType, "info")
        compare(win.toastQueue.length, 0)

        timer.triggered()
        verify(!win.toastVisible)
    }

    // A toast of work under way gives way to what follows it at once: the download's outcome is
    // not held back behind "Downloading the update…" with its tick.
    function test_progressToastGivesWayToTheOutcome() {
        openShell()
        const timer = part("toastTimer")
        backend.notificationReady("Downloading the update…", "info")
        compare(win.toastMessage, "Downloading the update…")
        backend.notificationReady("The update could not be downloaded.", "error")
        compare(win.toastMessage, "The update could not be downloaded.")
        compare(win.toastType, "error")
        compare(win.toastQueue.length, 0)
        compare(timer.interval, 8000)
        verify(timer.running)

        // Behind another toast it waits its turn, and is passed over when its outcome came too.
        win.showToast("Saved", "success")
        backend.notificationReady("Downloading the update…", "notice")
        backend.notificationReady("The update was cancelled.", "warning")
        compare(win.toastMessage, "The update could not be downloaded.")
        timer.triggered()
        compare(win.toastMessage, "Saved")
        timer.triggered()
        compare(win.toastMessage, "The update was cancelled.")
        compare(win.toastQueue.length, 0)

        // With nothing after it, it stays its whole time.
        timer.triggered()
        backend.notificationReady("Downloading the update…", "info")
        compare(timer.interval, 5000)
        verify(timer.running)
        compare(win.toastMessage, "Downloading the update…")
    }

    function test_notificationsSwitchDropsOnlyRoutineToasts() {
        backend.settingsMap = { notifications: false }
        openShell()
        backend.notificationReady("cleaning_done", "success")
        verify(!win.toastVisible)
        backend.notificationReady("soft_restore_applied", "success")
        compare(win.toastMessage, "Saved settings restored")
        compare(win.toastType, "success")
        backend.notificationReady("Repair failed for 2 items", "error")
        compare(win.toastQueue.length, 1)
        compare(win.toastQueue[0].type, "error")
        backend.notificationReady("Checked", "info")
        compare(win.toastQueue.length, 1, "a routine notice is dropped, not queued")
        // A success is routine whatever words it holds.
        backend.notificationReady("Fixed 3 errors", "success")
        compare(win.toastQueue.length, 1, "a success that names errors is taken for an error")
        // A change of the setting applies to new toasts only: the one waiting stays.
        backend.settingsMap = { notifications: true }
        verify(win._notificationsEnabled)
        compare(win.toastQueue.length, 1)
    }

    function test_benchmarkToastOffersTheReport() {
        backend.appLanguage = "pl"
        openShell()
        backend.notificationReady("benchmark_done", "success")
        compare(win.toastMessage, "Benchmark ukończony")
        clickToast("toastOpenReport")
        verify(part("toastOpenReport").visible)
        compare(backend.callCount("openBenchmarkReport"), 1)
        verify(win.toastVisible, "the report button leaves the toast up")
        clickToast("toastClose")
        verify(win.toastHasAction, "the button stays while the box slides out")
    }

    function test_toastShowsOutsideTextAsPlainText() {
        openShell()
        backend.notificationReady("<b>C:\\Users\\<i>Gamer</i></b>", "info")
        const text = part("toastText")
        compare(text.textFormat, Text.PlainText)
        // As it stands, but for the zero-width breaks after the path's separators.
        compare(text.text.replace(/\u200b/g, ""), "<b>C:\\Users\\<i>Gamer</i></b>")
    }

    // A path in a toast wraps after one of its separators, never inside a folder's or file's
    // name: every line after the first starts after a blank or a separator.
    function test_toastWrapsPathsAtSeparators() {
        openShell()
        const path = "C:\\Users\\PlayerWithALongName\\AppData\\Roaming\\Pacefire\\WindowsTools\\taskbar-alignment.json.bad"
        backend.notificationReady("The damaged file was kept as " + path + ", and the disk holding it is full.", "warning")
        const text = part("toastText")
        tryVerify(function () { return text.lineCount > 2 }, testCase.patience)
        const shown = text.text
        const starts = textLines.lineStarts(text)
        compare(starts.length, text.lineCount)
        for (let line = 1; line < starts.length; ++line) {
            const at = starts[line]
            const before = shown.charAt(at - 1)
            verify(before === " " || before === "\u200b",
                   "line " + (line + 1) + " starts inside a word: …" + shown.slice(Math.max(0, at - 6), at) + "|" + shown.slice(at, at + 6) + "…")
        }
    }

    // A long message is shown whole: where a damaged file was kept, at its end, is never cut off.
    // The box is as tall as the text's lines however its room changes (the report button comes
    // and goes between queued toasts), and at once: nothing waits for a layout pass that a busy
    // window may draw without. One too long for half the window scrolls in its place.
    function test_toastShowsALongMessageWhole() {
        openShell()
        const kept = "C:\\Users\\Gamer\\AppData\\Roaming\\Pacefire\\restore_frequency_journal.json.bad"
        const notice = "The file restore_frequency_journal.json (restore-point interval record) could not be read, so Pacefire no "
                     + "longer knows the interval it recorded; where Pacefire's 0 was still in force, Windows' own interval (24 "
                     + "hours) applies again; the damaged file was kept as " + kept + "."
        win.showToast(notice, "warning", true)
        win.showToast(notice, "warning", false)
        const box = part("toastContainer")
        const text = part("toastText")
        const scroll = part("toastScroll")
        for (const withButton of [true, false]) {
            compare(part("toastOpenReport").visible, withButton)
            verify(text.lineCount > 8, "the text takes " + text.lineCount + " lines")
            verify(!text.truncated)
            verify(!scroll.scrolls)
            compare(scroll.height, text.height)
            compare(box.height, text.height + 24)
            compare(text.width, (withButton ? part("toastOpenReport").x : part("toastClose").x) - 8 - text.mapToItem(box, 0, 0).x)
            part("toastTimer").triggered()
        }

        win.showToast(new Array(80).join(notice + " "), "warning")
        tryVerify(function () { return scroll.scrolls }, testCase.patience)
        tryCompare(box, "y", toastTop(), testCase.patience)
        verify(box.y + box.height <= win.height, "the toast runs past the window's bottom")
        compare(scroll.contentY, 0)
        mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, -120)
        tryVerify(function () { return scroll.contentY > 0 }, testCase.patience)
        // The next long message, queued behind it, is read from its start.
        win.showToast("Next: " + new Array(80).join(notice + " "), "warning")
        part("toastTimer").triggered()
        tryVerify(function () { return text.text.indexOf("Next:") === 0 }, testCase.patience)
        compare(scroll.contentY, 0)
    }

    function test_toastTimerRestsWhileMinimised() {
        openShell()
        win.showToast("hello", "success")
        verify(part("toastTimer").running)
        win.showMinimized()
        tryCompare(win, "renderActive", false, testCase.patience)
        verify(!part("toastTimer").running)
        win.showNormal()
        tryCompare(win, "renderActive", true, testCase.patience)
        verify(part("toastTimer").running)
    }

    // ---- administrator dialog ----

    function test_adminDialog_data() {
        return [
            { tag: "restart started", outcome: "", toast: "" },
            { tag: "prompt declined", outcome: "cancelled", toast: "Restart as administrator was cancelled." },
            { tag: "restart failed", outcome: "failed", toast: "Could not restart the app as administrator." },
            { tag: "system busy", outcome: "busy", toast: "Wait until the current system change has finished." },
        ]
    }

    function test_adminDialog(data) {
        backend.settingsMap = { notifications: false }
        backend.elevationOutcome = data.outcome
        openShell()
        win.selectedPage = 4
        const dialog = part("adminElevateDialog")
        backend.adminRequired("windowsCleanup")
        compare(backend.lastArguments("saveReturnPage"), [4])
        verify(dialog.visible)
        compare(win.toastMessage, "Administrator privileges required")
        compare(win.toastType, "error")

        mouseClick(part("adminRestartButton"))
        compare(backend.callCount("requestAdminElevation"), 1)
        verify(!dialog.visible)
        const queued = win.toastQueue.map(function (t) { return t.msg })
        compare(queued, data.toast === "" ? [] : [data.toast])
    }

    // The restarted program keeps its rights until it is closed, and the refused operation has to
    // be started again: the dialog says both, in both languages.
    function test_adminDialogSaysHowLongElevationLasts_data() {
        return [
            { tag: "en", lang: "en", info: "stays elevated until you close it", body: "then start the operation again" },
            { tag: "pl", lang: "pl", info: "pozostanie nim do zamknięcia", body: "a potem uruchom tę operację jeszcze raz" },
        ]
    }

    function test_adminDialogSaysHowLongElevationLasts(data) {
        backend.appLanguage = data.lang
        openShell()
        const dialog = part("adminElevateDialog")
        backend.adminRequired("createHardRestorePoint")
        const info = findChild(dialog, "adminInfoText").text
        verify(info.indexOf(data.info) >= 0, info)
        verify(info.indexOf("only for the selected operation") < 0 && info.indexOf("tylko do wykonania") < 0, info)
        const body = findChild(dialog, "adminBodyText").text
        verify(body.indexOf(data.body) >= 0, body)
    }

    function test_adminDialogClosesWithoutRestart() {
        openShell()
        const dialog = part("adminElevateDialog")
        backend.adminRequired("startOptimization")
        backend.adminRequired("startOptimization")
        compare(win.toastQueue.length, 1, "each request adds its own toast")
        mouseClick(findChild(dialog, "adminCancelButton"))
        verify(!dialog.visible)
        backend.adminRequired("runBenchmark")
        mouseClick(dialog, 5, 5)
        verify(!dialog.visible, "a click beside the card closes it")
        backend.adminRequired("runBenchmark")
        mouseClick(dialog, dialog.width / 2, dialog.height / 2)
        verify(dialog.visible, "a click on the card does not")
        compare(backend.callCount("requestAdminElevation"), 0)
        // Shortcuts keep working and do not change the remembered page.
        ctrl(Qt.Key_3)
        compare(win.selectedPage, 2)
        compare(backend.storedReturnPage, 0)
    }

    // ---- confirmations ----

    function closeDialog(dialog, way) {
        if (way === "confirm")
            mouseClick(findChild(dialog, "confirmButton"))
        else if (way === "cancel")
            mouseClick(findChild(dialog, "cancelButton"))
        else if (way === "escape")
            keyClick(Qt.Key_Escape)
        else if (way === "outside")
            mouseClick(win.contentItem, 5, 5)
        else
            dialog.close()
        tryCompare(dialog, "visible", false, testCase.patience)
    }

    function test_confirmations_data() {
        const rows = []
        for (const way of ["confirm", "cancel", "escape", "outside", "closed by code"]) {
            rows.push({ tag: "clean, " + way, dialog: "confirmCleanDialog", way: way,
                        calls: way === "confirm" ? ["startClean"] : ["cancelPendingClean"] })
            rows.push({ tag: "undo, " + way, dialog: "confirmUndoDialog", way: way,
                        calls: way === "confirm" ? ["undoLastOptimization"] : [] })
        }
        return rows
    }

    function test_confirmations(data) {
        openShell()
        const dialog = part(data.dialog)
        backend.clearCalls()
        if (data.dialog === "confirmCleanDialog") {
            backend.confirmCleanDownloadsRequested(["Folder Pobrane", "Kosz"], [true, true])
            backend.confirmCleanDownloadsRequested(["Folder Pobrane"], [true])
        } else {
            backend.confirmUndoRequested()
            backend.confirmUndoRequested()
        }
        tryCompare(dialog, "opened", true, testCase.patience)
        closeDialog(dialog, data.way)
        wait(50)
        // Only the answers of the questions count: the dashboard behind them asks the service
        // for its figures on its own timers, whenever a busy machine lets them fire.
        const answers = ["startClean", "cancelPendingClean", "undoLastOptimization"]
        compare(backend.calls.map(function (c) { return c.name })
                             .filter(function (name) { return answers.indexOf(name) >= 0 }), data.calls)
        compare(backend.lastArguments(data.calls[0] || "none"), [])
    }

    function test_confirmationTextsFollowTheLanguage() {
        openShell()
        const dialog = part("confirmCleanDialog")
        backend.confirmCleanDownloadsRequested([], [])
        compare(dialog.title, "Downloads folder")
        backend.appLanguage = "pl"
        compare(dialog.title, "Folder Pobrane")
        compare(dialog.confirmText, "Przenieś i wyczyść")
        compare(part("confirmUndoDialog").title, "Cofnąć zmiany Pacefire?")
        dialog.close()
    }

    // A question covers everything the window draws, the toast included: the toast lies under its
    // veil, which dims it as it dims the page, whether the shell or a page asks. The window's own
    // layers that ask nothing of it, as the offer to restart as administrator, stay under it.
    function test_questionCoversTheToast_data() {
        return [
            { tag: "the undo question", page: 0, covers: true,
              open: function () { backend.confirmUndoRequested(); return part("confirmUndoDialog") } },
            { tag: "the settings' reset question", page: 7, covers: true,
              open: function () { const d = part("resetDialog"); d.show(); return d } },
            { tag: "the offer to restart as administrator", page: 0, covers: false,
              open: function () { const d = part("adminElevateDialog"); d.visible = true; return d } },
        ]
    }

    function test_questionCoversTheToast(data) {
        openShell()
        if (data.page !== 0) {
            win.selectedPage = data.page
            tryVerify(function () { return findChild(win, "pageSlot" + data.page).status === Loader.Ready }, testCase.patience)
        }
        const toast = part("toastContainer")
        win.showToast("Nothing is selected to clean.", "warning")
        part("toastTimer").stop()
        tryCompare(toast, "y", toastTop(), testCase.patience)
        // A point of the toast's plain face, inside its border and left of its icon.
        const x = toast.x + 7
        const y = toast.y + toast.height / 2
        const before = grabImage(win.contentItem).pixel(x, y)
        const dialog = data.open()
        tryCompare(dialog, "opened", true, testCase.patience)
        verify(win.toastVisible)
        const after = grabImage(win.contentItem).pixel(x, y)
        const veil = dialog.color
        for (const channel of ["r", "g", "b"]) {
            const expected = data.covers ? veil.a * veil[channel] + (1 - veil.a) * before[channel] : before[channel]
            verify(Math.abs(after[channel] - expected) * 255 <= 3,
                   channel + ": " + Math.round(after[channel] * 255) + ", the toast's " + Math.round(before[channel] * 255)
                   + ", expected " + Math.round(expected * 255))
        }
        compare(drawnAbove(dialog.backdrop, toast), data.covers, "the veil drawn above the toast")
        dialog.visible = false
    }

    // Whether the first item is drawn above the second: where their branches part, by the z of
    // the two siblings, and at the same z by their order.
    function drawnAbove(first, second) {
        const chain = function (item) {
            const up = []
            for (let i = item; i; i = i.parent)
                up.unshift(i)
            return up
        }
        const a = chain(first)
        const b = chain(second)
        let k = 0
        while (k < a.length && k < b.length && a[k] === b[k])
            ++k
        if (k === a.length || k === b.length)
            return k === b.length
        if (a[k].z !== b[k].z)
            return a[k].z > b[k].z
        const siblings = a[k - 1].children
        let firstAt = -1
        let secondAt = -1
        for (let i = 0; i < siblings.length; ++i) {
            if (siblings[i] === a[k])
                firstAt = i
            if (siblings[i] === b[k])
                secondAt = i
        }
        return firstAt > secondAt
    }

    // Every notification code says its text in the window's language, a toast on screen or
    // waiting included when the language changes: a Polish window shows none in English. A
    // finished sentence stays as it came; the administrator toast follows the language too.
    function test_notificationTextsFollowTheLanguage() {
        const polish = [
            ["optimization_done", "Optymalizacja zakończona!"],
            ["cleaning_done", "Czyszczenie zakończone!"],
            ["clean_nothing_selected", "Nie zaznaczono nic do wyczyszczenia."],
            ["cleaning_completed_with_warnings", "Czyszczenie zakończone – część pozycji pominięto."],
            ["cleaning_cancelled", "Czyszczenie przerwane."],
            ["restore_created", "Punkt przywracania utworzony"],
            ["restore_failed", "Nie udało się utworzyć punktu"],
            ["pro_done", "Kontrola PRO zakończona – raport znajdziesz na stronie Naprawa systemu."],
            ["pro_cancelled", "Kontrola PRO anulowana"],
            ["soft_restore_created", "Zapisano punkt przywracania ustawień"],
            ["hard_restore_created", "Utworzono punkt przywracania Windows"],
            ["soft_restore_applied", "Przywrócono zapisane ustawienia"],
            ["hard_restore_started", "Windows rozpoczął przywracanie systemu – komputer uruchomi się ponownie"],
            ["soft_restore_deleted", "Usunięto punkt przywracania ustawień"],
            ["hard_restore_delete_unsupported", "Pojedynczych punktów Windows nie można usuwać"],
            ["protection_enabled", "Włączono Ochronę systemu"],
            ["protection_enable_failed", "Nie udało się włączyć Ochrony systemu"],
            ["game_optimized", "Optymalizacja gry zakończona! Priorytet procesu podniesiony."],
            ["game_not_found", "Nie znaleziono procesu gry. Uruchom grę i spróbuj ponownie."],
            ["ram_boost_done", "Pamięć RAM została zwolniona"],
            ["fps_measurement_done", "Pomiar FPS zakończony"],
            ["benchmark_done", "Benchmark ukończony"],
            ["benchmark_report_missing", "Nie znaleziono raportu benchmarku."],
            ["benchmark_failed", "Benchmark nie zakończył się poprawnie"],
            ["profiles_exported", "Profile wyeksportowano do pliku."],
            ["profiles_export_failed", "Nie udało się wyeksportować profili."],
            ["optimization_recovery_available", "Poprzednia optymalizacja została przerwana. Użyj „Cofnij zmiany Pacefire”, aby przywrócić poprzednie ustawienia."],
            ["performance_report_exported", "Raport przed/po zapisano na pulpicie."],
            ["performance_report_export_failed", "Nie udało się zapisać raportu."],
            ["performance_report_missing", "Najpierw ukończ optymalizację."],
            ["support_bundle_exported", "Bezpieczny pakiet diagnostyczny zapisano na pulpicie."],
            ["support_bundle_export_failed", "Nie udało się zapisać pakietu diagnostycznego."],
            ["", "Wystąpił błąd"],
            ["Repair failed for 2 items", "Repair failed for 2 items"],
        ]
        openShell()
        for (const row of polish)
            backend.notificationReady(row[0], "info")
        compare(win.toastMessage, "Optimization complete!")
        backend.adminRequired("cleanTemp")
        part("adminElevateDialog").visible = false
        backend.appLanguage = "pl"
        const timer = part("toastTimer")
        for (const row of polish) {
            compare(win.toastMessage, row[1], row[0])
            timer.triggered()
        }
        compare(win.toastMessage, "Wymagane uprawnienia administratora")
        timer.triggered()
        verify(!win.toastVisible)
    }

    // ---- required-update overlay ----

    function test_requiredUpdateBlocksAllButItsButtons() {
        backend.updateRequired = true
        backend.latestVersion = "1.2.0"
        backend.updateNotesEn = "Faster <b>cleaning</b>"
        openShell()
        const overlay = part("updateOverlay")
        verify(win.updateBlocked)
        verify(overlay.visible)
        verify(!part("mainRow").enabled)
        compare(findChild(overlay, "latestVersionText").text, "1.2.0")
        compare(findChild(overlay, "currentVersionText").text, "1.1.0")

        // Clicks on the sidebar and page shortcuts reach nothing; Ctrl+F12 still works.
        mouseClick(win.contentItem, 100, 200)
        ctrl(Qt.Key_2)
        ctrl(Qt.Key_Slash)
        compare(win.selectedPage, 0)
        verify(!part("shortcutOverlay").visible)
        ctrl(Qt.Key_F12)
        verify(win.fpsOverlayVisible)

        mouseClick(findChild(overlay, "updateDownloadMa"))
        mouseClick(findChild(overlay, "updateDownloadMa"))
        mouseClick(findChild(overlay, "updateQuitMa"))
        compare(backend.callCount("downloadUpdateAndQuit"), 2)
        compare(backend.callCount("requestQuit"), 1)
        verify(overlay.visible, "neither button clears the block")

        // Toasts stay on top and usable.
        win.showToast("Downloading the update…", "notice")
        clickToast("toastClose")
        verify(!win.toastVisible)

        backend.updateRequired = false
        backend.updateCheckFinished()
        verify(!overlay.visible)
        ctrl(Qt.Key_2)
        compare(win.selectedPage, 1)
    }

    // The dialogs and overlays are built after the first frame, and are all there once the splash
    // has gone; a service's request that comes before then is still answered at once.
    function test_dialogsAfterTheFirstFrame() {
        openShell(false)
        const layer = part("shellLayer")
        verify(!layer.active, "nothing of the layer goes into the first frame")
        compare(findChild(win, "quickOptimizeDialog"), null)
        verify(!win.dialogOpen)
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        compare(layer.status, Loader.Ready)
        for (const name of ["shortcutOverlay", "adminElevateDialog", "quickOptimizeDialog", "feedbackDialog",
                            "updateOverlay", "confirmCleanDialog", "confirmUndoDialog", "fpsOverlayWindow"])
            verify(findChild(win, name) !== null, name)
    }

    function test_earlyRequestBuildsTheDialogs() {
        openShell(false)
        verify(!part("shellLayer").active)
        backend.confirmUndoRequested()
        const dialog = part("confirmUndoDialog")
        verify(dialog.visible)
        verify(win.dialogOpen)
        dialog.close()
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
    }

    function test_requiredUpdateWaitsForTheSplash() {
        backend.updateRequired = true
        openShell(false)
        verify(!part("mainRow").enabled)
        // Under the splash the overlay is not shown, if it is built yet at all.
        const early = findChild(win, "updateOverlay")
        verify(!early || !early.visible)
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        verify(part("updateOverlay").visible)
    }

    function test_longReleaseNotesScrollInsideTheCard() {
        let notes = ""
        for (let i = 0; i < 200; ++i)
            notes += "Line " + i + " of the release notes\n"
        backend.updateRequired = true
        backend.updateNotesEn = notes
        openShell()
        win.height = win.minimumHeight
        const overlay = part("updateOverlay")
        const card = findChild(overlay, "updateCard")
        tryCompare(card, "scale", 1, testCase.patience)
        verify(card.height <= overlay.height, "card " + card.height + " in " + overlay.height)
        for (const name of ["updateDownloadMa", "updateQuitMa"]) {
            const button = findChild(overlay, name)
            const top = button.mapToItem(overlay, 0, 0).y
            verify(top >= 0 && top + button.height <= overlay.height, name + " inside the window")
        }
        const flick = findChild(overlay, "notesFlick")
        verify(flick.contentHeight > flick.height, "the notes scroll")
        compare(findChild(overlay, "notesText").textFormat, Text.PlainText)
        // Polish interface without Polish notes hides the section.
        backend.appLanguage = "pl"
        verify(!findChild(overlay, "notesSection").visible)
    }

    // ---- shortcuts and their overlay ----

    function test_pageShortcuts_data() {
        return [
            { tag: "Ctrl+1", key: Qt.Key_1, page: 0 }, { tag: "Ctrl+2", key: Qt.Key_2, page: 1 },
            { tag: "Ctrl+3", key: Qt.Key_3, page: 2 }, { tag: "Ctrl+4", key: Qt.Key_4, page: 3 },
            { tag: "Ctrl+5", key: Qt.Key_5, page: 4 }, { tag: "Ctrl+6", key: Qt.Key_6, page: 5 },
            { tag: "Ctrl+7", key: Qt.Key_7, page: 11 }, { tag: "Ctrl+8", key: Qt.Key_8, page: 7 },
            { tag: "Ctrl+9", key: Qt.Key_9, page: 8 }, { tag: "Ctrl+0", key: Qt.Key_0, page: 9 },
        ]
    }

    function test_pageShortcuts(data) {
        openShell()
        win.selectedPage = 11
        ctrl(data.key)
        compare(win.selectedPage, data.page)
    }

    function test_otherShortcuts() {
        openShell()
        ctrl(Qt.Key_R)
        compare(backend.callCount("refreshStats"), 1)
        ctrl(Qt.Key_T)
        compare(win.theme, "light")
        ctrl(Qt.Key_T)
        compare(win.theme, "dark")

        const overlay = part("shortcutOverlay")
        ctrl(Qt.Key_Slash)
        verify(overlay.visible)
        ctrl(Qt.Key_2)
        compare(win.selectedPage, 1)
        verify(overlay.visible, "other shortcuts work behind the help")
        keyClick(Qt.Key_Escape)
        verify(!overlay.visible, "Escape closes it, as a click on the veil does")
        ctrl(Qt.Key_Slash)
        verify(overlay.visible)
        ctrl(Qt.Key_Slash)
        verify(!overlay.visible)
    }

    // ---- dialogs hold the window, and the focus stays where the user can see it ----

    function cleaningPage() {
        win.selectedPage = 3
        tryCompare(part("pageSlot3"), "status", Loader.Ready, testCase.patience)
        return part("pageSlot3").item
    }

    function openDialog(which) {
        if (which === "page") {
            const dialog = findChild(cleaningPage(), "cleanConfirmDialog")
            dialog.show()
            return dialog
        }
        if (which === "reset") {
            win.selectedPage = 7
            tryCompare(part("pageSlot7"), "status", Loader.Ready, testCase.patience)
            const reset = findChild(part("pageSlot7").item, "resetDialog")
            reset.show()
            return reset
        }
        cleaningPage()
        if (which === "quick") {
            win.showQuickOptimize("confirm")
            return part("quickOptimizeDialog")
        }
        backend.confirmCleanDownloadsRequested(["Folder Pobrane"], [true])
        return part("confirmCleanDialog")
    }

    // The control of a button: the mouse area Tab stops at.
    function pressAreaOf(item) {
        for (let i = 0; i < item.children.length; ++i) {
            if (item.children[i].activeFocusOnTab === true)
                return item.children[i]
        }
        return null
    }

    function test_aDialogHoldsTheWindow_data() {
        return [{ tag: "the page's confirmation", dialog: "page" }, { tag: "the settings' reset question", dialog: "reset" },
                { tag: "the shell's question", dialog: "shell" }, { tag: "the one-click dialog", dialog: "quick" }]
    }

    // While a dialog is open the page stays: the page shortcuts wait (the theme's does not), and
    // a click on the sidebar lands on the dialog's veil, which closes it as its cancel does.
    function test_aDialogHoldsTheWindow(data) {
        openShell()
        const dialog = openDialog(data.dialog)
        const page = win.selectedPage
        tryCompare(dialog, "opened", true, testCase.patience)
        verify(win.dialogHoldsWindow)
        ctrl(Qt.Key_1)
        ctrl(Qt.Key_F)
        compare(win.selectedPage, page)
        if (page === 3)
            verify(!findChild(part("pageSlot3").item, "cleaningSearch").activeFocus)
        verify(dialog.visible)
        ctrl(Qt.Key_T)
        compare(win.theme, "light")
        mouseClick(findChild(part("sidebar"), "navItem1"))
        compare(win.selectedPage, page)
        tryCompare(dialog, "visible", false, testCase.patience)
        verify(!win.dialogHoldsWindow)
        ctrl(Qt.Key_1)
        compare(win.selectedPage, 0)
    }

    function test_focusGoesToALiveControl_data() {
        return [
            { tag: "a page control left by a page change", way: "page change" },
            { tag: "the opener left behind the help", way: "help" },
            { tag: "a confirmation whose page leaves and comes back", way: "dialog away" },
            { tag: "a field a click had focused", way: "clicked field" },
        ]
    }

    // The focus is never left where the user cannot see it: when the item that had it hides with
    // its page, or stays behind as a dialog closes, it goes to the shown page's entry in the
    // sidebar (to the window itself, with no ring, when a click had given it); a dialog whose page
    // comes back takes it again, and gives it back to its opener as it closes.
    function test_focusGoesToALiveControl(data) {
        openShell()
        const page = cleaningPage()
        const button = pressAreaOf(findChild(page, "cleanButton"))
        const entry = findChild(findChild(part("sidebar"), "navItem1"), "navMa")
        if (data.way === "clicked field") {
            const search = findChild(page, "cleaningSearch")
            search.forceActiveFocus(Qt.MouseFocusReason)
            win.selectedPage = 1
            tryCompare(win, "activeFocusItem", win.contentItem, testCase.patience)
            verify(!entry.activeFocus, "no ring after a click")
            return
        }
        button.forceActiveFocus(Qt.TabFocusReason)
        if (data.way === "page change") {
            win.selectedPage = 1
        } else if (data.way === "help") {
            ctrl(Qt.Key_Slash)
            verify(part("shortcutOverlay").activeFocus)
            ctrl(Qt.Key_2)
            keyClick(Qt.Key_Escape)
            verify(!part("shortcutOverlay").visible)
        } else {
            keyClick(Qt.Key_Space)
            const dialog = findChild(page, "cleanConfirmDialog")
            verify(dialog.visible)
            // The tray's page entries change the page whatever shows.
            win.selectedPage = 1
            tryCompare(entry, "activeFocus", true, testCase.patience)
            keyClick(Qt.Key_Tab)
            verify(!dialog.holdsFocus(), "a dialog off the screen keeps no keys")
            win.selectedPage = 3
            verify(dialog.holdsFocus(), "back with its page, it takes the focus again")
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
            verify(button.activeFocus, "closed, it gives the focus back to its opener")
            return
        }
        compare(win.selectedPage, 1)
        tryCompare(entry, "activeFocus", true, testCase.patience)
        keyClick(Qt.Key_Tab)
        verify(findChild(findChild(part("sidebar"), "navItem2"), "navMa").activeFocus, "Tab goes on from there")
    }

    function test_searchShortcutOnlyOnTheCleaningPage() {
        openShell()
        tryCompare(part("pageSlot3"), "status", Loader.Ready, testCase.patience)
        const search = findChild(part("pageSlot3").item, "cleaningSearch")
        search.text = "cache"
        ctrl(Qt.Key_F)
        verify(!search.activeFocus)
        win.selectedPage = 3
        ctrl(Qt.Key_F)
        verify(search.activeFocus)
        compare(search.selectedText, "cache")
    }

    // ---- state mirror, hosting and the trial banner ----

    function test_mirrorFollowsSignals() {
        openShell()
        compare(win.restorePointsLoaded, false)
        backend.restorePointsChanged()
        verify(win.restorePointsLoaded, "even an empty list counts as loaded")

        backend.realFps = 90
        backend.fpsSampleMin = 40
        backend.fpsSampleFrames = 120
        compare(win.fpsSampleMin, 40)
        compare(win.fpsSampleFrames, 120)
        compare(win.realFps, 90)

        backend.optimizationLog = [{ id: "a", name: "A", status: "done", time: "1" }]
        compare(win.optLogModel.count, 1)
        compare(win.optLogModel.get(0).entryId, "a")

        backend.settingsMap = { uiAnimations: false }
        verify(!win.uiAnimationsEnabled)
        verify(!win.ambientAnimations)

        backend.selfCpuPercent = 0.44
        backend.selfMemoryMb = 141.6
        compare(win.footprintText, "Pacefire: 0.4% CPU \u2022 142 MB")

        backend.playbookTweaks = [{ id: "t1" }, { id: "t2" }]
        backend.playbookCount = 2
        backend.taskStatus = { t1: "done", t2: "running", other: "done" }
        compare(win.playbookDoneCount, 1)
    }

    function test_feedbackPromptWaitsForAQuietWindow() {
        openShell()
        backend.adminRequired("startOptimization")
        backend.feedbackPromptRequested()
        verify(!part("feedbackDialog").visible)
        part("adminElevateDialog").visible = false
        netTools.busy = true
        backend.feedbackPromptRequested()
        verify(!part("feedbackDialog").visible)
        netTools.busy = false
        backend.feedbackPromptRequested()
        verify(part("feedbackDialog").visible)
        compare(part("feedbackDialog").mode, "prompt")
    }

    SignalSpy {
        id: burstSpy
        signalName: "started"
    }

    function test_confettiBursts() {
        openShell()
        const confetti = part("confettiEffect")
        burstSpy.target = findChild(confetti, "confettiBurstAnim")
        burstSpy.clear()
        backend.quickOptimizing = true
        backend.optimizationDone = true
        compare(burstSpy.count, 0, "no burst while a one-click run is going")
        backend.quickOptimizing = false
        backend.optimizationDoneChanged()
        compare(burstSpy.count, 1)
        tryVerify(function () { return confetti.visible }, testCase.patience)
        backend.quickOptimizationFinished({ applied: 0, reason: "done" })
        backend.quickOptimizationFinished({ applied: 4, reason: "partial" })
        compare(burstSpy.count, 2)
    }

    function test_frameRateOverlayFollowsMeasurements() {
        openShell()
        backend.fpsMeasuring = true
        verify(win.fpsOverlayVisible)
        // The test platform hands the focus to every window it shows; the overlay never takes it
        // on the desktop, so the shortcut goes to the main window as it would there.
        win.requestActivate()
        tryCompare(win, "active", true, testCase.patience)
        ctrl(Qt.Key_F12)
        verify(!win.fpsOverlayVisible)
        backend.fpsMeasuring = false
        backend.fpsMeasuring = true
        verify(win.fpsOverlayVisible, "each measurement shows it again")
        win.setFpsOverlayOpacity(0.5)
        compare(win.fpsOverlayOpacity, 0.5)
    }

    function test_refreshTrialBanner() {
        openShell()
        const banner = part("refreshTrialBanner")
        windowsTools.refreshTrial = { newHz: 144, oldHz: 60 }
        windowsTools.refreshCountdown = 12
        windowsTools.refreshPending = true
        verify(banner.visible)
        compare(findChild(banner, "refreshTrialText").text, "Keep the new display refresh rate (144\u00a0Hz)? Reverting in 12\u00a0s")
        mouseClick(findChild(banner, "keepButton"))
        compare(windowsTools.callCount("keepRefresh"), 1)
        win.selectedPage = 9
        verify(!banner.visible)
        windowsTools.refreshFinished("display.kept", 144)
        verify(!win.toastVisible, "the Windows tools page reports the trial itself")
        win.selectedPage = 0
        windowsTools.refreshFinished("display.keepFailed", 144)
        compare(win.toastType, "error")
        compare(win.toastMessage, "Windows did not save 144 Hz — it lasts until you restart.")
    }
}
