.pragma library
.import "networkTests.js" as Net

// The input tools panel's decisions: the mouse polling-rate card's texts and tiles, and the
// reaction test's rounds, state machine and look. Texts in both languages, chosen by `lang`;
// colours as the names of the window's theme colours, except the reaction panel's fixed ones.

var roundsInSeries = 5
var minHumanMs = 100
var earlyPauseMs = 1200
var resultPauseMs = 900

var pick = Net.pick
var isNumber = Net.isNumber
var asMap = Net.asMap

function positive(v) {
    return isNumber(v) && v > 0
}

// Rounded to the nearest integer, halves upward.
function hz(value) {
    return positive(value) ? Math.floor(value + 0.5) + " Hz" : "N/A"
}

function ms(value) {
    return positive(value) ? Math.floor(value + 0.5) + " ms" : "N/A"
}

// ---- Mouse polling rate ----

function virtualOnly(mt) {
    return isNumber(mt.virtualReports) && mt.virtualReports > 20 && mt.samples === 0
}

function mouseHint(lang, mt) {
    mt = asMap(mt)
    if (mt.running === true) {
        if (mt.background === true)
            return pick(lang, "Pacefire nie jest na wierzchu. Windows ogranicza aplikacje w tle do około 125 raportów na sekundę, więc te odczyty są pomijane.",
                        "Pacefire is not in front. Windows limits background apps to about 125 reports per second, so these readings are skipped.")
        if (virtualOnly(mt))
            return pick(lang, "Ruch dociera bez fizycznej myszy (pulpit zdalny, maszyna wirtualna, tablet). Tutaj nie da się tego zmierzyć.",
                        "Movement arrives without a physical mouse (remote desktop, virtual machine, tablet). It cannot be measured here.")
        if (mt.ready !== true)
            return pick(lang, "Ruszaj dalej myszą, szybko i w kółko. Wynik pojawi się po około sekundzie ruchu.",
                        "Keep moving the mouse, fast and in circles. The result appears after about a second of movement.")
        return pick(lang, "Ruszaj dalej, aby doprecyzować wynik, albo zatrzymaj test.", "Keep moving to refine the result, or stop the test.")
    }
    if (mt.stopReason === "idle")
        return pick(lang, "Test zatrzymał się po 30 s bez ruchu.", "The test stopped after 30 s without movement.")
    if (mt.stopReason === "failed")
        return pick(lang, "Windows nie pozwolił włączyć odczytu Raw Input, więc pomiar nie jest możliwy.",
                    "Windows did not allow Raw Input to start, so nothing can be measured.")
    if (mt.ready === true)
        return pick(lang, "Pomiar zakończony.", "Measurement finished.")
    return pick(lang, "Kliknij Rozpocznij i szybko ruszaj myszą w kółko.", "Press Start and move the mouse quickly in circles.")
}

function mouseHintTint(mt) {
    mt = asMap(mt)
    if (mt.stopReason === "failed" || (mt.running === true && (mt.background === true || virtualOnly(mt))))
        return "warning"
    return "textSecondary"
}

function ratePill(lang, mt) {
    var rate = asMap(mt).rate
    return positive(rate) ? pick(lang, "Najbliższy standard: ", "Nearest standard: ") + rate + " Hz" : ""
}

function liveText(mt) {
    return hz(asMap(mt).live)
}

function liveTint(mt) {
    return positive(asMap(mt).live) ? "neonCyan" : "textMuted"
}

function nearestLine(lang, mt) {
    var rate = asMap(mt).liveRate
    return positive(rate) ? pick(lang, "najbliżej ", "closest to ") + rate + " Hz" : " "
}

function mouseTiles(lang, mt) {
    mt = asMap(mt)
    return [
        { label: pick(lang, "Średnio", "Average"), value: hz(mt.average) },
        { label: pick(lang, "Szczyt (okno 500 ms)", "Peak (500 ms window)"), value: hz(mt.peak) },
        { label: pick(lang, "Rozrzut odstępów", "Interval jitter"),
          value: mt.ready === true && isNumber(mt.jitter) && mt.jitter >= 0 ? mt.jitter.toFixed(2) + " ms" : "N/A" },
        { label: pick(lang, "Raporty", "Reports"), value: positive(mt.samples) ? String(Math.round(mt.samples)) : "N/A" }
    ]
}

function progressShown(mt) {
    mt = asMap(mt)
    return mt.running === true && mt.ready !== true
}

