.pragma library

// The advanced optimization page's decisions: which steps apply and how many are safe and risky,
// the run controls by phase, each step card's look by status and risk, and the confirmation's
// two modes. Colours are named by their window token; the page resolves them.

// A step applies unless its entry says strictly false; a missing value counts as applicable.
function stepApplies(row) {
    return !row || row.applicable !== false
}

function isSafe(row) {
    return !!row && row.risk === "low"
}

// Counts over the model's rows (a function from index to row, and the number of rows).
function counts(rowAt, count) {
    let applicable = 0
    let safe = 0
    for (let i = 0; i < count; ++i) {
        const row = rowAt(i)
        if (!stepApplies(row))
            continue
        ++applicable
        if (isSafe(row))
            ++safe
    }
    return { applicable: applicable, safe: safe, risky: applicable - safe }
}

// The start button by phase: D done, A applicable, P preflight, R running.
function startLook(done, applicable, preflight, running) {
    const finished = done >= applicable
    return {
        icon: running || preflight ? "speed" : (finished ? "undo" : "rocket"),
        labelKey: preflight ? "adv.preflight" : (running ? "opt.working" : (finished ? "opt.restart" : "opt.start")),
        opacity: running ? 0.7 : 1,
        spins: running || preflight
    }
}

function startEnabled(running, preflight, undoWorking, quickOptimizing) {
    return !running && !preflight && !undoWorking && quickOptimizing !== true
}

function undoLook(canUndo, undoWorking, quickOptimizing) {
    return {
        visible: canUndo === true || undoWorking === true,
        opacity: canUndo === true ? 1 : 0.6,
        labelKey: undoWorking === true ? "opt.undoing" : "adv.undo",
        enabled: canUndo === true && quickOptimizing !== true
    }
}

function doneText(done, applicable) {
    return String(done) + "/" + String(applicable)
}

function progress(done, applicable) {
    return applicable > 0 ? Math.min(1, done / applicable) : 0
}

// A step's status: "na" for a step that does not apply, else its entry in the status map, with
// a missing or empty entry pending.
function stepStatus(applies, statusMap, index) {
    if (!applies)
        return "na"
    const value = statusMap ? statusMap[String(index)] : undefined
    return typeof value === "string" && value !== "" ? value : "pending"
}

function riskLook(risk) {
    if (risk === "high")
        return { colour: "danger", badgeKey: "opt.riskHigh" }
    if (risk === "medium")
        return { colour: "warning", badgeKey: "opt.riskMedium" }
    return { colour: "neonGreen", badgeKey: "opt.riskLow" }
}

// A step card's look by status. Colours are [token, alpha] pairs (null: transparent); "risk"
// stands for the card's risk colour. A status outside the five is drawn like "pending", except
// that its pill has no border.
function statusLook(status, hovered) {
    const done = status === "done"
    const working = status === "working"
    const calm = !done && !working
    let pillKey = "lbl.pending"
    let pillInk = "textMuted"
    if (done) {
        pillKey = "opt.finished"
        pillInk = "neonCyan"
    } else if (working) {
        pillKey = "opt.inProgress"
        pillInk = "neonCyan"
    } else if (status === "error") {
        pillKey = "opt.failed"
        pillInk = "danger"
    } else if (status === "na") {
        pillKey = "adv.na"
        pillInk = "textSecondary"
    }
    let border = ["borderSubtle", 1]
    if (working)
        border = ["neonCyan", 1]
    else if (status === "error")
        border = ["danger", 0.5]
    else if (done)
        border = ["neonCyan", 0.35]
    else if (hovered)
        border = ["risk", 0.4]
    return {
        fill: done || working ? ["neonCyan", 0.06] : (hovered ? ["bgCardHover", 1] : ["bgCard", 1]),
        border: border,
        opacity: status === "na" ? 0.75 : 1,
        tile: calm ? ["bgElevated", 1] : ["neonCyan", 0.18],
        iconTint: calm ? "textSecondary" : "neonCyan",
        useCheck: done,
        pill: calm ? null : ["neonCyan", 0.15],
        pillBorder: status === "pending" ? 1 : 0,
        pillKey: pillKey,
        pillInk: pillInk,
        noteInk: status === "na" ? "textSecondary" : "textMuted",
        outline: working
    }
}

// The confirmation by mode.
function confirmLook(mode) {
    const undo = mode === "undo"
    return {
        titleKey: undo ? "adv.undoTitle" : "adv.confirmTitle",
        descKey: undo ? "adv.undoDesc" : "adv.confirmDesc",
        showSteps: mode === "apply",
        border: undo ? "borderActive" : "warning",
        okFill: undo ? "bgElevated" : "warning",
        okBorder: undo ? 1 : 0,
        okKey: undo ? "adv.undo" : "adv.confirmBtn",
        okInk: undo ? "textPrimary" : null
    }
}

function confirmBoxWidth(overlayWidth) {
    return Math.min(580, overlayWidth - 48)
}

function confirmBoxHeight(overlayHeight, contentHeight) {
    return Math.min(overlayHeight - 48, contentHeight + 40)
}
