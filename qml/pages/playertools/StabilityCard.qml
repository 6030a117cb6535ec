import QtQuick
import QtQuick.Layouts
import "../../components"
import "../networkTests.js" as Net

// The connection stability test: length, start and stop, the live chart of the router and the
// internet with lost-ping ticks and a hover read-out, the statistics side by side and the verdict.
ToolCard {
    id: card

    required property Item panel
    readonly property var st: Net.asMap(panel.st)

    function paintChart() {
        chart.requestPaint()
    }

    icon: "speed"
    title: panel.t("Test stabilności połączenia", "Connection stability test")
    desc: Net.stabilityDescription(window.lang, panel.pingHosts)

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: Net.durations
            TintedButton {
                objectName: "duration-" + modelData.seconds
                text: modelData.label
                accent: card.panel.duration === modelData.seconds
                enabled: !netTools.busy
                onClicked: card.panel.duration = modelData.seconds
            }
        }
        TintedButton {
            objectName: "stabilityStart"
            visible: !card.panel.stabilityRunning
            accent: true
            iconKind: "speed"
            text: card.panel.t("Rozpocznij test", "Start test")
            enabled: !netTools.busy
            onClicked: netTools.startStability(card.panel.duration)
        }
        TintedButton {
            objectName: "stabilityStop"
            visible: card.panel.stabilityRunning
            danger: true
            iconKind: "close"
            text: card.panel.t("Zatrzymaj", "Stop")
            onClicked: netTools.cancel()
        }
    }

    Paragraph {
        visible: card.st.state === "failed"
        color: window.dangerText
        text: card.panel.t("Windows nie pozwolił uruchomić pomiaru ping na tym komputerze.", "Windows did not allow a ping measurement on this PC.")
    }

    ColumnLayout {
        objectName: "stabilityResults"
        Layout.fillWidth: true
        spacing: 10
        visible: card.st.chartCapacity !== undefined

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "stabilityProgress"
                Layout.fillWidth: true
                text: Net.stabilityProgress(window.lang, card.st)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: window.textSecondary
                font.pixelSize: 12
            }
            Text {
                visible: card.panel.hoverIndex >= 0
                text: Net.stabilityHover(window.lang, card.st, card.panel.hoverIndex)
                textFormat: Text.PlainText
                color: window.textPrimary
                font.pixelSize: 11
            }
        }

        Canvas {
            id: chart
            objectName: "stabilityChart"
            Layout.fillWidth: true
            implicitHeight: 150

            onWidthChanged: card.panel.redraw()
            onHeightChanged: card.panel.redraw()
            Component.onCompleted: card.panel.redraw()

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (width <= 0 || height <= 0)
                    return
                const W = width - 52
                const H = height - 20
                const G = Net.asList(card.st.chartGateway)
                const N = Net.asList(card.st.chartInternet)
                const C = Net.chartCapacity(card.st.chartCapacity, [G.length, N.length])
                const ceiling = Net.chartCeiling(Net.seriesPeak([G, N], 0))
                const x = i => 46 + W * i / (C - 1)
                const y = v => 14 + H * (1 - v / ceiling)
                ctx.font = card.panel.chartFont
                ctx.textAlign = "right"
                ctx.textBaseline = "middle"
                for (let k = 0; k <= 2; ++k) {
                    const v = ceiling * k / 2
                    const yy = Math.round(y(v)) + 0.5
                    ctx.strokeStyle = window.borderSubtle
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    ctx.moveTo(46, yy)
                    ctx.lineTo(width - 6, yy)
                    ctx.stroke()
                    ctx.fillStyle = window.textSecondary
                    ctx.fillText(Net.axisLabel(v), 40, yy)
                }
                const line = (list, tint, dashed) => {
                    ctx.strokeStyle = tint
                    ctx.lineWidth = 2
                    ctx.lineJoin = "round"
                    ctx.setLineDash(dashed ? [5, 3] : [])
                    ctx.beginPath()
                    let down = false
                    for (let i = 0; i < list.length; ++i) {
                        if (!(list[i] >= 0)) {
                            down = false
                            continue
                        }
                        if (down)
                            ctx.lineTo(x(i), y(list[i]))
                        else
                            ctx.moveTo(x(i), y(list[i]))
                        down = true
                    }
                    ctx.stroke()
                    ctx.setLineDash([])
                }
                line(G, card.panel.routerTint, true)
                line(N, card.panel.internetTint, false)
                ctx.strokeStyle = window.danger
                ctx.lineWidth = 2
                ctx.beginPath()
                const ticks = (list, top, bottom) => {
                    for (let i = 0; i < list.length; ++i) {
                        if (list[i] >= 0)
                            continue
                        const xx = Math.round(x(i))
                        ctx.moveTo(xx, top)
                        ctx.lineTo(xx, bottom)
                    }
                }
                ticks(G, 1, 6)
                ticks(N, 8, 13)
                ctx.stroke()
                if (card.panel.hoverIndex >= 0) {
                    const hx = Math.round(x(card.panel.hoverIndex)) + 0.5
                    ctx.strokeStyle = window.textMuted
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    ctx.moveTo(hx, 14)
                    ctx.lineTo(hx, 14 + H)
                    ctx.stroke()
                }
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                readonly property int points: Net.chartCapacity(card.st.chartCapacity, [])

                function update(px) {
                    const count = Math.max(Net.asList(card.st.chartGateway).length, Net.asList(card.st.chartInternet).length)
                    card.panel.hoverIndex = Net.hoverIndex(px, chart.width, points, count)
                    card.panel.redraw()
                }

                onPositionChanged: mouse => update(mouse.x)
                onExited: {
                    card.panel.hoverIndex = -1
                    card.panel.redraw()
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 14
            LegendKey {
                dashed: true
                tint: card.panel.routerTint
                label: Net.routerLegend(window.lang, card.st)
            }
            LegendKey {
                tint: card.panel.internetTint
                label: Net.internetLegend(card.st)
            }
            SwatchKey {
                swatch: window.danger
                swatchWidth: 2
                swatchRadius: 0
                label: card.panel.t("Utracony ping (u góry: router, niżej: internet)", "Lost ping (top: router, below: internet)")
            }
        }

        ColumnLayout {
            id: statsTable
            objectName: "stabilityTable"
            Layout.fillWidth: true
            spacing: 5
            readonly property var g: Net.asMap(card.st.gatewayStats)
            readonly property var n: Net.asMap(card.st.internetStats)

            TableRow {
                header: true
                cells: ["Router", "Internet"]
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: window.borderSubtle
            }
            LayoutRepeater {
                model: [
                    { label: card.panel.t("Średnia", "Average"), key: "avgMs" },
                    { label: card.panel.t("Mediana", "Median"), key: "medianMs" },
                    { label: card.panel.t("95. percentyl", "95th percentile"), key: "p95Ms" },
                    { label: card.panel.t("Straty", "Loss"), key: "lossPercent" },
                    { label: card.panel.t("Jitter (zmiana między pingami)", "Jitter (change between pings)"), key: "jitterMs" },
                    { label: card.panel.t("Skoki", "Spikes"), key: "spikes" }
                ]
                TableRow {
                    label: modelData.label
                    cells: [Net.statCell(modelData.key, statsTable.g), Net.statCell(modelData.key, statsTable.n)]
                }
            }
        }
    }

    Banner {
        objectName: "stabilityVerdict"
        readonly property var info: card.st.state === "done" ? Net.verdictInfo(window.lang, card.st) : null
        visible: info !== null
        tint: info ? card.panel.colour(info.tint) : window.neonCyan
        icon: info ? info.icon : "info"
        title: info ? info.title : ""
        text: info ? info.body : ""
        tips: info ? info.tips : []
    }
}
