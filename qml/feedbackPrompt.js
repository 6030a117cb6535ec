.pragma library

// Whether an unsolicited feedback prompt may show now. The window hands in what it sees; the
// rule itself needs no window.

// True at the first of the blocking conditions that holds; each entry is a boolean.
function anyBlocks(conditions) {
    for (let i = 0; i < conditions.length; ++i) {
        if (conditions[i])
            return true
    }
    return false
}

function hitIn(children, test) {
    if (!children)
        return false
    for (let i = 0; i < children.length; ++i) {
        const child = children[i]
        if (child && child.visible && test(child))
            return true
    }
    return false
}

// An open popup in the window's popup layer; tool tips do not count.
function popupLayerHit(children) {
    return hitIn(children, function (child) { return child.objectName !== "ToolTip" })
}

// A page's own modal overlay: a direct child of the page root at z 100 or above.
function pageOverlayHit(children) {
    return hitIn(children, function (child) { return child.z >= 100 })
}

// A window-level popup catcher: a direct child of the window's content at z 9000 exactly.
function windowPopupHit(children) {
    return hitIn(children, function (child) { return child.z === 9000 })
}

// Confetti rule B: a one-click run that ended well and applied something.
function quickRunCelebrates(result) {
    if (!result)
        return false
    const applied = Number(result.applied) || 0
    return applied > 0 && (result.reason === "done" || result.reason === "partial")
}
