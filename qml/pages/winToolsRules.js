.pragma library

// The Windows tools page's decisions: the message of each status of the windowsTools service,
// the names of the settings it can undo, the tool catalogue of the Windows tab, the requests the
// confirmation dialog receives, the gaming rows' texts, the display lines, the download plan
// conversion and the driver age. The service's maps may lack any key or carry a value of another
// type, so every reader here checks what it gets; a missing number reads as "-".

function pick(lang, pl, en) {
    return lang === "pl" ? pl : en
}

function text(value) {
    return typeof value === "string" ? value : ""
}

// A list the service publishes arrives as a sequence, not always as a JavaScript array.
function list(value) {
    if (Array.isArray(value))
        return value
    if (value === null || typeof value !== "object" || typeof value.length !== "number")
        return []
    const copy = []
    for (let i = 0; i < value.length; ++i)
        copy.push(value[i])
    return copy
}

function map(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value) ? value : ({})
}

// A count or rate as the page writes it: a finite number not below 0, else "-".
function number(value) {
    const n = typeof value === "string" && value !== "" ? Number(value) : value
    return typeof n === "number" && isFinite(n) && n >= 0 ? String(n) : "-"
}

// ---- Status messages ----

// "%1" stands for the status detail, joined unchanged.
var statusRows = [
    // Task progress, refusals and general results
    ["busy", "Poczekaj na zakończenie bieżącego zadania.", "Wait for the current task to finish."],
    ["otherWork", "Najpierw zakończ grę lub inne trwające zadanie Pacefire.", "Finish the game or the other Pacefire task first."],
    ["gameActive", "Gra jest uruchomiona. Zmień odświeżanie po jej zamknięciu.", "A game is running. Change the refresh rate after closing it."],
    ["confirm", "Ta operacja wymaga potwierdzenia.", "This operation needs confirmation."],
    ["needsAdmin", "Uruchom Pacefire jako administrator, aby to wykonać.", "Run Pacefire as administrator to do this."],
    ["otherUser", "Pacefire działa z uprawnieniami innego konta, więc zmiana trafiłaby do tamtego profilu. Uruchom Pacefire normalnie.",
        "Pacefire runs with another account's rights, so the change would go to that profile. Start Pacefire normally."],
    ["loadFailed", "Nie można wczytać narzędzi Windows.", "Could not load the Windows tools."],
    ["startFailed", "Nie można uruchomić PowerShell.", "Could not start PowerShell."],
    ["timeout", "Przekroczono czas oczekiwania. Spróbuj ponownie później.", "Timed out. Try again later."],
    ["answerTooLarge", "Odpowiedź skryptu jest zbyt duża, by ją odczytać.", "The script's answer is too large to read."],
    ["openFailed", "Nie można otworzyć wybranej aplikacji lub strony. Sprawdź, czy jest zainstalowana.",
        "Could not open the selected app or page. Check that it is installed."],
    ["scan.done", "Sprawdzono komputer.", "PC checked."],
    // Graphics driver check and component store
    ["driver.wuOffers", "Windows Update oferuje aktualizację sterownika NVIDIA. Najnowszy Game Ready / Studio sprawdź w NVIDIA App.",
        "Windows Update offers an NVIDIA driver update. Check NVIDIA App for the newest Game Ready / Studio driver."],
    ["driver.wuNone", "Windows Update nie oferuje aktualizacji NVIDIA. To nie potwierdza najnowszego Game Ready / Studio — sprawdź kartę Sterowniki w NVIDIA App.",
        "Windows Update offers no NVIDIA update. That does not confirm the newest Game Ready / Studio driver — check the Drivers tab in NVIDIA App."],
    ["driver.noNvidia", "Nie wykryto karty NVIDIA.", "No NVIDIA graphics card was found."],
    ["driver.wuFailed", "Windows Update nie ukończył sprawdzania. Nie wiadomo, czy sterownik jest aktualny.",
        "Windows Update did not finish checking. Whether the driver is current is unknown."],
    ["components.done", "Windows zakończył czyszczenie zastąpionych składników. Nie użyto ResetBase.",
        "Windows finished removing superseded components. ResetBase was not used."],
    ["components.reboot", "Składniki oczyszczone. Windows wymaga ponownego uruchomienia.", "Components cleaned. Windows needs a restart."],
    ["components.dismError", "DISM zgłosił błąd: %1", "DISM reported an error: %1"],
    // Windows settings and apps
    ["onedriveOff.done", "Wyłączono autostart OneDrive (ten sam przełącznik co Ustawienia → Aplikacje → Uruchamianie) i zamknięto OneDrive. Pliki zostają; synchronizacja wznowi się po ręcznym uruchomieniu.",
        "OneDrive startup is off (the same switch as Settings → Apps → Startup) and OneDrive was closed. Files stay; sync resumes when you start it."],
    ["onedrive.notInstalled", "OneDrive nie uruchamia się automatycznie dla tego konta — nic nie zmieniono.",
        "OneDrive does not start automatically for this account — nothing changed."],
    ["onedriveUndo.done", "Przywrócono autostart OneDrive. Uruchom OneDrive z menu Start, aby wznowić synchronizację teraz.",
        "OneDrive startup restored. Start OneDrive from the Start menu to resume sync now."],
    ["classicMenu.done", "Zapisano klasyczne menu. Wyloguj się i zaloguj ponownie. Nowsze wydania Windows mogą ignorować tę nieoficjalną opcję.",
        "Classic menu saved. Sign out and back in. Newer Windows releases may ignore this unofficial option."],
    ["classicMenuUndo.done", "Przywrócono poprzednie menu. Wyloguj się i zaloguj ponownie.", "Previous menu restored. Sign out and back in."],
    ["taskbarLeft.done", "Ikony paska zadań są po lewej. Jeśli zmiana nie jest widoczna, wyloguj się i zaloguj ponownie.",
        "Taskbar icons are on the left. If you don't see it, sign out and back in."],
    ["taskbarLeftUndo.done", "Przywrócono poprzednie wyrównanie paska zadań.", "Previous taskbar alignment restored."],
    ["extensions.done", "Rozszerzenia plików są widoczne. Otwórz ponownie Eksplorator.", "File extensions are visible. Reopen File Explorer."],
    ["extensionsUndo.done", "Przywrócono poprzednie ustawienie rozszerzeń plików.", "Previous file extension setting restored."],
    ["xboxRemove.done", "Usunięto aplikację Xbox dla Twojego konta. Gry, zapisy i Gaming Services zostają. Ponowna instalacja: Microsoft Store.",
        "The Xbox app was removed for your account. Games, saves and Gaming Services remain. Reinstall it from the Microsoft Store."],
    ["gamebarRemove.done", "Usunięto Xbox Game Bar dla Twojego konta. Ponowna instalacja: Microsoft Store.",
        "Xbox Game Bar was removed for your account. Reinstall it from the Microsoft Store."],
    ["gamebar.hooksOnly", "Game Bar nie był zainstalowany. Wyłączono przechwytywanie gier, więc okienka „ms-gamingoverlay” nie powinny się pojawiać.",
        "Game Bar was not installed. Game capture is now off, so “ms-gamingoverlay” prompts should stop."],
    ["gamebarHooksUndo.done", "Przywrócono ustawienia przechwytywania Game Bar.", "Game Bar capture settings restored."],
    ["app.notInstalled", "Aplikacja nie jest zainstalowana — nic nie zmieniono.", "The app is not installed — nothing changed."],
    ["app.running", "Aplikacja jest uruchomiona. Zamknij ją i spróbuj ponownie.", "The app is running. Close it and try again."],
    ["app.removeFailed", "Windows nie usunął aplikacji. Zamknij ją i spróbuj ponownie.", "Windows did not remove the app. Close it and try again."],
    ["gameModeOn.done", "Włączono tryb gry Windows.", "Windows Game Mode is on."],
    ["gameModeUndo.done", "Przywrócono poprzednie ustawienie trybu gry.", "Previous Game Mode setting restored."],
    ["bgRecordOff.done", "Wyłączono nagrywanie w tle („Nagraj, co się stało”).", "Background recording (“Record what happened”) is off."],
    ["bgRecordUndo.done", "Przywrócono nagrywanie w tle.", "Background recording restored."],
    ["windowedOn.done", "Włączono optymalizacje gier w oknie. Działa po ponownym uruchomieniu gry.",
        "Optimizations for windowed games are on. They apply after restarting the game."],
    ["windowedUndo.done", "Przywrócono poprzednie ustawienie gier w oknie. Pozostałe ustawienia grafiki zostały bez zmian.",
        "Previous windowed games setting restored. Other graphics settings were left as they were."],
    ["alreadySet", "Już ustawione — nic nie zmieniono i nie zapisano kopii.", "Already set — nothing changed and no backup was written."],
    ["diskFull", "Nic nie zmieniono: dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać kopii ustawienia. Zwolnij miejsce na dysku i spróbuj ponownie.",
        "Nothing was changed: the disk holding %1 is full, so Pacefire could not save the backup of the setting. Free some space on the disk and try again."],
    ["registryFull", "Windows nie zapisał ustawienia: dysk %1 jest pełny, więc w rejestrze nie ma miejsca na zmianę. Zwolnij miejsce na dysku i spróbuj ponownie.",
        "Windows could not save the setting: the disk %1 is full, so its registry has no room for the change. Free some space on the disk and try again."],
    ["policyManaged", "Nagrywanie jest wyłączone przez zasady systemu (np. organizacji). Nic nie zmieniono.",
        "Recording is turned off by a system policy (e.g. your organization). Nothing changed."],
    ["win11Required", "Ta opcja jest przeznaczona dla Windows 11.", "This option is for Windows 11."],
    ["buildRequired", "Ta opcja wymaga Windows 11 22H2 lub nowszego.", "This option needs Windows 11 22H2 or newer."],
    // Undo
    ["undo.done", "cofnięto", "undone"],
    ["undo.noBackup", "Brak kopii tego ustawienia — Pacefire go nie zmieniał.", "No backup for this setting — Pacefire did not change it."],
    ["undo.conflict", "Ustawienie zmieniło się poza Pacefire. Nie nadpisano nowszej zmiany.",
        "The setting changed outside Pacefire. The newer change was not overwritten."],
    ["undo.alreadyOriginal", "Ustawienie ma już wartość sprzed zmiany Pacefire — niczego nie zmieniono, usunięto zbędną kopię.",
        "The setting already has its value from before Pacefire changed it — nothing changed, the backup was removed."],
    ["undo.mismatch", "Plik kopii nie pasuje do tego ustawienia — pominięto go.", "The backup file does not match this setting — skipped."],
    ["undo.damaged", "Plik kopii tego ustawienia był uszkodzony — odłożono go, a ustawienia nie zmieniono.",
        "The backup file of this setting was damaged — it was set aside and the setting was left as it is."],
    ["undo.partial", "Część zmian cofnięto. Szczegóły poniżej.", "Some changes were undone. Details below."],
    ["undo.failed", "Niczego nie cofnięto. Szczegóły poniżej.", "Nothing was undone. Details below."],
    ["undoAll.done", "Cofnięto wszystkie zapisane zmiany Pacefire.", "All saved Pacefire changes were undone."],
    // Display refresh rate
    ["display.confirm", "Ustawiono %1 Hz. Zachowaj, jeśli obraz jest poprawny.", "Set to %1 Hz. Keep it if the picture looks right."],
    ["display.kept", "Zachowano %1 Hz. Poprzednie odświeżanie możesz przywrócić przy tym ekranie.",
        "Kept %1 Hz. You can restore the previous rate next to this display."],
    ["display.keepFailed", "Windows nie zapisał %1 Hz na stałe — to odświeżanie działa do ponownego uruchomienia. Aby je zachować, ustaw je w Ustawieniach → Ekran → Zaawansowane.",
        "Windows did not save %1 Hz — this rate lasts until you restart. To keep it, set it in Settings → Display → Advanced display."],
    ["display.changed", "Tryb ekranu zmienił się poza Pacefire, więc niczego nie przywrócono ani nie nadpisano.",
        "The display mode changed outside Pacefire, so nothing was restored or overwritten."],
    ["display.reverted", "Przywrócono %1 Hz.", "Restored %1 Hz."],
    ["display.restored", "Przywrócono %1 Hz.", "Restored %1 Hz."],
    ["display.revertedAtStartup", "Ostatnia zmiana odświeżania nie została potwierdzona — przywrócono %1 Hz.",
        "The last refresh change was not confirmed — restored %1 Hz."],
    ["display.rejected", "Sterownik odrzucił %1 Hz. Nic nie zmieniono.", "The driver rejected %1 Hz. Nothing changed."],
    ["display.failed", "Windows nie zmienił odświeżania. Nic nie zmieniono.", "Windows did not change the refresh rate. Nothing changed."],
    ["display.alreadyMax", "Ekran działa już z najwyższym odświeżaniem.", "The display already runs at its highest refresh rate."],
    ["display.notFound", "Nie znaleziono tego ekranu lub kopii ustawienia. Odśwież listę.", "Display or saved setting not found. Refresh the list."],
    ["display.pending", "Najpierw zachowaj lub cofnij poprzednią zmianę.", "Keep or undo the previous change first."],
    ["display.journalFailed", "Nie można zapisać kopii ustawienia ekranu. Nic nie zmieniono.", "Could not save the display backup. Nothing changed."],
    ["display.diskFull", "Nic nie zmieniono: dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać kopii ustawienia ekranu. Zwolnij miejsce na dysku i spróbuj ponownie.",
        "Nothing was changed: the disk holding %1 is full, so Pacefire could not save the display backup. Free some space on the disk and try again."],
    ["display.revertFailed", "Nie udało się przywrócić %1 Hz. Zmień je w Ustawieniach → Ekran → Zaawansowane.",
        "Could not restore %1 Hz. Change it in Settings → Display → Advanced display."],
    // Taskbar pin
    ["pin.asking", "Windows pyta o potwierdzenie przypięcia. Odpowiedz w oknie systemu.",
        "Windows is asking you to confirm the pin. Answer in the system window."],
    ["pin.done", "Pacefire jest przypięty do paska zadań.", "Pacefire is pinned to the taskbar."],
    ["pin.already", "Pacefire jest już przypięty do paska zadań.", "Pacefire is already pinned to the taskbar."],
    ["pin.denied", "Nie przypięto: odrzucono prośbę albo Windows teraz na to nie pozwolił. Możesz przypiąć ręcznie prawym przyciskiem na ikonie.",
        "Not pinned: the request was declined or Windows does not allow it right now. You can pin it yourself by right-clicking the icon."],
    ["pin.noAnswer", "Windows nie odpowiedział w ciągu 2 minut. Jeśli okno potwierdzenia jest otwarte, nadal możesz odpowiedzieć.",
        "Windows did not answer within 2 minutes. If the confirmation window is open, you can still answer it."],
    ["pin.unavailable", "Ta wersja lub konfiguracja Windows nie przyjmuje próśb o przypięcie od Pacefire. Możesz przypiąć ręcznie prawym przyciskiem na ikonie.",
        "This Windows version or setup does not accept pin requests from Pacefire. You can pin it yourself by right-clicking the icon."],
    ["pin.failed", "Prośba o przypięcie nie powiodła się. Możesz przypiąć ręcznie prawym przyciskiem na ikonie.",
        "The pin request failed. You can pin it yourself by right-clicking the icon."]
]

