import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "components"
import "palette.js" as Palette
import "components/values.js" as Values

// Blocks the window while a required update is pending: the versions, the release notes and two
// ways out, installing or quitting. The card never grows taller than the window: long release
// notes scroll inside their own box, so both buttons always stay on screen. It has no cancel:
// neither Escape nor a click beside the card closes it.
ModalDialog {
    id: overlay

    // Space kept free above and below the card.
    readonly property int cardMargin: 16

    color: Qt.rgba(0, 0, 0, 0.75)
    dismissible: false
    // Under the toasts, which tell how the download goes.
    overToasts: false
    fadeMs: 0

    Rectangle {
        anchors.centerIn: parent
        width: 500
        height: 500
        radius: 250
        color: window.danger
        opacity: 0.04
    }

    Rectangle {
        id: updateCard
        objectName: "updateCard"
        anchors.centerIn: parent
        width: 520
        height: updateCardContent.implicitHeight + 80
        radius: 24
        color: window.bgCard
        border.width: 2
        border.color: window.danger
        visible: overlay.visible
        property real fade: 0
        opacity: Values.opacity(fade)
        scale: 0.92

        Behavior on fade {
            enabled: window.renderActive
            NumberAnimation { duration: 400; easing.type: Easing.OutCubic }
        }
        Behavior on scale {
            enabled: window.renderActive
            NumberAnimation { duration: 400; easing.type: Easing.OutBack }
        }

        function settle() {
            fade = visible ? 1 : 0
            scale = visible ? 1 : 0.92
        }
        onVisibleChanged: settle()
        Component.onCompleted: {
            if (visible) {
                fade = 1
                scale = 1
            }
        }

        ColumnLayout {
            id: updateCardContent
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 16

            Rectangle {
                id: iconRing
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                Layout.alignment: Qt.AlignHCenter
                radius: 36
                color: Palette.withAlpha(window.danger, 0.12)
                border.width: 2
                border.color: Palette.withAlpha(window.danger, 0.3)

                VectorIcon {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    kind: "update"
                    tint: window.dangerText
                }

                SequentialAnimation on scale {
                    running: overlay.visible && window.renderActive
                    loops: Animation.Infinite
                    NumberAnimation { from: 1.0; to: 1.08; duration: 1200; easing.type: Easing.InOutSine }
                    NumberAnimation { from: 1.08; to: 1.0; duration: 1200; easing.type: Easing.InOutSine }
                }
            }

            Text {
                id: titleText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: window.tr("upd.required")
                color: window.dangerText
                font.pixelSize: 24
                font.weight: Font.Black
                font.letterSpacing: 1
            }

            Text {
                id: descText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: window.tr("upd.desc")
                color: window.textSecondary
                font.pixelSize: 13
                font.weight: Font.Medium
                lineHeight: 1.4
            }

            Rectangle {
                id: versionBox
                Layout.fillWidth: true
                Layout.preferredHeight: versionCol.implicitHeight + 24
                radius: 14
                color: window.bgCardAlt
                border.width: 1
                border.color: window.borderSubtle

                ColumnLayout {
                    id: versionCol
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            text: window.tr("upd.current") + ":"
                            color: window.textMuted
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "currentVersionText"
                            text: backend.currentVersion
                            textFormat: Text.PlainText
                            color: window.textSecondary
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            font.family: window.fontData
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: window.borderSubtle
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            text: window.tr("upd.latest") + ":"
                            color: window.textMuted
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "latestVersionText"
                            text: backend.latestVersion
                            textFormat: Text.PlainText
                            color: window.neonGreenText
                            font.pixelSize: 13
                            font.weight: Font.Black
                            font.family: window.fontData
                        }
                    }
                }
            }

            ColumnLayout {
                id: notesSection
                objectName: "notesSection"
                readonly property string notes: window.lang === "pl" ? backend.updateNotesPl : backend.updateNotesEn
                // The height the rest of the card needs; the notes box gets what is left of the
                // window, and at least a few lines.
                readonly property real otherHeight: iconRing.height + titleText.implicitHeight + descText.implicitHeight
                                                    + versionBox.height + notesHeading.implicitHeight + 6
                                                    + spacer.height + buttonColumn.implicitHeight
                                                    + 6 * updateCardContent.spacing
                readonly property real notesRoom: Math.max(48, overlay.height - 2 * overlay.cardMargin - 80 - otherHeight)

                Layout.fillWidth: true
                spacing: 6
                visible: notes !== "" && notes !== undefined && notes !== null

                Text {
                    id: notesHeading
                    text: window.tr("upd.whatsNew")
                    color: window.textMuted
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 1.2
                }

                Rectangle {
                    id: notesBox
                    objectName: "notesBox"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(notesText.implicitHeight + 20, notesSection.notesRoom)
                    radius: 10
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: window.borderSubtle

                    ScrollList {
                        id: notesFlick
                        objectName: "notesFlick"
                        anchors.fill: parent
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        contentHeight: notesText.implicitHeight
                        ScrollBar.vertical: ScrollBar { contentItem.visible: contentItem.opacity > 0 }

                        Text {
                            id: notesText
                            objectName: "notesText"
                            x: 12
                            width: notesBox.width - 24
                            text: notesSection.notes
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignLeft
                            color: window.textSecondary
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            lineHeight: 1.3
                        }
                    }
                }
            }

            Item {
                id: spacer
                Layout.preferredHeight: 4
                height: 4
            }

            ColumnLayout {
                id: buttonColumn
                Layout.fillWidth: true
                spacing: 10

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    radius: 14
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonGreen, window.neonCyan]
                    }

                    Text {
                        anchors.centerIn: parent
                        text: window.tr("upd.downloadQuit")
                        color: "#03050a"
                        font.pixelSize: 14
                        font.weight: Font.Black
                        font.letterSpacing: 0.8
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: "white"
                        opacity: updateDownloadMa.containsMouse ? 0.15 : 0
                        visible: opacity > 0
                        Behavior on opacity {
                            enabled: window.renderActive
                            NumberAnimation { duration: 150 }
                        }
                    }

                    PressArea {
                        id: updateDownloadMa
                        objectName: "updateDownloadMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.downloadUpdateAndQuit()
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 42
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: window.borderLight

                    Text {
                        anchors.centerIn: parent
                        text: window.tr("upd.quit")
                        color: window.textSecondary
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: window.textMuted
                        opacity: updateQuitMa.containsMouse ? 0.08 : 0
                        visible: opacity > 0
                        Behavior on opacity {
                            enabled: window.renderActive
                            NumberAnimation { duration: 150 }
                        }
                    }

                    PressArea {
                        id: updateQuitMa
                        objectName: "updateQuitMa"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: backend.requestQuit()
                    }
                }
            }
        }
    }
}
