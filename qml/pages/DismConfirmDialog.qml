import QtQuick
import QtQuick.Layouts
import "../components"

// The confirmation before the component-store cleanup: what Windows will do and how long it may
// take. Only its run button asks the Windows tools to start it.
CleanDialogFrame {
    id: dialog
    objectName: "dismConfirm"

    cardWidth: Math.min(dialog.width - 48, 480)
    cardExtraHeight: 2 * inset
    columnSpacing: 16

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            Layout.alignment: Qt.AlignTop
            radius: 12
            color: cleanRoot.alpha(window.neonCyan, 0.15)
            VectorIcon {
                anchors.centerIn: parent
                width: 21
                height: 21
                kind: "storage"
                tint: window.neonCyanText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: window.tr("wcl.dismTitle")
                wrapMode: Text.WordWrap
                color: window.textPrimary
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                text: window.tr("wcl.dismConfirmD")
                wrapMode: Text.WordWrap
                lineHeight: 1.25
                color: window.textSecondary
                font.pixelSize: 12
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Item {
            Layout.fillWidth: true
        }
        ActionButton {
            objectName: "dismConfirmCancel"
            text: window.tr("rec.cancel")
            onClicked: dialog.hide()
        }
        ActionButton {
            objectName: "dismConfirmRun"
            primary: true
            iconKind: "broom"
            text: window.tr("wcl.dismConfirm")
            onClicked: {
                dialog.hide()
                windowsTools.run("components", true)
            }
        }
    }
}