var runningRows = {
    scan: ["Sprawdzanie komputera…", "Checking this PC…"],
    driverCheck: ["Pytanie Windows Update o sterowniki. To może potrwać do 3 minut.",
        "Asking Windows Update for drivers. This can take up to 3 minutes."],
    components: ["Windows usuwa zastąpione składniki. To może potrwać kilkanaście minut. Nie wyłączaj komputera.",
        "Windows is removing superseded components. This can take 15 minutes or more. Do not turn off the PC."],
    undoAll: ["Cofanie zmian Pacefire…", "Undoing Pacefire changes…"]
}

var statusTable = (function () {
    const table = {}
    for (let i = 0; i < statusRows.length; ++i)
        table[statusRows[i][0]] = statusRows[i]
    return table
})()

// The codes with a message of their own, "running" included.
function knownCodes() {
    return ["running"].concat(statusRows.map(function (row) { return row[0] }))
}

// The message of a status. kind is the service's current kind: it decides the text of a code
// without a message of its own.
function codeText(lang, code, detail, action, kind) {
    const detailText = text(detail)
    if (code === "running") {
        const row = runningRows.hasOwnProperty(action) ? runningRows[action] : ["Wprowadzanie zmiany…", "Applying the change…"]
        return pick(lang, row[0], row[1])
    }
    if (typeof code === "string" && statusTable.hasOwnProperty(code)) {
        const row = statusTable[code]
        return pick(lang, row[1], row[2]).split("%1").join(detailText)
    }
    if (kind === "error") {
        const message = pick(lang, "Nie ukończono zadania.", "The task did not finish.")
        return detailText !== "" ? message + "\n" + detailText : message
    }
    return pick(lang, "Gotowe.", "Done.")
}

