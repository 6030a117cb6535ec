.pragma library

// The auto clicker page's decisions: its texts in both languages (the page writes its texts as
// Polish and English pairs rather than catalogue keys), number formats, the status line and hint,
// the service's answer codes as messages, and what a key or mouse press in the hot key capture box
// does. Every function takes the service's maps as they come: a missing or malformed field gives
// the generic text, never "undefined" or "NaN".

function t(lang, pl, en) {
    return lang === "pl" ? pl : en
}

function field(map, key) {
    return map && typeof map === "object" ? map[key] : undefined
}

function word(map, key) {
    const value = field(map, key)
    return typeof value === "string" ? value : ""
}

// The hot key label as the page shows it: Polish calls the mouse "Mysz".
function hotkeyText(label, lang) {
    const text = label === undefined || label === null ? "" : String(label)
    return lang === "pl" ? text.replace("Mouse", "Mysz") : text
}

// A short decimal: at most `decimals` digits after the point and no trailing zeros; "0" for
// anything that is not a finite number.
function fmtNumber(v, decimals) {
    const n = Number(v)
    if (v === null || v === undefined || v === "" || !isFinite(n))
        return "0"
    if (decimals > 0) {
        let text = n.toFixed(decimals)
        if (text.indexOf(".") >= 0)
            text = text.replace(/0+$/, "").replace(/\.$/, "")
        return text === "-0" ? "0" : text
    }
    return String(Math.floor(n + 0.5))
}

// Minutes and seconds; minutes never roll over into hours.
function fmtElapsed(ms) {
    const n = Number(ms)
    const s = Math.floor(Math.max(0, isFinite(n) ? n : 0) / 1000)
    const r = s % 60
    return Math.floor(s / 60) + ":" + (r < 10 ? "0" : "") + r
}

// A count of clicks: "0" when missing, "-" when it cannot be a count.
function count(v) {
    if (v === undefined || v === null)
        return "0"
    const n = Number(v)
    if (typeof v === "boolean" || !isFinite(n) || n < 0)
        return "-"
    return String(Math.round(n))
}

function coordinate(v) {
    const n = Number(v)
    return v === null || v === undefined || v === "" || typeof v === "boolean" || !isFinite(n) ? "-" : String(Math.round(n))
}

function pointText(point) {
    return coordinate(field(point, "x")) + ", " + coordinate(field(point, "y"))
}

function points(cfg) {
    const list = field(cfg, "points")
    return Array.isArray(list) ? list : []
}

// The status line for the status map `st`, with the hot key label already in the page's language.
function statusText(st, key, lang) {
    const state = word(st, "state")
    if (state === "running")
        return t(lang, "Klika", "Clicking")
    if (state === "paused") {
        switch (word(st, "pauseReason")) {
        case "otherWindow": return t(lang, "Wstrzymany: inne okno", "Paused: other window")
        case "mouseMoved": return t(lang, "Wstrzymany: ruszasz myszą", "Paused: mouse moving")
        case "capturing": return t(lang, "Wstrzymany: wybierasz punkt", "Paused: picking a point")
        default: return t(lang, "Wstrzymany", "Paused")
        }
    }
    if (state === "armed")
        return t(lang, "Gotowy, naciśnij ", "Ready, press ") + key
    return t(lang, "Wyłączony", "Off")
}

// Which theme colour the status dot and line take.
function statusTone(st) {
    switch (word(st, "state")) {
    case "running": return "neonGreen"
    case "paused": return "warning"
    case "armed": return "neonCyan"
    default: return "textMuted"
    }
}

const warningStops = ["failsafe", "blocked", "hotkeyTaken", "elevated", "offscreen", "failed", "conflict"]

// Which theme colour the hint line takes: the warning colour for a fault or a pause.
function hintTone(st) {
    return warningStops.indexOf(word(st, "stopReason")) >= 0 || word(st, "state") === "paused" ? "warning" : "textSecondary"
}

function optionMessage(code, lang) {
    if (code === "conflict")
        return t(lang, "Skrót to ten sam przycisk myszy, który ma być klikany. Wybierz inny skrót albo inny przycisk.",
                 "The hot key is the same mouse button that would be clicked. Pick another hot key or button.")
    if (code === "invalid")
        return t(lang, "Nieprawidłowa wartość.", "Invalid value.")
    return ""
}

// The message a card shows for the last change: only when the change was one of its keys.
function errorFor(keys, optionKey, optionError, lang) {
    return Array.isArray(keys) && keys.indexOf(optionKey) >= 0 ? optionMessage(optionError, lang) : ""
}

