import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"
import "../components/values.js" as Values

// One catalogue item: its check box, icon, name with its warnings, description and size. A click
// anywhere on the card, or on its box, flips the row's selection once. The card shows only while
// its row passes the page's category and search.
Item {
    id: cleanCard

    required property var model
    required property int index
    readonly property string name: model.name
    readonly property string nameKey: model.nameKey
    readonly property bool isChecked: model.checked
    readonly property bool isDanger: model.danger === true
    readonly property bool hasBrowserWarn: model.browserWarn === true
    readonly property var info: cleanRoot.catalogue[name] || ({})
    readonly property string adminKey: Rules.adminBadge(info, cleanRoot.elevated)
    readonly property bool isShader: info.shader === true
    readonly property color accent: isDanger ? window.danger : window.neonCyan
    // Whether the card lies on the stretch of the list that draws its content (the page's
    // drawnTop to drawnBottom, in the coordinates of the scrolled content, which holds the
    // cards' column).
    readonly property real contentTop: y + (parent ? parent.y : 0)
    readonly property bool nearView: contentTop + height >= cleanRoot.drawnTop && contentTop <= cleanRoot.drawnBottom
    // The tick the card shows: the row's, once the card is near the view.
    ShownTick {
        id: tick
        near: cleanCard.nearView
        checked: cleanCard.isChecked
    }

    function tryCheck(desired) {
        if (isChecked !== desired)
            cleanModel.setProperty(index, "checked", desired)
    }

    objectName: "cleanCard-" + name
    Layout.fillWidth: true
    // The badges follow the name where the card's width leaves them room beside it (what the
    // margins, the check box, the icon tile, the size pill and the gaps between them leave), and
    // stand on a line of their own under it where a narrow window does not: the card grows by
    // that line. Measured from the card's own width and the texts' widths, never from what the
    // card's layout has just arranged, which would lay the card out again while it arranges it.
    readonly property real titleRoom: width - 14 - 16 - 24 - 40 - sizePill.Layout.preferredWidth - 3 * 14
    readonly property real badgesWidth: (dangerSlot.visible ? dangerSlot.Layout.preferredWidth + 8 : 0)
                                        + (browserSlot.visible ? browserSlot.Layout.preferredWidth + 8 : 0)
                                        + (shaderSlot.visible ? shaderSlot.Layout.preferredWidth + 8 : 0)
                                        + (adminSlot.visible ? adminSlot.Layout.preferredWidth + 8 : 0)
    // (The badges' line ends in a filler, one gap more.)
    readonly property bool badgesUnder: badgesWidth > 0 && nameText.implicitWidth + badgesWidth + 8 > titleRoom

    Layout.preferredHeight: badgesUnder ? 72 + 18 + 3 : 72
    visible: cleanRoot.matches(model.category, name, window.tr(nameKey))
    opacity: cleanRoot.pageEntryProgress
    transform: Translate { y: (1 - cleanRoot.pageEntryProgress) * 12 }
    scale: itemMa.pressed ? 0.99 : 1
    Behavior on scale { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }

    // The card's face, drawn only on the stretch near the view, as its content is: of the page's
    // many cards, each frame walks only the few there.
    Rectangle {
        id: cardFace
        objectName: "cleanFace"
        anchors.fill: parent
        visible: cleanCard.nearView
        radius: 14
        border.width: 1
        color: !tick.shown ? cleanRoot.alpha(window.textMuted, itemMa.containsMouse ? 0.06 : 0.03)
                                       : (cleanCard.isDanger ? cleanRoot.alpha(window.danger, itemMa.containsMouse ? 0.08 : 0.04)
                                                             : (itemMa.containsMouse ? window.bgCardHover : cleanRoot.alpha(window.neonCyan, 0.05)))
        border.color: !tick.shown ? (itemMa.containsMouse ? cleanRoot.alpha(window.neonCyan, 0.3) : window.borderSubtle)
                                              : (itemMa.containsMouse ? cleanCard.accent : cleanRoot.alpha(cleanCard.accent, cleanCard.isDanger ? 0.35 : 0.3))
        Behavior on color {
            enabled: !window.themeSwitching && tick.fades
            ColorAnimation { duration: 200 }
        }
        Behavior on border.color {
            enabled: !window.themeSwitching && tick.fades
            ColorAnimation { duration: 200 }
        }
    }

    // The card takes the click anywhere; the keyboard reaches it at its check box.
    PressArea {
        id: itemMa
        activeFocusOnTab: false
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cleanCard.tryCheck(!cleanCard.isChecked)
    }

    RowLayout {
        id: cleanRow
        visible: cleanCard.nearView
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 16
        spacing: 14
        property real fade: tick.shown ? 1 : 0.55
        opacity: Values.opacity(fade)
        Behavior on fade {
            enabled: tick.fades
            NumberAnimation { duration: 200 }
        }

        Rectangle {
            id: cleanCheckBox
            objectName: "cleanCheck-" + cleanCard.name
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            radius: 7
            color: tick.shown ? cleanCard.accent : "transparent"
            border.width: tick.shown ? 0 : 1.5
            border.color: window.borderActive
            scale: checkMa.pressed ? 0.85 : 1
            Behavior on color {
                enabled: !window.themeSwitching && tick.fades
                ColorAnimation { duration: 120 }
            }
            Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutBack } }
            VectorIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                visible: tick.shown
                kind: "check"
                tint: "#06140d"
            }
            PressArea {
                id: checkMa
                anchors.fill: parent
                showsRing: false
                cursorShape: Qt.PointingHandCursor
                onClicked: cleanCard.tryCheck(!cleanCard.isChecked)
            }
        }

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 11
            color: tick.shown ? cleanRoot.alpha(cleanCard.accent, 0.15) : window.bgElevated
            Behavior on color {
                enabled: !window.themeSwitching && tick.fades
                ColorAnimation { duration: 200 }
            }
            VectorIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                kind: cleanCard.model.iconKey
                tint: window.textTone(tick.shown ? cleanCard.accent : window.textSecondary)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            GridLayout {
                Layout.fillWidth: true
                columns: cleanCard.badgesUnder ? 1 : 2
                columnSpacing: 8
                rowSpacing: 3
                Text {
                    id: nameText
                    objectName: "cleanName"
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.fillWidth: true
                    text: window.tr(cleanCard.nameKey)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.bold: true
                }
                RowLayout {
                    visible: cleanCard.isDanger || cleanCard.hasBrowserWarn || cleanCard.isShader || cleanCard.adminKey !== ""
                    Layout.fillWidth: true
                    spacing: 8

                    BadgeSlot {
                        id: dangerSlot
                        badgeName: "dangerLbl"
                        active: cleanCard.isDanger
                        glyph: "warning"
                        tint: window.danger
                        fillAlpha: 0.15
                        label: window.tr("lbl.dangerZone")
                    }
                    BadgeSlot {
                        id: browserSlot
                        badgeName: "browserWarnLbl"
                        active: cleanCard.hasBrowserWarn
                        glyph: "warning"
                        tint: window.warning
                        label: window.tr("clean.browserWarn")
                    }
                    BadgeSlot {
                        id: shaderSlot
                        badgeName: "shaderWarnLbl"
                        active: cleanCard.isShader
                        glyph: "gamepad"
                        tint: window.warning
                        label: window.tr("clean.shaderWarn")
                    }
                    BadgeSlot {
                        id: adminSlot
                        badgeName: "adminLbl"
                        active: cleanCard.adminKey !== ""
                        glyph: "shield"
                        tint: window.warning
                        label: cleanCard.adminKey !== "" ? window.tr(cleanCard.adminKey) : ""
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }
            Text {
                objectName: "cleanDesc"
                Layout.fillWidth: true
                text: window.tr(cleanCard.model.descKey)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: window.textSecondary
                font.pixelSize: 11
            }
        }

        Rectangle {
            id: sizePill
            Layout.preferredHeight: 32
            Layout.preferredWidth: Math.min(sizeTxt.implicitWidth + 22, 120)
            radius: 9
            color: tick.shown ? cleanRoot.alpha(cleanCard.accent, 0.15) : cleanRoot.alpha(window.textMuted, 0.08)
            Behavior on color {
                enabled: !window.themeSwitching && tick.fades
                ColorAnimation { duration: 200 }
            }
            Text {
                id: sizeTxt
                objectName: "cleanSize-" + cleanCard.name
                anchors.centerIn: parent
                text: Rules.sizeText(cleanRoot.cleanSizes, cleanCard.name)
                color: window.textTone(tick.shown ? cleanCard.accent : window.textMuted)
                font.pixelSize: 12
                font.bold: true
                font.family: window.fontData
            }
        }
    }

    // Beside the row, which dims an unticked card: the check box's ring keeps its full colour.
    FocusRing {
        around: cleanCheckBox
        shown: checkMa.activeFocus
    }

    // A warning badge of the name line, made only while it shows: most cards show none, so most
    // slots hold nothing and take no room.
    component BadgeSlot: Loader {
        id: slot

        property string badgeName
        property string glyph
        property color tint
        property real fillAlpha: 0.12
        property string label

        visible: active
        // The badge's own width, not rounded up to a whole pixel as the row would round an
        // implicit one.
        Layout.preferredWidth: item ? item.implicitWidth : 0
        Layout.preferredHeight: 18
        sourceComponent: Component {
            Badge {
                objectName: slot.badgeName
                icon: slot.glyph
                tint: slot.tint
                fillAlpha: slot.fillAlpha
                text: slot.label
                padding: 18
            }
        }
    }
}