var itemNames = {
    onedriveStartup: ["Autostart OneDrive", "OneDrive startup"],
    onedrive: ["Autostart OneDrive", "OneDrive startup"],
    classicMenu: ["Klasyczne menu kontekstowe", "Classic context menu"],
    taskbarLeft: ["Pasek zadań po lewej", "Left-aligned taskbar"],
    extensions: ["Rozszerzenia plików", "File extensions"],
    gamebarDvr: ["Game DVR (przechwytywanie gier)", "Game DVR (game capture)"],
    gamebarCapture: ["Nagrywanie aplikacji", "App capture"],
    gamebarNexus: ["Przycisk Xbox na padzie", "Controller Xbox button"],
    gameMode: ["Tryb gry", "Game Mode"],
    gameModeAllow: ["Tryb gry (zgoda systemu)", "Game Mode (system allow)"],
    bgRecord: ["Nagrywanie w tle", "Background recording"],
    windowed: ["Optymalizacje gier w oknie", "Windowed games optimizations"]
}

function itemName(lang, id) {
    if (typeof id !== "string" || !itemNames.hasOwnProperty(id))
        return ""
    return pick(lang, itemNames[id][0], itemNames[id][1])
}

// The look of a status banner by the service's kind.
function bannerTone(kind) {
    if (kind === "error")
        return { tint: "danger", icon: "warning" }
    if (kind === "progress")
        return { tint: "warning", icon: "clock" }
    if (kind === "info")
        return { tint: "neonCyan", icon: "info" }
    return { tint: "neonGreen", icon: "check" }
}

