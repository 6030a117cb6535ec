import QtQuick

// The ring a control shows while the keyboard's focus is on it: a line in the window's focus
// colour just outside the item it lies in, a pixel apart from it, so that it stands out from the
// control's own fill and from what lies around it in either theme. It follows the corners of the
// item it rings unless told another radius. A control that fills a clipped list edge to edge
// draws it just inside its edge instead, where the clip leaves it whole.
Rectangle {
    id: ring
    objectName: "focusRing"

    property bool shown: parent !== null && parent.activeFocus
    property real gap: 1
    property bool inside: false
    // The item it rings when that is not the item it lies in: a check box in a row that its card
    // dims rings from the card beside the row, so that its ring keeps its full colour.
    property Item around: null
    property real cornerRadius: around ? around.radius : parent && parent.radius !== undefined ? parent.radius : 0
    readonly property real _reach: inside ? -gap : gap + border.width
    // Where the ringed item lies, read again whenever it or the row it lies in moves.
    readonly property point _corner: around && around.parent
                                     && around.x + around.y + around.parent.x + around.parent.y + around.width + around.height > -1e9
                                     ? around.mapToItem(parent, 0, 0) : Qt.point(0, 0)

    anchors.fill: around ? undefined : parent
    anchors.margins: -_reach
    x: _corner.x - _reach
    y: _corner.y - _reach
    width: around ? around.width + 2 * _reach : 0
    height: around ? around.height + 2 * _reach : 0
    visible: shown
    radius: cornerRadius > 0 ? Math.max(0, cornerRadius + _reach) : 0
    color: "transparent"
    border.width: 2
    border.color: window.focusRing
}
