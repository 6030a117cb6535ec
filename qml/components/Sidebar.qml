import QtQuick
import QtQuick.Layouts
import "systemStatus.js" as SystemStatus
import "sidebar.js" as SidebarRules
import "../palette.js" as Palette
import "values.js" as Values

// The navigation column at the window's left edge: the logo card, one item per entry of the
// shell's navigation model (the item of the page on screen highlighted), and the system status
// card with its diagnostics popup. The shell reads and closes the popup through
// statusPopupVisible; everything else follows the shell and the services by binding.
Rectangle {
    id: sidebar

    property alias statusPopupVisible: statusPopup.visible

    // Colour changes blend, except during a theme switch (which repaints at once) and while
    // nobody can see the window.
    readonly property bool _colourMotion: !window.themeSwitching && window.renderActive

    // The four checks of the status card, from the service's latest statistics.
    readonly property var _stats: SystemStatus.stats(backend.cpuUsage, backend.ramTotalGb, backend.ramUsedGb,
                                                     backend.gpuTempAvailable, backend.gpuTemp,
                                                     window.latencyAvailable, backend.networkLatency,
                                                     backend.cpuSampleValid)
    readonly property var _checks: SystemStatus.checks(_stats)
    readonly property real _fadeHeight: 28

    // The control of the page's entry in the list; null for a page without one.
    function entryOf(page) {
        for (let i = 0; i < navRepeater.count; ++i) {
            const item = navRepeater.itemAt(i)
            if (item && item.page === page)
                return item.entry
        }
        return null
    }

    // The width the sidebar needs so that the longest label of its list shows whole, as the
    // selected item draws it (demi-bold), in the language shown: what the item's other parts and
    // the margins take, and the label. The shell gives the sidebar at least its own width.
    FontMetrics {
        id: labelMetrics
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    readonly property real neededWidth: {
        let widest = 0
        for (let i = 0; i < window.navModel.count; ++i)
            widest = Math.max(widest, labelMetrics.advanceWidth(window.tr(window.navModel.get(i).titleKey)))
        // Column margins 22 + 22, item margins 14 + 12, icon tile 28, chevron 11, two gaps of 12.
        return Math.ceil(widest) + 133
    }

    color: window.bgSidebar
    Behavior on color {
        enabled: sidebar._colourMotion
        ColorAnimation { duration: 300 }
    }

    // The list's fade at an edge it goes on past (navFlick below).
    component EdgeFade: Rectangle {
        property bool atTop: false
        parent: navFlick
        anchors.left: parent.left
        anchors.right: parent.right
        height: sidebar._fadeHeight
        z: 1
        gradient: Gradient {
            GradientStop { position: 0; color: Palette.withAlpha(window.bgSidebar, atTop ? 1 : 0) }
            GradientStop { position: 1; color: Palette.withAlpha(window.bgSidebar, atTop ? 0 : 1) }
        }
    }

    // Behind all the content: a click beside the items and the card closes the popup.
    MouseArea {
        objectName: "sidebarPopupCatcher"
        anchors.fill: parent
        visible: sidebar.statusPopupVisible
        onClicked: sidebar.statusPopupVisible = false
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: window.borderSubtle
        opacity: 0.9
        Behavior on color {
            enabled: sidebar._colourMotion
            ColorAnimation { duration: 300 }
        }
    }

    Rectangle {
        x: 0
        y: 0
        width: parent.width
        height: 2
        opacity: 0.7
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: window.neonGreen }
            GradientStop { position: 1; color: window.neonCyan }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 22
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.bottomMargin: 20
        spacing: 14

        // ---- Logo card ----

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 84
            radius: 18
            color: window.bgCardAlt
            border.width: 1
            border.color: window.borderSubtle

            Row {
                anchors.centerIn: parent
                spacing: 12

                LogoEmblem {
                    objectName: "sidebarLogo"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 42
                    height: 42
                    decoded: 84
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1

                    Row {
                        spacing: 4

                        Text {
                            text: "PACE"
                            color: window.textPrimary
                            font.pixelSize: 19
                            font.weight: Font.Black
                            font.letterSpacing: 0.5
                        }
                        Text {
                            text: "FIRE"
                            color: window.neonGreenText
                            font.pixelSize: 19
                            font.weight: Font.Black
                            font.letterSpacing: 0.5
                        }
                    }
                    Text {
                        text: "RAVOVOZERER IRIVU"
                        color: window.textMuted
                        font.pixelSize: 9
                        font.bold: true
                        font.letterSpacing: 1.8
                    }
                }
            }
        }

        // ---- Navigation list ----

        Flickable {
            id: navFlick
            objectName: "navFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: navColumn.implicitHeight

            // The list has no scroll bar: where it goes on past an edge, it fades into the
            // sidebar there, so that a window too low for every item shows that it scrolls.
            EdgeFade {
                objectName: "navFadeTop"
                atTop: true
                anchors.top: parent.top
                visible: !navFlick.atYBeginning
            }
            EdgeFade {
                objectName: "navFadeBottom"
                anchors.bottom: parent.bottom
                visible: !navFlick.atYEnd
            }

            ColumnLayout {
                id: navColumn
                width: navFlick.width
                spacing: 5

                LayoutRepeater {
                    id: navRepeater
                    model: window.navModel

                    Rectangle {
                        id: navItem

                        required property string titleKey
                        required property string iconKey
                        required property int page
                        readonly property bool active: window.selectedPage === page
                        readonly property bool hovered: navMa.containsMouse
                        readonly property Item entry: navMa
                        readonly property string badge: SidebarRules.autoClickerBadge(
                                                            page, typeof autoClicker === "undefined" ? null : autoClicker)

                        objectName: "navItem" + page
                        Layout.fillWidth: true
                        Layout.preferredHeight: 46
                        radius: 14
                        color: active ? Palette.withAlpha(window.neonGreen, 0.08)
                                      : (hovered ? window.bgCardHover : "transparent")
                        border.width: active ? 1 : 0
                        border.color: active ? Palette.withAlpha(window.neonGreen, 0.22) : "transparent"
                        Behavior on color {
                            enabled: sidebar._colourMotion
                            ColorAnimation { duration: 140 }
                        }
                        Behavior on border.color {
                            enabled: sidebar._colourMotion
                            ColorAnimation { duration: 140 }
                        }

                        scale: navMa.pressed ? 0.98 : 1
                        Behavior on scale {
                            enabled: window.renderActive
                            NumberAnimation { duration: 80; easing.type: Easing.OutQuad }
                        }

                        Rectangle {
                            objectName: "navIndicator"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: navItem.active ? 3 : 2
                            height: navItem.active ? 22 : 18
                            radius: 2
                            property real fade: navItem.active ? 1 : 0
                            opacity: Values.opacity(fade)
                            visible: fade > 0
                            color: "transparent"
                            GradientFill {
                                colors: [window.neonGreen, window.neonCyan]
                                vertical: true
                            }
                            Behavior on fade {
                                enabled: window.renderActive
                                NumberAnimation { duration: 140 }
                            }
                        }

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 12
                            spacing: 12

                            Rectangle {
                                Layout.preferredWidth: 28
                                Layout.preferredHeight: 28
                                radius: 9
                                color: navItem.active ? Palette.withAlpha(window.neonGreen, 0.16)
                                                      : Palette.withAlpha(window.textSecondary, 0.08)

                                VectorIcon {
                                    anchors.centerIn: parent
                                    width: 15
                                    height: 15
                                    kind: navItem.iconKey
                                    tint: navItem.active ? window.neonGreenText : window.textSecondary
                                }
                            }

                            Text {
                                Layout.fillWidth: true
                                text: window.tr(navItem.titleKey)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                font.weight: navItem.active ? Font.DemiBold : Font.Medium
                                color: navItem.active ? window.textPrimary : window.textSecondary
                            }

                            Rectangle {
                                objectName: "autoClickerBadge"
                                visible: navItem.badge !== "none"
                                Layout.preferredWidth: 8
                                Layout.preferredHeight: 8
                                radius: 4
                                color: navItem.badge === "running" ? window.neonGreen : window.neonCyan
                            }

                            VectorIcon {
                                Layout.preferredWidth: 11
                                Layout.preferredHeight: 11
                                kind: "chevron"
                                tint: navItem.active ? window.neonGreenText : window.textMuted
                                opacity: navItem.active || navItem.hovered ? 1 : 0.5
                            }
                        }

                        PressArea {
                            id: navMa
                            objectName: "navMa"
                            ringInside: true
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                sidebar.statusPopupVisible = false
                                window.selectedPage = navItem.page
                            }
                        }
                    }
                }
            }
        }

        // ---- System status card ----

        Rectangle {
            id: sysStatusCard
            objectName: "sysStatusCard"

            readonly property bool systemAllOk: sidebar._checks.allOk
            readonly property int issueCount: sidebar._checks.issueCount
            readonly property int healthScore: SystemStatus.healthScore(backend.systemHealth)

            // Escape on the card or on a button of its popup closes the popup, as a click beside
            // it does.
            Keys.onEscapePressed: function (event) {
                event.accepted = sidebar.statusPopupVisible
                sidebar.statusPopupVisible = false
            }

            Layout.fillWidth: true
            Layout.preferredHeight: statusCol.implicitHeight + 28
            Layout.bottomMargin: 4
            radius: 16
            border.width: 1
            color: statusMa.containsMouse ? window.bgCardHover : window.bgCardAlt
            border.color: systemAllOk ? Palette.withAlpha(window.neonGreen, 0.25) : window.borderSubtle
            Behavior on color {
                enabled: sidebar._colourMotion
                ColorAnimation { duration: 150 }
            }
            Behavior on border.color {
                enabled: sidebar._colourMotion
                ColorAnimation { duration: 200 }
            }

            ColumnLayout {
                id: statusCol
                anchors.fill: parent
                anchors.margins: 14
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Text {
                        Layout.fillWidth: true
                        text: window.tr("dash.sysStatus")
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 10
                        font.bold: true
                        font.letterSpacing: 1.3
                    }
                    VectorIcon {
                        Layout.preferredWidth: 9
                        Layout.preferredHeight: 9
                        kind: "chevron"
                        tint: window.textMuted
                        rotation: sidebar.statusPopupVisible ? -90 : 90
                        Behavior on rotation {
                            enabled: window.renderActive
                            NumberAnimation { duration: 150 }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Rectangle {
                        id: statusDot
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        radius: 4
                        color: sysStatusCard.systemAllOk ? window.neonGreen : window.warning

                        Rectangle {
                            id: warnRipple
                            objectName: "warnRipple"

                            readonly property bool rippling: !sysStatusCard.systemAllOk && window.ambientAnimations

                            anchors.fill: parent
                            radius: 4
                            color: statusDot.color
                            visible: rippling
                            scale: rippling ? 1 + 1.4 * rippleLoop.value : 1
                            opacity: rippling ? 0.6 * (1 - rippleLoop.value) : 0

                            AmbientLoop {
                                id: rippleLoop
                                running: warnRipple.rippling
                                kind: "ripple"
                                durationMs: 1100
                            }
                        }
                    }

                    Text {
                        objectName: "statusText"
                        Layout.fillWidth: true
                        text: SystemStatus.statusText(window.tr, sidebar._checks, sysStatusCard.healthScore)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: window.textPrimary
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }

                Rectangle {
                    id: healthTrack
                    Layout.fillWidth: true
                    Layout.preferredHeight: 5
                    radius: 2.5
                    color: window.progressTrack

                    Rectangle {
                        objectName: "healthFill"
                        height: parent.height
                        radius: 2.5
                        // Glides in whole pixels: a frame for each pixel it moves.
                        width: healthGlide.shown
                        readonly property PixelGlide healthGlide: PixelGlide {
                            value: healthTrack.width * SystemStatus.barFraction(sysStatusCard.healthScore)
                            duration: 500
                            enabled: window.renderActive
                        }
                        color: "transparent"
                        GradientFill {
                            colors: [window.neonGreen, window.neonCyan]
                        }
                    }
                }
            }

            PressArea {
                id: statusMa
                objectName: "statusMa"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: sidebar.statusPopupVisible = !sidebar.statusPopupVisible
            }

            // ---- Diagnostics popup, above the card ----

            Rectangle {
                id: statusPopup
                objectName: "statusPopup"

                readonly property var rows: SystemStatus.diagRows(window.tr, sidebar._stats)

                z: 100
                visible: false
                width: parent.width
                height: statusPopupCol.implicitHeight + 24
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.top
                anchors.bottomMargin: 8
                radius: 14
                color: window.bgCard
                border.width: 1
                border.color: window.borderActive
                property real fade: visible ? 1 : 0
                opacity: Values.opacity(fade)
                Behavior on fade {
                    enabled: window.renderActive
                    NumberAnimation { duration: 140 }
                }

                // The pointer: only its lower corner shows, pointing down at the card.
                Rectangle {
                    z: -1
                    width: 12
                    height: 12
                    rotation: 45
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height - 6
                    color: window.bgCard
                    border.width: 1
                    border.color: window.borderActive
                }

                ColumnLayout {
                    id: statusPopupCol
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6

                    Text {
                        objectName: "diagTitle"
                        Layout.fillWidth: true
                        text: sysStatusCard.systemAllOk ? window.tr("diag.allOk") : window.tr("diag.issuesFound")
                        textFormat: Text.PlainText
                        color: sysStatusCard.systemAllOk ? window.neonGreenText : window.warningText
                        font.pixelSize: 12
                        font.bold: true
                    }

                    // A count, not the list: a new sample updates the rows' texts rather than
                    // making the rows again.
                    LayoutRepeater {
                        model: statusPopup.rows.length

                        DiagRow {
                            required property int index
                            readonly property var row: statusPopup.rows[index]
                            objectName: "diagRow" + index
                            Layout.fillWidth: true
                            isOk: row.isOk
                            okText: row.okText
                            badText: row.badText
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 6

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 28
                            radius: 7
                            border.width: 1
                            border.color: window.borderSubtle
                            color: refreshStatusMa.containsMouse ? window.bgCardHover : window.bgCardAlt

                            Text {
                                anchors.centerIn: parent
                                text: window.lang === "pl" ? "\u21bb Odśwież" : "\u21bb Refresh"
                                textFormat: Text.PlainText
                                color: window.textSecondary
                                font.pixelSize: 9
                                font.bold: true
                            }
                            PressArea {
                                id: refreshStatusMa
                                objectName: "refreshStatusMa"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: backend.refreshStats()
                            }
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 28
                            radius: 7
                            border.width: 1
                            border.color: window.borderSubtle
                            color: repairStatusMa.containsMouse ? Palette.withAlpha(window.neonCyan, 0.15) : window.bgCardAlt

                            Text {
                                anchors.centerIn: parent
                                text: window.lang === "pl" ? "Naprawa" : "Repair"
                                textFormat: Text.PlainText
                                color: window.neonCyanText
                                font.pixelSize: 9
                                font.bold: true
                            }
                            PressArea {
                                id: repairStatusMa
                                objectName: "repairStatusMa"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    sidebar.statusPopupVisible = false
                                    window.selectedPage = SidebarRules.repairPage
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // A page's item below the fold of a low window scrolls into view when Tab reaches it, clear of
    // the list's fades, which would wash out its ring.
    FocusReveal {
        root: sidebar
        margin: sidebar._fadeHeight
    }

    // One check of the popup: a green or red dot and the text for its state.
    component DiagRow: RowLayout {
        id: diagRow

        property bool isOk: true
        property string okText: ""
        property string badText: ""

        implicitHeight: 20
        Layout.preferredHeight: 20
        spacing: 6

        Rectangle {
            Layout.preferredWidth: 7
            Layout.preferredHeight: 7
            radius: 3.5
            color: diagRow.isOk ? window.neonGreen : window.danger
        }
        Text {
            Layout.fillWidth: true
            text: diagRow.isOk ? diagRow.okText : diagRow.badText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: window.textSecondary
            font.pixelSize: 11
        }
    }
}