function bannerShows(code, action, actions) {
    return typeof code === "string" && code !== "" && list(actions).indexOf(action) >= 0
}

// One line per undone setting: "• name: result", green when the setting is back.
function itemLines(lang, items, kind) {
    return list(items).map(function (entry) {
        const item = map(entry)
        const id = text(item.id)
        const name = itemName(lang, id)
        return {
            text: "• " + (name !== "" ? name : id) + ": " + codeText(lang, text(item.code), "", "", kind),
            good: item.code === "undo.done" || item.code === "undo.alreadyOriginal"
        }
    })
}

// ---- Page frame ----

function has(backups, ids) {
    const held = list(backups)
    return list(ids).some(function (id) { return held.indexOf(id) >= 0 })
}

function hasVendor(gpus, vendor) {
    return list(gpus).some(function (gpu) { return map(gpu).vendor === vendor })
}

// Whether the page starts its one automatic scan now. attempted: the page already tried once,
// so a scan the service refused or could not start is not retried without end.
function firstScanDue(visible, attempted, busy) {
    return visible === true && attempted !== true && busy !== true
}

var tabs = [
    { icon: "gamepad", pl: "Gry", en: "Gaming" },
    { icon: "monitor", pl: "Windows", en: "Windows" },
    { icon: "download", pl: "Steam / Epic", en: "Steam / Epic" },
    { icon: "chip", pl: "GPU", en: "GPU" }
]

function pinTipText(lang, pinState) {
    if (pinState === "notPinned")
        return pick(lang, "Kliknij przycisk poniżej, a Windows poprosi o potwierdzenie. Możesz też kliknąć prawym przyciskiem ikonę Pacefire na pasku zadań (gdy program jest otwarty) i wybrać „Przypnij do paska zadań”.",
                    "Click the button below and Windows asks you to confirm. You can also right-click the Pacefire icon on the taskbar while the app is open and choose “Pin to taskbar”.")
    return pick(lang, "Kliknij prawym przyciskiem ikonę Pacefire na pasku zadań (gdy program jest otwarty) i wybierz „Przypnij do paska zadań”. Tam, gdzie Windows to obsługuje, Pacefire może też poprosić o przypięcie, a Windows zapyta o potwierdzenie.",
                "Right-click the Pacefire icon on the taskbar while the app is open and choose “Pin to taskbar”. Where Windows supports it, Pacefire can also request the pin, and Windows asks you to confirm.")
}

// ---- Confirmation requests ----

// The request as the dialog takes it, every key filled.
function normalizeRequest(lang, spec) {
    const s = map(spec)
    return {
        action: text(s.action),
        device: text(s.device),
        title: text(s.title),
        text: text(s.text),
        changes: list(s.changes).map(String),
        danger: !!s.danger,
        verb: text(s.verb) !== "" ? s.verb : pick(lang, "Zastosuj", "Apply"),
        option: text(s.option),
        optionAction: text(s.optionAction)
    }
}

// What accepting the dialog calls: { call: "applyBestRefresh", device } or { call: "run", action }.
function acceptCall(request, optionTicked) {
    const r = map(request)
    if (text(r.device) !== "")
        return { call: "applyBestRefresh", device: r.device }
    const useOption = text(r.option) !== "" && optionTicked !== true && text(r.optionAction) !== ""
    return { call: "run", action: useOption ? r.optionAction : text(r.action) }
}

