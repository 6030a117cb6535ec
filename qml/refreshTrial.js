.pragma library

// The texts of the display refresh-rate trial banner and of the toast that reports its end.

function rateText(hz) {
    return String(Math.round(Number(hz) || 0))
}

// "Keep the new display refresh rate (144 Hz)? Reverting in 12 s", the rate only when known.
function question(lang, trial, countdown) {
    const pl = lang === "pl"
    const newHz = trial ? Number(trial.newHz) || 0 : 0
    let text = pl ? "Zachować nowe odświeżanie ekranu" : "Keep the new display refresh rate"
    if (newHz !== 0)
        text += " (" + rateText(newHz) + " Hz)"
    text += (pl ? "? Powrót za " : "? Reverting in ") + String(countdown) + " s"
    return text
}

var outcomes = {
    "display.kept": ["Zachowano %1 Hz.", "Kept %1 Hz."],
    "display.reverted": ["Przywrócono %1 Hz.", "Restored %1 Hz."],
    "display.revertedAtStartup": ["Ostatnia zmiana odświeżania nie została potwierdzona — przywrócono %1 Hz.",
                                  "The last refresh change was not confirmed — restored %1 Hz."],
    "display.keepFailed": ["Windows nie zapisał %1 Hz — działa do ponownego uruchomienia.",
                           "Windows did not save %1 Hz — it lasts until you restart."],
    "display.revertFailed": ["Nie udało się przywrócić %1 Hz. Zmień je w Ustawieniach → Ekran.",
                             "Could not restore %1 Hz. Change it in Settings → Display."]
}
var changedOutside = ["Tryb ekranu zmienił się poza Pacefire — niczego nie zmieniono.",
                      "The display mode changed outside Pacefire — nothing was changed."]

// The toast of a finished trial: { text, type }.
function outcome(code, hz, lang) {
    const code_ = String(code)
    const texts = Object.prototype.hasOwnProperty.call(outcomes, code_) ? outcomes[code_] : changedOutside
    const template = texts[lang === "pl" ? 0 : 1]
    const at = template.indexOf("%1")
    const text = at < 0 ? template : template.slice(0, at) + rateText(hz) + template.slice(at + 2)
    let type = "warning"
    if (code_ === "display.kept" || code_ === "display.reverted")
        type = "result"
    else if (code_.indexOf("Failed") >= 0)
        type = "error"
    return { text: text, type: type }
}
