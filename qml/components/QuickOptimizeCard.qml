import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "quickOptimize.js" as Rules
import "../palette.js" as Palette
import "../textLookup.js" as TextLookup
import "values.js" as Values

// The one-click optimization card: what the recommended set would change, the call to action that
// opens the confirmation dialog, a run in progress with its stage, progress and cancel, the last
// run's result with undo, details and hide, and, once hidden, the last run's time with an undo
// link. In its compact form (the advanced page) it is one line of text and one button. A pure view
// over the service's one-click state: it holds nothing but `compact`, and it opens the dialog only
// through the window.
ColumnLayout {
    id: qoptRoot
    objectName: "qoptCard"

    property bool compact: false

    readonly property var plan: backend.quickOptimizationPlan || ({})
    readonly property var run: backend.quickOptimization || ({})
    readonly property var result: Rules.resultOf(run)
    readonly property bool running: backend.quickOptimizing === true
    readonly property bool busy: Rules.anyBusy([window.isOptimizing, backend.optimizationPreflight, backend.undoWorking,
                                                window.advancedOptimizing, backend.advancedPreflight,
                                                backend.systemChangeRunning])
    readonly property string ctaState: Rules.ctaState(running, plan, busy)
    readonly property bool ctaEnabled: ctaState === "ready"
    readonly property bool showResult: Rules.showResult(running, result)
    readonly property bool showLastRun: Rules.showLastRun(running, result, backend.canUndoQuick)
    readonly property color gold: Rules.gold
    readonly property color goldDeep: Rules.goldDeep
    readonly property color goldInk: Rules.goldInk
    readonly property color goldText: Rules.goldText(window.isDark)
    readonly property bool undoEarlierOnly: Rules.undoEarlierOnly(result)

    readonly property var _chips: Rules.chips(plan)

    function goldTint(a) {
        return Rules.goldTint(a)
    }

    function plural(base, n) {
        return Rules.plural(window.tr, base, n)
    }

    function ctaLabel() {
        return window.tr(Rules.ctaLabelKey(ctaState))
    }

    function ctaIcon() {
        return Rules.ctaIcon(ctaState)
    }

    function activate() {
        if (Rules.opensDialog(ctaState))
            window.showQuickOptimize("confirm")
    }

    function stageText() {
        return Rules.stageText(window.tr, run)
    }

    function resultHeadline() {
        return Rules.resultHeadline(window.tr, result)
    }

    function resultTint() {
        return window[Rules.resultTint(result)]
    }

    function failedNames() {
        return Rules.failedNames(window.tr, result)
    }

    function resultTime() {
        return Rules.resultTime(result)
    }

    function undoTooltip() {
        return Rules.undoTooltip(window.tr, result)
    }

    spacing: 8

    // The card's buttons are a size up from the pages' outline buttons.
    component CardButton: OutlineButton {
        padding: 22
        implicitHeight: 30
        radius: 9
        disabledOpacity: 0.45
    }

    // A tooltip that shows its text as plain text: the undo tooltip names the restore point.
    component PlainTip: ToolTip {
        id: tip

        delay: 350
        width: Math.min(implicitWidth, 380)
        contentItem: Text {
            text: tip.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: window.textPrimary
            font.pixelSize: 11
        }
        background: Rectangle {
            radius: 6
            color: window.bgElevated
            border.width: 1
            border.color: window.borderActive
        }
    }

    Rectangle {
        id: card
        objectName: "qoptCardFrame"
        visible: !qoptRoot.compact
        Layout.fillWidth: true
        Layout.preferredHeight: cardCol.implicitHeight + 40
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: qoptRoot.goldTint(0.35)

        ColumnLayout {
            id: cardCol
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 20
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Layout.alignment: Qt.AlignTop
                    radius: 12
                    color: qoptRoot.goldTint(0.15)
                    border.width: 1
                    border.color: qoptRoot.goldTint(0.3)

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        kind: "rocket"
                        tint: window.textTone(qoptRoot.gold)
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3

                    Text {
                        Layout.fillWidth: true
                        text: window.tr("qopt.title")
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 15
                        font.bold: true
                        // Beside the run button a narrow window leaves the longer title two lines.
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: window.tr("qopt.subtitle") + " \u2013 " + window.tr("qopt.desc")
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 11
                        wrapMode: Text.WordWrap
                        lineHeight: 1.25
                        lineHeightMode: Text.ProportionalHeight
                    }
                }

                Rectangle {
                    id: cta
                    objectName: "qoptCardRun"
                    visible: !qoptRoot.running
                    enabled: qoptRoot.ctaEnabled
                    Layout.preferredWidth: 210
                    Layout.preferredHeight: 46
                    Layout.alignment: Qt.AlignTop
                    radius: 14
                    color: "transparent"
                    GradientFill {
                        colors: [qoptRoot.gold, qoptRoot.goldDeep]
                    }
                    property real fade: enabled ? 1 : 0.42
                    opacity: Values.opacity(fade)
                    scale: ctaMa.pressed ? 0.97 : (ctaMa.containsMouse ? 1.015 : 1)

                    Behavior on fade {
                        NumberAnimation { duration: 200 }
                    }
                    Behavior on scale {
                        NumberAnimation { duration: 120 }
                    }

                    Row {
                        anchors.centerIn: parent
                        spacing: 9

                        VectorIcon {
                            objectName: "qoptCardRunIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 17
                            height: 17
                            kind: qoptRoot.ctaIcon()
                            tint: window.textTone(qoptRoot.goldInk)
                        }
                        Text {
                            objectName: "qoptCardRunLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: qoptRoot.ctaLabel()
                            textFormat: Text.PlainText
                            color: window.textTone(qoptRoot.goldInk)
                            font.pixelSize: 13
                            font.bold: true
                            font.letterSpacing: 1.2
                        }
                    }

                    PressArea {
                        id: ctaMa
                        objectName: "qoptCardRunMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: cta.enabled
                        cursorShape: Qt.PointingHandCursor
                        onClicked: qoptRoot.activate()
                    }

                    PlainTip {
                        objectName: "qoptCardRunTip"
                        visible: ctaMa.containsMouse && qoptRoot.ctaState === "ready" && !window.dialogOpen
                        text: window.tr("dash.quickRun.t")
                    }
                }
            }

            Flow {
                objectName: "qoptChips"
                Layout.fillWidth: true
                visible: !qoptRoot.running
                spacing: 6

                Chip {
                    objectName: "qoptChipToRun"
                    visible: qoptRoot._chips.changes
                    icon: "tune"
                    tint: qoptRoot.goldText
                    text: qoptRoot.plural("qopt.chip.toRun", qoptRoot._chips.toRun)
                }
                Chip {
                    objectName: "qoptChipActive"
                    visible: qoptRoot._chips.inPlace
                    icon: "check"
                    tint: window.neonGreen
                    text: TextLookup.fillMarker(window.tr("qopt.chip.active"), 1, qoptRoot._chips.active)
                }
                Chip {
                    objectName: "qoptChipChecking"
                    visible: qoptRoot._chips.checking
                    icon: "clock"
                    text: window.tr("qopt.confirmChecking")
                }
                Chip {
                    objectName: "qoptChipRestore"
                    visible: qoptRoot._chips.restoreKey !== ""
                    icon: "restore"
                    text: window.tr(qoptRoot._chips.restoreKey)
                }
                Chip {
                    objectName: "qoptChipUndo"
                    icon: "undo"
                    text: window.tr("qopt.chip.undo")
                }
            }

            Text {
                objectName: "qoptCardUnavailable"
                Layout.fillWidth: true
                visible: qoptRoot.ctaState === "unavailable"
                text: window.tr("qopt.unavailable")
                textFormat: Text.PlainText
                color: window.warningText
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "qoptCardBusy"
                Layout.fillWidth: true
                visible: qoptRoot.ctaState === "busy"
                text: window.tr("qopt.busy")
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "qoptCardShowList"
                visible: qoptRoot.ctaState === "allActive"
                text: window.tr("qopt.showList")
                textFormat: Text.PlainText
                color: window.neonCyanText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.underline: showListMa.containsMouse

                PressArea {
                    id: showListMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: window.showQuickOptimize("confirm")
                }
            }

            // ---- a run in progress ----

            ColumnLayout {
                objectName: "qoptCardRunning"
                Layout.fillWidth: true
                visible: qoptRoot.running
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    VectorIcon {
                        id: runIcon
                        objectName: "qoptCardRunIconSpin"
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        kind: "speed"
                        tint: window.textTone(qoptRoot.gold)

                        RotationAnimation on rotation {
                            objectName: "qoptCardSpin"
                            // Only while the icon can be seen: a compact card shows none.
                            running: qoptRoot.running && runIcon.visible && window.renderActive === true
                            from: 0
                            to: 360
                            duration: 1500
                            loops: Animation.Infinite
                            onRunningChanged: {
                                if (!running)
                                    runIcon.rotation = 0
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1

                        Text {
                            objectName: "qoptCardStage"
                            Layout.fillWidth: true
                            text: qoptRoot.stageText()
                            textFormat: Text.PlainText
                            color: window.textPrimary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            objectName: "qoptCardCurrent"
                            Layout.fillWidth: true
                            visible: Rules.textOf(qoptRoot.run.currentNameKey) !== ""
                            text: window.tr(Rules.textOf(qoptRoot.run.currentNameKey))
                            textFormat: Text.PlainText
                            color: window.textMuted
                            font.pixelSize: 10
                            elide: Text.ElideRight
                        }
                    }

                    Rectangle {
                        id: cancelBtn
                        objectName: "qoptCardCancel"
                        enabled: qoptRoot.run.cancelRequested !== true
                        Layout.preferredWidth: cancelLbl.implicitWidth + 24
                        Layout.preferredHeight: 32
                        radius: 10
                        opacity: enabled ? 1 : 0.45
                        color: cancelMa.containsMouse ? Palette.withAlpha(window.danger, 0.15) : "transparent"
                        border.width: 1
                        border.color: cancelMa.containsMouse ? window.danger : window.borderSubtle

                        Behavior on color {
                            enabled: !window.themeSwitching
                            ColorAnimation { duration: 150 }
                        }

                        Text {
                            id: cancelLbl
                            anchors.centerIn: parent
                            text: window.tr("qopt.cancel")
                            textFormat: Text.PlainText
                            color: window.dangerText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }

                        PressArea {
                            id: cancelMa
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: cancelBtn.enabled
                            cursorShape: Qt.PointingHandCursor
                            onClicked: backend.cancelQuickOptimization()
                        }
                    }
                }

                Rectangle {
                    id: progressTrack
                    objectName: "qoptCardProgress"

                    property real value: Rules.progress(qoptRoot.run)

                    Layout.fillWidth: true
                    Layout.preferredHeight: 6
                    radius: 3
                    color: window.progressTrack

                    Rectangle {
                        width: progressTrack.width * progressTrack.value
                        height: parent.height
                        radius: 3
                        color: "transparent"
                        GradientFill {
                            colors: [qoptRoot.gold, qoptRoot.goldDeep]
                        }

                        Behavior on width {
                            enabled: qoptRoot.visible && window.renderActive === true
                            NumberAnimation { duration: 400; easing.type: Easing.OutCubic }
                        }
                    }
                }
            }

            // ---- the last run's result ----

            Rectangle {
                id: resultBox
                objectName: "qoptCardResult"

                property color tint: qoptRoot.resultTint()

                Layout.fillWidth: true
                Layout.preferredHeight: resultCol.implicitHeight + 24
                visible: qoptRoot.showResult
                radius: 12
                color: Palette.withAlpha(tint, 0.07)
                border.width: 1
                border.color: Palette.withAlpha(tint, 0.35)

                ColumnLayout {
                    id: resultCol
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 4

                    Text {
                        objectName: "qoptCardResultHeadline"
                        Layout.fillWidth: true
                        text: qoptRoot.resultHeadline()
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 12
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }

                    LayoutRepeater {
                        model: Rules.resultLines(window.tr, qoptRoot.result)

                        Text {
                            required property var modelData
                            objectName: modelData.id === "undoPaths" ? "qoptCardUndoPaths" : "qoptCardLine_" + modelData.id
                            Layout.fillWidth: modelData.wrap
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: window.textTone(window[modelData.tint])
                            font.pixelSize: 10
                            wrapMode: modelData.wrap ? Text.WordWrap : Text.NoWrap
                        }
                    }

                    RowLayout {
                        Layout.topMargin: 6
                        spacing: 8

                        CardButton {
                            objectName: "qoptCardUndo"
                            // An undone run offers no second undo.
                            visible: !(qoptRoot.result && qoptRoot.result.undone === true)
                            enabled: backend.canUndoQuick === true
                            ink: window.neonCyan
                            text: window.tr(qoptRoot.undoEarlierOnly ? "qopt.undoEarlier" : "qopt.undo")
                            onClicked: window.showQuickOptimize("undo")

                            HoverHandler {
                                id: undoHover
                            }
                            PlainTip {
                                objectName: "qoptCardUndoTip"
                                visible: undoHover.hovered && !window.dialogOpen
                                text: qoptRoot.undoTooltip()
                            }
                        }
                        CardButton {
                            objectName: "qoptCardDetails"
                            text: window.tr("qopt.details")
                            onClicked: window.showQuickOptimize("details")
                        }
                        CardButton {
                            objectName: "qoptCardDismiss"
                            text: window.tr("qopt.dismiss")
                            onClicked: backend.dismissQuickOptimizationResult()
                        }
                    }
                }
            }

            RowLayout {
                objectName: "qoptCardLastRun"
                visible: qoptRoot.showLastRun
                spacing: 6

                Text {
                    objectName: "qoptCardLastRunTime"
                    text: TextLookup.fillMarker(window.tr("qopt.lastRun"), 1, qoptRoot.resultTime())
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 10
                }
                Text {
                    text: "\u00b7"
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 10
                }
                Text {
                    objectName: "qoptCardUndoLink"
                    text: window.tr(qoptRoot.undoEarlierOnly ? "qopt.undoEarlier" : "qopt.undoShort")
                    textFormat: Text.PlainText
                    color: window.neonCyanText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    font.underline: undoLinkMa.containsMouse

                    PressArea {
                        id: undoLinkMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: window.showQuickOptimize("undo")
                    }
                    PlainTip {
                        visible: undoLinkMa.containsMouse && !window.dialogOpen
                        text: qoptRoot.undoTooltip()
                    }
                }
            }

            Text {
                objectName: "qoptCardFootnote"
                Layout.fillWidth: true
                text: window.tr("qopt.honest")
                textFormat: Text.PlainText
                color: window.textFaint
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
        }
    }

    Text {
        objectName: "qoptManualHint"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        visible: !qoptRoot.compact
        text: window.tr("qopt.manualHint")
        textFormat: Text.PlainText
        color: window.textMuted
        font.pixelSize: 10
        wrapMode: Text.WordWrap
    }

    // ---- the compact form ----

    Rectangle {
        objectName: "qoptCompact"
        visible: qoptRoot.compact
        Layout.fillWidth: true
        Layout.preferredHeight: compactRow.implicitHeight + 24
        radius: 14
        color: qoptRoot.goldTint(0.06)
        border.width: 1
        border.color: qoptRoot.goldTint(0.3)

        RowLayout {
            id: compactRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            VectorIcon {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                kind: "rocket"
                tint: window.textTone(qoptRoot.gold)
            }
            Text {
                objectName: "qoptCompactText"
                Layout.fillWidth: true
                text: Rules.compactText(window.tr, qoptRoot.running, qoptRoot.ctaState, qoptRoot.run)
                textFormat: Text.PlainText
                color: window.textSecondary
                font.pixelSize: 11
                lineHeight: 1.25
                lineHeightMode: Text.ProportionalHeight
                wrapMode: Text.WordWrap
            }
            Rectangle {
                id: compactBtn
                objectName: "qoptCompactRun"
                enabled: Rules.opensDialog(qoptRoot.ctaState)
                Layout.preferredWidth: compactLbl.implicitWidth + 28
                Layout.preferredHeight: 32
                radius: 10
                border.width: 1
                border.color: qoptRoot.goldTint(0.6)
                color: compactMa.containsMouse && enabled ? qoptRoot.goldTint(0.15) : "transparent"
                opacity: enabled ? 1 : 0.42
                scale: compactMa.pressed ? 0.96 : 1

                Behavior on scale {
                    NumberAnimation { duration: 80 }
                }

                Text {
                    id: compactLbl
                    objectName: "qoptCompactLabel"
                    anchors.centerIn: parent
                    text: window.tr(Rules.compactLabelKey(qoptRoot.ctaState))
                    textFormat: Text.PlainText
                    color: window.textTone(qoptRoot.goldText)
                    font.pixelSize: 11
                    font.bold: true
                }

                PressArea {
                    id: compactMa
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: compactBtn.enabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: qoptRoot.activate()
                }
            }
        }
    }
}