function undoRequest(lang, action, title, ids, backups) {
    const held = list(backups)
    return {
        action: action,
        title: title,
        verb: pick(lang, "Cofnij", "Undo"),
        changes: list(ids).filter(function (id) { return held.indexOf(id) >= 0 })
                          .map(function (id) { return itemName(lang, id) }),
        text: pick(lang, "Przywrócić wartości zapisane przed zmianą w Pacefire? Ustawienie zmienione w międzyczasie poza Pacefire nie zostanie nadpisane.",
                   "Restore the values saved before Pacefire changed them? A setting changed outside Pacefire in the meantime is not overwritten.")
    }
}

// The display names of the saved backups, each once, in the order of the backups.
function undoAllNames(lang, backups) {
    const names = []
    list(backups).forEach(function (id) {
        const name = itemName(lang, id)
        if (name !== "" && names.indexOf(name) < 0)
            names.push(name)
    })
    return names
}

function undoAllRequest(lang, names) {
    return {
        action: "undoAll",
        title: pick(lang, "Cofnij wszystkie zmiany", "Undo all changes"),
        verb: pick(lang, "Cofnij wszystko", "Undo all"),
        changes: list(names),
        text: pick(lang, "Przywrócić wartości sprzed zmian Pacefire? Ustawienia zmienione w międzyczasie poza Pacefire zostaną pominięte i wymienione w wyniku.",
                   "Restore the values from before Pacefire changed them? Settings changed outside Pacefire in the meantime are skipped and listed in the result.")
    }
}

// ---- Windows tab: the tool catalogue ----

var catalogueIds = ["onedrive", "edge", "xbox", "gamebar", "classicMenu", "taskbarLeft", "extensions"]

function cardInfo(lang, id, state) {
    const st = map(state)
    const t = function (pl, en) { return pick(lang, pl, en) }
    const account = t("tylko Twoje konto", "your account only")
    switch (id) {
    case "onedrive":
        return {
            icon: "folder", title: "OneDrive", action: "onedriveOff", undo: "onedriveUndo", backups: ["onedriveStartup", "onedrive"],
            link: "startupApps", linkText: t("Aplikacje autostartu", "Startup apps"),
            desc: t("Wyłącz automatyczne uruchamianie OneDrive dla swojego konta — ten sam przełącznik co Ustawienia → Aplikacje → Uruchamianie.",
                    "Turn off OneDrive's automatic start for your account — the same switch as Settings → Apps → Startup."),
            more: t("Pliki zostają na dysku i w chmurze. Nowe zmiany nie będą synchronizowane, dopóki nie uruchomisz OneDrive ręcznie.",
                    "Files stay on disk and in the cloud. New changes do not sync until you start OneDrive yourself."),
            note: st.oneDriveRunning === undefined ? ""
                : st.oneDriveRunning === true ? t("OneDrive działa teraz.", "OneDrive is running now.")
                : t("OneDrive teraz nie działa.", "OneDrive is not running now."),
            applied: st.oneDriveAutostart === false,
            appliedText: t("Autostart wyłączony", "Startup off"),
            button: t("Wyłącz autostart", "Disable startup"),
            changes: ["HKCU\\…\\Explorer\\StartupApproved\\Run  OneDrive = " + t("wyłączony", "disabled"),
                      t("Zamknięcie OneDrive, jeśli działa", "Close OneDrive if it is running")]
        }
    case "edge":
        return {
            icon: "wifi", title: "Microsoft Edge", link: "edgeRemove", reinstall: "edgeInstall", reinstallAlways: true,
            linkText: t("Otwórz odinstalowanie", "Open uninstall settings"),
            desc: t("Otwórz Zainstalowane aplikacje, wyszukaj Microsoft Edge i wybierz Odinstaluj, jeśli Windows udostępnia tę opcję.",
                    "Open Installed apps, find Microsoft Edge and choose Uninstall if Windows offers it."),
            more: t("Dostępność zależy od regionu i wersji Windows. WebView2 zostaje — inne aplikacje go potrzebują.",
                    "Availability depends on the Windows version and region. WebView2 stays because other apps need it.")
        }
    case "xbox":
        return {
            icon: "gamepad", title: t("Aplikacja Xbox", "Xbox app"), action: "xboxRemove", danger: true, reinstall: "xboxInstall",
            installed: st.xboxInstalled,
            desc: t("Usuń aplikację Xbox tylko dla swojego konta. Gry, zapisy i Gaming Services zostają.",
                    "Remove the Xbox app for your account only. Games, saves and Gaming Services remain."),
            more: t("Stracisz jej bibliotekę i instalator gier. Tego nie cofa przycisk Cofnij — zainstalujesz ją ponownie z Microsoft Store.",
                    "You lose its library and game installer. Undo cannot bring it back — reinstall it from the Microsoft Store."),
            button: t("Usuń aplikację Xbox", "Remove Xbox app"),
            changes: ["Remove-AppxPackage Microsoft.GamingApp  (" + account + ")"]
        }
    case "gamebar":
        return {
            icon: "gamepad", title: "Xbox Game Bar", action: "gamebarRemove", undo: "gamebarHooksUndo",
            backups: ["gamebarDvr", "gamebarCapture", "gamebarNexus"], danger: true, reinstall: "gamebarInstall",
            optionAction: "gamebarRemoveOnly", installed: st.gamebarInstalled, hooks: st.captureHooks === true,
            desc: t("Usuń nakładkę Win+G, nagrywanie i widżety Game Bar dla swojego konta. Win+G przestanie działać.",
                    "Remove the Win+G overlay, capture tools and Game Bar widgets for your account. Win+G stops working."),
            more: t("Razem z usunięciem możesz wyłączyć przechwytywanie gier, żeby Windows nie pokazywał okienek „ms-gamingoverlay”. To ustawienie ma kopię i przycisk Cofnij.",
                    "Together with the removal you can turn off game capture, so Windows does not show “ms-gamingoverlay” prompts. That setting keeps a backup and an Undo button."),
            button: t("Usuń Game Bar", "Remove Game Bar"),
            changes: ["Remove-AppxPackage Microsoft.XboxGamingOverlay  (" + account + ")"],
            option: t("Wyłącz też przechwytywanie gier (Game DVR, nagrywanie, przycisk Xbox na padzie): GameConfigStore\\GameDVR_Enabled = 0, GameDVR\\AppCaptureEnabled = 0, GameBar\\UseNexusForGameBarEnabled = 0. Można cofnąć.",
                      "Also turn off game capture (Game DVR, recording, controller Xbox button): GameConfigStore\\GameDVR_Enabled = 0, GameDVR\\AppCaptureEnabled = 0, GameBar\\UseNexusForGameBarEnabled = 0. Can be undone.")
        }
    case "classicMenu":
        return {
            icon: "list", title: t("Klasyczne menu kontekstowe", "Classic context menu"), action: "classicMenu", undo: "classicMenuUndo",
            backups: ["classicMenu"], win11Only: true, applied: st.classicMenu === true,
            desc: t("Menu prawego przycisku w stylu Windows 10. Wymaga wylogowania.", "Windows 10-style right-click menu. Sign out afterwards."),
            more: t("To nieoficjalne ustawienie zgodności — nowsze wydania Windows mogą je ignorować. „Pokaż więcej opcji” zawsze zostaje.",
                    "This is an unofficial compatibility setting — newer Windows releases may ignore it. “Show more options” always remains."),
            appliedText: t("Włączone", "On"),
            button: t("Włącz klasyczne menu", "Enable classic menu"),
            changes: ["HKCU\\Software\\Classes\\CLSID\\{86ca1aa0-…}\\InprocServer32  (" + t("pusta wartość domyślna", "empty default value") + ")"]
        }
    case "taskbarLeft":
        return {
            icon: "tune", title: t("Pasek zadań po lewej", "Left-aligned taskbar"), action: "taskbarLeft", undo: "taskbarLeftUndo",
            backups: ["taskbarLeft"], win11Only: true, applied: st.taskbarLeft === true,
            desc: t("Przenieś ikony i Start na lewo, jak w Windows 10. Powłoka Windows nie jest podmieniana.",
                    "Move the icons and Start to the left, like Windows 10. The Windows shell is not replaced."),
            appliedText: t("Po lewej", "Left"),
            button: t("Wyrównaj do lewej", "Align left"),
            changes: ["HKCU\\…\\Explorer\\Advanced  TaskbarAl = 0"]
        }
    case "extensions":
        return {
            icon: "file", title: t("Rozszerzenia plików", "File extensions"), action: "extensions", undo: "extensionsUndo",
            backups: ["extensions"], applied: st.extensions === true,
            desc: t("Pokazuj pełne nazwy, np. gra.exe i dokument.pdf, żeby łatwiej rozpoznać typ pliku.",
                    "Show full names such as game.exe and document.pdf to spot file types."),
            appliedText: t("Widoczne", "Shown"),
            button: t("Pokaż rozszerzenia", "Show extensions"),
            changes: ["HKCU\\…\\Explorer\\Advanced  HideFileExt = 0"]
        }
    }
    return {}
}

