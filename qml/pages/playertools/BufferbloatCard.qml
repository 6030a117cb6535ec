import QtQuick
import QtQuick.Layouts
import "../../components"
import "../networkTests.js" as Net
import "../bufferbloat.js" as Bloat
import "../../textLookup.js" as TextLookup

// The bufferbloat test: what it spends, the metered-connection question, the phases as they run,
// the latency chart with its phase bands, the grade per direction, the result table and the
// verdict with advice. The service measures and grades; the card explains its map.
ToolCard {
    id: card

    required property Item panel
    readonly property var bb: Net.asMap(panel.bb)
    readonly property bool running: panel.bloatRunning
    readonly property var down: Net.asMap(bb.download)
    readonly property var up: Net.asMap(bb.upload)

    // What the chart was last asked to draw: a map that only adds points to it is drawn as the
    // strip those points take, not as the whole series.
    property var _drawn: null

    function paintChart() {
        // The panel's map, which the card's own binding may not have taken yet.
        const next = Bloat.chartState(Net.asMap(card.panel.bb), bloatChart.width, bloatChart.height,
                                      [window.lang, window.isDark, card.panel.bloatHover, card.panel.chartFont].join("|"))
        const strip = Bloat.newStrip(_drawn, next, bloatChart.plotLeft, bloatChart.plotWidth)
        _drawn = next
        if (strip === null)
            bloatChart.requestPaint()
        else if (strip.width > 0)
            bloatChart.markDirty(Qt.rect(strip.x, 0, strip.width, bloatChart.height))
    }
    // Shown again, the chart is drawn whole.
    onVisibleChanged: _drawn = null

    objectName: "bufferbloatCard"
    icon: "telemetry"
    title: panel.t("Opóźnienie pod obciążeniem (bufferbloat)", "Latency under load (bufferbloat)")
    desc: panel.t("Gdy ktoś w domu pobiera grę albo wysyła film, ping w grze potrafi skoczyć o setki milisekund. Zwykle winny jest zbyt duży bufor w routerze (bufferbloat). Test mierzy ping w spoczynku, a potem przy w pełni obciążonym łączu: najpierw pobieranie, potem wysyłanie. Niczego nie zmienia w komputerze ani w routerze.",
                  "When someone at home downloads a game or uploads a video, in-game ping can jump by hundreds of milliseconds. The usual culprit is an oversized buffer in the router (bufferbloat). The test measures ping at rest, then with the line fully loaded: download first, then upload. Nothing on the PC or the router changes.")

    Paragraph {
        objectName: "bloatDataUse"
        font.pixelSize: 11
        text: TextLookup.keepUnitsTogether(Bloat.dataUse(window.lang, card.bb))
    }

    Banner {
        objectName: "bloatGameBanner"
        readonly property string game: window.detectedGame ? window.detectedGame : ""
        visible: game !== "" && !card.running
        tint: window.warning
        icon: "gamepad"
        text: Bloat.gameWarning(window.lang, game, card.bb)
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        visible: card.bb.state !== "meteredConfirm"
        TintedButton {
            objectName: "bloatStart"
            visible: !card.running
            accent: true
            iconKind: "telemetry"
            text: card.panel.t("Rozpocznij test", "Start test")
            enabled: !netTools.busy
            onClicked: netTools.startBufferbloat(false)
        }
        TintedButton {
            objectName: "bloatStop"
            visible: card.running
            danger: true
            iconKind: "close"
            text: card.panel.t("Zatrzymaj", "Stop")
            onClicked: netTools.cancel()
        }
    }

    Banner {
        objectName: "bloatMeteredBanner"
        readonly property bool known: card.bb.meteredReason === "metered"
        visible: card.bb.state === "meteredConfirm"
        tint: window.warning
        icon: "warning"
        title: Bloat.meteredTitle(window.lang, card.bb)
        text: Bloat.meteredText(window.lang, card.bb)
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        visible: card.bb.state === "meteredConfirm"
        TintedButton {
            objectName: "bloatRunAnyway"
            accent: true
            iconKind: "telemetry"
            text: card.panel.t("Uruchom mimo to", "Run anyway")
            enabled: !netTools.busy
            onClicked: netTools.startBufferbloat(true)
        }
        TintedButton {
            objectName: "bloatConfirmCancel"
            iconKind: "close"
            text: card.panel.t("Anuluj", "Cancel")
            onClicked: netTools.dismissBufferbloatConfirm()
        }
    }

    Paragraph {
        visible: card.bb.state === "failed"
        color: window.dangerText
        text: card.panel.t("Windows nie pozwolił uruchomić pomiaru ping na tym komputerze.", "Windows did not allow a ping measurement on this PC.")
    }

    ColumnLayout {
        objectName: "bloatResults"
        Layout.fillWidth: true
        spacing: 10
        visible: card.bb.chartCapacity !== undefined

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "bloatStatus"
                Layout.fillWidth: true
                text: Bloat.statusLine(window.lang, card.bb)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: window.textSecondary
                font.pixelSize: 12
            }
            Text {
                objectName: "bloatHoverText"
                visible: card.panel.bloatHover >= 0
                text: Bloat.hoverText(window.lang, card.bb, card.panel.bloatHover)
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 11
            }
        }

        Canvas {
            id: bloatChart
            objectName: "bloatChart"
            Layout.fillWidth: true
            implicitHeight: 160

            readonly property int plotLeft: 46
            readonly property real plotWidth: width - 52

            onWidthChanged: card.panel.redrawBloat()
            onHeightChanged: card.panel.redrawBloat()
            Component.onCompleted: card.panel.redrawBloat()

            onPaint: function (region) {
                const ctx = getContext("2d")
                // A strip (card.paintChart) is cleared and drawn again alone, everything clipped
                // to it, so its pixels are those of the whole chart; the series starts just before it.
                const strip = region.x >= 1 || region.width < width - 1
                if (strip) {
                    ctx.save()
                    ctx.beginPath()
                    ctx.rect(region.x, region.y, region.width, region.height)
                    ctx.clip()
                    ctx.clearRect(region.x, region.y, region.width, region.height)
                    ctx.lineJoin = "miter"
                } else {
                    ctx.reset()
                }
                if (width <= 0 || height <= 0)
                    return
                const left = plotLeft, right = 6, top = 20
                const plotW = plotWidth
                const plotH = height - 26
                const bb = card.bb
                const L = Net.asList(bb.chartLatency)
                const capacity = Bloat.capacity(bb)
                const idle = Bloat.idleMedian(bb)
                const ceiling = Bloat.ceiling(bb)
                const step = plotW / (capacity - 1)
                const xAt = i => left + step * i
                const yAt = v => top + plotH * (1 - v / ceiling)
                ctx.font = card.panel.chartFont
                ctx.textBaseline = "middle"
                ctx.textAlign = "left"
                const runs = Bloat.phaseRuns(bb.chartPhases)
                for (let r = 0; r < runs.length; ++r) {
                    const run = runs[r]
                    const x0 = Math.max(left, xAt(run.start) - step / 2)
                    const x1 = Math.min(width - right, xAt(run.end) + step / 2)
                    let labelColour = window.textSecondary
                    if (run.code > 0) {
                        const tint = card.panel.colour(Bloat.bandTint(run.code))
                        ctx.fillStyle = Qt.rgba(tint.r, tint.g, tint.b, Bloat.bandAlpha(run.code))
                        ctx.fillRect(x0, top, x1 - x0, plotH)
                        labelColour = tint
                    }
                    const label = Bloat.bandLabel(window.lang, run.code, run.start)
                    if (label !== "") {
                        ctx.fillStyle = labelColour
                        ctx.fillText(label, Bloat.bandLabelX(x0, ctx.measureText(label).width, left, width - right), 8)
                    }
                }
                ctx.textAlign = "right"
                ctx.lineWidth = 1
                for (let i = 0; i <= 2; ++i) {
                    const v = ceiling * i / 2
                    const y = Math.round(yAt(v)) + 0.5
                    ctx.strokeStyle = window.borderSubtle
                    ctx.beginPath()
                    ctx.moveTo(left, y)
                    ctx.lineTo(width - right, y)
                    ctx.stroke()
                    ctx.fillStyle = window.textSecondary
                    ctx.fillText(Net.axisLabel(v), left - 6, y)
                }
                if (Net.isNumber(idle) && idle >= 0) {
                    const y = Math.round(yAt(idle)) + 0.5
                    ctx.strokeStyle = window.textMuted
                    ctx.setLineDash([4, 3])
                    ctx.beginPath()
                    ctx.moveTo(left, y)
                    ctx.lineTo(width - right, y)
                    ctx.stroke()
                    ctx.setLineDash([])
                }
                ctx.strokeStyle = window.textPrimary
                ctx.lineWidth = 1.5
                ctx.lineJoin = "round"
                ctx.beginPath()
                let drawn = false
                for (let i = strip ? Bloat.firstPointFor(region.x, left, plotW, capacity) : 0; i < L.length; ++i) {
                    if (!(L[i] >= 0)) {
                        drawn = false
                        continue
                    }
                    if (drawn)
                        ctx.lineTo(xAt(i), yAt(L[i]))
                    else
                        ctx.moveTo(xAt(i), yAt(L[i]))
                    drawn = true
                }
                ctx.stroke()
                ctx.strokeStyle = window.danger
                ctx.lineWidth = 2
                ctx.beginPath()
                for (let i = 0; i < L.length; ++i) {
                    if (L[i] >= 0)
                        continue
                    const x = Math.round(xAt(i))
                    ctx.moveTo(x, top)
                    ctx.lineTo(x, top + 5)
                }
                ctx.stroke()
                if (card.panel.bloatHover >= 0) {
                    const x = Math.round(xAt(card.panel.bloatHover)) + 0.5
                    ctx.strokeStyle = window.textMuted
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    ctx.moveTo(x, top)
                    ctx.lineTo(x, top + plotH)
                    ctx.stroke()
                }
                if (strip)
                    ctx.restore()
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton

                function update(px) {
                    card.panel.bloatHover = Net.hoverIndex(px, bloatChart.width, Bloat.capacity(card.bb),
                                                           Net.asList(card.bb.chartLatency).length)
                    card.panel.redrawBloat()
                }

                onPositionChanged: mouse => update(mouse.x)
                onExited: {
                    card.panel.bloatHover = -1
                    card.panel.redrawBloat()
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 14
            LegendKey {
                tint: window.textPrimary
                label: "Ping" + (card.bb.internetAddress ? " (" + card.bb.internetAddress + ")" : "")
            }
            LegendKey {
                dashed: true
                tint: window.textMuted
                label: card.panel.t("Mediana w spoczynku", "Median at rest")
            }
            SwatchKey {
                swatch: Qt.rgba(card.panel.downloadTint.r, card.panel.downloadTint.g, card.panel.downloadTint.b, 0.3)
                label: card.panel.t("Pobieranie", "Download")
            }
            SwatchKey {
                swatch: Qt.rgba(card.panel.uploadTint.r, card.panel.uploadTint.g, card.panel.uploadTint.b, 0.3)
                label: card.panel.t("Wysyłanie", "Upload")
            }
            SwatchKey {
                swatch: Qt.rgba(window.textMuted.r, window.textMuted.g, window.textMuted.b, 0.18)
                label: card.panel.t("Jaśniejszy pas: rozruch, nieliczony", "Lighter band: warm-up, not counted")
            }
            SwatchKey {
                swatch: window.danger
                swatchWidth: 2
                swatchRadius: 0
                label: card.panel.t("Utracony ping", "Lost ping")
            }
        }

        RowLayout {
            objectName: "bloatGrades"
            Layout.fillWidth: true
            spacing: 10
            visible: Bloat.tilesShown(card.bb)
            LayoutRepeater {
                model: [
                    { key: "download", label: card.panel.t("Pobieranie", "Download"), icon: "download" },
                    { key: "upload", label: card.panel.t("Wysyłanie", "Upload"), icon: "arrowUp" }
                ]
                Rectangle {
                    id: gradeTile
                    objectName: "grade-" + modelData.key
                    readonly property var direction: Net.asMap(card.bb[modelData.key])
                    readonly property color tint: card.panel.colour(Bloat.gradeTint(direction.grade))
                    Layout.fillWidth: true
                    implicitHeight: 62
                    radius: 12
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.4)

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 12
                        Text {
                            objectName: "gradeLetter"
                            Layout.preferredWidth: 46
                            horizontalAlignment: Text.AlignHCenter
                            text: Bloat.gradeLetter(gradeTile.direction)
                            textFormat: Text.PlainText
                            color: window.textTone(gradeTile.tint)
                            font.family: window.fontData
                            font.bold: true
                            font.pixelSize: 28
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                spacing: 6
                                VectorIcon {
                                    width: 14
                                    height: 14
                                    kind: modelData.icon
                                    tint: window.textSecondary
                                }
                                Text {
                                    text: modelData.label
                                    textFormat: Text.PlainText
                                    color: window.textPrimary
                                    font.bold: true
                                    font.pixelSize: 12
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: Bloat.gradeDetail(window.lang, gradeTile.direction)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: window.textSecondary
                                font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            id: bloatTable
            objectName: "bloatTable"
            Layout.fillWidth: true
            spacing: 5
            readonly property var rest: Net.asMap(card.bb.idleStats)
            readonly property var downStats: Net.asMap(card.down.stats)
            readonly property var upStats: Net.asMap(card.up.stats)
            // Six rows whose values follow each new map: the rows stay, their texts change.
            readonly property var rows: [
                { label: card.panel.t("Mediana pingu", "Median ping"),
                  cells: [Net.ms(bloatTable.rest.medianMs), Net.ms(bloatTable.downStats.medianMs), Net.ms(bloatTable.upStats.medianMs)] },
                { label: card.panel.t("95. percentyl", "95th percentile"),
                  cells: [Net.ms(bloatTable.rest.p95Ms), Net.ms(bloatTable.downStats.p95Ms), Net.ms(bloatTable.upStats.p95Ms)] },
                { label: card.panel.t("Wzrost opóźnienia", "Latency increase"),
                  cells: [Net.dash, Bloat.plusMs(card.down.increaseMs), Bloat.plusMs(card.up.increaseMs)] },
                { label: card.panel.t("Utracone pingi", "Lost pings"),
                  cells: [Net.percent(bloatTable.rest.lossPercent), Net.percent(bloatTable.downStats.lossPercent), Net.percent(bloatTable.upStats.lossPercent)] },
                { label: card.panel.t("Przepustowość (przybliżona)", "Throughput (approximate)"),
                  cells: [Net.dash, Bloat.mbps(card.down.mbps), Bloat.mbps(card.up.mbps)] },
                { label: card.panel.t("Przesłane dane", "Data moved"),
                  cells: [Net.dash, Bloat.mb(card.down.bytes), Bloat.mb(card.up.bytes)] }
            ]

            TableRow {
                header: true
                cellWidth: 92
                cells: [card.panel.t("Spoczynek", "Rest"), card.panel.t("Pobieranie", "Download"), card.panel.t("Wysyłanie", "Upload")]
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: window.borderSubtle
            }
            LayoutRepeater {
                model: bloatTable.rows.length
                TableRow {
                    required property int index
                    cellWidth: 92
                    label: bloatTable.rows[index].label
                    cells: bloatTable.rows[index].cells
                }
            }
        }
    }

    Banner {
        objectName: "bloatVerdict"
        readonly property var info: card.bb.state === "done" ? Bloat.verdictInfo(window.lang, card.bb) : null
        visible: info !== null
        tint: info ? card.panel.colour(info.tint) : window.neonCyan
        icon: info ? info.icon : "info"
        title: info ? info.title : ""
        text: info ? info.body : ""
        tips: info ? info.tips : []
    }

    Paragraph {
        objectName: "bloatScale"
        font.pixelSize: 11
        text: Bloat.closingText(window.lang, card.bb, card.panel.pingHosts)
    }
}
