import QtQuick
import QtQuick.Layouts
import "strip.js" as Rules
import "../palette.js" as Palette
import "../components"

// The horizontal strip of category chips above a page's list: a click makes a category the one
// in view. The page gives its root (active category and entry progress), its chips (rows with
// a key and an icon), each chip's label and accent, and takes the pick. The row scrolls sideways by dragging, by the wheel (one 120 px step per event, steps
// adding up while the glide runs) and by the arrows that show at an end that hides chips.
Item {
    id: strip
    objectName: "categoryStrip"

    // The page root: its activeCategory and pageEntryProgress.
    required property Item host
    required property ListModel categories
    property var labelFor: function (row) { return row.key }
    property var accentFor: function (key) { return window.neonGreen }
    // The glide of an arrow's 200 px step: each page gives its own length and easing.
    required property int arrowScrollDuration
    required property int arrowScrollEasing
    signal picked(string key)

    opacity: host.pageEntryProgress
    transform: Translate { y: (1 - host.pageEntryProgress) * 10 }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: window.bgCardAlt
        border.width: 1
        border.color: window.borderSubtle
        clip: true

        Flickable {
            id: catFlickable
            objectName: "catFlickable"
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            contentWidth: catRow.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 2500
            flickDeceleration: 3500

            WheelHandler {
                target: null
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                onWheel: function (event) {
                    const target = Rules.wheelTarget(event.angleDelta.y, event.angleDelta.x, catFlickable.contentX,
                                                     catFlickable.contentWidth, catFlickable.width,
                                                     catWheelAnim.running, catWheelAnim.to)
                    // An event without any direction is left to the page.
                    if (target === null) {
                        event.accepted = false
                        return
                    }
                    catWheelAnim.stop()
                    catWheelAnim.from = catFlickable.contentX
                    catWheelAnim.to = target
                    catWheelAnim.start()
                }
            }

            NumberAnimation {
                id: catWheelAnim
                target: catFlickable
                property: "contentX"
                duration: 250
                easing.type: Easing.OutCubic
            }

            Row {
                id: catRow
                height: catFlickable.height
                spacing: 4

                Repeater {
                    model: strip.categories
                    delegate: Rectangle {
                        id: chip

                        required property var model
                        required property int index
                        readonly property string key: model.key
                        readonly property bool isActive: strip.host.activeCategory === key
                        readonly property color accent: strip.accentFor(key)

                        objectName: "categoryChip_" + key
                        width: catLbl.implicitWidth + 42
                        height: catRow.height
                        radius: 9
                        color: isActive ? Palette.withAlpha(accent, 0.18)
                                        : (catMa.containsMouse ? Palette.withAlpha(window.textMuted, 0.08) : "transparent")
                        border.width: isActive ? 1 : 0
                        border.color: Palette.withAlpha(accent, 0.4)
                        Behavior on color {
                            enabled: !window.themeSwitching
                            ColorAnimation { duration: 150 }
                        }

                        RowLayout {
                            anchors.centerIn: parent
                            spacing: 5

                            VectorIcon {
                                Layout.preferredWidth: 11
                                Layout.preferredHeight: 11
                                kind: chip.model.icon
                                tint: window.textTone(chip.isActive ? chip.accent : window.textMuted)
                            }
                            Text {
                                id: catLbl
                                text: strip.labelFor(chip.model)
                                textFormat: Text.PlainText
                                color: chip.isActive ? window.textTone(chip.accent)
                                                     : (catMa.containsMouse ? window.textPrimary : window.textSecondary)
                                font.pixelSize: 10
                                font.weight: chip.isActive ? Font.Bold : Font.DemiBold
                                Behavior on color {
                                    enabled: !window.themeSwitching
                                    ColorAnimation { duration: 150 }
                                }
                            }
                        }

                        MouseArea {
                            id: catMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: strip.picked(chip.key)
                        }
                    }
                }
            }
        }

        NumberAnimation {
            id: scrollLeftAnim
            objectName: "catScrollLeftAnim"
            target: catFlickable
            property: "contentX"
            duration: strip.arrowScrollDuration
            easing.type: strip.arrowScrollEasing
        }
        NumberAnimation {
            id: scrollRightAnim
            objectName: "catScrollRightAnim"
            target: catFlickable
            property: "contentX"
            duration: strip.arrowScrollDuration
            easing.type: strip.arrowScrollEasing
        }

        StripArrow {
            id: leftArrow
            objectName: "catLeftArrow"
            anchors.left: parent.left
            anchors.leftMargin: 4
            glyph: "\u2039"
            fadeOnRight: true
            visible: Rules.leftArrowShown(catFlickable.contentX)
            onStep: {
                scrollLeftAnim.stop()
                scrollLeftAnim.from = catFlickable.contentX
                scrollLeftAnim.to = Rules.arrowLeftTarget(catFlickable.contentX)
                scrollLeftAnim.start()
            }
        }

        StripArrow {
            id: rightArrow
            objectName: "catRightArrow"
            anchors.right: parent.right
            anchors.rightMargin: 4
            glyph: "\u203a"
            fadeOnRight: false
            visible: Rules.rightArrowShown(catFlickable.contentX, catFlickable.contentWidth, catFlickable.width)
            onStep: {
                scrollRightAnim.stop()
                scrollRightAnim.from = catFlickable.contentX
                scrollRightAnim.to = Rules.arrowRightTarget(catFlickable.contentX, catFlickable.contentWidth,
                                                            catFlickable.width)
                scrollRightAnim.start()
            }
        }
    }

    // An arrow button at one end of the strip, with a fade towards the chips.
    component StripArrow: Rectangle {
        id: arrow

        property string glyph
        property bool fadeOnRight
        signal step()

        z: 10
        width: 32
        height: frame.height - 8
        anchors.verticalCenter: parent.verticalCenter
        radius: 8
        color: arrowMa.containsMouse ? Palette.withAlpha(strip.accentFor(""), 0.2) : window.bgCard
        Behavior on color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }

        Rectangle {
            width: 24
            height: arrow.height
            x: arrow.fadeOnRight ? arrow.width : -width
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: arrow.fadeOnRight ? window.bgCardAlt : "transparent" }
                GradientStop { position: 1; color: arrow.fadeOnRight ? "transparent" : window.bgCardAlt }
            }
        }

        SymbolGlyph {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -2
            symbol: arrow.glyph
            fallbackKind: "chevron"
            fallbackRotation: arrow.fadeOnRight ? 180 : 0
            textFamily: "Arial"
            font.pixelSize: 22
            font.bold: true
            color: arrowMa.containsMouse ? window.textTone(strip.accentFor("")) : window.textSecondary
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 150 }
            }
        }

        MouseArea {
            id: arrowMa
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: arrow.step()
        }
    }
}