function cardRequest(lang, info) {
    const i = map(info)
    const more = text(i.more)
    return {
        action: i.action,
        title: i.title,
        danger: !!i.danger,
        changes: list(i.changes),
        option: i.installed === false ? "" : text(i.option),
        optionAction: text(i.optionAction),
        verb: i.danger ? pick(lang, "Usuń", "Remove") : pick(lang, "Zastosuj", "Apply"),
        text: text(i.desc) + (more !== "" ? " " + more : "")
    }
}

function captureRequest(lang, title) {
    return {
        action: "gamebarRemove",
        title: title,
        text: pick(lang, "Game Bar nie jest zainstalowany, ale przechwytywanie gier jest włączone, co może wywoływać okienka „ms-gamingoverlay”. Wyłączyć je?",
                   "Game Bar is not installed, but game capture is on, which can cause “ms-gamingoverlay” prompts. Turn it off?"),
        changes: ["HKCU\\System\\GameConfigStore  GameDVR_Enabled = 0", "HKCU\\…\\GameDVR  AppCaptureEnabled = 0",
                  "HKCU\\Software\\Microsoft\\GameBar  UseNexusForGameBarEnabled = 0"]
    }
}

// Which buttons a tool card shows and whether apply may be clicked.
function cardButtons(id, info, changedByUs, busy) {
    const i = map(info)
    return {
        apply: text(i.action) !== "" && i.installed !== false,
        applyEnabled: i.applied !== true && busy !== true,
        capture: id === "gamebar" && i.installed === false && i.hooks === true,
        undo: text(i.undo) !== "" && changedByUs === true,
        link: text(i.link) !== "",
        reinstall: text(i.reinstall) !== "" && (i.reinstallAlways === true || i.installed === false)
    }
}

function cardBannerActions(id, info) {
    const i = map(info)
    return [text(i.action) || "-", text(i.undo) || "-", id === "gamebar" ? "gamebarRemoveOnly" : "-"]
}

// ---- Gaming tab ----

