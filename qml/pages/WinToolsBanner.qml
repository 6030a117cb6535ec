import QtQuick
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules

// The windowsTools service's one current status, shown where it belongs: only while the status's
// action is one of `actions`. An undo adds one line per setting it touched.
Rectangle {
    id: banner
    readonly property list<var> statusItems: windowsTools.statusItems

    property var actions: []
    readonly property string kind: windowsTools.statusKind
    readonly property var tone: Rules.bannerTone(kind)
    readonly property color tint: window[tone.tint]

    Layout.fillWidth: true
    visible: Rules.bannerShows(windowsTools.statusCode, windowsTools.statusAction, actions)
    implicitHeight: bannerColumn.implicitHeight + 18
    radius: 10
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

    VectorIcon {
        id: bannerIcon
        x: 10
        y: 10
        width: 16
        height: 16
        kind: banner.tone.icon
        tint: window.textTone(banner.tint)
    }

    Column {
        id: bannerColumn
        objectName: "bannerColumn"
        x: bannerIcon.x + bannerIcon.width + 8
        y: 9
        width: banner.width - x - 10
        spacing: 4

        Text {
            objectName: "bannerMessage"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: window.textPrimary
            text: Rules.codeText(window.lang, windowsTools.statusCode, windowsTools.statusDetail, windowsTools.statusAction,
                                 windowsTools.statusKind)
        }

        Repeater {
            model: banner.visible ? Rules.itemLines(window.lang, banner.statusItems, windowsTools.statusKind) : []

            Text {
                objectName: "bannerItem"
                width: bannerColumn.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: modelData.good ? window.neonGreenText : window.dangerText
                text: modelData.text
            }
        }
    }
}
