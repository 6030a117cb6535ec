import QtQuick

// The inside of the rounded card it fills, drawn once more in the card's own colour as two plain
// rectangles: a cross that leaves out the rounded corners and the border. Qt Quick's software
// scene graph paints nothing that lies under a plain rectangle of an opaque colour, but it takes a
// rounded one for translucent. Without the cross, every step of what moves on the card (its
// drifting glows, a pulsing dot) repainted all that lies behind the card there as well: the
// window's background and its two large glows, and the card's own corners and border, each through
// a clip of many rectangles.
//
// The cross shows the card's colour over that same colour, so the card looks as it did. It shows
// only while that holds: while the colour is opaque and neither the card nor anything it lies in
// is faded (a page's entrance, the switch between pages), where the cross would add its colour
// over the card's a second time.
Item {
    id: interior

    readonly property Rectangle card: parent as Rectangle
    readonly property real radius: card ? card.radius : 0
    readonly property real border: card ? card.border.width : 0
    readonly property color color: card ? card.color : "transparent"
    // The opacity the card is drawn at: its own times that of everything it lies in.
    readonly property real drawnOpacity: {
        let o = 1
        for (let item = interior.parent; item; item = item.parent)
            o *= item.opacity
        return o
    }

    anchors.fill: parent
    visible: color.a >= 1 && drawnOpacity >= 1

    Rectangle {
        x: Math.max(interior.radius, interior.border)
        y: interior.border
        width: interior.width - 2 * x
        height: interior.height - 2 * y
        color: interior.color
    }
    Rectangle {
        x: interior.border
        y: Math.max(interior.radius, interior.border)
        width: interior.width - 2 * x
        height: interior.height - 2 * y
        color: interior.color
    }
}
