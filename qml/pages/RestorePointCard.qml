import QtQuick
import QtQuick.Layouts
import "recovery.js" as Rules
import "../palette.js" as Palette
import "../components"
import "../components/values.js" as Values

// One restore point: its kind, name, date and note, with its restore and delete buttons. The
// buttons only open the card's own confirmations, which make the call. Names and notes come from
// other programs too and are shown as plain text. The page's list places the card and makes it
// only while its place is near the view; the card fills that place.
Rectangle {
    id: pointCard

    required property var modelData
    required property int index

    // The card's place among the points the chips leave shown; -1 hides it.
    required property int shownIndex

    readonly property var info: Rules.card(modelData, index)
    readonly property real entryProgress: Rules.entryProgress(recRoot.pageEntryProgress, shownIndex)
    readonly property var point: info.point
    readonly property int realIndex: info.realIndex
    readonly property bool isHard: info.isHard
    readonly property bool isSoft: info.isSoft
    readonly property bool isSystem: isHard
    readonly property color accent: window[info.accent]
    readonly property string pointKey: info.pointKey
    readonly property string noteText: Rules.noteText(point, isHard, window.tr("rec.hardNote"), window.tr("rec.softNote"))
    // An open confirmation keeps the card wherever the list is scrolled (its place in the list
    // holds it).
    readonly property bool confirming: (restoreConfirmation.item !== null && restoreConfirmation.item.visible)
                                       || (deleteConfirmation.item !== null && deleteConfirmation.item.visible)

    objectName: "pointCard"
    // A confirmation is the card's own: it does not wait, open, behind a chip that hid its card.
    onShownIndexChanged: {
        if (shownIndex < 0) {
            if (restoreConfirmation.item)
                restoreConfirmation.item.close()
            if (deleteConfirmation.item)
                deleteConfirmation.item.close()
        }
    }

    // The card's confirmations, made the first time each is asked for and kept from then on.
    function openRestoreConfirmation() {
        restoreConfirmation.wanted = true
        restoreConfirmation.item.open()
    }

    function openDeleteConfirmation() {
        deleteConfirmation.wanted = true
        deleteConfirmation.item.open()
    }

    radius: 14
    color: cardMa.containsMouse ? window.bgCardHover : window.bgCard
    border.width: 1
    border.color: cardMa.containsMouse ? Palette.withAlpha(accent, 0.35) : window.borderSubtle
    opacity: Values.opacity(entryProgress)
    transform: Translate { y: (1 - pointCard.entryProgress) * 16 }
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }
    Behavior on border.color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }

    MouseArea {
        id: cardMa
        anchors.fill: parent
        hoverEnabled: true
    }

    RowLayout {
        objectName: "pointContent"
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 12
            color: Palette.withAlpha(pointCard.accent, 0.13)

            VectorIcon {
                anchors.centerIn: parent
                width: 19
                height: 19
                kind: pointCard.info.icon
                tint: window.textTone(pointCard.accent)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                spacing: 8

                Text {
                    objectName: "pointName"
                    Layout.maximumWidth: 280
                    text: Rules.shownName(pointCard.info.name, window.tr("rec.unknown"))
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Chip {
                    objectName: "pointBadge"
                    implicitHeight: 18
                    radius: 5
                    padding: 14
                    framed: false
                    text: pointCard.info.badge
                    tint: pointCard.accent
                    fontSize: 9
                    fontWeight: Font.Bold
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                RowLayout {
                    spacing: 5
                    VectorIcon {
                        Layout.preferredWidth: 11
                        Layout.preferredHeight: 11
                        kind: "clock"
                        tint: window.textMuted
                    }
                    Text {
                        objectName: "pointDate"
                        text: pointCard.info.date
                        textFormat: Text.PlainText
                        color: window.textSecondary
                        font.family: window.fontData
                        font.pixelSize: 11
                    }
                }
                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 12
                    color: window.borderSubtle
                    visible: pointCard.noteText !== ""
                }
                Text {
                    objectName: "pointNote"
                    Layout.fillWidth: true
                    visible: pointCard.noteText !== ""
                    text: pointCard.noteText
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Item {
                    Layout.fillWidth: pointCard.noteText === ""
                }
            }
        }

        RowLayout {
            spacing: 8

            Rectangle {
                objectName: "pointRestore"
                visible: Rules.restoreOffered(pointCard.info)
                Layout.preferredWidth: restoreRow.implicitWidth + 20
                Layout.preferredHeight: 34
                radius: 10
                color: Palette.withAlpha(window.neonCyan, restoreMa.containsMouse ? 0.18 : 0.08)
                border.width: 1
                border.color: restoreMa.containsMouse ? window.neonCyan : Palette.withAlpha(window.neonCyan, 0.3)
                scale: restoreMa.pressed ? 0.95 : 1
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Behavior on border.color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Behavior on scale { NumberAnimation { duration: 80 } }

                RowLayout {
                    id: restoreRow
                    anchors.centerIn: parent
                    spacing: 6
                    VectorIcon {
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                        kind: "restore"
                        tint: window.neonCyanText
                    }
                    Text {
                        text: window.tr("rec.restore")
                        color: window.neonCyanText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
                PressArea {
                    id: restoreMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pointCard.openRestoreConfirmation()
                }
            }

            Rectangle {
                objectName: "pointDelete"
                visible: Rules.deleteOffered(pointCard.info)
                enabled: Rules.deleteEnabled(window.restoreWorking)
                opacity: enabled ? 1 : 0.45
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: 10
                color: deleteMa.containsMouse ? Palette.withAlpha(window.danger, 0.18) : "transparent"
                border.width: 1
                border.color: deleteMa.containsMouse ? window.danger : Palette.withAlpha(window.danger, 0.3)
                scale: deleteMa.pressed ? 0.93 : 1
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Behavior on border.color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Behavior on scale { NumberAnimation { duration: 80 } }

                VectorIcon {
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    kind: "trash"
                    tint: window.dangerText
                }
                PressArea {
                    id: deleteMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pointCard.openDeleteConfirmation()
                }
            }
        }
    }

    // Made with the card, its two confirmations would be half of its items, and a list of 200
    // points holds 400 of them for the one or two a user opens: every card a chip moves walks
    // its items, and the page builds them all. So each is made when first asked for.
    KeptLoader {
        id: restoreConfirmation
        anchors.fill: parent
        z: 100
        sourceComponent: PointConfirmOverlay {
            id: confirmRestoreDialog
            objectName: "confirmRestoreDialog"
            radius: pointCard.radius
            under: pointCard.color
            title: window.tr(Rules.restoreTitleKey(pointCard.isHard))
            detail: pointCard.isHard ? window.tr("rec.restartWarning") : pointCard.info.date
            detailInk: pointCard.isHard ? window.warning : confirmRestoreDialog.mutedInk
            detailBold: pointCard.isHard
            detailFamily: pointCard.isHard ? window.fontDisplay : window.fontData
            confirmText: window.tr("rec.restore")
            onConfirmed: backend.restoreToPointByKey(pointCard.pointKey)
        }
    }

    KeptLoader {
        id: deleteConfirmation
        anchors.fill: parent
        z: 100
        sourceComponent: PointConfirmOverlay {
            objectName: "confirmDeleteDialog"
            radius: pointCard.radius
            under: pointCard.color
            badgeKind: "trash"
            badgeTint: window.danger
            title: window.tr("rec.confirmDelete")
            detail: pointCard.info.name
            note: Rules.deleteNote(window.lang)
            confirmText: window.tr("rec.delete")
            confirmIcon: "trash"
            confirmWidth: 100
            danger: true
            confirmEnabled: Rules.deleteEnabled(window.restoreWorking)
            onConfirmed: backend.deleteRestorePointByKey(pointCard.pointKey)
        }
    }
}
