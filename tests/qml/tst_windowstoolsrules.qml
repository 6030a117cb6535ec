import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/pages/winToolsRules.js" as Rules

// The Windows tools page's rules without a window: the message of every status code in both
// languages, unknown codes, the undo lines, the first scan's guard, the confirmation requests,
// the tool catalogue's cards and buttons, the gaming rows, the display lines, the plan
// conversion and the driver age, with the service's maps missing keys or carrying bad values.
TestCase {
    name: "WindowsToolsRules"

    // Every code with a message of its own, "running" by the action it belongs to.
    function test_codeText_data() {
        return [
            { tag: "running scan", code: "running", action: "scan", detail: "", pl: "Sprawdzanie komputera…", en: "Checking this PC…" },
            { tag: "running driverCheck", code: "running", action: "driverCheck", detail: "",
              pl: "Pytanie Windows Update o sterowniki. To może potrwać do 3 minut.", en: "Asking Windows Update for drivers. This can take up to 3 minutes." },
            { tag: "running components", code: "running", action: "components", detail: "",
              pl: "Windows usuwa zastąpione składniki. To może potrwać kilkanaście minut. Nie wyłączaj komputera.",
              en: "Windows is removing superseded components. This can take 15 minutes or more. Do not turn off the PC." },
            { tag: "running undoAll", code: "running", action: "undoAll", detail: "", pl: "Cofanie zmian Pacefire…", en: "Undoing Pacefire changes…" },
            { tag: "running gameModeOn", code: "running", action: "gameModeOn", detail: "", pl: "Wprowadzanie zmiany…", en: "Applying the change…" },
            { tag: "busy", code: "busy", detail: "", pl: "Poczekaj na zakończenie bieżącego zadania.", en: "Wait for the current task to finish." },
            { tag: "otherWork", code: "otherWork", detail: "", pl: "Najpierw zakończ grę lub inne trwające zadanie Pacefire.", en: "Finish the game or the other Pacefire task first." },
            { tag: "gameActive", code: "gameActive", detail: "", pl: "Gra jest uruchomiona. Zmień odświeżanie po jej zamknięciu.", en: "A game is running. Change the refresh rate after closing it." },
            { tag: "confirm", code: "confirm", detail: "", pl: "Ta operacja wymaga potwierdzenia.", en: "This operation needs confirmation." },
            { tag: "needsAdmin", code: "needsAdmin", detail: "", pl: "Uruchom Pacefire jako administrator, aby to wykonać.", en: "Run Pacefire as administrator to do this." },
            { tag: "otherUser", code: "otherUser", detail: "", pl: "Pacefire działa z uprawnieniami innego konta, więc zmiana trafiłaby do tamtego profilu. Uruchom Pacefire normalnie.", en: "Pacefire runs with another account's rights, so the change would go to that profile. Start Pacefire normally." },
            { tag: "loadFailed", code: "loadFailed", detail: "", pl: "Nie można wczytać narzędzi Windows.", en: "Could not load the Windows tools." },
            { tag: "startFailed", code: "startFailed", detail: "", pl: "Nie można uruchomić PowerShell.", en: "Could not start PowerShell." },
            { tag: "timeout", code: "timeout", detail: "", pl: "Przekroczono czas oczekiwania. Spróbuj ponownie później.", en: "Timed out. Try again later." },
            { tag: "answerTooLarge", code: "answerTooLarge", detail: "", pl: "Odpowiedź skryptu jest zbyt duża, by ją odczytać.", en: "The script's answer is too large to read." },
            { tag: "openFailed", code: "openFailed", detail: "", pl: "Nie można otworzyć wybranej aplikacji lub strony. Sprawdź, czy jest zainstalowana.", en: "Could not open the selected app or page. Check that it is installed." },
            { tag: "scan.done", code: "scan.done", detail: "", pl: "Sprawdzono komputer.", en: "PC checked." },
            { tag: "driver.wuOffers", code: "driver.wuOffers", detail: "", pl: "Windows Update oferuje aktualizację sterownika NVIDIA. Najnowszy Game Ready / Studio sprawdź w NVIDIA App.", en: "Windows Update offers an NVIDIA driver update. Check NVIDIA App for the newest Game Ready / Studio driver." },
            { tag: "driver.wuNone", code: "driver.wuNone", detail: "", pl: "Windows Update nie oferuje aktualizacji NVIDIA. To nie potwierdza najnowszego Game Ready / Studio — sprawdź kartę Sterowniki w NVIDIA App.", en: "Windows Update offers no NVIDIA update. That does not confirm the newest Game Ready / Studio driver — check the Drivers tab in NVIDIA App." },
            { tag: "driver.noNvidia", code: "driver.noNvidia", detail: "", pl: "Nie wykryto karty NVIDIA.", en: "No NVIDIA graphics card was found." },
            { tag: "driver.wuFailed", code: "driver.wuFailed", detail: "", pl: "Windows Update nie ukończył sprawdzania. Nie wiadomo, czy sterownik jest aktualny.", en: "Windows Update did not finish checking. Whether the driver is current is unknown." },
            { tag: "components.done", code: "components.done", detail: "", pl: "Windows zakończył czyszczenie zastąpionych składników. Nie użyto ResetBase.", en: "Windows finished removing superseded components. ResetBase was not used." },
            { tag: "components.reboot", code: "components.reboot", detail: "", pl: "Składniki oczyszczone. Windows wymaga ponownego uruchomienia.", en: "Components cleaned. Windows needs a restart." },
            { tag: "components.dismError", code: "components.dismError", detail: "0x800f081f C:\\Windows\\Logs\\DISM\\dism.log", pl: "DISM zgłosił błąd: 0x800f081f C:\\Windows\\Logs\\DISM\\dism.log", en: "DISM reported an error: 0x800f081f C:\\Windows\\Logs\\DISM\\dism.log" },
            { tag: "onedriveOff.done", code: "onedriveOff.done", detail: "", pl: "Wyłączono autostart OneDrive (ten sam przełącznik co Ustawienia → Aplikacje → Uruchamianie) i zamknięto OneDrive. Pliki zostają; synchronizacja wznowi się po ręcznym uruchomieniu.", en: "OneDrive startup is off (the same switch as Settings → Apps → Startup) and OneDrive was closed. Files stay; sync resumes when you start it." },
            { tag: "onedrive.notInstalled", code: "onedrive.notInstalled", detail: "", pl: "OneDrive nie uruchamia się automatycznie dla tego konta — nic nie zmieniono.", en: "OneDrive does not start automatically for this account — nothing changed." },
            { tag: "onedriveUndo.done", code: "onedriveUndo.done", detail: "", pl: "Przywrócono autostart OneDrive. Uruchom OneDrive z menu Start, aby wznowić synchronizację teraz.", en: "OneDrive startup restored. Start OneDrive from the Start menu to resume sync now." },
            { tag: "classicMenu.done", code: "classicMenu.done", detail: "", pl: "Zapisano klasyczne menu. Wyloguj się i zaloguj ponownie. Nowsze wydania Windows mogą ignorować tę nieoficjalną opcję.", en: "Classic menu saved. Sign out and back in. Newer Windows releases may ignore this unofficial option." },
            { tag: "classicMenuUndo.done", code: "classicMenuUndo.done", detail: "", pl: "Przywrócono poprzednie menu. Wyloguj się i zaloguj ponownie.", en: "Previous menu restored. Sign out and back in." },
            { tag: "taskbarLeft.done", code: "taskbarLeft.done", detail: "", pl: "Ikony paska zadań są po lewej. Jeśli zmiana nie jest widoczna, wyloguj się i zaloguj ponownie.", en: "Taskbar icons are on the left. If you don't see it, sign out and back in." },
            { tag: "taskbarLeftUndo.done", code: "taskbarLeftUndo.done", detail: "", pl: "Przywrócono poprzednie wyrównanie paska zadań.", en: "Previous taskbar alignment restored." },
            { tag: "extensions.done", code: "extensions.done", detail: "", pl: "Rozszerzenia plików są widoczne. Otwórz ponownie Eksplorator.", en: "File extensions are visible. Reopen File Explorer." },
            { tag: "extensionsUndo.done", code: "extensionsUndo.done", detail: "", pl: "Przywrócono poprzednie ustawienie rozszerzeń plików.", en: "Previous file extension setting restored." },
            { tag: "xboxRemove.done", code: "xboxRemove.done", detail: "", pl: "Usunięto aplikację Xbox dla Twojego konta. Gry, zapisy i Gaming Services zostają. Ponowna instalacja: Microsoft Store.", en: "The Xbox app was removed for your account. Games, saves and Gaming Services remain. Reinstall it from the Microsoft Store." },
            { tag: "gamebarRemove.done", code: "gamebarRemove.done", detail: "", pl: "Usunięto Xbox Game Bar dla Twojego konta. Ponowna instalacja: Microsoft Store.", en: "Xbox Game Bar was removed for your account. Reinstall it from the Microsoft Store." },
            { tag: "gamebar.hooksOnly", code: "gamebar.hooksOnly", detail: "", pl: "Game Bar nie był zainstalowany. Wyłączono przechwytywanie gier, więc okienka „ms-gamingoverlay” nie powinny się pojawiać.", en: "Game Bar was not installed. Game capture is now off, so “ms-gamingoverlay” prompts should stop." },
            { tag: "gamebarHooksUndo.done", code: "gamebarHooksUndo.done", detail: "", pl: "Przywrócono ustawienia przechwytywania Game Bar.", en: "Game Bar capture settings restored." },
            { tag: "app.notInstalled", code: "app.notInstalled", detail: "", pl: "Aplikacja nie jest zainstalowana — nic nie zmieniono.", en: "The app is not installed — nothing changed." },
            { tag: "app.running", code: "app.running", detail: "", pl: "Aplikacja jest uruchomiona. Zamknij ją i spróbuj ponownie.", en: "The app is running. Close it and try again." },
            { tag: "app.removeFailed", code: "app.removeFailed", detail: "", pl: "Windows nie usunął aplikacji. Zamknij ją i spróbuj ponownie.", en: "Windows did not remove the app. Close it and try again." },
            { tag: "gameModeOn.done", code: "gameModeOn.done", detail: "", pl: "Włączono tryb gry Windows.", en: "Windows Game Mode is on." },
            { tag: "gameModeUndo.done", code: "gameModeUndo.done", detail: "", pl: "Przywrócono poprzednie ustawienie trybu gry.", en: "Previous Game Mode setting restored." },
            { tag: "bgRecordOff.done", code: "bgRecordOff.done", detail: "", pl: "Wyłączono nagrywanie w tle („Nagraj, co się stało”).", en: "Background recording (“Record what happened”) is off." },
            { tag: "bgRecordUndo.done", code: "bgRecordUndo.done", detail: "", pl: "Przywrócono nagrywanie w tle.", en: "Background recording restored." },
            { tag: "windowedOn.done", code: "windowedOn.done", detail: "", pl: "Włączono optymalizacje gier w oknie. Działa po ponownym uruchomieniu gry.", en: "Optimizations for windowed games are on. They apply after restarting the game." },
            { tag: "windowedUndo.done", code: "windowedUndo.done", detail: "", pl: "Przywrócono poprzednie ustawienie gier w oknie. Pozostałe ustawienia grafiki zostały bez zmian.", en: "Previous windowed games setting restored. Other graphics settings were left as they were." },
            { tag: "alreadySet", code: "alreadySet", detail: "", pl: "Już ustawione — nic nie zmieniono i nie zapisano kopii.", en: "Already set — nothing changed and no backup was written." },
            { tag: "policyManaged", code: "policyManaged", detail: "", pl: "Nagrywanie jest wyłączone przez zasady systemu (np. organizacji). Nic nie zmieniono.", en: "Recording is turned off by a system policy (e.g. your organization). Nothing changed." },
            { tag: "win11Required", code: "win11Required", detail: "", pl: "Ta opcja jest przeznaczona dla Windows 11.", en: "This option is for Windows 11." },
            { tag: "buildRequired", code: "buildRequired", detail: "", pl: "Ta opcja wymaga Windows 11 22H2 lub nowszego.", en: "This option needs Windows 11 22H2 or newer." },
            { tag: "undo.done", code: "undo.done", detail: "", pl: "cofnięto", en: "undone" },
            { tag: "undo.noBackup", code: "undo.noBackup", detail: "", pl: "Brak kopii tego ustawienia — Pacefire go nie zmieniał.", en: "No backup for this setting — Pacefire did not change it." },
            { tag: "undo.conflict", code: "undo.conflict", detail: "", pl: "Ustawienie zmieniło się poza Pacefire. Nie nadpisano nowszej zmiany.", en: "The setting changed outside Pacefire. The newer change was not overwritten." },
            { tag: "undo.alreadyOriginal", code: "undo.alreadyOriginal", detail: "", pl: "Ustawienie ma już wartość sprzed zmiany Pacefire — niczego nie zmieniono, usunięto zbędną kopię.", en: "The setting already has its value from before Pacefire changed it — nothing changed, the backup was removed." },
            { tag: "undo.mismatch", code: "undo.mismatch", detail: "", pl: "Plik kopii nie pasuje do tego ustawienia — pominięto go.", en: "The backup file does not match this setting — skipped." },
            { tag: "undo.damaged", code: "undo.damaged", detail: "taskbarLeft", pl: "Plik kopii tego ustawienia był uszkodzony — odłożono go, a ustawienia nie zmieniono.", en: "The backup file of this setting was damaged — it was set aside and the setting was left as it is." },
            { tag: "undo.partial", code: "undo.partial", detail: "", pl: "Część zmian cofnięto. Szczegóły poniżej.", en: "Some changes were undone. Details below." },
            { tag: "undo.failed", code: "undo.failed", detail: "", pl: "Niczego nie cofnięto. Szczegóły poniżej.", en: "Nothing was undone. Details below." },
            { tag: "undoAll.done", code: "undoAll.done", detail: "", pl: "Cofnięto wszystkie zapisane zmiany Pacefire.", en: "All saved Pacefire changes were undone." },
            { tag: "display.confirm", code: "display.confirm", detail: "144", pl: "Ustawiono 144 Hz. Zachowaj, jeśli obraz jest poprawny.", en: "Set to 144 Hz. Keep it if the picture looks right." },
            { tag: "display.kept", code: "display.kept", detail: "144", pl: "Zachowano 144 Hz. Poprzednie odświeżanie możesz przywrócić przy tym ekranie.", en: "Kept 144 Hz. You can restore the previous rate next to this display." },
            { tag: "display.keepFailed", code: "display.keepFailed", detail: "144", pl: "Windows nie zapisał 144 Hz na stałe — to odświeżanie działa do ponownego uruchomienia. Aby je zachować, ustaw je w Ustawieniach → Ekran → Zaawansowane.", en: "Windows did not save 144 Hz — this rate lasts until you restart. To keep it, set it in Settings → Display → Advanced display." },
            { tag: "display.changed", code: "display.changed", detail: "", pl: "Tryb ekranu zmienił się poza Pacefire, więc niczego nie przywrócono ani nie nadpisano.", en: "The display mode changed outside Pacefire, so nothing was restored or overwritten." },
            { tag: "display.reverted", code: "display.reverted", detail: "144", pl: "Przywrócono 144 Hz.", en: "Restored 144 Hz." },
            { tag: "display.restored", code: "display.restored", detail: "144", pl: "Przywrócono 144 Hz.", en: "Restored 144 Hz." },
            { tag: "display.revertedAtStartup", code: "display.revertedAtStartup", detail: "144", pl: "Ostatnia zmiana odświeżania nie została potwierdzona — przywrócono 144 Hz.", en: "The last refresh change was not confirmed — restored 144 Hz." },
            { tag: "display.rejected", code: "display.rejected", detail: "144", pl: "Sterownik odrzucił 144 Hz. Nic nie zmieniono.", en: "The driver rejected 144 Hz. Nothing changed." },
            { tag: "display.failed", code: "display.failed", detail: "", pl: "Windows nie zmienił odświeżania. Nic nie zmieniono.", en: "Windows did not change the refresh rate. Nothing changed." },
            { tag: "display.alreadyMax", code: "display.alreadyMax", detail: "", pl: "Ekran działa już z najwyższym odświeżaniem.", en: "The display already runs at its highest refresh rate." },
            { tag: "display.notFound", code: "display.notFound", detail: "", pl: "Nie znaleziono tego ekranu lub kopii ustawienia. Odśwież listę.", en: "Display or saved setting not found. Refresh the list." },
            { tag: "display.pending", code: "display.pending", detail: "", pl: "Najpierw zachowaj lub cofnij poprzednią zmianę.", en: "Keep or undo the previous change first." },
            { tag: "display.journalFailed", code: "display.journalFailed", detail: "", pl: "Nie można zapisać kopii ustawienia ekranu. Nic nie zmieniono.", en: "Could not save the display backup. Nothing changed." },
            { tag: "diskFull", code: "diskFull", detail: "C:\\Users\\Ola\\AppData\\Roaming\\Pacefire\\WindowsTools", pl: "Nic nie zmieniono: dysk z folderem C:\\Users\\Ola\\AppData\\Roaming\\Pacefire\\WindowsTools jest pełny, więc Pacefire nie mógł zapisać kopii ustawienia. Zwolnij miejsce na dysku i spróbuj ponownie.", en: "Nothing was changed: the disk holding C:\\Users\\Ola\\AppData\\Roaming\\Pacefire\\WindowsTools is full, so Pacefire could not save the backup of the setting. Free some space on the disk and try again." },
            { tag: "registryFull", code: "registryFull", detail: "C:\\", pl: "Windows nie zapisał ustawienia: dysk C:\\ jest pełny, więc w rejestrze nie ma miejsca na zmianę. Zwolnij miejsce na dysku i spróbuj ponownie.", en: "Windows could not save the setting: the disk C:\\ is full, so its registry has no room for the change. Free some space on the disk and try again." },
            { tag: "display.diskFull", code: "display.diskFull", detail: "C:\\Users\\Ola\\AppData\\Roaming\\Pacefire", pl: "Nic nie zmieniono: dysk z folderem C:\\Users\\Ola\\AppData\\Roaming\\Pacefire jest pełny, więc Pacefire nie mógł zapisać kopii ustawienia ekranu. Zwolnij miejsce na dysku i spróbuj ponownie.", en: "Nothing was changed: the disk holding C:\\Users\\Ola\\AppData\\Roaming\\Pacefire is full, so Pacefire could not save the display backup. Free some space on the disk and try again." },
            { tag: "display.revertFailed", code: "display.revertFailed", detail: "144", pl: "Nie udało się przywrócić 144 Hz. Zmień je w Ustawieniach → Ekran → Zaawansowane.", en: "Could not restore 144 Hz. Change it in Settings → Display → Advanced display." },
            { tag: "pin.asking", code: "pin.asking", detail: "", pl: "Windows pyta o potwierdzenie przypięcia. Odpowiedz w oknie systemu.", en: "Windows is asking you to confirm the pin. Answer in the system window." },
            { tag: "pin.done", code: "pin.done", detail: "", pl: "Pacefire jest przypięty do paska zadań.", en: "Pacefire is pinned to the taskbar." },
            { tag: "pin.already", code: "pin.already", detail: "", pl: "Pacefire jest już przypięty do paska zadań.", en: "Pacefire is already pinned to the taskbar." },
            { tag: "pin.denied", code: "pin.denied", detail: "", pl: "Nie przypięto: odrzucono prośbę albo Windows teraz na to nie pozwolił. Możesz przypiąć ręcznie prawym przyciskiem na ikonie.", en: "Not pinned: the request was declined or Windows does not allow it right now. You can pin it yourself by right-clicking the icon." },
            { tag: "pin.noAnswer", code: "pin.noAnswer", detail: "", pl: "Windows nie odpowiedział w ciągu 2 minut. Jeśli okno potwierdzenia jest otwarte, nadal możesz odpowiedzieć.", en: "Windows did not answer within 2 minutes. If the confirmation window is open, you can still answer it." },
            { tag: "pin.unavailable", code: "pin.unavailable", detail: "", pl: "Ta wersja lub konfiguracja Windows nie przyjmuje próśb o przypięcie od Pacefire. Możesz przypiąć ręcznie prawym przyciskiem na ikonie.", en: "This Windows version or setup does not accept pin requests from Pacefire. You can pin it yourself by right-clicking the icon." },
            { tag: "pin.failed", code: "pin.failed", detail: "", pl: "Prośba o przypięcie nie powiodła się. Możesz przypiąć ręcznie prawym przyciskiem na ikonie.", en: "The pin request failed. You can pin it yourself by right-clicking the icon." },
        ]
    }

    function test_codeText(data) {
        compare(Rules.codeText("pl", data.code, data.detail, data.action || "", "ok"), data.pl)
        compare(Rules.codeText("en", data.code, data.detail, data.action || "", "ok"), data.en)
    }

    function test_codeTableIsComplete() {
        const codes = Rules.knownCodes()
        compare(codes.length, 79)
        const rows = test_codeText_data()
        codes.forEach(function (code) {
            verify(rows.some(function (row) { return row.code === code }), "no row for " + code)
        })
    }

    function test_unknownCode_data() {
        return [
            { tag: "error with detail", code: "error", kind: "error", detail: "Access denied", en: "The task did not finish.\nAccess denied",
              pl: "Nie ukończono zadania.\nAccess denied" },
            { tag: "error without detail", code: "failed", kind: "error", detail: "", en: "The task did not finish.", pl: "Nie ukończono zadania." },
            { tag: "ok hides detail", code: "unknownAction", kind: "ok", detail: "x", en: "Done.", pl: "Gotowe." },
            { tag: "info", code: "somethingNew", kind: "info", detail: "x", en: "Done.", pl: "Gotowe." },
            { tag: "empty code", code: "", kind: "error", detail: "", en: "The task did not finish.", pl: "Nie ukończono zadania." },
            { tag: "not a string", code: undefined, kind: "progress", detail: undefined, en: "Done.", pl: "Gotowe." },
            { tag: "inherited name", code: "toString", kind: "info", detail: "", en: "Done.", pl: "Gotowe." },
            { tag: "detail not a string", code: "display.kept", kind: "ok", detail: undefined, en: "Kept  Hz. You can restore the previous rate next to this display.",
              pl: "Zachowano  Hz. Poprzednie odświeżanie możesz przywrócić przy tym ekranie." }
        ]
    }

    function test_unknownCode(data) {
        compare(Rules.codeText("en", data.code, data.detail, "", data.kind), data.en)
        compare(Rules.codeText("pl", data.code, data.detail, "", data.kind), data.pl)
    }

    function test_itemNames() {
        const ids = ["onedriveStartup", "onedrive", "classicMenu", "taskbarLeft", "extensions", "gamebarDvr", "gamebarCapture",
                     "gamebarNexus", "gameMode", "gameModeAllow", "bgRecord", "windowed"]
        ids.forEach(function (id) {
            verify(Rules.itemName("en", id) !== "", id)
            verify(Rules.itemName("pl", id) !== Rules.itemName("en", id) || id === "", id)
        })
        compare(Rules.itemName("en", "onedrive"), Rules.itemName("en", "onedriveStartup"))
        compare(Rules.itemName("en", "gameModeAllow"), "Game Mode (system allow)")
        compare(Rules.itemName("pl", "windowed"), "Optymalizacje gier w oknie")
        compare(Rules.itemName("en", "hasOwnProperty"), "")
        compare(Rules.itemName("en", undefined), "")
    }

    function test_bannerTone() {
        compare(Rules.bannerTone("error"), { tint: "danger", icon: "warning" })
        compare(Rules.bannerTone("progress"), { tint: "warning", icon: "clock" })
        compare(Rules.bannerTone("info"), { tint: "neonCyan", icon: "info" })
        compare(Rules.bannerTone("ok"), { tint: "neonGreen", icon: "check" })
        compare(Rules.bannerTone(undefined), { tint: "neonGreen", icon: "check" })
        verify(!Rules.bannerShows("", "scan", ["scan"]))
        verify(!Rules.bannerShows("alreadySet", "gameModeOn", ["scan", "open", "pin"]))
        verify(Rules.bannerShows("alreadySet", "gameModeOn", ["gameModeOn", "gameModeUndo"]))
        verify(!Rules.bannerShows("x", "-", ["gameModeOn"]))
        verify(!Rules.bannerShows("x", "scan", undefined))
    }

    function test_itemLines() {
        const lines = Rules.itemLines("en", [{ id: "gameMode", code: "undo.done" },
                                             { id: "gameModeAllow", code: "undo.conflict", detail: "hidden" },
                                             { id: "custom", code: "error" }, null], "error")
        compare(lines.length, 4)
        compare(lines[0], { text: "• Game Mode: undone", good: true })
        compare(lines[1], { text: "• Game Mode (system allow): The setting changed outside Pacefire. The newer change was not overwritten.", good: false })
        compare(lines[2], { text: "• custom: The task did not finish.", good: false })
        compare(lines[3].text, "• : The task did not finish.")
        compare(Rules.itemLines("en", undefined, "ok"), [])
    }

    function test_hasAndVendor() {
        verify(!Rules.has(["gameMode"], []))
        verify(Rules.has(["gameModeAllow"], ["gameMode", "gameModeAllow"]))
        verify(!Rules.has(undefined, ["gameMode"]))
        verify(!Rules.hasVendor([], "nvidia"))
        verify(Rules.hasVendor([{ vendor: "amd" }, { vendor: "nvidia" }], "nvidia"))
        verify(!Rules.hasVendor([null, "x"], "nvidia"))
        compare(Rules.list({ length: 2, 0: "a", 1: "b" }), ["a", "b"])
        compare(Rules.list("ab"), [])
        compare(Rules.list(null), [])
    }

    function test_firstScanDue_data() {
        return [
            { tag: "shown and idle", visible: true, attempted: false, busy: false, due: true },
            { tag: "hidden", visible: false, attempted: false, busy: false, due: false },
            { tag: "tried before", visible: true, attempted: true, busy: false, due: false },
            { tag: "service busy", visible: true, attempted: false, busy: true, due: false }
        ]
    }

    function test_firstScanDue(data) {
        compare(Rules.firstScanDue(data.visible, data.attempted, data.busy), data.due)
    }

    function test_requests() {
        const plain = Rules.normalizeRequest("en", {})
        compare(plain, { action: "", device: "", title: "", text: "", changes: [], danger: false, verb: "Apply", option: "", optionAction: "" })
        compare(Rules.normalizeRequest("pl", { changes: "x" }).verb, "Zastosuj")
        compare(Rules.normalizeRequest("pl", null).changes, [])

        compare(Rules.acceptCall({ action: "gamebarRemove", option: "o", optionAction: "gamebarRemoveOnly" }, true),
                { call: "run", action: "gamebarRemove" })
        compare(Rules.acceptCall({ action: "gamebarRemove", option: "o", optionAction: "gamebarRemoveOnly" }, false),
                { call: "run", action: "gamebarRemoveOnly" })
        compare(Rules.acceptCall({ action: "a", option: "o", optionAction: "" }, false), { call: "run", action: "a" })
        compare(Rules.acceptCall({ action: "a", option: "", optionAction: "b" }, false), { call: "run", action: "a" })
        compare(Rules.acceptCall({ action: "a", device: "\\\\.\\DISPLAY1" }, true), { call: "applyBestRefresh", device: "\\\\.\\DISPLAY1" })

        const undo = Rules.undoRequest("en", "gameModeUndo", "Game Mode", ["gameModeAllow", "gameMode"], ["gameMode", "bgRecord"])
        compare(undo.changes, ["Game Mode"])
        compare(undo.verb, "Undo")
        verify(undo.danger === undefined && undo.option === undefined)
        compare(Rules.undoRequest("en", "bgRecordUndo", "x", ["bgRecord"], []).changes, [])

        compare(Rules.undoAllNames("en", ["onedriveStartup", "onedrive", "strange", "extensions"]), ["OneDrive startup", "File extensions"])
        compare(Rules.undoAllNames("pl", undefined), [])
        const all = Rules.undoAllRequest("en", ["File extensions"])
        compare(all.action, "undoAll")
        compare(all.verb, "Undo all")
        verify(!all.danger)
    }

    function test_cardInfo_data() {
        return [
            { tag: "before scan", st: {}, id: "onedrive", note: "", applied: false },
            { tag: "onedrive running", st: { oneDriveRunning: true, oneDriveAutostart: true }, id: "onedrive", note: "OneDrive is running now.", applied: false },
            { tag: "onedrive no autostart", st: { oneDriveRunning: false, oneDriveAutostart: false }, id: "onedrive",
              note: "OneDrive is not running now.", applied: true },
            { tag: "extensions shown", st: { extensions: true }, id: "extensions", applied: true },
            { tag: "classic menu truthy is not applied", st: { classicMenu: 1 }, id: "classicMenu", applied: false },
            { tag: "taskbar left", st: { taskbarLeft: true }, id: "taskbarLeft", applied: true }
        ]
    }

    function test_cardInfo(data) {
        const info = Rules.cardInfo("en", data.id, data.st)
        if (data.note !== undefined)
            compare(info.note, data.note)
        compare(info.applied, data.applied)
    }

    function test_cardButtons_data() {
        return [
            { tag: "xbox before scan", id: "xbox", st: {}, backups: [], busy: false,
              buttons: { apply: true, applyEnabled: true, capture: false, undo: false, link: false, reinstall: false } },
            { tag: "xbox query failed counts as installed", id: "xbox", st: { xboxInstalled: null }, backups: [], busy: false,
              buttons: { apply: true, applyEnabled: true, capture: false, undo: false, link: false, reinstall: false } },
            { tag: "xbox removed", id: "xbox", st: { xboxInstalled: false }, backups: [], busy: false,
              buttons: { apply: false, applyEnabled: true, capture: false, undo: false, link: false, reinstall: true } },
            { tag: "game bar gone, capture on", id: "gamebar", st: { gamebarInstalled: false, captureHooks: true }, backups: [], busy: false,
              buttons: { apply: false, applyEnabled: true, capture: true, undo: false, link: false, reinstall: true } },
            { tag: "game bar gone, capture backup", id: "gamebar", st: { gamebarInstalled: false, captureHooks: false }, backups: ["gamebarNexus"],
              busy: false, buttons: { apply: false, applyEnabled: true, capture: false, undo: true, link: false, reinstall: true } },
            { tag: "edge", id: "edge", st: {}, backups: [], busy: false,
              buttons: { apply: false, applyEnabled: true, capture: false, undo: false, link: true, reinstall: true } },
            { tag: "onedrive changed while busy", id: "onedrive", st: {}, backups: ["onedrive"], busy: true,
              buttons: { apply: true, applyEnabled: false, capture: false, undo: true, link: true, reinstall: false } },
            { tag: "extensions applied", id: "extensions", st: { extensions: true }, backups: [], busy: false,
              buttons: { apply: true, applyEnabled: false, capture: false, undo: false, link: false, reinstall: false } }
        ]
    }

    function test_cardButtons(data) {
        const info = Rules.cardInfo("en", data.id, data.st)
        compare(Rules.cardButtons(data.id, info, Rules.has(data.backups, info.backups || []), data.busy), data.buttons)
    }

    function test_cardRequest() {
        const gamebar = Rules.cardInfo("en", "gamebar", {})
        const request = Rules.cardRequest("en", gamebar)
        compare(request.action, "gamebarRemove")
        compare(request.verb, "Remove")
        verify(request.danger)
        compare(request.optionAction, "gamebarRemoveOnly")
        verify(request.option.indexOf("Also turn off game capture") === 0)
        compare(request.text, gamebar.desc + " " + gamebar.more)
        compare(Rules.cardRequest("pl", Rules.cardInfo("pl", "gamebar", { gamebarInstalled: false })).option, "")
        const taskbar = Rules.cardRequest("pl", Rules.cardInfo("pl", "taskbarLeft", {}))
        compare(taskbar.verb, "Zastosuj")
        compare(taskbar.text, "Przenieś ikony i Start na lewo, jak w Windows 10. Powłoka Windows nie jest podmieniana.")
        compare(taskbar.changes, ["HKCU\\…\\Explorer\\Advanced  TaskbarAl = 0"])
        compare(Rules.cardRequest("en", Rules.cardInfo("en", "onedrive", {})).changes,
                ["HKCU\\…\\Explorer\\StartupApproved\\Run  OneDrive = disabled", "Close OneDrive if it is running"])
        compare(Rules.cardInfo("en", "nothing", {}), {})
        compare(Rules.cardBannerActions("gamebar", gamebar), ["gamebarRemove", "gamebarHooksUndo", "gamebarRemoveOnly"])
        compare(Rules.cardBannerActions("edge", Rules.cardInfo("en", "edge", {})), ["-", "-", "-"])
    }

    function test_onOffAndPower() {
        compare(Rules.onOff("en", "on", "On", "Off"), "On")
        compare(Rules.onOff("en", "off", "On", "Off"), "Off")
        compare(Rules.onOff("pl", "policyOff", "a", "b"), "Wyłączone (zasady)")
        compare(Rules.onOff("en", "default", "a", "b"), "Not set")
        compare(Rules.onOff("en", undefined, "a", "b"), "…")
        compare(Rules.powerText("en", "maxPerformance"), "Best performance")
        compare(Rules.powerText("pl", "unknown"), "Niedostępne")
        compare(Rules.powerText("en", "constructor"), "Unavailable")
        compare(Rules.powerTone("betterBattery"), "warning")
        compare(Rules.powerTone("unknown"), "textMuted")
        compare(Rules.powerTone("balanced"), "textPrimary")
        compare(Rules.powerTone("gameMode"), "neonGreen")
        verify(Rules.powerNote("en", "batterySaver").indexOf("limits game performance") > 0)
    }

    function test_hagsNote_data() {
        return [
            { tag: "rtx 4070 default", hags: "default", gpus: [{ name: "NVIDIA GeForce RTX 4070" }], dlss: true },
            { tag: "rtx5090 lower case", hags: "off", gpus: [{ name: "nvidia geforce rtx5090" }], dlss: true },
            { tag: "rtx 3080", hags: "default", gpus: [{ name: "NVIDIA GeForce RTX 3080" }], dlss: false },
            { tag: "hags on", hags: "on", gpus: [{ name: "NVIDIA GeForce RTX 4070" }], dlss: false },
            { tag: "no cards", hags: "off", gpus: undefined, dlss: false }
        ]
    }

    function test_hagsNote(data) {
        const note = Rules.hagsNote("en", data.hags, data.gpus)
        compare(note.indexOf("DLSS Frame Generation requires HAGS.") > 0, data.dlss)
    }

    function test_displays() {
        const display = { device: "\\\\.\\DISPLAY1", name: "Monitor A", primary: true, width: 1920, height: 1080, hz: 60, maxHz: 144,
                          canImprove: true, restoreHz: 0 }
        compare(Rules.displayName("en", display), "Monitor A  • primary")
        compare(Rules.displayName("pl", display), "Monitor A  • główny")
        compare(Rules.displayModeLine("en", display), "1920 × 1080 • 60 Hz  (max 144 Hz)")
        compare(Rules.displayModeLine("pl", { width: 2560, height: 1440, hz: 144, maxHz: 144 }), "2560 × 1440 • 144 Hz")
        compare(Rules.displayModeLine("en", { width: -1, hz: NaN }), "- × - • - Hz")
        compare(Rules.displayPill("en", display), { text: "Below maximum", tint: "warning" })
        compare(Rules.displayPill("en", { batteryInfo: true }), { text: "On battery", tint: "neonCyan" })
        compare(Rules.displayPill("pl", {}), { text: "Maksymalne odświeżanie", tint: "neonGreen" })
        compare(Rules.restoreHz({ restoreHz: 60 }), 60)
        compare(Rules.restoreHz({}), 0)
        compare(Rules.restoreHz({ restoreHz: -5 }), 0)
        const request = Rules.refreshRequest("en", display)
        compare(request.device, display.device)
        compare(request.changes, ["Monitor A: 60 Hz → 144 Hz  (1920 × 1080)", "Without confirmation: back to 60 Hz after 15 s",
                                  "Windows saves the new rate only when you click Keep"])
        verify(request.action === undefined)
        compare(Rules.countdownText("en", { newHz: 144 }, 12), "Keep the new refresh rate (144 Hz)? Reverting in 12 s")
        compare(Rules.countdownText("en", {}, 9), "Keep the new refresh rate? Reverting in 9 s")
        compare(Rules.countdownText("pl", { newHz: 0 }, 15), "Zachować nowe odświeżanie? Powrót za 15 s")
        compare(Rules.countdownText("en", null, undefined), "Keep the new refresh rate? Reverting in - s")
    }

    function test_planConversion_data() {
        return [
            { tag: "500", field: "500", value: "62.5" },
            { tag: "1", field: "1", value: "0.1" },
            { tag: "2 rounds half up", field: "2", value: "0.3" },
            { tag: "6 rounds half up", field: "6", value: "0.8" },
            { tag: "1000", field: "1000", value: "125.0" },
            { tag: "100000", field: "100000", value: "12500.0" },
            { tag: "empty", field: "", value: "—" },
            { tag: "zero", field: "0", value: "—" },
            { tag: "not a string", field: undefined, value: "—" }
        ]
    }

    function test_planConversion(data) {
        compare(Rules.planConversion("en", data.field),
                "Theoretical maximum: " + data.value + " MB/s before network overhead. This is a conversion, not a measurement.")
    }

    function test_disks() {
        compare(Rules.diskLine("en", { drive: "C:", freeGB: 29.9 }), "C: — 29.9 GB free (little room for new games)")
        verify(Rules.diskLow({ freeGB: 29.9 }))
        compare(Rules.diskLine("en", { drive: "D:", freeGB: 30 }), "D: — 30 GB free")
        compare(Rules.diskLine("pl", { drive: "E:", freeGB: 123.4 }), "E: — 123.4 GB wolnego miejsca")
        compare(Rules.diskLine("en", { drive: "F:", freeGB: -3 }), "F: — - GB free")
        verify(!Rules.diskLow({ freeGB: -3 }))
        compare(Rules.adapterLine("en", { name: "Ethernet", link: "1 Gbps" }), "Ethernet: 1 Gbps (local link)")
    }

    function test_driverMonths() {
        const now = new Date(2025, 2, 15, 12, 0, 0)
        function daysAgo(n) {
            const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - n)
            return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0")
        }
        compare(Rules.driverMonths("", now), -1)
        compare(Rules.driverMonths("2024-13-40", now), -1)
        compare(Rules.driverMonths("yesterday", now), -1)
        compare(Rules.driverMonths(undefined, now), -1)
        compare(Rules.driverMonths(daysAgo(0), now), 0)
        compare(Rules.driverMonths("2030-01-01", now), 0)
        compare(Rules.driverMonths(daysAgo(31), now), 1)
        compare(Rules.driverMonths(daysAgo(29), now), 0)
        compare(Rules.driverMonths("2024-01-10", now), 14)
    }

    function test_ageText_data() {
        return [
            { tag: "none", months: -1, en: "", pl: "" },
            { tag: "not a number", months: NaN, en: "", pl: "" },
            { tag: "0", months: 0, en: "less than a month", pl: "mniej niż miesiąc" },
            { tag: "1", months: 1, en: "1 month", pl: "1 mies." },
            { tag: "11", months: 11, en: "11 months", pl: "11 mies." },
            { tag: "12", months: 12, en: "1 year", pl: "1 rok" },
            { tag: "13", months: 13, en: "1 year 1 mo", pl: "1 rok 1 mies." },
            { tag: "14", months: 14, en: "1 year 2 mo", pl: "1 rok 2 mies." },
            { tag: "24", months: 24, en: "2 years", pl: "2 lata" },
            { tag: "36", months: 36, en: "3 years", pl: "3 lata" },
            { tag: "61", months: 61, en: "5 years 1 mo", pl: "5 lat 1 mies." }
        ]
    }

    function test_ageText(data) {
        compare(Rules.ageText("en", data.months), data.en)
        compare(Rules.ageText("pl", data.months), data.pl)
    }

    function test_gpuLines() {
        compare(Rules.driverLine("en", { vendor: "nvidia", driver: "32.0.15.6094", geforceVersion: "560.94" }),
                "Installed driver: 560.94 (32.0.15.6094)")
        compare(Rules.driverLine("en", { vendor: "amd", driver: "31.0.1", geforceVersion: "" }), "Installed driver: 31.0.1")
        compare(Rules.driverLine("pl", { vendor: "intel" }), "Zainstalowany sterownik: —")
        compare(Rules.driverDateLine("en", { vendor: "nvidia", driverDate: "2024-01-10" }, 14),
                "Driver date: 2024-01-10 (1 year 2 mo old) — worth checking the vendor for a newer one.")
        compare(Rules.driverDateLine("en", { vendor: "other", driverDate: "2024-01-10" }, 14), "Driver date: 2024-01-10 (1 year 2 mo old)")
        compare(Rules.driverDateLine("pl", { vendor: "amd", driverDate: "2024-13-01" }, -1), "Data sterownika: 2024-13-01")
        compare(Rules.vendorPill("en", "other"), { text: "Other / virtual", tint: "textSecondary" })
        compare(Rules.vendorPill("en", "nvidia"), { text: "NVIDIA", tint: "neonCyan" })
        compare(Rules.vendorPill("pl", undefined).text, "Inna / wirtualna")
        compare(Rules.nvidiaAppLine("en", "C:\\Program Files\\NVIDIA Corporation\\NVIDIA App\\CEF\\NVIDIA App.exe", "11.0.1.163"),
                "Detected: NVIDIA App.exe • 11.0.1.163")
        compare(Rules.nvidiaAppLine("en", "", ""), "NVIDIA App / GeForce Experience was not found in a standard location.")
    }

    function test_pinTipText() {
        verify(Rules.pinTipText("en", "notPinned").indexOf("Click the button below") === 0)
        verify(Rules.pinTipText("en", "unknown").indexOf("Right-click") === 0)
        verify(Rules.pinTipText("pl", "unavailable").indexOf("Kliknij prawym") === 0)
    }
}
