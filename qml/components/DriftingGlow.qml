import QtQuick
import "glow.js" as Glow

// A round glow that drifts over the card it fills, reaching past the card's edges but drawn only
// within them. It is drawn in pieces (glow.js): its core, which every place of the drift covers,
// lies still, and only the strips around it show the disc move, each clipped to itself. A step of
// the drift then repaints those strips and what lies under them, not a quarter of the card.
//
// The pieces clip side by side and never inside another clip of the page: Qt Quick's software
// renderer (the one a host without graphics hardware draws with) loses the clip of an item that
// clips inside another clipping item once the outer one lies wholly outside the clip around it (a
// card scrolled out of its page's view) and something inside it moves, as a switch of language
// or theme makes it do: the card's buttons, which clip their own content, were then drawn over the
// window's header.
//
// Every piece is drawn through a clip of its own, so that the pieces meet as the software scene
// graph rounds clips: each strip shows the disc, and the core a fill of its colour (the disc's
// inside, without a further copy of its image, which the renderer keeps for each rectangle).
//
// How faintly it shows is `strength`, the alpha its colour is drawn at, not an opacity of the
// item: Qt's raster engine draws a fill or an image under a painter's opacity along its slow,
// general path, and a translucent colour along its fast one, at a fraction of the cost on every
// step of the drift.
Item {
    id: glow

    // The disc's diameter, its place at rest in the card and how far it drifts either way.
    property real size: 0
    property real restX: 0
    property real restY: 0
    property real travelX: 0
    property real travelY: 0
    // The pulse it drifts on, in radians: across the travel on the phase's sine in x and its cosine
    // in y, or the other way round where `crosswise`.
    property real phase: 0
    property bool crosswise: false
    // Where the disc is now: within the travel of its place at rest.
    property real discX: Glow.driftPlace(restX, travelX, phase, crosswise)
    property real discY: Glow.driftPlace(restY, travelY, phase, !crosswise)
    property color color: "transparent"
    property real strength: 1
    readonly property color drawnColor: Qt.rgba(color.r, color.g, color.b, color.a * strength)

    readonly property var pieces: Glow.driftPieces(size, restX, restY, travelX, travelY, width, height)

    anchors.fill: parent

    // Where the disc is, shared by all its copies: a step of the drift sets two numbers, where a
    // binding for each copy's place would be worked out again for every copy.
    Translate {
        id: drift
        x: glow.discX
        y: glow.discY
    }

    // The core shows the disc's inside, which is the same wherever the disc has drifted: one
    // colour, drawn as a fill rather than as a further copy of the disc's image.
    Item {
        objectName: "glowCore"
        x: glow.pieces.core.x
        y: glow.pieces.core.y
        width: glow.pieces.core.width
        height: glow.pieces.core.height
        visible: width > 0 && height > 0
        clip: true

        Rectangle {
            x: -1
            y: -1
            width: parent.width + 2
            height: parent.height + 2
            color: glow.drawnColor
        }
    }

    Repeater {
        model: 4

        Item {
            id: strip

            required property int index
            readonly property var piece: glow.pieces.strips[index]

            objectName: "glowStrip" + index
            x: piece.x
            y: piece.y
            width: piece.width
            height: piece.height
            visible: width > 0 && height > 0
            clip: true

            // Made only while the strip has room, and kept while its page is hidden: the renderer
            // keeps an image of the whole disc for each copy it has drawn, for as long as the copy
            // lives, and drawing that image anew would cost each showing of the page.
            Loader {
                active: strip.width > 0 && strip.height > 0
                sourceComponent: Rectangle {
                    x: -strip.x
                    y: -strip.y
                    transform: drift
                    width: glow.size
                    height: glow.size
                    radius: glow.size / 2
                    color: glow.drawnColor
                }
            }
        }
    }
}