function progressFraction(mt) {
    var p = asMap(mt).progress
    return isNumber(p) ? Math.max(0, Math.min(1, p)) : 0
}

function gridColumns(width) {
    return width > 560 ? 4 : 2
}

// ---- Reaction test ----

// A wait of 1500 to 4000 ms from a uniform number in [0, 1).
function waitMs(random) {
    return 1500 + Math.floor(random * 2501)
}

function average(rounds) {
    if (!rounds || rounds.length === 0)
        return 0
    var sum = 0
    for (var i = 0; i < rounds.length; ++i)
        sum += rounds[i]
    return sum / rounds.length
}

function best(rounds) {
    if (!rounds || rounds.length === 0)
        return 0
    var b = rounds[0]
    for (var i = 1; i < rounds.length; ++i)
        b = Math.min(b, rounds[i])
    return b
}

// What a press on the panel does in `state`, pressed at pressMs on the clock that read goAt when
// the panel turned green: {action, time, rounds}. Actions: "begin" (a new series), "early" (the
// round repeats), "result" (a counted round, more to come), "done" (the fifth counted round),
// "none" (the press is ignored). `rounds` is a new list whenever a round was counted.
function press(state, rounds, pressMs, goAt) {
    switch (state) {
    case "idle":
    case "done":
        return { action: "begin", time: 0, rounds: [] }
    case "waiting":
        return { action: "early", time: 0, rounds: rounds }
    case "go": {
        var time = pressMs - goAt
        if (time < minHumanMs)
            return { action: "early", time: time, rounds: rounds }
        var counted = rounds.concat([time])
        return { action: counted.length >= roundsInSeries ? "done" : "result", time: time, rounds: counted }
    }
    }
    return { action: "none", time: 0, rounds: rounds }
}

// Whether stopping the test keeps what is on screen: only a finished series stays.
function keepsOnAbort(state) {
    return state === "done"
}

function roundPill(lang, state, roundCount) {
    if (state === "idle" || state === "done")
        return ""
    return pick(lang, "Runda ", "Round ") + Math.min(roundCount + 1, roundsInSeries) + " / " + roundsInSeries
}

function roundTile(rounds, i) {
    return rounds && rounds.length > i ? ms(rounds[i]) : "\u2026"
}

// The panel per state: fill and text colours are theme colour names, or fixed "#rrggbb" values.
function panelLook(lang, state, last, avg) {
    switch (state) {
    case "waiting":
        return { fill: "#8f2733", title: pick(lang, "Czekaj na zmianę koloru…", "Wait for the colour change…"), titleColor: "#ffffff", second: "", secondColor: "#ffffff" }
    case "go":
        return { fill: "neonGreen", title: pick(lang, "KLIKNIJ!", "CLICK!"), titleColor: "#07110c", second: "", secondColor: "#07110c" }
    case "early":
        return { fill: "warning", title: pick(lang, "Za wcześnie!", "Too early!"), titleColor: "#07110c",
                 second: pick(lang, "Ta runda się powtórzy.", "This round repeats."), secondColor: "#07110c" }
    case "result":
        return { fill: "bgCardAlt", title: Math.floor(last + 0.5) + " ms", titleColor: "textPrimary", second: "", secondColor: "textSecondary" }
    case "done":
        return { fill: "bgCardAlt", title: pick(lang, "Średnia: ", "Average: ") + Math.floor(avg + 0.5) + " ms", titleColor: "textPrimary",
                 second: pick(lang, "Kliknij, aby zagrać ponownie.", "Click to play again."), secondColor: "textSecondary" }
    }
    return { fill: "bgCardAlt", title: pick(lang, "Kliknij, aby zacząć", "Click to start"), titleColor: "textPrimary", second: "", secondColor: "textSecondary" }
}

function resultTiles(lang, rounds, bestMs, lastAverageMs) {
    return [
        { label: pick(lang, "Średnia", "Average"), value: ms(average(rounds)) },
        { label: pick(lang, "Najlepsza runda", "Best round"), value: ms(best(rounds)) },
        { label: pick(lang, "Rekord", "All-time best"), value: ms(bestMs) },
        { label: pick(lang, "Ostatnia średnia", "Last average"), value: ms(lastAverageMs) }
    ]
}

function canReset(bestMs, lastAverageMs) {
    return positive(bestMs) || positive(lastAverageMs)
}
