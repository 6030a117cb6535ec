import QtQuick

// What one entry of a long list shows, built only while the entry lies near the view (`near`,
// the page's drawn stretch as its rules work it out) or something on it must stay (`held`: a
// confirmation open on it), and let go once neither holds. An entry keeps its place in the list
// either way: only what it draws comes and goes. A list of hundreds of entries then holds the
// few dozen the page can show, not hundreds of cards with their items, bindings and script
// objects, which each collection of the script heap walks and which stay in memory.
Loader {
    property bool near: false
    property bool held: false

    active: near || held
}
