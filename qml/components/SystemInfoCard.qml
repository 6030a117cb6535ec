import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "systemInfo.js" as SystemInfo
import "../palette.js" as Palette
import "values.js" as Values

// The inventory of the machine, one labelled row per item of the system scan, then a usage bar
// per drive letter. Each row can be copied, the whole inventory too; the network address stays
// masked until the user reveals it (and stays out of a copy of everything meanwhile). During the
// first scan pulsing skeleton rows stand in; with no scan rows, four placeholders show live
// values. The card starts no scan by itself: its refresh button asks for one.
Rectangle {
    id: sysCard

    property bool compact: true
    property bool ipRevealed: false
    property bool initialLoading: SystemInfo.initialLoading(backend.systemInfoLoading, window.systemInfoDetailed)
    property real loadingPulse: 0.35
    readonly property var fallbackRows: SystemInfo.fallbackRows

    readonly property bool _hasRows: SystemInfo.hasEntries(window.systemInfoDetailed)
    readonly property var _stats: ({
        cpuUsage: backend.cpuUsage,
        ramUsedGb: backend.ramUsedGb,
        ramTotalGb: backend.ramTotalGb,
        gpuTemp: backend.gpuTemp,
        gpuTempAvailable: backend.gpuTempAvailable
    })

    // A size of the compact set or of the full one.
    function sz(small, large) {
        return compact ? small : large
    }

    function liveValue(category) {
        return SystemInfo.liveValue(category, _stats, Qt.platform.os)
    }

    function copyAllInfo() {
        backend.copyTextToClipboard(SystemInfo.copyAllText(window.systemInfoDetailed, ipRevealed, window.lang))
    }

    color: window.bgCard
    radius: 14
    border.width: 1
    border.color: window.borderSubtle
    implicitHeight: sysCol.implicitHeight + 18
    Layout.fillWidth: true

    SequentialAnimation on loadingPulse {
        running: sysCard.initialLoading && window.uiAnimationsEnabled && sysCard.visible && window.renderActive
        loops: Animation.Infinite
        NumberAnimation { from: 0.35; to: 0.9; duration: 650; easing.type: Easing.InOutSine }
        NumberAnimation { from: 0.9; to: 0.35; duration: 650; easing.type: Easing.InOutSine }
    }

    // A small framed icon button of the header and the rows.
    component FrameButton: Rectangle {
        property bool hovered: false
        radius: 6
        border.width: 1
        border.color: window.borderSubtle
        color: hovered ? window.bgCardHover : "transparent"
    }

    ColumnLayout {
        id: sysCol
        anchors.fill: parent
        anchors.margins: sysCard.sz(10, 16)
        spacing: sysCard.sz(4, 8)

        // ---- Header ----

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            spacing: 6

            Rectangle {
                Layout.preferredWidth: sysCard.sz(22, 30)
                Layout.preferredHeight: sysCard.sz(22, 30)
                radius: sysCard.sz(6, 8)
                color: Palette.withAlpha(window.neonCyan, 0.12)

                VectorIcon {
                    anchors.centerIn: parent
                    width: sysCard.sz(12, 15)
                    height: sysCard.sz(12, 15)
                    kind: "cpu"
                    tint: window.neonCyanText
                }
            }
            Text {
                text: "SYSTEM INFO"
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: sysCard.sz(8, 10)
                font.bold: true
                font.letterSpacing: 1.2
            }
            Item {
                Layout.fillWidth: true
            }
            BusyIndicator {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                visible: backend.systemInfoLoading === true
                running: visible && window.renderActive
            }

            FrameButton {
                objectName: "copyAllButton"
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                enabled: sysCard._hasRows
                opacity: enabled ? 1 : 0.4
                hovered: copyAllMa.containsMouse

                VectorIcon {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    kind: "copy"
                    tint: window.textSecondary
                }
                PressArea {
                    id: copyAllMa
                    objectName: "copyAllMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: parent.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: sysCard.copyAllInfo()
                }
                ToolTip.visible: copyAllMa.containsMouse && !window.dialogOpen
                ToolTip.text: window.lang === "pl" ? "Kopiuj wszystkie informacje" : "Copy all information"
            }

            FrameButton {
                objectName: "refreshButton"
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                hovered: refreshMa.containsMouse

                VectorIcon {
                    id: refreshIcon
                    objectName: "refreshIcon"
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    kind: "update"
                    tint: window.textSecondary

                    RotationAnimation on rotation {
                        running: backend.systemInfoLoading === true && sysCard.visible && window.renderActive
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                        onRunningChanged: {
                            if (!running)
                                refreshIcon.rotation = 0
                        }
                    }
                }
                PressArea {
                    id: refreshMa
                    objectName: "refreshMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: backend.scanDetailedSystemInfo()
                }
                ToolTip.visible: refreshMa.containsMouse && !window.dialogOpen
                ToolTip.text: window.lang === "pl" ? "Odśwież informacje o systemie" : "Refresh system information"
            }
        }

        // Why the scan's own rows are missing, when its answer could not be read.
        Text {
            objectName: "sysInfoError"
            Layout.fillWidth: true
            visible: text !== "" && !sysCard.initialLoading
            text: window.systemInfoError === "answerTooLarge" ? window.tr("dash.sysInfoTooLarge") : ""
            textFormat: Text.PlainText
            color: window.warningText
            font.pixelSize: sysCard.sz(9, 11)
            wrapMode: Text.WordWrap
        }

        // ---- Rows ----

        LayoutRepeater {
            model: SystemInfo.shownRows(window.systemInfoDetailed)

            Rectangle {
                id: infoRowItem

                required property var modelData
                required property int index
                readonly property string rowValue: SystemInfo.rowValue(modelData, sysCard.liveValue(SystemInfo.category(modelData)))
                readonly property bool isNetwork: SystemInfo.isNetwork(modelData)
                readonly property string rowDetail: SystemInfo.rowDetail(modelData, window.lang)
                readonly property string categoryLabel: SystemInfo.categoryLabel(modelData, window.lang)
                readonly property bool masked: isNetwork && !sysCard.ipRevealed

                objectName: "infoRow" + index
                visible: !sysCard.initialLoading
                Layout.fillWidth: true
                Layout.preferredHeight: infoRow.implicitHeight + 6
                radius: 5
                color: "transparent"

                // The row is placed with anchors, not a RowLayout: its detail line wraps, and a
                // layout that sizes a wrapping text inside another layout can need more than the
                // two passes Qt Quick Layouts allow when the width settles while the card is built,
                // which aborts the row's layout with a "polish loop" warning.
                Item {
                    id: infoRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 3
                    anchors.rightMargin: 3
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: Math.max(categoryText.implicitHeight, valueColumn.implicitHeight, copyRowButton.height)

                    Rectangle {
                        id: rowDot
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: window[SystemInfo.dotColourName(infoRowItem.modelData)]
                    }
                    Text {
                        id: categoryText
                        objectName: "categoryText"
                        anchors.left: rowDot.right
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: sysCard.sz(58, 74)
                        horizontalAlignment: Text.AlignLeft
                        text: infoRowItem.categoryLabel.length > 0 ? infoRowItem.categoryLabel + ":" : ""
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: sysCard.sz(9, 11)
                        font.bold: true
                        font.family: window.fontData
                    }
                    Column {
                        id: valueColumn
                        anchors.left: categoryText.right
                        anchors.leftMargin: 6
                        anchors.right: eyeButton.visible ? eyeButton.left : copyRowButton.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1

                        Text {
                            objectName: "valueText"
                            width: valueColumn.width
                            text: infoRowItem.masked ? SystemInfo.maskedAddress(infoRowItem.rowValue) : infoRowItem.rowValue
                            textFormat: Text.PlainText
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            color: window.textPrimary
                            font.pixelSize: sysCard.sz(9, 11)
                            font.weight: Font.DemiBold
                            font.family: infoRowItem.masked ? window.fontData : window.fontDisplay
                        }
                        Text {
                            objectName: "detailText"
                            width: valueColumn.width
                            visible: infoRowItem.rowDetail.length > 0 && !infoRowItem.isNetwork
                            text: infoRowItem.rowDetail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: window.textSecondary
                            font.pixelSize: sysCard.sz(8, 10)
                        }
                    }

                    FrameButton {
                        id: eyeButton
                        objectName: "eyeButton"
                        visible: infoRowItem.isNetwork
                        anchors.right: copyRowButton.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: sysCard.sz(18, 22)
                        height: sysCard.sz(18, 22)
                        radius: 5
                        hovered: eyeMa.containsMouse

                        SymbolGlyph {
                            objectName: "eyeGlyph"
                            anchors.centerIn: parent
                            symbol: sysCard.ipRevealed ? "\uD83D\uDE48" : "\uD83D\uDC41"
                            fallbackKind: sysCard.ipRevealed ? "eyeOff" : "eye"
                            // (the glyph's colour where no colour emoji font draws it)
                            color: window.textSecondary
                            font.pixelSize: sysCard.sz(10, 12)
                        }
                        PressArea {
                            id: eyeMa
                            objectName: "eyeMa"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sysCard.ipRevealed = !sysCard.ipRevealed
                        }
                    }

                    FrameButton {
                        id: copyRowButton
                        objectName: "copyRowButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: sysCard.sz(18, 22)
                        height: sysCard.sz(18, 22)
                        radius: 5
                        hovered: copyRowMa.containsMouse

                        VectorIcon {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            kind: "copy"
                            tint: window.textSecondary
                        }
                        PressArea {
                            id: copyRowMa
                            objectName: "copyRowMa"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: backend.copyTextToClipboard(
                                           SystemInfo.rowCopyText(infoRowItem.categoryLabel, infoRowItem.rowValue))
                        }
                        ToolTip.visible: copyRowMa.containsMouse && !window.dialogOpen
                        ToolTip.text: window.lang === "pl" ? "Kopiuj tę informację" : "Copy this information"
                    }
                }
            }
        }

        // ---- Skeleton rows of the first load ----

        LayoutRepeater {
            // Always six, shown only during the first load: see shownRows.
            model: 6

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: sysCard.sz(18, 24)
                visible: sysCard.initialLoading
                spacing: 7
                opacity: Values.opacity(sysCard.loadingPulse)

                Rectangle {
                    Layout.preferredWidth: 6
                    Layout.preferredHeight: 6
                    radius: 3
                    color: window.neonCyan
                }
                Rectangle {
                    Layout.preferredWidth: 58
                    Layout.preferredHeight: 8
                    radius: 4
                    color: window.bgElevated
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 8
                    radius: 4
                    color: window.bgCardHover
                }
            }
        }

        // ---- Drives ----

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            Layout.topMargin: 2
            Layout.bottomMargin: 1
            color: window.borderSubtle
        }
        Text {
            objectName: "drivesHeading"
            text: window.tr("lbl.diskSpace")
            textFormat: Text.PlainText
            color: window.textMuted
            font.pixelSize: sysCard.sz(8, 10)
            font.bold: true
        }

        LayoutRepeater {
            model: SystemInfo.drives(window.diskDriveLetters)

            RowLayout {
                id: driveRow

                required property var modelData
                required property int index
                readonly property int usedPctInt: SystemInfo.usedPctInt(modelData.usedPct)
                readonly property bool lowSpace: SystemInfo.lowSpace(usedPctInt)

                objectName: "driveRow" + index
                Layout.fillWidth: true
                spacing: 6

                // The texts keep their whole width, at the least the width their column asks for;
                // the track takes what is left, so a long size line stays inside the card.
                Text {
                    Layout.preferredWidth: Math.max(26, implicitWidth)
                    Layout.minimumWidth: implicitWidth
                    text: SystemInfo.letterText(driveRow.modelData)
                    textFormat: Text.PlainText
                    color: window.neonCyanText
                    font.pixelSize: sysCard.sz(10, 12)
                    font.bold: true
                    font.family: window.fontData
                }
                Rectangle {
                    id: driveTrack
                    Layout.fillWidth: true
                    Layout.preferredHeight: sysCard.sz(7, 8)
                    radius: 4
                    color: window.progressTrack
                    clip: true

                    Rectangle {
                        objectName: "driveFill"
                        height: parent.height
                        radius: 4
                        color: driveRow.lowSpace ? window.danger : window.neonCyan
                        width: driveTrack.width * driveRow.usedPctInt / 100
                        Behavior on width {
                            enabled: window.renderActive
                            NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
                        }
                    }
                }
                Text {
                    objectName: "drivePercent"
                    Layout.preferredWidth: Math.max(sysCard.sz(28, 32), implicitWidth)
                    Layout.minimumWidth: implicitWidth
                    text: SystemInfo.percentText(driveRow.modelData)
                    textFormat: Text.PlainText
                    color: driveRow.lowSpace ? window.dangerText : window.textMuted
                    font.pixelSize: sysCard.sz(8, 10)
                    font.weight: driveRow.lowSpace ? Font.Bold : Font.Normal
                    font.family: window.fontData
                }
                Text {
                    objectName: "driveSize"
                    Layout.preferredWidth: Math.max(sysCard.sz(150, 190), implicitWidth)
                    Layout.minimumWidth: implicitWidth
                    text: SystemInfo.driveSizeText(driveRow.modelData, window.tr("lbl.gbFree"))
                    textFormat: Text.PlainText
                    color: driveRow.lowSpace ? window.dangerText : window.textMuted
                    font.pixelSize: sysCard.sz(8, 10)
                    font.family: window.fontData
                }
            }
        }
    }
}
