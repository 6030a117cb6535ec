import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"

// The optimization log at the foot of the optimization page: one row per log entry, newest at the
// end and kept in view, each with the icon of its own outcome. Hidden while the log is empty.
Rectangle {
    id: panel
    objectName: "optLogPanel"

    visible: window.optLogModel.count > 0
    color: window.bgCard
    radius: 16
    border.width: 1
    border.color: window.borderSubtle
    Layout.preferredHeight: logCol.implicitHeight + 32

    ColumnLayout {
        id: logCol
        anchors.fill: parent
        anchors.margins: 18
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 7
                color: optRoot.alpha(window.neonGreen, 0.13)

                VectorIcon {
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    kind: "list"
                    tint: window.neonGreenText
                }
            }
            Text {
                text: window.tr("opt.log")
                color: window.textPrimary
                font.pixelSize: 12
                font.weight: Font.Bold
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                objectName: "optLogCounter"
                text: window.optLogModel.count + " " + window.tr("lbl.entries")
                color: window.textMuted
                font.family: window.fontData
                font.pixelSize: 10
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: window.borderSubtle
        }

        ListView {
            id: optLogList
            objectName: "optLogList"

            function showLatest() {
                positionViewAtEnd()
            }

            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 320)
            model: window.optLogModel
            spacing: 10
            interactive: false
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                contentItem.visible: contentItem.opacity > 0
            }
            onCountChanged: Qt.callLater(optLogList.showLatest)

            delegate: RowLayout {
                id: optLogRow

                required property string name
                required property string time
                required property string status

                width: ListView.view ? ListView.view.width - 10 : 0
                spacing: 10

                LogStatusBadge {
                    status: optLogRow.status
                    fillAlpha: 0.13
                    radius: 6
                }
                Text {
                    Layout.fillWidth: true
                    text: optLogRow.name
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    elide: Text.ElideRight
                    font.pixelSize: 12
                }
                Text {
                    text: optLogRow.time
                    textFormat: Text.PlainText
                    color: window.textFaint
                    font.family: window.fontData
                    font.pixelSize: 10
                }
            }
        }
    }
}
