import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "optimization.js" as Rules
import "../components"
import "../components/values.js" as Values

// One tweak of the catalogue on the optimization page: its name and description, chips for its
// risk, its impact, a needed restart and a missing automatic undo, its live status in the current
// run, and its check box. A click anywhere on the card toggles its selection, which is stored at
// once; the page saves the whole selection and recounts after it.
Item {
    id: taskCard

    // The task model's row; the card keeps no state of its own beyond the tick it shows and its
    // animations.
    required property int index
    required property string tweakId
    required property string name
    required property string description
    required property string category
    required property string iconKey
    required property string risk
    required property string impact
    required property bool needsRestart
    required property bool reversible
    required property bool checked

    readonly property int taskIndex: index
    readonly property bool isChecked: checked === true
    readonly property string status: Rules.cardStatus(window.taskStatus, tweakId, index)
    readonly property bool hovered: taskMa.containsMouse
    readonly property var riskLook: Rules.riskChip(risk)
    readonly property var impactLook: Rules.impactChip(impact)
    readonly property var badgeLook: Rules.badge(status)
    property real checkedOpacity: tick.shown ? 1 : 0.55
    // Whether the card lies on the stretch of the list that draws its content (the page's
    // drawnTop to drawnBottom, in the coordinates of the scrolled content, which holds the
    // cards' column).
    readonly property real contentTop: y + (parent ? parent.y : 0)
    readonly property bool nearView: contentTop + height >= optRoot.drawnTop && contentTop <= optRoot.drawnBottom
    // The tick the card shows: the row's, once the card is near the view.
    ShownTick {
        id: tick
        near: taskCard.nearView
        checked: taskCard.isChecked
    }

    function tryCheck(desired) {
        if (desired === isChecked)
            return
        optRoot.taskModel.setProperty(taskIndex, "checked", desired)
        backend.setSelection("optimization", tweakId, desired)
    }

    // The chips take one line where the card's width leaves them room (what the margins, the check
    // box, the icon tile, the status pill and the gaps between them leave), and wrap to a second
    // where a narrow window does not: the card grows by that line. Measured from the chips' own
    // widths, so that a card far from the view, which lays nothing out, has its height all the same.
    readonly property real chipRoom: width - 14 - 16 - 24 - 42 - 3 * 14 - statusPill.Layout.preferredWidth
    readonly property real chipsWidth: riskBadge.implicitWidth + 6 + impactBadge.implicitWidth
                                       + (needsRestart === true ? 6 + restartBadge.implicitWidth : 0)
                                       + (reversible === false ? 6 + noUndoBadge.implicitWidth : 0)
    readonly property bool chipsWrap: chipsWidth > chipRoom

    objectName: "taskCard_" + tweakId
    visible: optRoot.activeCategory === "all" || optRoot.activeCategory === category
    Layout.fillWidth: true
    Layout.preferredHeight: chipsWrap ? 86 + impactBadge.implicitHeight + 6 : 86
    opacity: optRoot.pageEntryProgress
    transform: Translate { y: (1 - optRoot.pageEntryProgress) * 12 }
    scale: taskMa.pressed ? 0.99 : 1

    // A card out of sight takes its new look at once: no one sees it fade, and a run starts no
    // animations for the cards that are not drawn.
    Behavior on scale {
        NumberAnimation { duration: 80; easing.type: Easing.OutQuad }
    }
    Behavior on checkedOpacity {
        enabled: taskCard.nearView && tick.fades
        NumberAnimation { duration: 200 }
    }

    // The card's face, drawn only on the stretch near the view, as its content is: of the
    // catalogue's many cards, each frame walks only the few there.
    Rectangle {
        id: cardFace
        objectName: "taskFace"
        anchors.fill: parent
        visible: taskCard.nearView
        radius: 14
        border.width: 1
        color: optRoot.tone(Rules.cardFill(tick.shown, taskCard.status, taskCard.hovered))
        border.color: optRoot.tone(Rules.cardBorder(taskCard.status, taskCard.hovered))
        Behavior on color {
            enabled: !window.themeSwitching && taskCard.nearView && tick.fades
            ColorAnimation { duration: 200 }
        }
        Behavior on border.color {
            enabled: !window.themeSwitching && taskCard.nearView && tick.fades
            ColorAnimation { duration: 200 }
        }
    }

    // The tweak being applied breathes with the page's pulse.
    Rectangle {
        anchors.fill: parent
        radius: cardFace.radius
        color: "transparent"
        border.width: 2
        border.color: window.neonCyan
        visible: taskCard.status === "working"
        opacity: visible ? 0.3 + 0.5 * optRoot.pulseValue : 0
    }

    // A short green flash each time the tweak becomes done. Hidden by a plain value and shown
    // only while the flash runs: a card built over several frames has its values before its
    // bindings, and one bound to its opacity stood shown at 0 meanwhile.
    Rectangle {
        id: doneFlash
        anchors.fill: parent
        radius: cardFace.radius
        color: window.neonGreen
        opacity: 0
        visible: false

        SequentialAnimation {
            id: doneFlashAnim
            PropertyAction { target: doneFlash; property: "visible"; value: true }
            NumberAnimation { target: doneFlash; property: "opacity"; from: 0; to: 0.2; duration: 150 }
            NumberAnimation { target: doneFlash; property: "opacity"; from: 0.2; to: 0; duration: 500; easing.type: Easing.OutCubic }
            PropertyAction { target: doneFlash; property: "visible"; value: false }
        }

        Connections {
            target: taskCard
            function onStatusChanged() {
                if (taskCard.status === "done")
                    doneFlashAnim.restart()
            }
        }
    }

    // The card takes the click anywhere; the keyboard reaches it at its check box.
    PressArea {
        id: taskMa
        activeFocusOnTab: false
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: taskCard.tryCheck(!taskCard.isChecked)
    }

    RowLayout {
        id: taskRow
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 16
        spacing: 14
        opacity: Values.opacity(taskCard.checkedOpacity)
        visible: taskCard.nearView

        Rectangle {
            id: checkBox
            objectName: "taskCheck"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            radius: 7
            color: tick.shown ? window.neonGreen : "transparent"
            border.width: tick.shown ? 0 : 1.5
            border.color: tick.shown ? window.neonGreen : window.borderActive
            scale: checkMa.pressed ? 0.85 : 1
            Behavior on color {
                enabled: !window.themeSwitching && taskCard.nearView && tick.fades
                ColorAnimation { duration: 120 }
            }
            Behavior on scale {
                NumberAnimation { duration: 100; easing.type: Easing.OutBack }
            }

            VectorIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                visible: tick.shown
                kind: "check"
                tint: window.accentInk
            }
            PressArea {
                id: checkMa
                anchors.fill: parent
                showsRing: false
                cursorShape: Qt.PointingHandCursor
                onClicked: taskCard.tryCheck(!taskCard.isChecked)
            }
        }

        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: 11
            color: optRoot.tone(Rules.tileFill(taskCard.status))
            Behavior on color {
                enabled: !window.themeSwitching && taskCard.nearView
                ColorAnimation { duration: 200 }
            }

            VectorIcon {
                id: taskStatusIcon
                objectName: "taskStatusIcon"
                anchors.centerIn: parent
                width: 18
                height: 18
                kind: Rules.glyphKind(taskCard.status, taskCard.iconKey)
                tint: window.textTone(window[Rules.glyphTint(taskCard.status)])

                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 2000
                    loops: Animation.Infinite
                    running: taskCard.status === "working" && optRoot.visible && window.renderActive
                    onRunningChanged: {
                        if (!running)
                            taskStatusIcon.rotation = 0
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "taskName"
                Layout.fillWidth: true
                text: taskCard.name
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 13
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                objectName: "taskDescription"
                Layout.fillWidth: true
                text: window.lang === "pl" ? optRoot.categoryDescriptionPl(taskCard.category) : taskCard.description
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6

                Badge {
                    id: riskBadge
                    objectName: "riskChip"
                    // Its text's width and 18 px, the dot included.
                    padding: 9
                    fill: optRoot.tone(taskCard.riskLook.fill)
                    ink: window[taskCard.riskLook.ink]
                    text: window.tr(taskCard.riskLook.textKey)
                    dot: true
                }
                Badge {
                    id: impactBadge
                    objectName: "impactChip"
                    padding: 12
                    fill: optRoot.tone(taskCard.impactLook.fill)
                    ink: window[taskCard.impactLook.ink]
                    text: window.tr("opt.impact") + ": " + window.tr(taskCard.impactLook.textKey)
                }
                Badge {
                    id: restartBadge
                    objectName: "restartChip"
                    visible: taskCard.needsRestart === true
                    padding: 5
                    fill: optRoot.alpha(window.warning, 0.12)
                    ink: window.warning
                    text: window.tr("opt.needsRestart")
                    icon: "warning"
                }
                Badge {
                    id: noUndoBadge
                    objectName: "noUndoChip"
                    visible: taskCard.reversible === false
                    padding: 12
                    fill: optRoot.alpha(window.warning, 0.12)
                    ink: window.warning
                    text: window.tr("opt.noAutoUndo")

                    // Hover only: a click falls through to the card and toggles it.
                    MouseArea {
                        id: noUndoMa
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                    }
                    ToolTip.visible: noUndoMa.containsMouse && !window.dialogOpen
                    ToolTip.text: window.tr("opt.noAutoUndoTip")
                }
            }
        }

        Rectangle {
            id: statusPill
            objectName: "taskBadge"
            // Wide enough for the longest status text in either language.
            Layout.preferredWidth: Math.max(90, badgeText.implicitWidth + 16)
            Layout.preferredHeight: 32
            radius: 9
            color: optRoot.tone(taskCard.badgeLook.fill)
            border.width: taskCard.badgeLook.bordered ? 1 : 0
            border.color: window.borderSubtle
            Behavior on color {
                enabled: !window.themeSwitching && taskCard.nearView
                ColorAnimation { duration: 200 }
            }

            Text {
                id: badgeText
                objectName: "taskBadgeText"
                anchors.centerIn: parent
                text: window.tr(taskCard.badgeLook.textKey)
                color: window.textTone(window[taskCard.badgeLook.ink])
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 0.8
            }
        }
    }

    // Beside the row, which dims an unticked card: the check box's ring keeps its full colour.
    FocusRing {
        around: checkBox
        shown: checkMa.activeFocus
    }
}
