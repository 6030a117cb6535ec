.pragma library

// The feedback dialog's rules without a window: its phases and what each action does to them,
// when a review may be sent, the message placeholder and the error text's key, the Tab cycle,
// the Send button's label and the message length limit.

var maxLength = 1000
var signatureMax = 32
var errorKeys = ["tooMany", "unavailable", "timeout", "network"]

// Anything but "prompt" opens the dialog by hand.
function modeFor(requested) {
    return requested === "prompt" ? "prompt" : "manual"
}

// What opening changes: a sent review starts over with no stars and no message (the signature
// stays), a running send keeps running, anything else returns to the form without its error.
function opened(phase) {
    const wasSent = phase === "sent"
    return {
        phase: phase === "sending" ? "sending" : "form",
        clearReview: wasSent,
        errorKey: "",
        hoverRating: 0
    }
}

function clampRating(value) {
    const n = Math.round(Number(value))
    if (isNaN(n))
        return 1
    return Math.max(1, Math.min(5, n))
}

// The rating after a star, a key or an assistive action asks for `value`; unchanged while the
// review is being sent or has been sent.
function ratingAfter(phase, rating, value) {
    if (phase === "sending" || phase === "sent")
        return rating
    return clampRating(value)
}

function canSend(rating, phase, messageLength) {
    return rating >= 1 && rating <= 5 && phase !== "sending" && phase !== "sent" && messageLength <= maxLength
}

// The rating a key of the focused star row asks for, or null for a key the row leaves to the
// dialog: the arrows step from `rating`, the digits 1 to 5 choose theirs, Home and End the ends.
// Only keys pressed without Ctrl, Alt or Meta rate: with one of those held the key is a shortcut
// (Ctrl+1 to Ctrl+5 choose a page) that the user meant for the window, never a rating. Shift and
// the keypad still rate: some layouts give the digits only with Shift.
function ratingForKey(key, modifiers, rating) {
    if (modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
        return null
    if (key === Qt.Key_Left || key === Qt.Key_Down)
        return rating - 1
    if (key === Qt.Key_Right || key === Qt.Key_Up)
        return rating + 1
    if (key >= Qt.Key_1 && key <= Qt.Key_5)
        return key - Qt.Key_0
    if (key === Qt.Key_Home)
        return 1
    if (key === Qt.Key_End)
        return 5
    return null
}

// Chosen by the rating itself: hovering over the stars does not change it.
function placeholderKey(rating) {
    if (rating <= 0)
        return "feedback.placeholder.none"
    return rating <= 3 ? "feedback.placeholder.low" : "feedback.placeholder.high"
}

// The key shown for a stored error: the service's own, and the network text for anything else.
function errorTextKey(errorKey) {
    return "feedback.error." + (errorKeys.indexOf(errorKey) >= 0 ? errorKey : "network")
}

// The end of a send: null when no send is running (the result is ignored); otherwise the next
// phase and the stored error key (the received one, or "network" when it is empty).
function finished(phase, ok, key) {
    if (phase !== "sending")
        return null
    if (ok === true)
        return { phase: "sent", errorKey: "" }
    const stored = typeof key === "string" && key.length > 0 ? key : "network"
    return { phase: "error", errorKey: stored }
}

// The prompt answer a dismissal reports: "later" for an unsent prompt, else none.
function dismissAnswer(mode, phase) {
    return mode === "prompt" && phase !== "sent" ? "later" : ""
}

// The controls Tab cycles through, by id, in the direction asked.
function focusOrder(sent, forward) {
    const order = sent ? ["closeX", "trustpilotBtn", "doneBtn"]
                       : ["closeX", "starRow", "messageArea", "signatureField", "trustpilotLink", "neverLink",
                          "laterBtn", "sendBtn"]
    return forward ? order : order.slice().reverse()
}

function sendLabelKey(phase) {
    if (phase === "sending")
        return "feedback.sending"
    return phase === "error" ? "feedback.retry" : "feedback.send"
}

function counterText(length) {
    return String(length) + "/" + String(maxLength)
}

function isHighSurrogate(code) {
    return code >= 0xD800 && code <= 0xDBFF
}

function isLowSurrogate(code) {
    return code >= 0xDC00 && code <= 0xDFFF
}

// Whether a cut at `pos` would fall between the two halves of a surrogate pair.
function splitsPair(text, pos) {
    return pos > 0 && pos < text.length && isHighSurrogate(text.charCodeAt(pos - 1))
        && isLowSurrogate(text.charCodeAt(pos))
}

// The part of a too long message to remove, as { start, end } in UTF-16 units, or null when the
// text fits: the excess just before the cursor (the end of what was typed or pasted), or the
// tail when the cursor stands closer to the start than the excess. A cut never splits a
// surrogate pair: the whole pair goes, which may leave the text one unit under the limit.
function trimRange(text, cursor, limit) {
    const over = text.length - limit
    if (over <= 0)
        return null
    if (cursor >= over) {
        let start = cursor - over
        let end = cursor
        if (splitsPair(text, start))
            start -= 1
        if (splitsPair(text, end))
            end += 1
        return { start: start, end: end }
    }
    let start = limit
    if (splitsPair(text, start))
        start -= 1
    return { start: start, end: text.length }
}

// The header's star and the chosen stars; text and icons on the primary buttons.
var gold = "#ffd966"
var ink = "#04121a"
