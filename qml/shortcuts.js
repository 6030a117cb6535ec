.pragma library

// The rows of the keyboard-shortcut help, in the interface language. The language is passed so
// that a binding over the rows follows it.
function helpRows(tr, lang) {
    return [
        { key: "Ctrl+1..9, 0", label: tr("shortcut.dashboard") + " \u2013 " + tr("nav.windowsTools") },
        { key: "Ctrl+R", label: tr("shortcut.refresh") },
        { key: "Ctrl+T", label: tr("shortcut.theme") },
        { key: "Ctrl+F", label: tr("shortcut.cleaningSearch") },
        { key: "Ctrl+/", label: tr("shortcut.shortcuts") }
    ]
}

// The theme Ctrl+T switches to.
function otherTheme(isDark) {
    return isDark ? "light" : "dark"
}
