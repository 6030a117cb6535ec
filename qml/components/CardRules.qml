import QtQuick
import QtQuick.Window
import "cardRules.js" as Rules
import "../pageHelpers.js" as PageHelpers

// Faint vertical rules across the rounded card it fills: `count` of them, evenly spaced, in `ink`
// at the alpha `strength`, under what moves on the card (its drifting glows).
//
// While the card is drawn opaque (its interior's cross, `interior`, shows), the part of each rule
// over the cross is an opaque line of the colour that faint ink makes over the card. Qt Quick's
// software scene graph then paints, at each step of a glow over a rule, one plain fill of the
// line and nothing under it; drawn in faint ink, each rule under a moving glow was a translucent
// fill, and the card beneath it. Under the glow rather than over it, a rule differs from before by
// the product of the two faint alphas, under a step of a colour channel.
//
// The rest (the rules' ends over the border and the corners, and the whole rules over a faded
// card, as in the page's entrance) is the faint ink itself, in pieces shorter than a translucent
// fill Qt's raster engine shares out to its thread pool.
Item {
    id: rules

    property int count: 12
    property color ink: "transparent"
    property real strength: 0
    property CardInterior interior: null

    readonly property Rectangle card: parent as Rectangle
    readonly property bool opaque: interior !== null && interior.visible && card !== null
    readonly property color faintColor: Qt.rgba(ink.r, ink.g, ink.b, ink.a * strength)
    readonly property color drawnColor: {
        if (!opaque)
            return faintColor
        const c = card.color
        const s = faintColor.a
        return Qt.rgba(c.r + (ink.r - c.r) * s, c.g + (ink.g - c.g) * s, c.b + (ink.b - c.b) * s, 1)
    }

    anchors.fill: parent

    Repeater {
        model: Rules.rulePieces(rules.count, rules.width, rules.height, rules.card ? rules.card.border.width : 0,
                                rules.card ? rules.card.radius : 0, PageHelpers.translucentPiece(Screen.devicePixelRatio),
                                rules.opaque)
        delegate: Rectangle {
            required property var modelData
            x: modelData.x
            y: modelData.y
            width: 1
            height: modelData.height
            color: modelData.opaque ? rules.drawnColor : rules.faintColor
        }
    }
}
