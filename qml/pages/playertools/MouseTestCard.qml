import QtQuick
import QtQuick.Layouts
import "../../components"
import "../inputTests.js" as Input
import "../../components/values.js" as Values

// The mouse polling-rate test: the live rate, the measured average, peak, jitter and report count,
// and a hint for every state. The service measures; the card starts, stops and shows its map.
ToolCard {
    id: card

    required property Item panel
    readonly property var mt: Input.asMap(panel.mt)

    spacing: 12
    icon: "speed"
    title: panel.t("Częstotliwość odpytywania myszy", "Mouse polling rate")
    pill: Input.ratePill(window.lang, mt)

    Paragraph {
        text: card.panel.t("Mierzy, ile raportów ruchu na sekundę dociera z myszy do Windows.",
                           "Measures how many movement reports per second reach Windows from the mouse.")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 18

        ColumnLayout {
            Layout.minimumWidth: 170
            spacing: 2
            Row {
                spacing: 8
                Rectangle {
                    id: liveDot
                    objectName: "liveDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9
                    height: 9
                    radius: 5
                    color: card.mt.moving === true ? window.neonGreen : window.textMuted
                    property real fade: 1
                    opacity: Values.opacity(fade)

                    SequentialAnimation on fade {
                        id: pulse
                        loops: Animation.Infinite
                        running: inputTools.mouseTestRunning && card.panel.pageActive && window.renderActive
                        NumberAnimation { to: 0.3; duration: 500 }
                        NumberAnimation { to: 1; duration: 500 }
                        onRunningChanged: {
                            if (!running)
                                liveDot.fade = 1
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.panel.t("Na żywo", "Live")
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }
            Text {
                objectName: "liveValue"
                text: Input.liveText(card.mt)
                textFormat: Text.PlainText
                color: window.textTone(window[Input.liveTint(card.mt)])
                font.bold: true
                font.pixelSize: 34
            }
            Text {
                text: Input.nearestLine(window.lang, card.mt)
                textFormat: Text.PlainText
                color: window.textSecondary
                font.pixelSize: 11
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 8
            GridLayout {
                id: grid
                Layout.fillWidth: true
                rowSpacing: 8
                columnSpacing: 8
                columns: Input.gridColumns(width)
                LayoutRepeater {
                    model: Input.mouseTiles(window.lang, card.mt)
                    ValueTile {
                        objectName: "mouseTile-" + index
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
            Rectangle {
                objectName: "mouseProgress"
                Layout.fillWidth: true
                visible: Input.progressShown(card.mt)
                implicitHeight: 4
                radius: 2
                color: window.borderSubtle
                Rectangle {
                    height: parent.height
                    radius: 2
                    width: parent.width * Input.progressFraction(card.mt)
                    color: window.neonCyan
                }
            }
        }
    }

    Paragraph {
        objectName: "mouseHint"
        text: Input.mouseHint(window.lang, card.mt)
        color: window.textTone(window[Input.mouseHintTint(card.mt)])
        font.bold: card.mt.running === true
    }

    TintedButton {
        objectName: "mouseTestButton"
        readonly property bool running: card.mt.running === true
        text: running ? card.panel.t("Zatrzymaj", "Stop") : card.panel.t("Rozpocznij", "Start")
        iconKind: running ? "close" : "speed"
        accent: !running
        onClicked: running ? inputTools.stopMouseTest() : inputTools.startMouseTest()
    }

    Paragraph {
        font.pixelSize: 11
        color: window.textMuted
        text: card.panel.t("Wolny ruch zaniża wynik, bo mysz wysyła raport tylko wtedy, gdy się porusza. Rozrzut pomija wyraźnie dłuższe odstępy, bo to zwykle wyhamowująca dłoń. Liczone są raporty docierające do Windows, a nie ustawienie w sterowniku. Zapisywane są tylko liczniki i czasy raportów: bez kliknięć, klawiszy i pozycji. Test kończy się sam po 30 s bez ruchu lub po opuszczeniu tej karty.",
                           "Slow movement under-reports, because a mouse only sends a report when it moves. Jitter leaves out clearly longer intervals, as those are usually the hand slowing down. This counts reports that reach Windows, not the driver setting. Only report counts and times are kept: no clicks, keys or positions. The test ends by itself after 30 s without movement or when you leave this tab.")
    }
}
