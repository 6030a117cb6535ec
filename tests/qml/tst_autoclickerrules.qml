import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/pages/autoClickerRules.js" as Rules

// The auto clicker page's decisions without a window: number formats, the status line, hint and
// their colours for every state and stop reason, the service's answer codes as messages, the
// texts of the click, position and profile cards, and what a press in the hot key capture box
// does. Malformed service maps give the generic texts, never "undefined" or "NaN".
TestCase {
    name: "AutoClickerRules"

    function test_fmtNumber_data() {
        return [
            { tag: "ten, one decimal", v: 10, d: 1, want: "10" },
            { tag: "twelve and a half", v: 12.5, d: 1, want: "12.5" },
            { tag: "a tenth", v: 0.1, d: 1, want: "0.1" },
            { tag: "rounded to one decimal", v: 14.0845, d: 1, want: "14.1" },
            { tag: "ninety", v: 90, d: 1, want: "90" },
            { tag: "half up, no decimals", v: 2.5, d: 0, want: "3" },
            { tag: "a text number", v: "7", d: 0, want: "7" },
            { tag: "not a number", v: "abc", d: 1, want: "0" },
            { tag: "missing", v: undefined, d: 1, want: "0" },
            { tag: "null", v: null, d: 0, want: "0" },
            { tag: "infinite", v: Infinity, d: 0, want: "0" }
        ]
    }

    function test_fmtNumber(data) {
        compare(Rules.fmtNumber(data.v, data.d), data.want)
    }

    function test_fmtElapsed_data() {
        return [
            { tag: "zero", ms: 0, want: "0:00" },
            { tag: "just under a minute", ms: 59999, want: "0:59" },
            { tag: "a minute", ms: 60000, want: "1:00" },
            { tag: "75 s", ms: 75000, want: "1:15" },
            { tag: "no roll-over into hours", ms: 3725000, want: "62:05" },
            { tag: "negative", ms: -5000, want: "0:00" },
            { tag: "missing", ms: undefined, want: "0:00" },
            { tag: "not a number", ms: "x", want: "0:00" }
        ]
    }

    function test_fmtElapsed(data) {
        compare(Rules.fmtElapsed(data.ms), data.want)
    }

    function test_counts_data() {
        return [
            { tag: "a count", v: 1234, want: "1234" },
            { tag: "missing", v: undefined, want: "0" },
            { tag: "zero", v: 0, want: "0" },
            { tag: "negative", v: -3, want: "-" },
            { tag: "not a number", v: "x", want: "-" },
            { tag: "a boolean", v: true, want: "-" }
        ]
    }

    function test_counts(data) {
        compare(Rules.count(data.v), data.want)
    }

    function test_statusText_data() {
        return [
            { tag: "running", st: { state: "running" }, pl: "Klika", en: "Clicking" },
            { tag: "other window", st: { state: "paused", pauseReason: "otherWindow" }, pl: "Wstrzymany: inne okno", en: "Paused: other window" },
            { tag: "mouse moving", st: { state: "paused", pauseReason: "mouseMoved" }, pl: "Wstrzymany: ruszasz myszą", en: "Paused: mouse moving" },
            { tag: "capturing", st: { state: "paused", pauseReason: "capturing" }, pl: "Wstrzymany: wybierasz punkt", en: "Paused: picking a point" },
            { tag: "pacefire in front", st: { state: "paused", pauseReason: "pacefire" }, pl: "Wstrzymany", en: "Paused" },
            { tag: "unknown pause", st: { state: "paused", pauseReason: 7 }, pl: "Wstrzymany", en: "Paused" },
            { tag: "armed", st: { state: "armed" }, pl: "Gotowy, naciśnij F6", en: "Ready, press F6" },
            { tag: "off", st: { state: "off" }, pl: "Wyłączony", en: "Off" },
            { tag: "unknown state", st: { state: "dancing" }, pl: "Wyłączony", en: "Off" },
            { tag: "empty map", st: {}, pl: "Wyłączony", en: "Off" },
            { tag: "no map", st: undefined, pl: "Wyłączony", en: "Off" }
        ]
    }

    function test_statusText(data) {
        compare(Rules.statusText(data.st, "F6", "pl"), data.pl)
        compare(Rules.statusText(data.st, "F6", "en"), data.en)
    }

    function test_tones_data() {
        return [
            { tag: "running", st: { state: "running" }, dot: "neonGreen", hint: "textSecondary" },
            { tag: "paused", st: { state: "paused", pauseReason: "pacefire" }, dot: "warning", hint: "warning" },
            { tag: "armed after clicks", st: { state: "armed", stopReason: "clicks" }, dot: "neonCyan", hint: "textSecondary" },
            { tag: "armed after failsafe", st: { state: "armed", stopReason: "failsafe" }, dot: "neonCyan", hint: "warning" },
            { tag: "off, hot key taken", st: { state: "off", stopReason: "hotkeyTaken" }, dot: "textMuted", hint: "warning" },
            { tag: "off, conflict", st: { state: "off", stopReason: "conflict" }, dot: "textMuted", hint: "warning" },
            { tag: "window closed", st: { state: "armed", stopReason: "windowClosed" }, dot: "neonCyan", hint: "textSecondary" },
            { tag: "nothing", st: undefined, dot: "textMuted", hint: "textSecondary" }
        ]
    }

    function test_tones(data) {
        compare(Rules.statusTone(data.st), data.dot)
        compare(Rules.hintTone(data.st), data.hint)
    }

    function test_statusHint_data() {
        return [
            { tag: "pacefire in front", st: { state: "paused", pauseReason: "pacefire" }, mode: "toggle",
              en: "Pacefire is in front or under the cursor, so nothing is clicked. Switch to your game or app." },
            { tag: "mouse moving", st: { state: "paused", pauseReason: "mouseMoved" }, mode: "toggle",
              en: "You are moving the mouse, so clicking waits. It resumes once the mouse rests for half a second. The top-left corner of the desktop stops the AutoClicker." },
            { tag: "other window, named", st: { state: "paused", pauseReason: "otherWindow", targetName: "game.exe" }, mode: "toggle",
              en: "Clicks only in the window of game.exe. Switch back to it.", pl: "Klika tylko w oknie game.exe. Wróć do niego." },
            { tag: "other window, unnamed", st: { state: "paused", pauseReason: "otherWindow", targetName: "" }, mode: "toggle",
              en: "Switch to the game window: the AutoClicker attaches to the window in front after a moment and clicks only there." },
            { tag: "capturing", st: { state: "paused", pauseReason: "capturing" }, mode: "hold",
              en: "Clicking waits while a point is being picked." },
            { tag: "running, hold", st: { state: "running" }, mode: "hold", en: "Release Mouse 4 to stop.", pl: "Puść Mysz 4, aby zatrzymać." },
            { tag: "running, toggle", st: { state: "running" }, mode: "toggle", en: "Press Mouse 4 again to stop.",
              pl: "Naciśnij Mysz 4 ponownie, aby zatrzymać." },
            { tag: "paused, other reason", st: { state: "paused", pauseReason: "x" }, mode: "toggle", en: "Press Mouse 4 again to stop." },
            { tag: "clicks", st: { state: "armed", stopReason: "clicks" }, mode: "toggle", en: "Stopped after the set number of clicks.",
              pl: "Zatrzymany po ustawionej liczbie kliknięć." },
            { tag: "time", st: { state: "armed", stopReason: "time" }, mode: "toggle", en: "Stopped after the set time." },
            { tag: "failsafe", st: { state: "armed", stopReason: "failsafe" }, mode: "toggle",
              en: "Emergency stop: cursor in the top-left corner of the desktop." },
            { tag: "window closed", st: { state: "armed", stopReason: "windowClosed" }, mode: "toggle",
              en: "Stopped: the game window it was clicking in was closed." },
            { tag: "offscreen", st: { state: "armed", stopReason: "offscreen" }, mode: "toggle",
              en: "The picked point cannot be reached now (that monitor is gone or the game keeps the cursor in another area). Pick the point again." },
            { tag: "blocked", st: { state: "armed", stopReason: "blocked" }, mode: "toggle",
              en: "Windows blocked the clicks (e.g. the lock screen or an administrator window)." },
            { tag: "elevated", st: { state: "armed", stopReason: "elevated" }, mode: "toggle",
              en: "The game runs as administrator, so Windows blocks the hot key state and the clicks from Pacefire. Restart Pacefire as administrator." },
            { tag: "hot key taken", st: { state: "off", stopReason: "hotkeyTaken" }, mode: "toggle",
              en: "The hot key Mouse 4 is taken by another app. Pick another one.", pl: "Skrót Mysz 4 zajmuje inna aplikacja. Wybierz inny." },
            { tag: "failed", st: { state: "off", stopReason: "failed" }, mode: "toggle", en: "The AutoClicker could not start." },
            { tag: "conflict", st: { state: "off", stopReason: "conflict" }, mode: "toggle",
              en: "The hot key is the same mouse button that would be clicked. Pick another hot key or button." },
            { tag: "armed by the user, hold", st: { state: "armed", stopReason: "user" }, mode: "hold", en: "Hold Mouse 4 in your game to click." },
            { tag: "armed, toggle", st: { state: "armed", stopReason: "" }, mode: "toggle",
              en: "Press Mouse 4 in your game to start and stop clicking.", pl: "Naciśnij Mysz 4 w grze, aby zacząć i zakończyć klikanie." },
            { tag: "armed, unknown stop", st: { state: "armed", stopReason: "meteor" }, mode: "toggle",
              en: "Press Mouse 4 in your game to start and stop clicking." },
            { tag: "off", st: { state: "off", stopReason: "" }, mode: "toggle",
              en: "Turn the AutoClicker on, then control it with the hot key in your game. It is off after every Pacefire start.",
              pl: "Włącz AutoClicker, a potem steruj nim skrótem w grze. Po każdym uruchomieniu Pacefire jest wyłączony." },
            { tag: "no map", st: undefined, mode: undefined,
              en: "Turn the AutoClicker on, then control it with the hot key in your game. It is off after every Pacefire start." }
        ]
    }

    function test_statusHint(data) {
        compare(Rules.statusHint(data.st, data.mode, Rules.hotkeyText("Mouse 4", "en"), "en"), data.en)
        if (data.pl !== undefined)
            compare(Rules.statusHint(data.st, data.mode, Rules.hotkeyText("Mouse 4", "pl"), "pl"), data.pl)
    }

    function test_hotkeyText() {
        compare(Rules.hotkeyText("Mouse 4", "pl"), "Mysz 4")
        compare(Rules.hotkeyText("Mouse 4", "en"), "Mouse 4")
        compare(Rules.hotkeyText("Ctrl + X", "pl"), "Ctrl + X")
        compare(Rules.hotkeyText(undefined, "pl"), "")
    }

    function test_restartOffer_data() {
        return [
            { tag: "elevated target", st: { targetElevated: true }, admin: false, want: true },
            { tag: "elevated stop", st: { stopReason: "elevated" }, admin: false, want: true },
            { tag: "already administrator", st: { targetElevated: true }, admin: true, want: false },
            { tag: "a text, not true", st: { targetElevated: "true" }, admin: false, want: false },
            { tag: "nothing elevated", st: { state: "running" }, admin: false, want: false }
        ]
    }

    function test_restartOffer(data) {
        compare(Rules.offersRestart(data.st, data.admin), data.want)
    }

    function test_messages_data() {
        return [
            { tag: "option conflict", fn: "optionMessage", code: "conflict",
              pl: "Skrót to ten sam przycisk myszy, który ma być klikany. Wybierz inny skrót albo inny przycisk.",
              en: "The hot key is the same mouse button that would be clicked. Pick another hot key or button." },
            { tag: "option invalid", fn: "optionMessage", code: "invalid", pl: "Nieprawidłowa wartość.", en: "Invalid value." },
            { tag: "option unknown", fn: "optionMessage", code: "unknown", pl: "", en: "" },
            { tag: "option empty", fn: "optionMessage", code: "", pl: "", en: "" },
            { tag: "hot key reserved", fn: "hotkeyMessage", code: "reserved", pl: "Windows rezerwuje F12, wybierz inny klawisz.",
              en: "Windows reserves F12, pick another key." },
            { tag: "hot key needs a modifier", fn: "hotkeyMessage", code: "needsModifier",
              pl: "Spacja, Tab, Enter i Backspace potrzebują Ctrl, Alt lub Shift, bo inaczej nie dałoby się ich używać w innych programach.",
              en: "Space, Tab, Enter and Backspace need Ctrl, Alt or Shift, otherwise other apps could not use them." },
            { tag: "hot key conflict", fn: "hotkeyMessage", code: "conflict",
              pl: "Ten przycisk myszy jest też klikany. Wybierz inny skrót albo inny klikany przycisk.",
              en: "This mouse button is also the clicked one. Pick another hot key or clicked button." },
            { tag: "hot key unsupported", fn: "hotkeyMessage", code: "unsupported",
              pl: "Tego klawisza nie można użyć. Spróbuj np. F6, F8, Ctrl + X albo Mysz 4/5.",
              en: "This key cannot be used. Try e.g. F6, F8, Ctrl + X or Mouse 4/5." },
            { tag: "mouse with modifier has no text", fn: "hotkeyMessage", code: "mouseWithModifier", pl: "", en: "" },
            { tag: "profiles full", fn: "profileMessage", code: "full", pl: "Masz już 20 profili. Usuń któryś, aby zapisać nowy.",
              en: "You already have 20 profiles. Delete one to save a new one." },
            { tag: "profile name invalid", fn: "profileMessage", code: "invalid", pl: "Podaj nazwę profilu.", en: "Enter a profile name." },
            { tag: "profile missing", fn: "profileMessage", code: "missing", pl: "", en: "" }
        ]
    }

    function test_messages(data) {
        compare(Rules[data.fn](data.code, "pl"), data.pl)
        compare(Rules[data.fn](data.code, "en"), data.en)
    }

    function test_errorForOnlyItsOwnKeys() {
        const click = ["button", "clickType", "rateMode", "cps", "intervalMs", "pressMs"]
        compare(Rules.errorFor(click, "button", "conflict", "en"),
                "The hot key is the same mouse button that would be clicked. Pick another hot key or button.")
        compare(Rules.errorFor(["position"], "button", "conflict", "en"), "")
        compare(Rules.errorFor(click, "button", "", "en"), "")
        compare(Rules.errorFor(click, "Button", "invalid", "en"), "")
        compare(Rules.errorFor(undefined, "button", "invalid", "en"), "")
    }

    function test_limitTexts_data() {
        return [
            { tag: "double", cfg: { limited: true, effectiveCps: 14.0845, clickType: "double" },
              pill: "max 14.1 CPS", note: "With this press duration and double clicks the rate is limited to 14.1 clicks per second.",
              notePl: "Przy tym czasie wciśnięcia i podwójnym kliknięciu tempo jest ograniczone do 14.1 kliknięć na sekundę." },
            { tag: "single", cfg: { limited: true, effectiveCps: 90, clickType: "single" },
              pill: "max 90 CPS", note: "With this press duration the rate is limited to 90 clicks per second." },
            { tag: "not limited", cfg: { limited: false, effectiveCps: 10 }, pill: "" },
            { tag: "missing fields", cfg: { limited: true }, pill: "max 0 CPS",
              note: "With this press duration the rate is limited to 0 clicks per second." }
        ]
    }

    function test_limitTexts(data) {
        compare(Rules.limitPill(data.cfg, "en"), data.pill)
        if (data.note !== undefined)
            compare(Rules.limitNote(data.cfg, "en"), data.note)
        if (data.notePl !== undefined) {
            compare(Rules.limitNote(data.cfg, "pl"), data.notePl)
            compare(Rules.limitPill(data.cfg, "pl"), "maks. 14.1 CPS")
        }
    }

    function test_presets() {
        compare(Rules.presets("cps"), [5, 10, 15, 20, 50])
        compare(Rules.presets("interval"), [1000, 500, 100, 50, 10])
        compare(Rules.presets(undefined), [5, 10, 15, 20, 50])
        compare(Rules.presetKey("interval"), "intervalMs")
        compare(Rules.presetKey("cps"), "cps")
    }

    function test_enteredNumber_data() {
        return [
            { tag: "comma", text: "12,5", want: 12.5 },
            { tag: "point", text: "10.0", want: 10 },
            { tag: "whole", text: "5000", want: 5000 },
            { tag: "empty", text: "", want: null },
            { tag: "lone point", text: ".", want: null },
            { tag: "lone comma", text: ",", want: null },
            { tag: "trailing comma", text: "7,", want: 7 }
        ]
    }

    function test_enteredNumber(data) {
        compare(Rules.enteredNumber(data.text), data.want)
    }

    function test_pointTexts() {
        compare(Rules.pickText("fixed", "", 0, "en"), "Pick a point (3 s)")
        compare(Rules.pickText("fixed", "fixed", 2, "en"), "Move the cursor\u2026 2")
        compare(Rules.pickText("sequence", "fixed", 2, "pl"), "Dodaj punkt (3 s)")
        compare(Rules.pickText("sequence", "sequence", 3, "pl"), "Najedź kursorem\u2026 3")
        compare(Rules.captureNote(1, "en"), "Put the cursor where the click should go, you may switch to the game. The position is taken in 1 s.")
        compare(Rules.fixedPointText({ hasFixedPoint: true, fixedX: 1920, fixedY: 540 }, "en"), "1920, 540")
        compare(Rules.fixedPointText({ hasFixedPoint: true, fixedX: -1280, fixedY: "x" }, "en"), "-1280, -")
        compare(Rules.fixedPointText({ hasFixedPoint: false, fixedX: 0, fixedY: 0 }, "pl"), "nie wybrano")
        compare(Rules.fixedPointText(undefined, "en"), "not picked")
        compare(Rules.pointText({ x: 3, y: 4 }), "3, 4")
        compare(Rules.pointText({}), "-, -")
        compare(Rules.points({ points: "many" }), [])
    }

    function test_canAddPoint() {
        const twenty = []
        for (let i = 0; i < 20; ++i)
            twenty.push({ x: i, y: i })
        verify(Rules.canAddPoint({ points: [] }, ""))
        verify(Rules.canAddPoint({}, ""))
        verify(!Rules.canAddPoint({ points: [] }, "fixed"))
        verify(!Rules.canAddPoint({ points: twenty }, ""))
        verify(Rules.canAddPoint({ points: twenty.slice(1) }, ""))
    }

    function test_canSaveProfile() {
        verify(!Rules.canSaveProfile(""))
        verify(!Rules.canSaveProfile("   "))
        verify(Rules.canSaveProfile("  a "))
    }

    function test_captureKey_data() {
        return [
            { tag: "closed box", key: Qt.Key_F8, capturing: false, visible: true, want: "pass" },
            { tag: "hidden box", key: Qt.Key_F8, capturing: true, visible: false, want: "pass" },
            { tag: "escape", key: Qt.Key_Escape, capturing: true, visible: true, want: "cancel" },
            { tag: "shift alone", key: Qt.Key_Shift, capturing: true, visible: true, want: "wait" },
            { tag: "ctrl alone", key: Qt.Key_Control, capturing: true, visible: true, want: "wait" },
            { tag: "alt alone", key: Qt.Key_Alt, capturing: true, visible: true, want: "wait" },
            { tag: "meta alone", key: Qt.Key_Meta, capturing: true, visible: true, want: "wait" },
            { tag: "altgr alone", key: Qt.Key_AltGr, capturing: true, visible: true, want: "wait" },
            { tag: "a key", key: Qt.Key_X, capturing: true, visible: true, want: "try" },
            { tag: "F12 goes to the service", key: Qt.Key_F12, capturing: true, visible: true, want: "try" }
        ]
    }

    function test_captureKey(data) {
        compare(Rules.captureKeyAction(data.key, data.capturing, data.visible), data.want)
    }

    function test_captureMouse() {
        compare(Rules.captureMouseAction(Qt.LeftButton), "focus")
        compare(Rules.captureMouseAction(Qt.RightButton), "focus")
        compare(Rules.captureMouseAction(Qt.MiddleButton), "try")
        compare(Rules.captureMouseAction(Qt.BackButton), "try")
        compare(Rules.captureMouseAction(Qt.ForwardButton), "try")
    }

    // A refused key keeps the box open with its reason; a taken key closes it.
    function test_afterHotkeyAnswer() {
        compare(Rules.afterHotkeyAnswer(""), { capturing: false, hotkeyError: "" })
        compare(Rules.afterHotkeyAnswer("reserved"), { capturing: true, hotkeyError: "reserved" })
        compare(Rules.afterHotkeyAnswer("mouseWithModifier"), { capturing: true, hotkeyError: "mouseWithModifier" })
        compare(Rules.afterHotkeyAnswer(undefined), { capturing: false, hotkeyError: "" })
    }
}