function hotkeyMessage(code, lang) {
    switch (code) {
    case "reserved":
        return t(lang, "Windows rezerwuje F12, wybierz inny klawisz.", "Windows reserves F12, pick another key.")
    case "needsModifier":
        return t(lang, "Spacja, Tab, Enter i Backspace potrzebują Ctrl, Alt lub Shift, bo inaczej nie dałoby się ich używać w innych programach.",
                 "Space, Tab, Enter and Backspace need Ctrl, Alt or Shift, otherwise other apps could not use them.")
    case "conflict":
        return t(lang, "Ten przycisk myszy jest też klikany. Wybierz inny skrót albo inny klikany przycisk.",
                 "This mouse button is also the clicked one. Pick another hot key or clicked button.")
    case "unsupported":
        return t(lang, "Tego klawisza nie można użyć. Spróbuj np. F6, F8, Ctrl + X albo Mysz 4/5.",
                 "This key cannot be used. Try e.g. F6, F8, Ctrl + X or Mouse 4/5.")
    default:
        return ""
    }
}

// The hint under the status line: what the user can do next, or why clicking stopped.
function statusHint(st, mode, key, lang) {
    const state = word(st, "state")
    const reason = word(st, "pauseReason")
    if (state === "paused") {
        if (reason === "pacefire")
            return t(lang, "Pacefire jest na wierzchu albo pod kursorem, więc nic nie jest klikane. Przejdź do gry lub programu.",
                     "Pacefire is in front or under the cursor, so nothing is clicked. Switch to your game or app.")
        if (reason === "mouseMoved")
            return t(lang, "Przesuwasz mysz, więc klikanie czeka. Wróci, gdy mysz zatrzyma się na pół sekundy. Lewy górny róg pulpitu zatrzymuje AutoClicker.",
                     "You are moving the mouse, so clicking waits. It resumes once the mouse rests for half a second. The top-left corner of the desktop stops the AutoClicker.")
        if (reason === "otherWindow") {
            const target = word(st, "targetName")
            if (target !== "")
                return t(lang, "Klika tylko w oknie ", "Clicks only in the window of ") + target + t(lang, ". Wróć do niego.", ". Switch back to it.")
            return t(lang, "Przejdź do okna gry: AutoClicker przypnie się do okna na wierzchu po chwili i będzie klikał tylko w nim.",
                     "Switch to the game window: the AutoClicker attaches to the window in front after a moment and clicks only there.")
        }
        if (reason === "capturing")
            return t(lang, "Na czas wybierania punktu klikanie czeka.", "Clicking waits while a point is being picked.")
    }
    if (state === "running" || state === "paused") {
        if (mode === "hold")
            return t(lang, "Puść ", "Release ") + key + t(lang, ", aby zatrzymać.", " to stop.")
        return t(lang, "Naciśnij ", "Press ") + key + t(lang, " ponownie, aby zatrzymać.", " again to stop.")
    }
    switch (word(st, "stopReason")) {
    case "clicks":
        return t(lang, "Zatrzymany po ustawionej liczbie kliknięć.", "Stopped after the set number of clicks.")
    case "time":
        return t(lang, "Zatrzymany po ustawionym czasie.", "Stopped after the set time.")
    case "failsafe":
        return t(lang, "Zatrzymany awaryjnie: kursor w lewym górnym rogu pulpitu.", "Emergency stop: cursor in the top-left corner of the desktop.")
    case "windowClosed":
        return t(lang, "Zatrzymany: okno gry, w którym klikał, zostało zamknięte.", "Stopped: the game window it was clicking in was closed.")
    case "offscreen":
        return t(lang, "Wybrany punkt jest teraz nieosiągalny (nie ma tego monitora albo gra trzyma kursor w innym obszarze). Wybierz punkt ponownie.",
                 "The picked point cannot be reached now (that monitor is gone or the game keeps the cursor in another area). Pick the point again.")
    case "blocked":
        return t(lang, "Windows zablokował kliknięcia (np. ekran blokady lub okno administratora).",
                 "Windows blocked the clicks (e.g. the lock screen or an administrator window).")
    case "elevated":
        return t(lang, "Gra działa jako administrator, więc Windows blokuje odczyt skrótu i kliknięcia z Pacefire. Uruchom Pacefire jako administrator.",
                 "The game runs as administrator, so Windows blocks the hot key state and the clicks from Pacefire. Restart Pacefire as administrator.")
    case "hotkeyTaken":
        return t(lang, "Skrót ", "The hot key ") + key + t(lang, " zajmuje inna aplikacja. Wybierz inny.", " is taken by another app. Pick another one.")
    case "failed":
        return t(lang, "Nie udało się uruchomić AutoClickera.", "The AutoClicker could not start.")
    case "conflict":
        return optionMessage("conflict", lang)
    }
    if (state === "armed") {
        if (mode === "hold")
            return t(lang, "Przytrzymaj ", "Hold ") + key + t(lang, " w grze, aby klikać.", " in your game to click.")
        return t(lang, "Naciśnij ", "Press ") + key + t(lang, " w grze, aby zacząć i zakończyć klikanie.", " in your game to start and stop clicking.")
    }
    return t(lang, "Włącz AutoClicker, a potem steruj nim skrótem w grze. Po każdym uruchomieniu Pacefire jest wyłączony.",
             "Turn the AutoClicker on, then control it with the hot key in your game. It is off after every Pacefire start.")
}

