import QtQuick
import QtQuick.Layouts
import "cleaning.js" as Rules
import "../components"

// Windows' own Disk Cleanup handlers: the header with scan, stop and fold, what Windows found,
// the progress of a scan or purge, the banners for administrator rights and for a handler still
// working in the background, the notice of a refusal, the result of the last purge, one row per
// handler with the rest folded away, the component-store cleanup and the purge bar.
Rectangle {
    id: wclCard
    objectName: "wclCard"

    readonly property bool expanded: !windowsCleanup.collapsed
    readonly property Item noticeRow: wclNoticeRow

    implicitHeight: wclCol.implicitHeight + 40
    radius: 18
    clip: true
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle
    opacity: cleanRoot.pageEntryProgress
    transform: Translate { y: (1 - cleanRoot.pageEntryProgress) * 16 }

    ColumnLayout {
        id: wclCol
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                Layout.alignment: Qt.AlignTop
                radius: 12
                color: cleanRoot.alpha(window.neonCyan, 0.15)
                border.width: 1
                border.color: cleanRoot.alpha(window.neonCyan, 0.3)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 21
                    height: 21
                    kind: "restore"
                    tint: window.neonCyanText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: window.tr("wcl.title")
                    color: window.textPrimary
                    font.bold: true
                    font.pixelSize: 16
                }
                Text {
                    objectName: "wclSummary"
                    Layout.fillWidth: true
                    text: Rules.wclSummary({ count: cleanRoot.wclCount, scanning: windowsCleanup.scanning,
                                             purging: windowsCleanup.purging, scanned: windowsCleanup.scanned,
                                             elevated: windowsCleanup.elevated, foundIds: cleanRoot.wclFoundIds,
                                             foundBytes: cleanRoot.wclFoundBytes,
                                             sizeText: cleanRoot.wclSizeText(cleanRoot.wclFoundIds) }, window.tr)
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: cleanRoot.wclFoundBytes > 0 ? window.neonCyanText : window.textSecondary
                    font.weight: Font.DemiBold
                    font.pixelSize: 12
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("wcl.subtitle")
                    wrapMode: Text.WordWrap
                    color: window.textMuted
                    font.pixelSize: 10
                }
            }
            ActionButton {
                objectName: "wclScan"
                visible: !windowsCleanup.busy && cleanRoot.wclCount > 0
                enabled: !windowsCleanup.purgeAlive
                iconKind: "search"
                text: window.tr(windowsCleanup.scanned ? "wcl.rescan" : "wcl.scan")
                onClicked: {
                    cleanRoot.wclNotice = ""
                    windowsCleanup.scan()
                }
            }
            ActionButton {
                objectName: "wclCancel"
                visible: windowsCleanup.busy && !windowsCleanup.cancelling
                dangerous: true
                iconKind: "close"
                text: window.tr("wcl.cancel")
                onClicked: windowsCleanup.cancel()
            }
            Rectangle {
                objectName: "wclToggle"
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: 10
                color: toggleMa.containsMouse ? window.bgCardHover : window.bgCardAlt
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                border.width: 1
                border.color: toggleMa.containsMouse ? window.borderActive : window.borderSubtle
                scale: toggleMa.pressed ? 0.94 : 1
                Accessible.role: Accessible.Button
                Accessible.name: window.tr(wclCard.expanded ? "wcl.collapse" : "wcl.expand")
                Behavior on scale { NumberAnimation { duration: 80 } }
                VectorIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    kind: "chevron"
                    tint: toggleMa.containsMouse ? window.textPrimary : window.textSecondary
                    rotation: wclCard.expanded ? 90 : 0
                    Behavior on rotation {
                        enabled: window.uiAnimationsEnabled
                        NumberAnimation { duration: 160 }
                    }
                }
                PressArea {
                    id: toggleMa
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: windowsCleanup.collapsed = wclCard.expanded
                }
            }
        }

        ColumnLayout {
            objectName: "wclProgress"
            Layout.fillWidth: true
            visible: windowsCleanup.busy
            spacing: 6
            Text {
                objectName: "wclProgressText"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: windowsCleanup.cancelling ? window.tr("wcl.cancelling")
                                                : Rules.fill(window.tr(windowsCleanup.purging ? "wcl.purgingNow" : "wcl.scanningNow"),
                                                             [cleanRoot.wclName(windowsCleanup.currentId)])
                textFormat: Text.PlainText
                color: window.neonCyanText
                font.weight: Font.DemiBold
                font.pixelSize: 11
            }
            Rectangle {
                id: wclTrack
                Layout.fillWidth: true
                Layout.preferredHeight: 6
                radius: 3
                color: window.progressTrack
                Rectangle {
                    height: parent.height
                    radius: 3
                    width: wclTrack.width * Math.max(0.03, windowsCleanup.progress)
                    Behavior on width {
                        enabled: window.uiAnimationsEnabled
                        NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
                    }
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }
                }
            }
        }

        Banner {
            objectName: "wclAdminBanner"
            visible: !windowsCleanup.elevated && cleanRoot.wclCount > 0
            glyph: "shield"
            title: window.tr("wcl.adminTitle")
            description: window.tr("wcl.adminDesc")
            actionName: "wclRunAsAdmin"
            actionText: window.tr("wcl.runAsAdmin")
            onAction: backend.adminRequired("windowsCleanup")
        }

        Banner {
            objectName: "wclAliveBanner"
            visible: windowsCleanup.purgeAlive && !windowsCleanup.purging
            glyph: "speed"
            spinning: windowsCleanup.purgeAlive && cleanRoot.visible && window.renderActive && window.uiAnimationsEnabled
            title: window.tr("wcl.aliveTitle")
            description: window.tr("wcl.aliveDesc")
        }

        RowLayout {
            id: wclNoticeRow
            readonly property string code: Rules.wclNoticeCode(cleanRoot.wclNotice, windowsCleanup.statusCode)
            readonly property bool isError: Rules.wclNoticeIsError(code)
            Layout.fillWidth: true
            visible: Rules.wclNoticeShown(code, windowsCleanup.busy, windowsCleanup.purgeAlive)
            spacing: 8
            VectorIcon {
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                Layout.alignment: Qt.AlignTop
                kind: wclNoticeRow.isError ? "warning" : "info"
                tint: wclNoticeRow.isError ? window.dangerText : window.warningText
            }
            Text {
                objectName: "wclNotice"
                Layout.fillWidth: true
                text: cleanRoot.wclNoticeText(wclNoticeRow.code)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: wclNoticeRow.isError ? window.dangerText : window.warningText
                font.pixelSize: 11
            }
        }

        Rectangle {
            id: wclResult
            objectName: "wclResult"
            readonly property var res: windowsCleanup.lastResult || ({})
            readonly property var view: Rules.wclResultView(res, cleanRoot.wclResultHidden, windowsCleanup.purging)
            readonly property bool stopped: view.stopped
            readonly property color tone: stopped ? window.warning : window.neonGreen
            Layout.fillWidth: true
            Layout.preferredHeight: wclResultCol.implicitHeight + 24
            visible: view.shown
            radius: 12
            color: cleanRoot.alpha(tone, 0.07)
            border.width: 1
            border.color: cleanRoot.alpha(tone, 0.26)

            ColumnLayout {
                id: wclResultCol
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 16
                anchors.rightMargin: 12
                anchors.topMargin: 12
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    VectorIcon {
                        Layout.preferredWidth: 14
                        Layout.preferredHeight: 14
                        kind: wclResult.stopped ? "warning" : "check"
                        tint: window.textTone(wclResult.tone)
                    }
                    Text {
                        objectName: "wclResultTitle"
                        Layout.fillWidth: true
                        text: window.tr(wclResult.view.titleKey)
                        color: window.textPrimary
                        font.bold: true
                        font.pixelSize: 12
                    }
                    Rectangle {
                        objectName: "wclResultClose"
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        radius: 6
                        color: resultCloseMa.containsMouse ? window.bgCardHover : "transparent"
                        VectorIcon {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            kind: "close"
                            tint: window.textMuted
                        }
                        PressArea {
                            id: resultCloseMa
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: cleanRoot.wclResultHidden = true
                        }
                    }
                }
                Text {
                    objectName: "wclResultMeasured"
                    Layout.fillWidth: true
                    visible: wclResult.view.measured
                    text: wclResult.res.measuredBytes > 0
                          ? Rules.fill(window.tr("wcl.res.measured"),
                                       [windowsCleanup.volume, windowsCleanup.formatBytes(wclResult.res.measuredBytes)])
                          : Rules.fill(window.tr("wcl.res.measuredNone"), [windowsCleanup.volume])
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: window.textTone(wclResult.tone)
                    font.weight: Font.DemiBold
                    font.pixelSize: 13
                }
                Text {
                    Layout.fillWidth: true
                    text: window.tr("wcl.res.measuredNote")
                          + (wclResult.res.stillRunning === true ? " " + window.tr("wcl.res.incomplete") : "")
                    wrapMode: Text.WordWrap
                    color: window.textMuted
                    font.pixelSize: 10
                }
                Text {
                    objectName: "wclResultReported"
                    Layout.fillWidth: true
                    text: wclResult.res.reportedBytes >= 0
                          ? Rules.fill(window.tr("wcl.res.reported"), [windowsCleanup.formatBytes(wclResult.res.reportedBytes)])
                          : window.tr("wcl.res.reportedNone")
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: window.textSecondary
                    font.pixelSize: 11
                }
                LayoutRepeater {
                    model: wclResult.visible && Array.isArray(wclResult.res.items) ? wclResult.res.items : []
                    Text {
                        required property var modelData
                        Layout.fillWidth: true
                        text: "\u2022 " + cleanRoot.wclName(modelData.id) + " \u2014 " + cleanRoot.wclReason(modelData)
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: window.textSecondary
                        font.pixelSize: 11
                    }
                }
            }
        }

        LayoutRepeater {
            objectName: "wclRows"
            model: cleanRoot.wclCount
            WclRow {}
        }

        Rectangle {
            objectName: "wclShowRest"
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            visible: wclCard.expanded && cleanRoot.wclRestCount > 0 && windowsCleanup.scanned
            radius: 10
            border.width: 1
            border.color: window.borderSubtle
            color: restMa.containsMouse ? window.bgCardHover : "transparent"
            Behavior on color {
                enabled: !window.themeSwitching
                ColorAnimation { duration: 150 }
            }
            Row {
                anchors.centerIn: parent
                spacing: 6
                VectorIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13
                    height: 13
                    kind: "chevron"
                    tint: window.textSecondary
                    rotation: cleanRoot.wclShowRest ? -90 : 90
                }
                Text {
                    objectName: "wclShowRestLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: cleanRoot.wclShowRest ? window.tr("wcl.hideRest")
                                                : Rules.fill(window.tr("wcl.showRest"), [cleanRoot.wclRestCount])
                    color: restMa.containsMouse ? window.textPrimary : window.textSecondary
                    font.weight: Font.DemiBold
                    font.pixelSize: 11
                }
            }
            PressArea {
                id: restMa
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: cleanRoot.wclShowRest = !cleanRoot.wclShowRest
            }
        }

        DismRow {
            Layout.fillWidth: true
            visible: wclCard.expanded
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            visible: windowsCleanup.elevated && wclCard.expanded
            color: window.borderSubtle
        }

        RowLayout {
            objectName: "wclPurgeBar"
            Layout.fillWidth: true
            visible: windowsCleanup.elevated && cleanRoot.wclCount > 0 && wclCard.expanded
            spacing: 12
            Text {
                objectName: "wclSelectedText"
                Layout.fillWidth: true
                text: Rules.fill(window.tr("wcl.selected"), [cleanRoot.wclSelection.length,
                                                             cleanRoot.wclSizeText(cleanRoot.wclSelection)])
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: cleanRoot.wclSelection.length > 0 ? window.textPrimary : window.textMuted
                font.weight: Font.DemiBold
                font.pixelSize: 12
            }
            ActionButton {
                objectName: "wclRemove"
                primary: true
                iconKind: "trash"
                text: window.tr("wcl.remove")
                dangerous: cleanRoot.wclSelectionHasDanger
                enabled: cleanRoot.wclSelection.length > 0 && !cleanRoot.wclLocked
                onClicked: cleanRoot.wclRequestPurge()
            }
        }
    }

    // A warning banner of the card: icon, title, description and an optional button.
    component Banner: Rectangle {
        id: banner
        property string glyph
        property string title
        property string description
        property bool spinning: false
        property string actionName
        property string actionText: ""
        signal action()
        Layout.fillWidth: true
        Layout.preferredHeight: bannerRow.implicitHeight + 24
        radius: 12
        color: cleanRoot.alpha(window.warning, 0.06)
        border.width: 1
        border.color: cleanRoot.alpha(window.warning, 0.28)
        RowLayout {
            id: bannerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            VectorIcon {
                id: bannerIcon
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                kind: banner.glyph
                tint: window.warningText
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 1500
                    loops: Animation.Infinite
                    running: banner.spinning
                    onRunningChanged: if (!running) bannerIcon.rotation = 0
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: banner.title
                    wrapMode: Text.WordWrap
                    color: window.textPrimary
                    font.bold: true
                    font.pixelSize: 12
                }
                Text {
                    width: parent.width
                    text: banner.description
                    wrapMode: Text.WordWrap
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }
            ActionButton {
                objectName: banner.actionName
                visible: banner.actionText !== ""
                iconKind: "shield"
                text: banner.actionText
                onClicked: banner.action()
            }
        }
    }
}
