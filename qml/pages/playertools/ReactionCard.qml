import QtQuick
import QtQuick.Layouts
import "../../components"
import "../inputTests.js" as Input

// The reaction test: a panel that turns green after a random wait, five counted rounds, the
// series' average and best, and the two results the service keeps between runs.
ToolCard {
    id: card

    required property Item panel
    readonly property var look: Input.panelLook(window.lang, panel.rxState, panel.rxLast, panel.rxAverage)
    readonly property string mouseNote: panel.t("Wynik obejmuje opóźnienie monitora, myszy i Twój czas reakcji, więc porównuj go tylko na tym samym sprzęcie. Kliknięcie szybciej niż 100 ms liczy się jako za wczesne.",
                                                "The number includes the monitor, the mouse and you, so compare it only on the same setup. A click faster than 100 ms counts as too early.")

    spacing: 12
    icon: "bolt"
    title: panel.t("Test refleksu", "Reaction test")
    pill: Input.roundPill(window.lang, panel.rxState, panel.rxRounds.length)

    Paragraph {
        text: card.panel.t("5 rund. Kliknij panel, gdy tylko zmieni kolor. Kliknięcie za wcześnie powtarza rundę i nie jest liczone.",
                           "5 rounds. Click the panel as soon as it changes colour. Clicking too early repeats the round and is not counted.")
    }

    // The test measures a press of the mouse's left button, the mouse's own delay with it: no key
    // stands in for it, so Tab passes the panel by. The panel says so to assistive tools in the
    // card's own words.
    Rectangle {
        id: rxPanel
        objectName: "reactionPanel"
        Layout.fillWidth: true
        implicitHeight: 190
        radius: 14
        border.width: 1
        border.color: window.borderSubtle
        color: card.panel.colour(card.look.fill)
        Accessible.role: Accessible.Button
        Accessible.name: card.look.title
        Accessible.description: card.mouseNote

        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 6
            Text {
                objectName: "reactionTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: card.look.title
                textFormat: Text.PlainText
                color: card.panel.colour(card.look.titleColor)
                font.bold: true
                font.pixelSize: 24
            }
            Text {
                objectName: "reactionSecond"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: text !== ""
                text: card.look.second
                textFormat: Text.PlainText
                color: card.panel.colour(card.look.secondColor)
                font.pixelSize: 12
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            acceptedButtons: Qt.LeftButton
            preventStealing: true
            onPressed: card.panel.rxPress()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        LayoutRepeater {
            model: card.panel.rxTotal
            ValueTile {
                objectName: "round-" + index
                label: card.panel.t("Runda ", "Round ") + (index + 1)
                value: Input.roundTile(card.panel.rxRounds, index)
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        rowSpacing: 8
        columnSpacing: 8
        columns: Input.gridColumns(width)
        LayoutRepeater {
            model: Input.resultTiles(window.lang, card.panel.rxRounds, inputTools.reactionBestMs, inputTools.reactionLastAverageMs)
            ValueTile {
                objectName: "reactionTile-" + index
                label: modelData.label
                value: modelData.value
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Paragraph {
            font.pixelSize: 11
            color: window.textMuted
            text: card.mouseNote
        }
        TintedButton {
            objectName: "reactionResetButton"
            text: card.panel.t("Wyczyść wyniki", "Reset results")
            iconKind: "undo"
            enabled: Input.canReset(inputTools.reactionBestMs, inputTools.reactionLastAverageMs)
            onClicked: inputTools.resetReactionResults()
        }
    }
}
