import QtQuick
import QtQuick.Layouts
import "../components"
import "settings.js" as Rules
import "../palette.js" as Palette
import "../components/values.js" as Values

// The end of the settings page: the changelog, the feedback card, the danger zone with the reset
// of all settings, the about row with the version badge and the footer. Release notes come from
// the update server and show as plain text.
ColumnLayout {
    id: about

    required property Item page
    signal resetRequested()

    Layout.fillWidth: true
    spacing: 16

    Rectangle {
        objectName: "changelogCard"
        Layout.fillWidth: true
        Layout.preferredHeight: 60
        radius: 16
        color: changelogMa.containsMouse ? window.bgCardHover : window.bgCard
        border.width: 1
        border.color: window.borderSubtle
        Behavior on color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 14
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 9
                color: Palette.withAlpha(window.neonGreen, 0.12)
                VectorIcon { anchors.centerIn: parent; width: 14; height: 14; kind: "update"; tint: window.neonGreenText }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: window.tr("changelog.title")
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    objectName: "changelogSubtitle"
                    Layout.fillWidth: true
                    text: window.tr("changelog.current") + ": v" + backend.currentVersion
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 11
                }
            }
            VectorIcon { width: 12; height: 12; kind: "chevron"; tint: window.textMuted }
        }
        PressArea {
            id: changelogMa
            objectName: "changelogMa"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                const notes = Rules.changelogNotes(window.lang, backend.updateNotesPl, backend.updateNotesEn)
                if (notes !== "")
                    window.showToast(notes, "notice")
            }
        }
    }

    Rectangle {
        id: feedbackCard
        objectName: "settingsFeedbackCard"
        Layout.fillWidth: true
        Layout.preferredHeight: 60
        radius: 16
        activeFocusOnTab: true
        color: feedbackMa.containsMouse || activeFocus ? window.bgCardHover : window.bgCard
        border.width: activeFocus ? 2 : 1
        border.color: activeFocus ? window.neonCyan : window.borderSubtle
        Accessible.role: Accessible.Button
        Accessible.name: window.tr("set.feedback")
        Accessible.description: window.tr("set.feedbackD")
        Accessible.onPressAction: window.showFeedback("manual")
        Keys.onReturnPressed: window.showFeedback("manual")
        Keys.onSpacePressed: window.showFeedback("manual")
        Behavior on color {
            enabled: !window.themeSwitching
            ColorAnimation { duration: 150 }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 14
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 9
                color: Qt.rgba(1, 0.85, 0.4, 0.14)
                VectorIcon { anchors.centerIn: parent; width: 14; height: 14; kind: "star"; tint: window.textTone(window.confettiGold) }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: window.tr("set.feedback")
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("set.feedbackD")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: window.textMuted
                    font.pixelSize: 11
                }
            }
            VectorIcon { width: 12; height: 12; kind: "chevron"; tint: window.textMuted }
        }
        MouseArea {
            id: feedbackMa
            objectName: "feedbackMa"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: window.showFeedback("manual")
        }

        FocusRing {}
    }

    SettingsSectionHeader {
        title: window.tr("lbl.dangerZone")
        iconName: "warning"
        accent: window.danger
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 78
        radius: 16
        color: Palette.withAlpha(window.danger, 0.05)
        border.width: 1
        border.color: Palette.withAlpha(window.danger, 0.25)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 14
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 10
                color: Palette.withAlpha(window.danger, 0.15)
                VectorIcon { anchors.centerIn: parent; width: 16; height: 16; kind: "trash"; tint: window.dangerText }
            }
            // The texts take the column's width: were they only as wide as their words, nothing
            // in the row would take its free width and the row would spread it between the
            // icon, the texts and the button.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: window.tr("set.reset")
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 13
                    font.bold: true
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("set.resetD")
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 11
                }
            }
            Rectangle {
                objectName: "resetButton"
                Layout.preferredWidth: 110
                Layout.preferredHeight: 36
                radius: 10
                border.width: 1
                border.color: window.danger
                color: resetMa.containsMouse ? window.danger : Palette.withAlpha(window.danger, 0.15)
                scale: resetMa.pressed ? 0.95 : 1
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                Behavior on scale { NumberAnimation { duration: 80 } }
                Row {
                    anchors.centerIn: parent
                    spacing: 7
                    VectorIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        kind: "trash"
                        tint: resetMa.containsMouse ? window.dangerInk : window.dangerText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.tr("set.resetBtn")
                        textFormat: Text.PlainText
                        color: resetMa.containsMouse ? window.dangerInk : window.dangerText
                        font.pixelSize: 12
                        font.bold: true
                        font.letterSpacing: 0.5
                    }
                }
                PressArea {
                    id: resetMa
                    objectName: "resetMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: about.resetRequested()
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: -4
        Layout.preferredHeight: 1
        color: window.borderSubtle
        opacity: 0.5
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: -12
        spacing: 12
        LogoEmblem {
            objectName: "aboutLogo"
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            decoded: 56
        }
        Column {
            Layout.leftMargin: -2
            Row {
                spacing: 4
                Text { text: "PACE"; textFormat: Text.PlainText; color: window.textSecondary; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 0.5 }
                Text { text: "FIRE"; textFormat: Text.PlainText; color: window.neonGreenText; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 0.5 }
            }
            Text {
                objectName: "wordmarkDescriptor"
                text: Rules.pick(window.lang, "OPTYMALIZATOR PC DO GIER", "GAMING PC OPTIMIZER")
                textFormat: Text.PlainText
                color: window.textFaint
                font.pixelSize: 8
                font.weight: Font.DemiBold
                font.letterSpacing: 1
            }
        }
        Item { Layout.fillWidth: true }
        Rectangle {
            objectName: "versionBadge"
            Layout.preferredHeight: 24
            Layout.preferredWidth: versionRow.implicitWidth + 16
            radius: 6
            color: Palette.withAlpha(window.neonGreen, 0.1)
            border.width: 1
            border.color: Palette.withAlpha(window.neonGreen, 0.25)
            Row {
                id: versionRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    height: 5
                    radius: 2.5
                    color: window.neonGreen
                    opacity: Values.opacity(0.5 + 0.5 * about.page.pulseValue)
                }
                Text {
                    objectName: "versionText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "v" + backend.currentVersion
                    textFormat: Text.PlainText
                    color: window.neonGreenText
                    font.family: window.fontData
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
    }
    Text {
        objectName: "footerText"
        Layout.fillWidth: true
        Layout.topMargin: -12
        horizontalAlignment: Text.AlignHCenter
        text: window.tr("set.copyright").split("%1").join(String(new Date().getFullYear()))
        textFormat: Text.PlainText
        color: window.textFaint
        font.pixelSize: 9
    }
}
