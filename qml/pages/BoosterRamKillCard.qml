import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "booster.js" as Rules

// RAM boost with the memory load and the last trim's result, and the kill list: the supported
// background apps the booster lowers during games, as removable chips and in an editor that
// lists each app with its state and memory use.
Rectangle {
    id: ramKill
    objectName: "ramKillCard"

    readonly property list<string> killList: backend.killList
    readonly property var pill: Rules.ramPill(backend.ramUsage)

    implicitHeight: cardColumn.implicitHeight + 10
    Layout.preferredHeight: implicitHeight
    radius: 16
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    ColumnLayout {
        id: cardColumn
        anchors.fill: parent
        anchors.margins: 4
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 78
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 14

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 12
                color: gbRoot.alpha(window.neonCyan, 0.13)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    kind: "ram"
                    tint: window.neonCyanText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("ramboost.title")
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "ramStatus"
                    Layout.fillWidth: true
                    text: Rules.ramStatusLine(window.tr, backend.boostingRam, backend.ramBoostStatus, backend.ramBoostFreedMb,
                                              backend.ramBoostAvailableGainMb)
                    color: window.textMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    visible: backend.gameModeStatus === "boosting"
                    text: window.tr("ramboost.gameHint")
                    color: window.neonCyanText
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                Layout.preferredHeight: 30
                Layout.preferredWidth: ramPillLabel.implicitWidth + 24
                radius: 9
                color: gbRoot.alpha(ramKill.pill.danger ? window.danger : window.neonCyan, ramKill.pill.danger ? 0.14 : 0.1)
                Text {
                    id: ramPillLabel
                    objectName: "ramPill"
                    anchors.centerIn: parent
                    text: ramKill.pill.text
                    color: ramKill.pill.danger ? window.dangerText : window.neonCyanText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.family: window.fontData
                }
            }
            Rectangle {
                objectName: "ramBoostBtn"
                Layout.preferredHeight: 40
                Layout.preferredWidth: ramBtnRow.implicitWidth + 28
                radius: 11
                opacity: backend.boostingRam ? 0.6 : 1
                scale: ramBoostMa.pressed ? 0.96 : (ramBoostMa.containsMouse ? 1.03 : 1)
                Behavior on scale { NumberAnimation { duration: 100 } }
                color: "transparent"
                GradientFill {
                    colors: [window.neonCyan, window.neonGreen]
                }
                Row {
                    id: ramBtnRow
                    anchors.centerIn: parent
                    spacing: 7
                    VectorIcon {
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        kind: "bolt"
                        tint: window.accentInk
                        RotationAnimation on rotation {
                            from: 0
                            to: 360
                            duration: 1200
                            loops: Animation.Infinite
                            running: backend.boostingRam && gbRoot.onScreen
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.tr("ramboost.btn")
                        color: window.accentInk
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                    }
                }
                PressArea {
                    id: ramBoostMa
                    anchors.fill: parent
                    enabled: !backend.boostingRam
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.boostRAM()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.preferredHeight: 1
            color: window.borderSubtle
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 14

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 12
                color: gbRoot.alpha(window.warning, 0.13)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    kind: "close"
                    tint: window.warningText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("kill.title")
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("kill.desc")
                    color: window.textMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                Layout.preferredHeight: 26
                Layout.preferredWidth: killCount.implicitWidth + 18
                radius: 8
                color: gbRoot.alpha(window.warning, 0.12)
                Text {
                    id: killCount
                    objectName: "killCount"
                    anchors.centerIn: parent
                    text: String(ramKill.killList.length)
                    color: window.warningText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.family: window.fontData
                }
            }
            Rectangle {
                objectName: "killEdit"
                Layout.preferredHeight: 34
                Layout.preferredWidth: editRow.implicitWidth + 20
                radius: 9
                color: gbRoot.showKillEditor ? gbRoot.alpha(window.warning, 0.14)
                                             : (killEditMa.containsMouse ? window.bgCardHover : window.bgCardAlt)
                border.width: 1
                border.color: gbRoot.showKillEditor ? gbRoot.alpha(window.warning, 0.5) : window.borderSubtle
                Row {
                    id: editRow
                    anchors.centerIn: parent
                    spacing: 6
                    VectorIcon {
                        width: 13
                        height: 13
                        anchors.verticalCenter: parent.verticalCenter
                        kind: gbRoot.showKillEditor ? "close" : "tune"
                        tint: gbRoot.showKillEditor ? window.warningText : window.textSecondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.tr(gbRoot.showKillEditor ? "kill.done" : "kill.edit")
                        color: gbRoot.showKillEditor ? window.warningText : window.textSecondary
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
                PressArea {
                    id: killEditMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: gbRoot.showKillEditor = !gbRoot.showKillEditor
                }
            }
        }

        Flow {
            objectName: "killChips"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 14
            Layout.bottomMargin: 4
            visible: !gbRoot.showKillEditor && ramKill.killList.length > 0
            spacing: 6
            Repeater {
                model: ramKill.killList
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    property bool hovered: false
                    objectName: "killChip-" + modelData
                    height: 26
                    width: chipRow.implicitWidth + 24
                    radius: 8
                    color: hovered ? gbRoot.alpha(window.danger, 0.16) : gbRoot.alpha(window.warning, 0.1)
                    border.width: 1
                    border.color: hovered ? gbRoot.alpha(window.danger, 0.5) : gbRoot.alpha(window.warning, 0.3)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Text {
                            text: chip.modelData
                            textFormat: Text.PlainText
                            color: window.textSecondary
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                        }
                        SymbolGlyph {
                            symbol: chip.hovered ? "\u2715" : ""
                            fallbackKind: "close"
                            color: window.dangerText
                            font.pixelSize: 10
                            font.weight: Font.Bold
                        }
                    }
                    PressArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onEntered: chip.hovered = true
                        onExited: chip.hovered = false
                        onClicked: backend.removeKillListItem(chip.modelData)
                    }
                }
            }
        }

        Rectangle {
            objectName: "killEditor"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 12
            visible: gbRoot.showKillEditor
            implicitHeight: editorColumn.implicitHeight + 16
            radius: 12
            color: window.bgCardAlt
            border.width: 1
            border.color: window.borderSubtle

            ColumnLayout {
                id: editorColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                spacing: 8

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    radius: 9
                    color: window.bgCard
                    border.width: 1
                    border.color: window.borderActive
                    FocusRing {
                        shown: killSearchInput.activeFocus
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 8
                        VectorIcon {
                            Layout.preferredWidth: 13
                            Layout.preferredHeight: 13
                            kind: "search"
                            tint: window.textMuted
                        }
                        TextField {
                            id: killSearchInput
                            objectName: "killSearchInput"
                            Layout.fillWidth: true
                            font.pixelSize: 12
                            color: window.textPrimary
                            selectByMouse: true
                            placeholderText: window.tr("kill.search")
                            placeholderTextColor: window.textMuted
                            background: null
                        }
                    }
                }
                LayoutRepeater {
                    model: Rules.killRows(window.runningProcessesForKill, killSearchInput.text)
                    Rectangle {
                        id: procRow
                        required property var modelData
                        readonly property bool inList: modelData.inList === true
                        objectName: "killRow-" + Rules.text(modelData.name)
                        Layout.fillWidth: true
                        Layout.preferredHeight: 30
                        radius: 8
                        color: inList ? gbRoot.alpha(window.warning, 0.12) : (procRowMa.containsMouse ? window.bgCardHover : "transparent")
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            spacing: 8
                            Text {
                                Layout.fillWidth: true
                                text: Rules.text(procRow.modelData.name)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: procRow.inList ? window.warningText : window.textPrimary
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                            }
                            Text {
                                visible: procRow.modelData.efficiency === true
                                text: window.tr("kill.eco")
                                color: window.neonCyanText
                                font.pixelSize: 9
                                font.weight: Font.Bold
                            }
                            Text {
                                text: Rules.killMemory(window.tr, procRow.modelData)
                                color: window.textMuted
                                font.pixelSize: 10
                                font.family: window.fontData
                            }
                            SymbolGlyph {
                                objectName: "killMarker"
                                Layout.preferredWidth: 16
                                symbol: procRow.inList ? "\u2713" : "+"
                                fallbackKind: "check"
                                color: procRow.inList ? window.warningText : window.neonGreenText
                                font.pixelSize: 14
                                font.weight: Font.Bold
                            }
                        }
                        PressArea {
                            id: procRowMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                if (procRow.inList)
                                    backend.removeKillListItem(procRow.modelData.name)
                                else
                                    backend.addKillListItem(procRow.modelData.name)
                            }
                        }
                    }
                }
                Text {
                    objectName: "killEmpty"
                    Layout.fillWidth: true
                    visible: Rules.asList(window.runningProcessesForKill).length === 0
                    text: window.tr("kill.empty")
                    horizontalAlignment: Text.AlignHCenter
                    color: window.textMuted
                    font.pixelSize: 10
                }
            }
        }
    }
}
