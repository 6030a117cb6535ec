import QtQuick
import QtQuick.Layouts

// Two parts side by side (a row of figures and its buttons, a count and its actions), or the
// second under the first where the width leaves no room for both: a narrow window, a small or
// scaled screen, the longer language. The parts are its first two children; a second part that
// is hidden leaves the first alone on its line.
GridLayout {
    id: adaptiveRow

    // (Side by side until its layout has given it a width: a row that stacked at its first,
    // empty width and stood up again once placed would lay its parent out three times over.)
    readonly property bool stacked: children.length >= 2 && children[1].visible && width > 0
                                    && width < wanted(children[0], true) + wanted(children[1], true) + columnSpacing
    // How much taller the row stands stacked than side by side.
    readonly property real stackedExtra: stacked ? Math.min(wanted(children[0], false), wanted(children[1], false)) + rowSpacing : 0

    // The size a part asks its layout for: its preferred size, else its implicit one.
    function wanted(part, across) {
        const preferred = across ? part.Layout.preferredWidth : part.Layout.preferredHeight
        return preferred >= 0 ? preferred : (across ? part.implicitWidth : part.implicitHeight)
    }

    columns: stacked ? 1 : 2
    // Its parts side by side must not widen what holds it (a page's column grows to the largest
    // minimum of its rows): it takes the width it is given, and stacks when that is too little.
    // Nor does its stacking change what it asks of its parent, which would lay the parent out
    // again while it arranges its rows.
    Layout.minimumWidth: 0
    Layout.preferredWidth: 0
}