function onOff(lang, state, onText, offText) {
    if (state === "on")
        return onText
    if (state === "off")
        return offText
    if (state === "policyOff")
        return pick(lang, "Wyłączone (zasady)", "Off (policy)")
    if (state === "default")
        return pick(lang, "Nie ustawiono", "Not set")
    return "…"
}

var powerNames = {
    batterySaver: ["Oszczędzanie baterii", "Battery saver"],
    betterBattery: ["Najlepsza efektywność energetyczna", "Best power efficiency"],
    balanced: ["Zrównoważony", "Balanced"],
    highPerformance: ["Lepsza wydajność", "Better performance"],
    maxPerformance: ["Najlepsza wydajność", "Best performance"],
    gameMode: ["Tryb gry (zgłoszony przez Windows)", "Game Mode (reported by Windows)"],
    mixedReality: ["Rzeczywistość mieszana", "Mixed reality"]
}

function powerText(lang, mode) {
    if (typeof mode === "string" && powerNames.hasOwnProperty(mode))
        return pick(lang, powerNames[mode][0], powerNames[mode][1])
    return pick(lang, "Niedostępne", "Unavailable")
}

// The palette colour of the power mode's name.
function powerTone(mode) {
    if (mode === "batterySaver" || mode === "betterBattery")
        return "warning"
    if (mode === "unknown" || !powerNames.hasOwnProperty(mode))
        return "textMuted"
    return mode === "balanced" ? "textPrimary" : "neonGreen"
}

function powerNote(lang, mode) {
    if (mode === "batterySaver" || mode === "betterBattery")
        return pick(lang, "Ten tryb ogranicza wydajność w grach. Zmienisz go w Ustawieniach → Zasilanie.",
                    "This mode limits game performance. Change it in Settings → Power.")
    return pick(lang, "Tryb, którego Windows używa teraz (aktualizowany na bieżąco).", "The mode Windows uses right now (updated live).")
}

// An RTX 40 or 50 series card among the adapters: Frame Generation needs scheduling on.
function hagsNote(lang, hags, gpus) {
    const note = pick(lang, "Zmiana wymaga ponownego uruchomienia, dlatego Pacefire tylko pokazuje stan.",
                      "Changing it needs a restart, so Pacefire only shows the state.")
    const names = list(gpus).map(function (gpu) { return text(map(gpu).name) }).join(" ")
    if (hags !== "on" && /RTX\s*(40|50)/i.test(names))
        return note + pick(lang, " DLSS Frame Generation wymaga HAGS.", " DLSS Frame Generation requires HAGS.")
    return note
}

function gamingRequest(lang, action) {
    const t = function (pl, en) { return pick(lang, pl, en) }
    if (action === "gameModeOn")
        return { action: action, title: t("Tryb gry", "Game Mode"),
                 text: t("Włączyć tryb gry Windows dla Twojego konta?", "Turn on Windows Game Mode for your account?"),
                 changes: ["HKCU\\Software\\Microsoft\\GameBar  AutoGameModeEnabled = 1",
                           "HKCU\\Software\\Microsoft\\GameBar  AllowAutoGameMode = 1  " + t("(tylko jeśli było 0)", "(only if it was 0)")] }
    if (action === "bgRecordOff")
        return { action: action, title: t("Nagrywanie w tle", "Background recording"),
                 text: t("Wyłączyć nagrywanie w tle? Ręczne nagrywanie i zrzuty ekranu nadal działają.",
                         "Turn off background recording? Manual recording and screenshots keep working."),
                 changes: ["HKCU\\…\\CurrentVersion\\GameDVR  HistoricalCaptureEnabled = 0"] }
    if (action === "windowedOn")
        return { action: action, title: t("Optymalizacje gier w oknie", "Optimizations for windowed games"),
                 text: t("Włączyć optymalizacje gier w oknie? Zmieniana jest tylko ta jedna opcja; pozostałe ustawienia grafiki zostają.",
                         "Turn on optimizations for windowed games? Only this one option changes; other graphics settings stay."),
                 changes: ["HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences", "DirectXUserGlobalSettings: SwapEffectUpgradeEnable=1;"] }
    return {}
}

// ---- Displays ----

function displayName(lang, display) {
    const d = map(display)
    return text(d.name) + (d.primary === true ? pick(lang, "  • główny", "  • primary") : "")
}

function displayModeLine(lang, display) {
    const d = map(display)
    let line = number(d.width) + " × " + number(d.height) + " • " + number(d.hz) + " Hz"
    if (typeof d.maxHz === "number" && typeof d.hz === "number" && d.maxHz > d.hz && d.hz >= 0)
        line += pick(lang, "  (maks. ", "  (max ") + d.maxHz + " Hz)"
    return line
}

function displayPill(lang, display) {
    const d = map(display)
    if (d.canImprove === true)
        return { text: pick(lang, "Poniżej maksimum", "Below maximum"), tint: "warning" }
    if (d.batteryInfo === true)
        return { text: pick(lang, "Na baterii", "On battery"), tint: "neonCyan" }
    return { text: pick(lang, "Maksymalne odświeżanie", "Running at maximum"), tint: "neonGreen" }
}

function restoreHz(display) {
    const hz = map(display).restoreHz
    return typeof hz === "number" && isFinite(hz) && hz > 0 ? hz : 0
}

