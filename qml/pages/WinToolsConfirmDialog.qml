import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules

// The one way the Windows tools page changes the system: a request lists exactly what will
// change, and only the apply button here runs the action (or the display trial) confirmed.
ModalDialog {
    id: confirmation
    objectName: "confirmation"

    required property Item page
    property string title: ""
    property string verb: ""
    property string optionText: ""
    property string optionAction: ""
    property bool danger: false
    property var changes: []
    readonly property color dangerEdge: Qt.rgba(window.danger.r, window.danger.g, window.danger.b, 0.6)

    // Fills the dialog from a request (every key optional) and opens it, the option ticked again.
    function show(spec) {
        const request = Rules.normalizeRequest(window.lang, spec)
        page.pendingAction = request.action
        page.pendingDevice = request.device
        title = request.title
        confirmText.text = request.text
        changes = request.changes
        danger = request.danger
        verb = request.verb
        optionText = request.option
        optionAction = request.optionAction
        optionBox.checked = true
        open()
    }

    function accept() {
        const call = Rules.acceptCall({ action: page.pendingAction, device: page.pendingDevice, option: optionText,
                                        optionAction: optionAction }, optionBox.checked)
        close()
        if (call.call === "applyBestRefresh")
            windowsTools.applyBestRefresh(call.device, true)
        else
            windowsTools.run(call.action, true)
        page.pendingAction = ""
        page.pendingDevice = ""
    }

    function reject() {
        close()
        page.pendingAction = ""
        page.pendingDevice = ""
    }

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.55)
    fadeMs: 0
    hidesOnDismiss: false
    onDismissed: reject()

    Rectangle {
        objectName: "confirmationCard"
        anchors.centerIn: parent
        width: Math.min(confirmation.page.width - 40, 580)
        height: cardColumn.implicitHeight
        radius: 14
        color: window.bgCard
        border.width: 1
        border.color: confirmation.danger ? confirmation.dangerEdge : window.borderLight

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            // Qt 6.4 rounds all corners or none: the square half hides the rounding on the inner
            // side.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 54
                color: window.bgCardAlt
                radius: 14

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 14
                    color: window.bgCardAlt
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    spacing: 10

                    IconBadge {
                        objectName: "confirmBadge"
                        kind: confirmation.danger ? "warning" : "info"
                        tint: confirmation.danger ? window.danger : window.neonCyan
                    }

                    Text {
                        objectName: "confirmTitle"
                        Layout.fillWidth: true
                        text: confirmation.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.bold: true
                        color: window.textPrimary
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: window.borderSubtle
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                spacing: 12

                Text {
                    id: confirmText
                    objectName: "confirmText"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: window.textSecondary
                }

                Text {
                    objectName: "confirmChangesHeading"
                    visible: confirmation.changes.length > 0
                    text: window.lang === "pl" ? "Co zostanie zmienione:" : "What will change:"
                    font.pixelSize: 12
                    font.bold: true
                    color: window.textPrimary
                }

                Rectangle {
                    objectName: "confirmChangeBox"
                    Layout.fillWidth: true
                    visible: confirmation.changes.length > 0
                    implicitHeight: changeList.implicitHeight + 18
                    radius: 8
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: confirmation.danger ? confirmation.dangerEdge : window.borderSubtle

                    Rectangle {
                        objectName: "confirmDangerBar"
                        visible: confirmation.danger
                        x: 0
                        y: 6
                        width: 3
                        height: parent.height - 12
                        radius: 2
                        color: window.danger
                    }

                    Column {
                        id: changeList
                        objectName: "changeList"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.leftMargin: 12
                        anchors.rightMargin: 9
                        anchors.topMargin: 9
                        spacing: 4

                        Repeater {
                            model: confirmation.changes

                            Text {
                                width: changeList.width
                                text: "• " + modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                font.pixelSize: 11
                                font.family: window.fontData
                                color: window.textPrimary
                            }
                        }
                    }
                }

                CheckBox {
                    id: optionBox
                    objectName: "optionBox"
                    Layout.fillWidth: true
                    visible: confirmation.optionText !== ""
                    text: confirmation.optionText

                    indicator: Rectangle {
                        x: optionBox.leftPadding
                        y: optionBox.topPadding + 2
                        implicitWidth: 18
                        implicitHeight: 18
                        radius: 5
                        color: optionBox.checked ? Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.2) : window.bgCardAlt
                        border.width: 1
                        border.color: optionBox.checked ? window.neonCyan : window.borderLight

                        VectorIcon {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            kind: "check"
                            tint: window.neonCyanText
                            visible: optionBox.checked
                        }
                    }

                    contentItem: Text {
                        leftPadding: optionBox.indicator.width + 10
                        text: optionBox.text
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        color: window.textSecondary
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 62
                color: window.bgCardAlt
                radius: 14

                Rectangle {
                    anchors.top: parent.top
                    width: parent.width
                    height: 14
                    color: window.bgCardAlt
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: window.borderSubtle
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    spacing: 10

                    Item {
                        Layout.fillWidth: true
                    }

                    TintedButton {
                        objectName: "confirmCancel"
                        text: window.lang === "pl" ? "Anuluj" : "Cancel"
                        onClicked: confirmation.reject()
                    }

                    TintedButton {
                        objectName: "confirmApply"
                        text: confirmation.verb
                        danger: confirmation.danger
                        accent: !confirmation.danger
                        onClicked: confirmation.accept()
                    }
                }
            }
        }
    }
}
