import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "dashboard.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../navigation.js" as Navigation
import "../components/values.js" as Values

// The dashboard's first card: whether the system is optimized, the clock, the health score with
// the applied share of the catalogue as a two-ring gauge, four figures, and the two ways to
// optimize: the full optimization (the optimization page) and the one-click dialog.
Rectangle {
    id: hero
    objectName: "dashHero"

    readonly property real drift: 2 * Math.PI * dashRoot.pulseValue
    readonly property color statusTone: window.optimizationDone ? window.neonGreen : window.warning
    // Beside the gauge, the figures in one row and the two buttons side by side need more room
    // than a narrow window (a small or scaled screen) leaves the card, in the longer language
    // especially: there the figures stand two by two and the buttons one above the other.
    readonly property real besideGauge: width - 2 * 20 - 130 - 22
    // The four figures, their three rules and the gaps between the row's eight cells.
    readonly property real figuresNeed: appliedFigure.implicitWidth + tasksFigure.implicitWidth + reclaimedFigure.implicitWidth
                                        + pointsFigure.implicitWidth + 3 * 1 + 7 * 14
    readonly property real buttonsNeed: fullBoostRow.implicitWidth + 2 * 16 + 10 + Math.max(200, quickRow.implicitWidth + 2 * 16)
    readonly property bool compact: besideGauge < Math.max(figuresNeed, buttonsNeed)

    implicitHeight: Math.max(230, heroColumn.implicitHeight + 2 * 20)

    radius: 22
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    opacity: dashRoot.pageEntryProgress
    transform: Translate { y: (1 - dashRoot.pageEntryProgress) * 20 }

    CardInterior {
        id: heroInterior
    }
    CardRules {
        interior: heroInterior
        ink: window.textPrimary
        strength: window.isDark ? 0.04 : 0.02
    }
    DriftingGlow {
        size: 380
        restX: -140
        restY: -140
        travelX: 8
        travelY: 5
        phase: hero.drift
        color: window.neonGreen
        strength: window.isDark ? 0.06 : 0.03
    }
    DriftingGlow {
        size: 350
        restX: hero.width - 160
        restY: hero.height - 160
        travelX: 6
        travelY: 4
        phase: hero.drift
        crosswise: true
        color: window.neonCyan
        strength: window.isDark ? 0.05 : 0.025
    }

    ColumnLayout {
        id: heroColumn
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 10

            Rectangle {
                objectName: "dashStatusPill"
                Layout.preferredWidth: statusRow.implicitWidth + 16
                Layout.preferredHeight: 22
                radius: 11
                color: Palette.withAlpha(hero.statusTone, 0.15)
                border.width: 1
                border.color: Palette.withAlpha(hero.statusTone, 0.35)

                Row {
                    id: statusRow
                    anchors.centerIn: parent
                    spacing: 5

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 5
                        radius: 2.5
                        color: hero.statusTone
                        opacity: Values.opacity(0.5 + 0.5 * dashRoot.pulseValue)
                    }
                    Text {
                        objectName: "dashStatusText"
                        text: window.tr(window.optimizationDone ? "dash.optimized" : "dash.needsAttention")
                        color: window.textTone(hero.statusTone)
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        font.letterSpacing: 1
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Row {
                spacing: 5

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    height: 5
                    radius: 2.5
                    color: window.neonGreen
                    opacity: Values.opacity(0.4 + 0.6 * dashRoot.pulseValue)
                }
                Text {
                    objectName: "dashClock"
                    text: dashRoot.currentDateTime
                    color: window.textSecondary
                    font.family: window.fontData
                    font.pixelSize: 10
                    font.weight: Font.Medium
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 22

            // ---- Gauge ----

            Item {
                Layout.preferredWidth: 130
                Layout.preferredHeight: 130
                Layout.alignment: Qt.AlignVCenter

                Canvas {
                    id: scoreRing
                    objectName: "scoreRing"

                    property real targetHealth: window.systemHealth
                    property real targetApplied: Rules.appliedFraction(dashRoot.appliedChanges, backend.playbookCount)
                    readonly property bool glides: dashRoot.visible && window.renderActive
                    readonly property real outerRadius: Math.min(width, height) / 2 - 6
                    // Each arc glides in whole pixels of its length (2πr for a whole turn), and
                    // not at all for a sample that moves its end by less: a frame and a paint of
                    // the ring for each pixel.
                    readonly property PixelGlide healthGlide: PixelGlide {
                        value: scoreRing.targetHealth
                        pixelsPerUnit: 2 * Math.PI * scoreRing.outerRadius
                        duration: 600
                        enabled: scoreRing.glides
                    }
                    readonly property PixelGlide appliedGlide: PixelGlide {
                        value: scoreRing.targetApplied
                        pixelsPerUnit: 2 * Math.PI * (scoreRing.outerRadius - 13)
                        duration: 600
                        enabled: scoreRing.glides
                    }
                    readonly property real animHealth: healthGlide.shown
                    readonly property real animApplied: appliedGlide.shown

                    anchors.fill: parent
                    onAnimHealthChanged: requestPaint()
                    onAnimAppliedChanged: requestPaint()

                    Connections {
                        target: window
                        function onIsDarkChanged() {
                            scoreRing.requestPaint()
                        }
                    }

                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const cx = width / 2
                        const cy = height / 2
                        const r = outerRadius
                        const ri = r - 13
                        const top = -Math.PI / 2

                        ctx.lineWidth = 6
                        ctx.lineCap = "round"
                        ctx.strokeStyle = String(window.progressTrack)
                        ctx.beginPath()
                        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
                        ctx.stroke()

                        const sweep = ctx.createLinearGradient(0, 0, width, height)
                        sweep.addColorStop(0, String(window.neonGreen))
                        sweep.addColorStop(1, String(window.neonCyan))
                        ctx.strokeStyle = sweep
                        ctx.beginPath()
                        ctx.arc(cx, cy, r, top, top + 2 * Math.PI * animHealth)
                        ctx.stroke()

                        ctx.lineWidth = 3
                        ctx.strokeStyle = String(window.progressTrack)
                        ctx.beginPath()
                        ctx.arc(cx, cy, ri, 0, 2 * Math.PI)
                        ctx.stroke()

                        ctx.strokeStyle = String(window.neonCyan)
                        ctx.beginPath()
                        ctx.arc(cx, cy, ri, top, top + 2 * Math.PI * animApplied)
                        ctx.stroke()
                    }
                }

                Column {
                    anchors.centerIn: parent
                    spacing: -2

                    Text {
                        objectName: "dashScore"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Rules.scoreText(window.systemHealth)
                        color: window.textPrimary
                        font.family: window.fontData
                        font.pixelSize: 34
                        font.weight: Font.Bold
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "/ 100"
                        color: window.textMuted
                        font.family: window.fontData
                        font.pixelSize: 9
                    }
                    Item {
                        width: 1
                        height: 2
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: window.tr("dash.performance")
                        color: window.neonGreenText
                        font.pixelSize: 7
                        font.weight: Font.Bold
                        font.letterSpacing: 1.5
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 10

                Text {
                    objectName: "dashHeadline"
                    Layout.fillWidth: true
                    text: Rules.headline(window.tr, window.optimizationDone, backend.playbookCount, window.playbookDoneCount)
                    color: window.textPrimary
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    wrapMode: Text.WordWrap
                    lineHeight: 1.15
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: hero.compact ? 2 : 8
                    columnSpacing: 14
                    rowSpacing: 8

                    HeroStat {
                        spacing: 0
                        valueSize: 16
                        captionSize: 8
                        id: appliedFigure
                        objectName: "dashAppliedFigure"
                        value: dashRoot.appliedKnown ? String(dashRoot.appliedChanges) : Rules.dash
                        ink: window.neonGreen
                        caption: window.tr("dash.changesApplied")
                    }
                    Divider {
                        visible: !hero.compact
                        Layout.preferredHeight: 26
                    }
                    HeroStat {
                        spacing: 0
                        valueSize: 16
                        captionSize: 8
                        id: tasksFigure
                        objectName: "dashTasksFigure"
                        value: window.playbookDoneCount + "/" + backend.playbookCount
                        ink: window.neonCyan
                        caption: window.tr("lbl.tasks2")
                    }
                    Divider {
                        visible: !hero.compact
                        Layout.preferredHeight: 26
                    }
                    HeroStat {
                        spacing: 0
                        valueSize: 16
                        captionSize: 8
                        id: reclaimedFigure
                        objectName: "dashReclaimedFigure"
                        value: Rules.reclaimedText(window.cleanedMb)
                        ink: window.textPrimary
                        caption: window.tr("lbl.reclaimed2")
                    }
                    Divider {
                        visible: !hero.compact
                        Layout.preferredHeight: 26
                    }
                    HeroStat {
                        spacing: 0
                        valueSize: 16
                        captionSize: 8
                        id: pointsFigure
                        objectName: "dashPointsFigure"
                        value: Rules.pointsText(window.restorePointsLoaded, window.restorePoints, backend.isAdmin())
                        ink: window.textPrimary
                        caption: window.tr("lbl.points2")
                    }
                    Item {
                        visible: !hero.compact
                        Layout.fillWidth: true
                    }
                }

                Item {
                    Layout.fillHeight: true
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: hero.compact ? 1 : 2
                    columnSpacing: 10
                    rowSpacing: 10

                    // ---- Full optimization: opens the optimization page ----

                    Rectangle {
                        objectName: "dashFullBoost"
                        Layout.fillWidth: true
                        Layout.minimumWidth: hero.compact ? 0 : 220
                        Layout.preferredHeight: 42
                        radius: 12
                        scale: bigBtnMa.pressed ? 0.97 : (bigBtnMa.containsMouse ? 1.015 : 1)
                        color: "transparent"
                        GradientFill {
                            colors: [window.neonGreen, window.neonCyan]
                        }
                        Behavior on scale {
                            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                        }

                        ShimmerOverlay {
                            objectName: "dashFullBoostShimmer"
                            anchors.fill: parent
                            active: bigBtnMa.containsMouse
                        }
                        Row {
                            id: fullBoostRow
                            anchors.centerIn: parent
                            spacing: 9

                            VectorIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                kind: "rocket"
                                tint: window.accentInk
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: window.tr("dash.fullBoost")
                                color: window.accentInk
                                font.pixelSize: 12
                                font.weight: Font.Bold
                                font.letterSpacing: 1.3
                            }
                        }
                        PressArea {
                            id: bigBtnMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: window.selectedPage = Navigation.Page.Optimization
                        }
                        ToolTip.visible: bigBtnMa.containsMouse && !window.dialogOpen
                        ToolTip.delay: 350
                        ToolTip.text: window.tr("dash.fullBoost.t")
                    }

                    // ---- One click: opens the one-click dialog ----

                    Rectangle {
                        id: quickDashBtn
                        objectName: "qoptDashRun"

                        readonly property var plan: backend.quickOptimizationPlan || ({})
                        readonly property bool busy: Rules.anyTrue([window.isOptimizing, backend.optimizationPreflight,
                                                                    backend.undoWorking, window.advancedOptimizing,
                                                                    backend.advancedPreflight, backend.systemChangeRunning])
                        readonly property string mode: Rules.quickMode({ quickOptimizing: backend.quickOptimizing,
                                                                         plan: plan, busyFlags: [busy] })
                        readonly property bool canClick: Rules.quickClickable(mode)

                        Layout.fillWidth: hero.compact
                        Layout.preferredWidth: 200
                        Layout.preferredHeight: 42
                        radius: 12
                        opacity: canClick ? 1 : 0.42
                        scale: !canClick ? 1 : (quickDashMa.pressed ? 0.97 : (quickDashMa.containsMouse ? 1.015 : 1))
                        color: "transparent"
                        GradientFill {
                            colors: [window.confettiGold, "#ffb347"]
                        }
                        Behavior on scale {
                            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                        }

                        Row {
                            id: quickRow
                            anchors.centerIn: parent
                            spacing: 8

                            VectorIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 15
                                height: 15
                                kind: "bolt"
                                tint: "#1a1200"
                            }
                            Text {
                                objectName: "qoptDashLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: window.tr(Rules.quickLabelKey(quickDashBtn.mode))
                                color: "#1a1200"
                                font.pixelSize: 12
                                font.weight: Font.Bold
                                font.letterSpacing: 1.3
                            }
                        }
                        PressArea {
                            id: quickDashMa
                            objectName: "quickDashMa"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: quickDashBtn.canClick ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: {
                                if (quickDashBtn.canClick)
                                    window.showQuickOptimize("confirm")
                            }
                        }
                        ToolTip.visible: quickDashMa.containsMouse && !window.dialogOpen
                        ToolTip.delay: 350
                        ToolTip.text: window.tr(Rules.quickTipKey(quickDashBtn.mode))
                    }
                }
            }
        }
    }
}
