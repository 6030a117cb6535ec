import QtQuick
import QtQuick.Layouts
import "../palette.js" as Palette
import "../components"

// The confirmation before the page checks every task in view: a dark scrim over the page with a
// warning card. The caller hands over the action to run; it runs once, and only on confirmation.
// Cancel or a click on the scrim drop it.
ModalDialog {
    id: selectAllWarnDialog

    // The page's own wording of the warning and of its confirm button.
    property string descKey: "opt.selectAllWarnDesc"
    property string confirmKey: "opt.selectAllBtn"
    // The action to run on confirmation, or null.
    property var _pendingFn: null

    function show(fn) {
        _pendingFn = fn
        visible = true
    }

    function hide() {
        visible = false
        _pendingFn = null
    }

    function confirm() {
        const action = _pendingFn
        if (typeof action === "function")
            action()
        hide()
    }

    color: Palette.withAlpha(window.shade, 0.7)
    backdrop.objectName: "selectAllWarnScrim"
    hidesOnDismiss: false
    onDismissed: selectAllWarnDialog.hide()

    Rectangle {
        objectName: "selectAllWarnPanel"
        anchors.centerIn: parent
        width: 420
        height: warnCol.implicitHeight + 36
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: window.borderActive

        // Clicks on the card stay on the card.
        MouseArea {
            objectName: "selectAllWarnCard"
            anchors.fill: parent
        }

        ColumnLayout {
            id: warnCol
            anchors.fill: parent
            anchors.margins: 22
            spacing: 16

            RowLayout {
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Layout.alignment: Qt.AlignTop
                    radius: 12
                    color: Palette.withAlpha(window.warning, 0.15)

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        kind: "warning"
                        tint: window.warningText
                    }
                }
                ColumnLayout {
                    spacing: 2

                    Text {
                        text: window.tr("clean.selectAllWarnTitle")
                        color: window.textPrimary
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Text {
                        Layout.maximumWidth: 300
                        text: window.tr(selectAllWarnDialog.descKey)
                        color: window.textMuted
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                        lineHeight: 1.3
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: window.borderSubtle
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }
                OutlineButton {
                    objectName: "selectAllWarnCancel"
                    implicitWidth: 110
                    implicitHeight: 38
                    radius: 10
                    hoverBorder: window.borderSubtle
                    fontSize: 12
                    text: window.tr("rec.cancel")
                    onClicked: selectAllWarnDialog.hide()
                }
                Rectangle {
                    objectName: "selectAllWarnConfirm"
                    Layout.preferredWidth: 170
                    Layout.preferredHeight: 38
                    radius: 10
                    scale: warnConfirmMa.pressed ? 0.96 : 1
                    color: "transparent"
                    GradientFill {
                        colors: [window.warning, Palette.withAlpha(window.warning, 0.7)]
                    }
                    Behavior on scale {
                        NumberAnimation { duration: 80 }
                    }

                    Text {
                        anchors.centerIn: parent
                        text: window.tr(selectAllWarnDialog.confirmKey)
                        color: window.warningInk
                        font.pixelSize: 12
                        font.bold: true
                    }
                    PressArea {
                        id: warnConfirmMa
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: selectAllWarnDialog.confirm()
                    }
                }
            }
        }
    }
}
