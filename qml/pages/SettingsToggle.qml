import QtQuick
import QtQuick.Layouts
import "../components"
import "settings.js" as Rules
import "../palette.js" as Palette

// One on/off setting: the row shows what the settings map holds (or the row's fallback when the
// map lacks the key) and a click anywhere on it stores the other value through the service,
// which republishes the map before the call returns.
Rectangle {
    id: stRow

    property string labelKey: ""
    property string descKey: ""
    property string settingKey: ""
    property string iconName: "gear"
    property bool defaultVal: false
    property bool showSep: false
    property bool toggled: Rules.toggleState(backend.settingsMap, settingKey, defaultVal)

    function toggle() {
        const next = !toggled
        toggled = next
        if (settingKey !== "")
            backend.setSetting(settingKey, next)
        // The service answers synchronously; the binding is restored on the stored value.
        toggled = Qt.binding(function () { return Rules.toggleState(backend.settingsMap, settingKey, defaultVal) })
    }

    objectName: "toggle-" + settingKey
    Layout.fillWidth: true
    implicitHeight: Math.max(70, stText.implicitHeight + 24)
    color: stRowMa.containsMouse ? Palette.withAlpha(window.textMuted, 0.03) : "transparent"
    Behavior on color {
        enabled: !window.themeSwitching
        ColorAnimation { duration: 150 }
    }

    Rectangle {
        visible: stRow.showSep
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        height: 1
        color: window.borderSubtle
    }

    MouseArea {
        id: stRowMa
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: stRow.toggle()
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
            color: stRow.toggled ? Palette.withAlpha(window.neonGreen, 0.12) : Palette.withAlpha(window.textMuted, 0.08)
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 200 }
            }
            VectorIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                kind: stRow.iconName
                tint: stRow.toggled ? window.neonGreenText : window.textMuted
            }
        }
        // A positioner rather than a nested layout: the row re-measures a nested layout while it
        // arranges it, and a row first arranged before its card has given it a width (a repeater
        // adds it later) can then, while its texts change, re-arrange itself more often than Qt
        // Quick Layouts allow. It takes what the icon and the switch leave, and its texts take
        // whole pixels, as a layout gives them.
        Column {
            id: stText
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 2
            Text {
                width: parent.width
                height: Math.ceil(implicitHeight)
                text: window.tr(stRow.labelKey)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: window.textPrimary
                font.pixelSize: 13
                font.bold: true
            }
            Text {
                objectName: "stDesc"
                width: parent.width
                height: Math.ceil(implicitHeight)
                text: window.tr(stRow.descKey)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: window.textMuted
                font.pixelSize: 11
            }
        }
        Rectangle {
            id: stToggle
            objectName: "stToggle"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 24
            radius: 12
            color: stRow.toggled ? window.neonGreen : window.bgElevated
            border.width: stRow.toggled ? 0 : 1
            border.color: window.borderActive
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 200 }
            }
            Rectangle {
                width: 18
                height: 18
                radius: 9
                y: 3
                x: stRow.toggled ? stToggle.width - width - 3 : 3
                color: "#ffffff"
                Behavior on x {
                    NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: stRow.toggle()
            }
        }
    }
}