// The restart box: the window being clicked runs as administrator and this program does not.
function offersRestart(st, isAdmin) {
    return (field(st, "targetElevated") === true || word(st, "stopReason") === "elevated") && !isAdmin
}

// Clicks per second while clicking, else an em dash.
function liveRate(st) {
    return word(st, "state") === "running" ? fmtNumber(field(st, "cps"), 1) : "\u2014"
}

function limitPill(cfg, lang) {
    return field(cfg, "limited") === true ? t(lang, "maks. ", "max ") + fmtNumber(field(cfg, "effectiveCps"), 1) + " CPS" : ""
}

function limitNote(cfg, lang) {
    return t(lang, "Przy tym czasie wciśnięcia", "With this press duration")
        + (word(cfg, "clickType") === "double" ? t(lang, " i podwójnym kliknięciu", " and double clicks") : "")
        + t(lang, " tempo jest ograniczone do ", " the rate is limited to ")
        + fmtNumber(field(cfg, "effectiveCps"), 1)
        + t(lang, " kliknięć na sekundę.", " clicks per second.")
}

function presets(rateMode) {
    return rateMode === "interval" ? [1000, 500, 100, 50, 10] : [5, 10, 15, 20, 50]
}

function presetKey(rateMode) {
    return rateMode === "interval" ? "intervalMs" : "cps"
}

// The number a field's finished text sends, or null when it sends nothing.
function enteredNumber(text) {
    const s = String(text === undefined || text === null ? "" : text).replace(",", ".")
    if (s === "")
        return null
    const n = Number(s)
    return isFinite(n) && s !== "." ? n : null
}

// The text of a pick button: the countdown while its own capture runs.
function pickText(target, captureTarget, countdown, lang) {
    if (captureTarget === target)
        return t(lang, "Najedź kursorem\u2026 ", "Move the cursor\u2026 ") + fmtNumber(countdown, 0)
    return target === "fixed" ? t(lang, "Wybierz punkt (3 s)", "Pick a point (3 s)") : t(lang, "Dodaj punkt (3 s)", "Add a point (3 s)")
}

function captureNote(countdown, lang) {
    return t(lang, "Ustaw kursor w miejscu kliknięcia, możesz przejść do gry. Pozycja zostanie zapisana za ",
             "Put the cursor where the click should go, you may switch to the game. The position is taken in ")
        + fmtNumber(countdown, 0) + " s."
}

function fixedPointText(cfg, lang) {
    if (field(cfg, "hasFixedPoint") === true)
        return coordinate(field(cfg, "fixedX")) + ", " + coordinate(field(cfg, "fixedY"))
    return t(lang, "nie wybrano", "not picked")
}

function canAddPoint(cfg, captureTarget) {
    return (captureTarget === "" || captureTarget === undefined || captureTarget === null) && points(cfg).length < 20
}

function profileMessage(code, lang) {
    if (code === "full")
        return t(lang, "Masz już 20 profili. Usuń któryś, aby zapisać nowy.", "You already have 20 profiles. Delete one to save a new one.")
    if (code === "invalid")
        return t(lang, "Podaj nazwę profilu.", "Enter a profile name.")
    return ""
}

function canSaveProfile(text) {
    return String(text === undefined || text === null ? "" : text).trim() !== ""
}

// Qt key codes of the modifiers alone: Shift, Control, Meta, Alt, AltGr.
const modifierKeys = [0x01000020, 0x01000021, 0x01000022, 0x01000023, 0x01001103]
const escapeKey = 0x01000000

// What a key press in the capture box does: "pass" (the box is closed: the key goes on),
// "cancel" (Escape: the box closes, the hot key stays), "wait" (a modifier alone: the main key
// follows) or "try" (hand the key to the service).
function captureKeyAction(key, capturing, boxVisible) {
    if (!capturing || !boxVisible)
        return "pass"
    if (key === escapeKey)
        return "cancel"
    if (modifierKeys.indexOf(key) >= 0)
        return "wait"
    return "try"
}

// What a mouse press in the capture box does: the left and right buttons only focus the box.
function captureMouseAction(button) {
    return button === 1 || button === 2 ? "focus" : "try"
}

// The page state after the service answered a hot key attempt: a refused key keeps the box open
// with its reason; the old hot key stays in force, as the service stored nothing.
function afterHotkeyAnswer(answer) {
    const code = answer === undefined || answer === null ? "" : String(answer)
    return { capturing: code !== "", hotkeyError: code }
}