function refreshRequest(lang, display) {
    const d = map(display)
    return {
        device: text(d.device),
        title: pick(lang, "Odświeżanie ekranu", "Display refresh rate"),
        verb: pick(lang, "Zastosuj", "Apply"),
        text: pick(lang, "Windows najpierw sprawdzi tryb ze sterownikiem. Jeśli obraz zniknie lub będzie błędny, poprzednie odświeżanie wróci samo po 15 sekundach.",
                   "Windows first checks the mode with the driver. If the picture goes blank or looks wrong, the previous rate comes back by itself after 15 seconds."),
        changes: [text(d.name) + ": " + number(d.hz) + " Hz → " + number(d.maxHz) + " Hz  (" + number(d.width) + " × " + number(d.height) + ")",
                  pick(lang, "Bez potwierdzenia: powrót do ", "Without confirmation: back to ") + number(d.hz) + pick(lang, " Hz po 15 s", " Hz after 15 s"),
                  pick(lang, "Windows zapisze nowe odświeżanie dopiero po kliknięciu Zachowaj", "Windows saves the new rate only when you click Keep")]
    }
}

function countdownText(lang, trial, seconds) {
    const newHz = map(trial).newHz
    let line = pick(lang, "Zachować nowe odświeżanie", "Keep the new refresh rate")
    if (typeof newHz === "number" && isFinite(newHz) && newHz > 0)
        line += " (" + newHz + " Hz)"
    return line + pick(lang, "? Powrót za ", "? Reverting in ") + number(seconds) + " s"
}

// ---- Steam / Epic tab ----

function adapterLine(lang, adapter) {
    const a = map(adapter)
    return text(a.name) + ": " + text(a.link) + pick(lang, " (łącze lokalne)", " (local link)")
}

function diskLow(disk) {
    const free = map(disk).freeGB
    return typeof free === "number" && isFinite(free) && free >= 0 && free < 30
}

function diskLine(lang, disk) {
    const d = map(disk)
    return text(d.drive) + " — " + number(d.freeGB) + pick(lang, " GB wolnego miejsca", " GB free")
        + (diskLow(d) ? pick(lang, " (mało miejsca na nowe gry)", " (little room for new games)") : "")
}

// Megabits of the plan to megabytes per second, one decimal, halves rounding up.
function planConversion(lang, fieldText) {
    const digits = /^\d+/.exec(text(fieldText))
    const n = digits ? parseInt(digits[0], 10) : NaN
    const value = n > 0 ? (Math.round(n * 10 / 8) / 10).toFixed(1) : "—"
    return pick(lang, "Teoretyczne maksimum: ", "Theoretical maximum: ") + value
        + pick(lang, " MB/s przed narzutem sieci. To przeliczenie, nie pomiar.", " MB/s before network overhead. This is a conversion, not a measurement.")
}

// ---- GPU tab ----

// Whole average months (30.44 days) from the start of the given local day to now; -1 without a date.
function driverMonths(date, now) {
    const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text(date))
    if (!match)
        return -1
    const year = parseInt(match[1], 10), month = parseInt(match[2], 10) - 1, day = parseInt(match[3], 10)
    const start = new Date(year, month, day)
    if (isNaN(start.getTime()) || start.getFullYear() !== year || start.getMonth() !== month || start.getDate() !== day)
        return -1
    const reference = now instanceof Date ? now : new Date()
    const days = (reference.getTime() - start.getTime()) / 86400000
    return Math.max(0, Math.floor(days / 30.44))
}

function ageText(lang, months) {
    if (typeof months !== "number" || !(months >= 0))
        return ""
    if (months < 1)
        return pick(lang, "mniej niż miesiąc", "less than a month")
    if (months < 12)
        return months + pick(lang, " mies.", months === 1 ? " month" : " months")
    const y = Math.floor(months / 12), r = months % 12
    const years = lang === "pl" ? (y === 1 ? " rok" : y <= 4 ? " lata" : " lat") : (y === 1 ? " year" : " years")
    return y + years + (r !== 0 ? " " + r + pick(lang, " mies.", " mo") : "")
}

var vendorPills = {
    nvidia: { pl: "NVIDIA", en: "NVIDIA", tint: "neonCyan" },
    amd: { pl: "AMD", en: "AMD", tint: "neonCyan" },
    intel: { pl: "Intel", en: "Intel", tint: "neonCyan" }
}

function vendorPill(lang, vendor) {
    const row = vendorPills.hasOwnProperty(vendor) ? vendorPills[vendor] : { pl: "Inna / wirtualna", en: "Other / virtual", tint: "textSecondary" }
    return { text: pick(lang, row.pl, row.en), tint: row.tint }
}

function driverLine(lang, gpu) {
    const g = map(gpu)
    const driver = text(g.driver)
    const version = g.vendor === "nvidia" && text(g.geforceVersion) !== "" ? g.geforceVersion + " (" + driver + ")"
                  : driver !== "" ? driver : "—"
    return pick(lang, "Zainstalowany sterownik: ", "Installed driver: ") + version
}

function driverDateLine(lang, gpu, months) {
    const g = map(gpu)
    let line = pick(lang, "Data sterownika: ", "Driver date: ") + text(g.driverDate)
    if (months >= 0)
        line += " (" + ageText(lang, months) + pick(lang, " temu)", " old)")
    if (months >= 12 && g.vendor !== "other")
        line += pick(lang, " — warto sprawdzić nowszy u producenta.", " — worth checking the vendor for a newer one.")
    return line
}

function nvidiaAppLine(lang, path, version) {
    const p = text(path)
    if (p === "")
        return pick(lang, "Nie wykryto NVIDIA App / GeForce Experience w standardowej lokalizacji.",
                    "NVIDIA App / GeForce Experience was not found in a standard location.")
    return pick(lang, "Wykryto: ", "Detected: ") + p.substring(p.lastIndexOf("\\") + 1) + " • " + text(version)
}
