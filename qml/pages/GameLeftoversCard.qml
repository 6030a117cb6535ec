import QtQuick
import QtQuick.Controls.Basic
import "../components"
import "gameLeftovers.js" as Rules
import "../components/values.js" as Values

// Leftovers of uninstalled Steam games: the card scans once shortly after it is first shown,
// lists what the service found game by game, keeps the user's ticks and open games across scans,
// confirms and starts a removal and reports its outcome. Everything but the selection is bound
// to the service. Names and paths come from Steam's files and are shown as plain text.
Rectangle {
    id: card
    objectName: "gameLeftoversCard"

    // The Disk Cleanup service when the program has one; tests put their own object here.
    property var cleanupService: typeof windowsCleanup === "undefined" ? null : windowsCleanup

    readonly property list<var> groups: gameLeftovers.groups
    readonly property var summary: Rules.asMap(gameLeftovers.summary)
    readonly property var result: Rules.asMap(gameLeftovers.lastResult)
    readonly property string phase: String(gameLeftovers.state)
    readonly property bool scanning: phase === "scanning" || (gameLeftovers.scanned === false && phase === "idle")
    readonly property bool cleaning: phase === "cleaning"
    readonly property bool purgeBlocks: cleanupService !== null && cleanupService !== undefined
                                        && cleanupService.purgeAlive === true
    readonly property bool hasRows: phase !== "noSteam" && phase !== "error" && groups.length > 0

    property var choices: ({})
    property var expanded: ({})
    property bool confirmVisible: false
    property bool steamRunningNow: false
    property var _lastIds: []
    property bool _lastFolders: false
    property bool _initialScanDone: false

    // What each game's ticked items add up to, kept with the selection: a tick sums its own
    // game's items again and the figures add up one entry per game. Only the confirmation, which
    // lists every ticked item, walks them all (and then follows the selection and the language).
    property var _sums: []
    property var _positions: ({})
    // The games a change of the selection made by this card touches; null for any other change.
    property var _touched: null
    readonly property var totals: confirmVisible ? Rules.totals(card.tr, groups, choices, window.lang)
                                                 : Rules.summedTotals(_sums)

    function _resumAll() {
        _positions = Rules.groupPositions(groups)
        _sums = Rules.allGroupSums(choices, groups)
    }
    function _choose(next, positions) {
        _touched = positions
        choices = next
        _touched = null
    }
    onGroupsChanged: _resumAll()
    onChoicesChanged: _sums = _touched === null ? Rules.allGroupSums(choices, groups)
                                                : Rules.resummed(_sums, choices, groups, _touched)
    readonly property string resultText: Rules.resultText(card.tr, window.lang, result)
    readonly property bool resultWarn: Rules.resultWarn(result)
    readonly property bool resultRetry: Rules.resultRetry(result)

    function tr(key) { return window.tr(key) }
    function fmt(bytes) { return Rules.fmt(bytes, window.lang) }
    function plural(n, base) { return Rules.plural(tr, window.lang, n, base) }
    function gamesPhrase(n) { return Rules.gamesPhrase(tr, n) }
    function gameName(entry) { return Rules.gameName(tr, entry) }
    function kindColor(kind) { return window[Rules.kindColor(kind)] }
    function kindIcon(kind) { return Rules.kindIcon(kind) }
    function driveOf(item) { return Rules.driveOf(item) }
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    function itemChecked(item) { return Rules.itemChecked(choices, item) }
    function setChecked(ids, value) { _choose(Rules.withEntries(choices, ids, value), Rules.positionsOf(_positions, ids)) }
    function checkedInGroup(group) { return Rules.checkedInGroup(choices, group) }
    function toggleGroup(group) {
        const ids = Rules.itemsOf(group).map(function (item) { return Rules.text(Rules.asMap(item).id) })
        _choose(Rules.toggledGroup(choices, group), Rules.positionsOf(_positions, ids))
    }
    function toggleExpanded(key) { expanded = Rules.toggledExpanded(expanded, key) }

    function requestClean() {
        if (!Rules.canRequestClean(totals, gameLeftovers.busy, purgeBlocks))
            return
        steamRunningNow = gameLeftovers.steamRunning()
        confirmVisible = true
    }

    function runClean(ids, folders) {
        _lastIds = ids
        _lastFolders = folders
        confirmVisible = false
        if (gameLeftovers.clean(ids, folders) === "nothing")
            gameLeftovers.dismissResult()
    }

    function failureText(f) { return Rules.failureText(tr, f) }

    function _maybeScan() {
        if (_initialScanDone || !visible)
            return
        _initialScanDone = true
        firstScanTimer.start()
    }

    Component.onCompleted: {
        _resumAll()
        _maybeScan()
    }
    onVisibleChanged: {
        if (!visible)
            confirmVisible = false
        _maybeScan()
    }

    Timer {
        id: firstScanTimer
        objectName: "gleftFirstScanTimer"
        interval: 700
        onTriggered: {
            if (!gameLeftovers.scanned && !gameLeftovers.busy)
                gameLeftovers.scan()
        }
    }

    // A small pressable frame used by the card's secondary buttons.
    component SmallButton: Rectangle {
        id: btn
        property alias hovered: btnMa.containsMouse
        property alias pressed: btnMa.pressed
        property alias mouse: btnMa
        signal clicked()
        scale: btnMa.pressed ? 0.96 : 1
        Behavior on scale { NumberAnimation { duration: 80 } }
        PressArea {
            id: btnMa
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: btn.clicked()
        }
    }

    // A kind's icon and name on a tinted chip.
    component KindChip: Rectangle {
        id: chip
        property string kind
        property int iconSize: 10
        property int labelSize: 9
        property real sidePadding: 6
        height: 18
        radius: 5
        width: chipRow.implicitWidth + 2 * sidePadding
        color: card.alpha(card.kindColor(kind), 0.13)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 5
            VectorIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: chip.iconSize
                height: chip.iconSize
                kind: card.kindIcon(chip.kind)
                tint: window.textTone(card.kindColor(chip.kind))
            }
            Text {
                id: chipLabel
                anchors.verticalCenter: parent.verticalCenter
                text: card.tr("gleft.kind." + chip.kind)
                font.pixelSize: chip.labelSize
                font.bold: true
                color: window.textTone(card.kindColor(chip.kind))
            }
        }
    }

    implicitHeight: content.height + 36
    height: implicitHeight
    radius: 18
    color: window.bgCard
    border.width: 1
    border.color: window.borderSubtle

    Column {
        id: content
        x: 18
        y: 18
        width: card.width - 36
        spacing: 12

        // ---- Header ----
        Item {
            width: parent.width
            // Taller where a narrow window wraps the title.
            height: Math.max(44, headerTexts.implicitHeight)

            Rectangle {
                id: headerTile
                width: 44
                height: 44
                radius: 12
                color: card.alpha(window.neonCyan, 0.14)
                border.width: 1
                border.color: card.alpha(window.neonCyan, 0.3)
                VectorIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    kind: "gamepad"
                    tint: window.neonCyanText
                }
            }

            Column {
                id: headerTexts
                anchors.left: headerTile.right
                anchors.leftMargin: 12
                anchors.right: rescanBtn.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                Text {
                    width: parent.width
                    text: card.tr("gleft.title")
                    font.pixelSize: 16
                    font.bold: true
                    color: window.textPrimary
                    wrapMode: Text.WordWrap
                }
                Text {
                    id: summaryText
                    objectName: "gleftSummary"
                    width: parent.width
                    text: Rules.summaryText(card.tr, window.lang, {
                        phase: card.phase, scanning: card.scanning, cleaning: card.cleaning,
                        progress: gameLeftovers.progress, groups: card.groups, summary: card.summary })
                    font.pixelSize: 12
                    font.weight: card.hasRows ? Font.DemiBold : Font.Normal
                    color: card.hasRows ? window.neonCyanText : window.textMuted
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                id: rescanBtn
                objectName: "gleftRescan"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: !gameLeftovers.busy
                opacity: enabled ? 1 : 0.5
                height: 34
                width: rescanRow.implicitWidth + 28
                radius: 10
                color: rescanMa.containsMouse ? window.bgCardHover : window.bgCardAlt
                Behavior on color {
                    enabled: !window.themeSwitching
                    ColorAnimation { duration: 150 }
                }
                border.width: 1
                border.color: rescanMa.containsMouse ? window.borderActive : window.borderSubtle
                scale: rescanMa.pressed ? 0.96 : 1
                Behavior on scale { NumberAnimation { duration: 80 } }

                Row {
                    id: rescanRow
                    anchors.centerIn: parent
                    spacing: 6
                    VectorIcon {
                        id: rescanIcon
                        objectName: "gleftRescanIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        kind: card.scanning ? "speed" : "search"
                        tint: rescanMa.containsMouse ? window.textPrimary : window.textSecondary
                        RotationAnimation on rotation {
                            id: spin
                            from: 0
                            to: 360
                            duration: 1400
                            loops: Animation.Infinite
                            running: card.phase === "scanning" && card.visible && window.renderActive
                                     && window.uiAnimationsEnabled
                            onRunningChanged: {
                                if (!running)
                                    rescanIcon.rotation = 0
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.tr(gameLeftovers.scanned ? "gleft.rescan" : "gleft.scan")
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: rescanMa.containsMouse ? window.textPrimary : window.textSecondary
                    }
                }
                PressArea {
                    id: rescanMa
                    anchors.fill: parent
                    enabled: rescanBtn.enabled
                    hoverEnabled: true
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: gameLeftovers.scan()
                }
            }
        }

        Text {
            width: parent.width
            text: card.tr("gleft.desc")
            font.pixelSize: 11
            color: window.textSecondary
            wrapMode: Text.WordWrap
            lineHeight: 1.2
        }

        // ---- Progress ----
        Rectangle {
            objectName: "gleftProgress"
            visible: card.phase === "scanning" || card.cleaning
            width: parent.width
            height: 6
            radius: 3
            color: window.progressTrack
            Rectangle {
                height: parent.height
                radius: 3
                width: parent.width * Math.min(1, Math.max(0.03, Rules.num(gameLeftovers.progress)))
                Behavior on width {
                    enabled: window.uiAnimationsEnabled
                    NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
                }
                color: "transparent"
                GradientFill {
                    colors: [window.neonCyan, window.neonGreen]
                }
            }
        }

        // ---- Kind chips ----
        Flow {
            objectName: "gleftChips"
            visible: card.hasRows
            width: parent.width
            spacing: 8
            Repeater {
                model: card.hasRows ? Rules.kindChips(card.summary) : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "gleftChip-" + modelData.kind
                    readonly property color tone: card.kindColor(modelData.kind)
                    height: 26
                    radius: 8
                    width: kindRow.implicitWidth + 20
                    color: card.alpha(tone, 0.1)
                    border.width: 1
                    border.color: card.alpha(tone, 0.28)
                    Row {
                        id: kindRow
                        anchors.centerIn: parent
                        spacing: 6
                        VectorIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12
                            height: 12
                            kind: card.kindIcon(modelData.kind)
                            tint: window.textTone(tone)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.tr("gleft.kind." + modelData.kind)
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: window.textSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.fmt(modelData.bytes)
                            font.pixelSize: 10
                            font.bold: true
                            font.family: window.fontData
                            color: window.textTone(tone)
                        }
                    }
                }
            }
        }

        // ---- Drives line ----
        Row {
            visible: Rules.drivesVisible(card.hasRows, card.totals)
            width: parent.width
            spacing: 6
            VectorIcon {
                width: 12
                height: 12
                kind: "disk"
                tint: window.textMuted
            }
            Text {
                objectName: "gleftDrives"
                width: parent.width - 18
                // Drives come from Steam's library paths (a network share among them).
                text: Rules.drivesText(card.tr, window.lang, card.totals)
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: window.textMuted
                wrapMode: Text.WordWrap
            }
        }

        // ---- Notes ----
        Repeater {
            objectName: "gleftNotes"
            model: Rules.notes(card.tr, card.phase, card.summary)
            delegate: Row {
                required property string modelData
                width: content.width
                spacing: 6
                VectorIcon {
                    width: 12
                    height: 12
                    kind: "info"
                    tint: window.textMuted
                }
                Text {
                    objectName: "gleftNoteText"
                    width: parent.width - 18
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: window.textMuted
                    wrapMode: Text.WordWrap
                }
            }
        }

        // ---- Result banner ----
        Rectangle {
            id: resultBanner
            objectName: "gleftResultBanner"
            readonly property bool refused: card.resultWarn
            readonly property var failures: Rules.asList(card.result.failures)
            readonly property var failureLines: Rules.failureLines(card.tr, card.result)
            visible: card.resultText !== "" && !card.cleaning
            width: parent.width
            height: resultCol.height + 20
            radius: 12
            color: card.alpha(refused ? window.warning : window.neonGreen, 0.08)
            border.width: 1
            border.color: refused ? card.alpha(window.warning, 0.3) : card.alpha(window.neonGreen, 0.25)

            Column {
                id: resultCol
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                anchors.leftMargin: 14
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 8
                    VectorIcon {
                        objectName: "gleftResultIcon"
                        width: 14
                        height: 14
                        kind: resultBanner.refused ? "warning" : "check"
                        tint: resultBanner.refused ? window.warningText : window.neonGreenText
                    }
                    Text {
                        objectName: "gleftResultText"
                        width: parent.width - 14 - 24 - (retryBtn.visible ? retryBtn.width + 8 : 0) - 16
                        text: card.resultText
                        font.weight: Font.DemiBold
                        font.pixelSize: 12
                        color: window.textPrimary
                        wrapMode: Text.WordWrap
                    }
                    SmallButton {
                        id: retryBtn
                        objectName: "gleftRetry"
                        visible: card.resultRetry && card._lastIds.length > 0 && !gameLeftovers.busy && !card.purgeBlocks
                        height: 28
                        width: retryLbl.implicitWidth + 20
                        radius: 8
                        border.width: 1
                        border.color: window.warning
                        color: hovered ? card.alpha(window.warning, 0.18) : "transparent"
                        onClicked: card.runClean(card._lastIds, card._lastFolders)
                        Text {
                            id: retryLbl
                            anchors.centerIn: parent
                            text: card.tr("gleft.retry")
                            font.bold: true
                            font.pixelSize: 10
                            color: window.warningText
                        }
                    }
                    SmallButton {
                        objectName: "gleftDismiss"
                        width: 24
                        height: 24
                        radius: 6
                        color: hovered ? window.bgCardHover : "transparent"
                        onClicked: gameLeftovers.dismissResult()
                        VectorIcon {
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            kind: "close"
                            tint: window.textSecondary
                        }
                    }
                }
                Repeater {
                    model: resultBanner.failureLines.lines
                    delegate: Text {
                        required property string modelData
                        objectName: "gleftFailure"
                        width: resultCol.width
                        text: modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: window.textSecondary
                        wrapMode: Text.WordWrap
                    }
                }
                Text {
                    objectName: "gleftMoreFailures"
                    visible: text !== ""
                    text: resultBanner.failureLines.more
                    font.pixelSize: 10
                    color: window.textMuted
                }
            }
        }

        // ---- Empty state ----
        Row {
            objectName: "gleftEmpty"
            visible: !card.scanning && !card.cleaning && !card.hasRows
            width: parent.width
            spacing: 12
            Rectangle {
                width: 36
                height: 36
                radius: 10
                color: card.phase === "ready" ? card.alpha(window.neonGreen, 0.12) : window.bgElevated
                VectorIcon {
                    objectName: "gleftEmptyIcon"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    kind: card.phase === "ready" ? "check" : card.phase === "error" ? "warning" : "info"
                    tint: card.phase === "ready" ? window.neonGreenText
                                                 : card.phase === "error" ? window.warningText : window.textSecondary
                }
            }
            Text {
                objectName: "gleftEmptyText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                text: Rules.emptyText(card.tr, card.phase, card.summary)
                font.pixelSize: 11
                color: window.textSecondary
                wrapMode: Text.WordWrap
            }
        }

        // ---- Game list ----
        Column {
            objectName: "gleftList"
            visible: card.hasRows
            width: parent.width
            spacing: 8

            Repeater {
                model: card.hasRows ? card.groups : []
                delegate: Rectangle {
                    id: gameRow
                    required property var modelData
                    required property int index
                    readonly property var group: Rules.asMap(modelData)
                    readonly property string key: Rules.text(group.key)
                    readonly property int appid: Rules.num(group.appid)
                    readonly property var items: Rules.asList(group.items)
                    readonly property bool open: card.expanded[key] === true
                    // From the game's own sums: a tick elsewhere leaves the row as it is.
                    readonly property int checkedCount: card._sums[index] ? card._sums[index].checked : card.checkedInGroup(group)
                    readonly property bool allChecked: checkedCount === items.length
                    readonly property bool danger: group.hasFolder === true
                    readonly property string mark: Rules.groupMark(checkedCount, items.length)
                    objectName: "gleftGame-" + key
                    width: parent.width
                    height: gameCol.height
                    radius: 12
                    color: headerMa.containsMouse ? window.bgCardHover
                                                  : checkedCount > 0 ? card.alpha(window.neonCyan, 0.04) : window.bgCardAlt
                    Behavior on color {
                        enabled: !window.themeSwitching
                        ColorAnimation { duration: 150 }
                    }
                    border.width: 1
                    border.color: open ? window.borderActive : window.borderSubtle

                    Column {
                        id: gameCol
                        width: parent.width

                        Item {
                            width: parent.width
                            height: 58

                            PressArea {
                                id: headerMa
                                objectName: "gleftGameHeader-" + gameRow.key
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: card.toggleExpanded(gameRow.key)
                            }

                            Rectangle {
                                id: groupTick
                                objectName: "gleftGroupTick-" + gameRow.key
                                property string mark: gameRow.mark
                                anchors.left: parent.left
                                anchors.leftMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22
                                height: 22
                                radius: 6
                                color: gameRow.mark === "none" ? "transparent"
                                       : gameRow.mark === "all" && gameRow.danger ? window.danger : window.neonCyan
                                border.width: gameRow.mark === "none" ? 1.5 : 0
                                border.color: window.borderActive
                                scale: groupTickMa.pressed ? 0.85 : 1
                                Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutBack } }
                                Rectangle {
                                    anchors.centerIn: parent
                                    visible: gameRow.mark === "some"
                                    width: 10
                                    height: 2
                                    radius: 1
                                    color: "#06140d"
                                }
                                VectorIcon {
                                    anchors.centerIn: parent
                                    visible: gameRow.mark === "all"
                                    width: 13
                                    height: 13
                                    kind: "check"
                                    tint: "#06140d"
                                }
                                PressArea {
                                    id: groupTickMa
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: card.toggleGroup(gameRow.group)
                                }
                            }

                            Column {
                                anchors.left: groupTick.right
                                anchors.leftMargin: 12
                                anchors.right: sizeText.left
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    objectName: "gleftGameName"
                                    width: parent.width
                                    text: card.gameName(gameRow.group)
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.bold: true
                                    color: window.textPrimary
                                    elide: Text.ElideRight
                                }
                                Row {
                                    spacing: 6
                                    Text {
                                        objectName: "gleftAppId"
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: gameRow.appid > 0 && Rules.text(gameRow.group.name) !== ""
                                        text: Rules.fill(card.tr("gleft.appId"), gameRow.appid) + "  \u2022"
                                        font.pixelSize: 10
                                        font.family: window.fontData
                                        color: window.textMuted
                                    }
                                    Text {
                                        objectName: "gleftItemCount"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: card.plural(gameRow.items.length, "gleft.items")
                                        font.pixelSize: 10
                                        color: window.textMuted
                                    }
                                    Repeater {
                                        model: Rules.asList(gameRow.group.kindList)
                                        delegate: Rectangle {
                                            required property var modelData
                                            anchors.verticalCenter: parent.verticalCenter
                                            height: 17
                                            radius: 5
                                            width: badgeLbl.implicitWidth + 10
                                            color: card.alpha(card.kindColor(modelData), 0.13)
                                            Text {
                                                id: badgeLbl
                                                anchors.centerIn: parent
                                                text: card.tr("gleft.kind." + modelData)
                                                font.pixelSize: 9
                                                font.bold: true
                                                color: window.textTone(card.kindColor(modelData))
                                            }
                                        }
                                    }
                                }
                            }

                            Text {
                                id: sizeText
                                anchors.right: storeBtn.visible ? storeBtn.left : chevron.left
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.fmt(gameRow.group.bytes)
                                font.pixelSize: 13
                                font.bold: true
                                font.family: window.fontData
                                color: gameRow.checkedCount > 0 ? window.neonCyanText : window.textSecondary
                            }

                            SmallButton {
                                id: storeBtn
                                objectName: "gleftStore-" + gameRow.key
                                visible: gameRow.appid > 0
                                anchors.right: chevron.left
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                height: 26
                                width: storeRow.implicitWidth + 16
                                radius: 8
                                color: hovered ? window.bgElevated : "transparent"
                                border.width: 1
                                border.color: hovered ? window.borderActive : window.borderSubtle
                                onClicked: gameLeftovers.openStorePage(gameRow.appid)
                                Row {
                                    id: storeRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    VectorIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 11
                                        height: 11
                                        kind: "eye"
                                        tint: storeBtn.hovered ? window.neonCyanText : window.textMuted
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: card.tr("gleft.store")
                                        font.pixelSize: 9
                                        font.weight: Font.DemiBold
                                        color: storeBtn.hovered ? window.neonCyanText : window.textSecondary
                                    }
                                }
                            }

                            VectorIcon {
                                id: chevron
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                height: 18
                                kind: "chevron"
                                tint: window.textMuted
                                rotation: gameRow.open ? 90 : 0
                                Behavior on rotation {
                                    enabled: window.uiAnimationsEnabled
                                    NumberAnimation { duration: 150 }
                                }
                            }
                        }

                        Column {
                            visible: gameRow.open
                            width: parent.width
                            spacing: 6
                            bottomPadding: gameRow.open ? 10 : 0

                            Rectangle {
                                width: parent.width
                                height: 1
                                color: window.borderSubtle
                            }

                            Repeater {
                                model: gameRow.open ? gameRow.items : []
                                delegate: Rectangle {
                                    id: itemRow
                                    required property var modelData
                                    readonly property var item: Rules.asMap(modelData)
                                    readonly property string itemId: Rules.text(item.id)
                                    readonly property bool checked: card.itemChecked(item)
                                    readonly property bool folder: item.safe !== true
                                    objectName: "gleftItem-" + itemId
                                    x: 10
                                    width: parent.width - 20
                                    height: itemCol.height + 16
                                    radius: 9
                                    color: folder && checked ? card.alpha(window.danger, 0.06) : window.bgCard
                                    border.width: 1
                                    border.color: folder ? card.alpha(window.danger, checked ? 0.45 : 0.22) : window.borderSubtle

                                    Column {
                                        id: itemCol
                                        x: 10
                                        width: parent.width - 20
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 4

                                        Item {
                                            width: parent.width
                                            height: 24

                                            Rectangle {
                                                id: itemTick
                                                objectName: "gleftTick-" + itemRow.itemId
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: 18
                                                height: 18
                                                radius: 5
                                                color: itemRow.checked ? (itemRow.folder ? window.danger : window.neonCyan) : "transparent"
                                                border.width: itemRow.checked ? 0 : 1.5
                                                border.color: itemRow.folder ? window.danger : window.borderActive
                                                VectorIcon {
                                                    anchors.centerIn: parent
                                                    visible: itemRow.checked
                                                    width: 11
                                                    height: 11
                                                    kind: "check"
                                                    tint: "#06140d"
                                                }
                                                PressArea {
                                                    anchors.fill: parent
                                                    cursorShape: Qt.PointingHandCursor
                                                    onClicked: card.setChecked([itemRow.itemId], !itemRow.checked)
                                                }
                                            }

                                            KindChip {
                                                id: itemChip
                                                anchors.left: itemTick.right
                                                anchors.leftMargin: 10
                                                anchors.verticalCenter: parent.verticalCenter
                                                kind: Rules.text(itemRow.item.kind)
                                            }

                                            Text {
                                                objectName: "gleftPath"
                                                anchors.left: itemChip.right
                                                anchors.leftMargin: 10
                                                anchors.right: itemSize.left
                                                anchors.rightMargin: 10
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: Rules.text(itemRow.item.path)
                                                textFormat: Text.PlainText
                                                font.pixelSize: 10
                                                font.family: window.fontData
                                                color: window.textSecondary
                                                elide: Text.ElideMiddle
                                            }

                                            Text {
                                                id: itemSize
                                                anchors.right: openBtn.left
                                                anchors.rightMargin: 10
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: card.fmt(itemRow.item.bytes)
                                                font.pixelSize: 11
                                                font.bold: true
                                                font.family: window.fontData
                                                color: !itemRow.checked ? window.textMuted
                                                                        : itemRow.folder ? window.dangerText : window.neonCyanText
                                            }

                                            SmallButton {
                                                id: openBtn
                                                objectName: "gleftOpen-" + itemRow.itemId
                                                anchors.right: parent.right
                                                anchors.verticalCenter: parent.verticalCenter
                                                height: 24
                                                width: openRow.implicitWidth + 14
                                                radius: 7
                                                color: hovered ? window.bgCardHover : "transparent"
                                                border.width: 1
                                                border.color: hovered ? window.borderActive : window.borderSubtle
                                                onClicked: gameLeftovers.openFolder(itemRow.itemId)
                                                Row {
                                                    id: openRow
                                                    anchors.centerIn: parent
                                                    spacing: 4
                                                    VectorIcon {
                                                        anchors.verticalCenter: parent.verticalCenter
                                                        width: 11
                                                        height: 11
                                                        kind: "folder"
                                                        tint: window.textSecondary
                                                    }
                                                    Text {
                                                        anchors.verticalCenter: parent.verticalCenter
                                                        text: card.tr("gleft.openFolder")
                                                        font.pixelSize: 9
                                                        font.weight: Font.DemiBold
                                                        color: window.textSecondary
                                                    }
                                                }
                                            }
                                        }

                                        Text {
                                            objectName: "gleftFolderNote"
                                            visible: itemRow.folder
                                            x: 28
                                            width: parent.width - 28
                                            text: Rules.folderNote(card.tr, itemRow.item)
                                            font.pixelSize: 10
                                            color: window.dangerText
                                            wrapMode: Text.WordWrap
                                        }
                                        Text {
                                            objectName: "gleftIncompleteNote"
                                            visible: itemRow.item.incomplete === true
                                            x: 28
                                            width: parent.width - 28
                                            text: card.tr("gleft.incomplete")
                                            font.pixelSize: 10
                                            color: window.warningText
                                            wrapMode: Text.WordWrap
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- Action bar ----
        Item {
            visible: card.hasRows
            width: parent.width
            height: 46

            Text {
                objectName: "gleftSelection"
                anchors.left: parent.left
                anchors.right: actionRow.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: Rules.selectionText(card.tr, window.lang, card.totals)
                font.weight: Font.DemiBold
                font.pixelSize: 12
                color: window.textPrimary
                elide: Text.ElideRight
            }

            Row {
                id: actionRow
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 12

                SmallButton {
                    id: stopBtn
                    objectName: "gleftStop"
                    visible: card.cleaning
                    anchors.verticalCenter: parent.verticalCenter
                    height: 36
                    width: stopLbl.implicitWidth + 24
                    radius: 10
                    color: hovered ? card.alpha(window.danger, 0.15) : "transparent"
                    border.width: 1
                    border.color: hovered ? window.danger : window.borderSubtle
                    scale: 1
                    onClicked: gameLeftovers.cancel()
                    Text {
                        id: stopLbl
                        anchors.centerIn: parent
                        text: card.tr("gleft.cancel")
                        font.weight: Font.DemiBold
                        font.pixelSize: 11
                        color: window.dangerText
                    }
                }

                Rectangle {
                    id: cleanBtn
                    objectName: "gleftCleanBtn"
                    enabled: !gameLeftovers.busy && !card.purgeBlocks && card.totals.count > 0
                    height: 42
                    width: cleanBtnRow.implicitWidth + 32
                    radius: 12
                    clip: true
                    property real fade: enabled ? 1 : 0.42
                    opacity: Values.opacity(fade)
                    Behavior on fade { NumberAnimation { duration: 200 } }
                    scale: cleanBtnMa.pressed ? 0.97 : cleanBtnMa.containsMouse ? 1.015 : 1
                    Behavior on scale { NumberAnimation { duration: 120 } }
                    color: "transparent"
                    GradientFill {
                        colors: [window.neonCyan, window.neonGreen]
                    }
                    Row {
                        id: cleanBtnRow
                        anchors.centerIn: parent
                        spacing: 8
                        VectorIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            kind: "broom"
                            tint: "#06140d"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.tr("gleft.cleanSelected")
                            font.bold: true
                            font.pixelSize: 12
                            font.letterSpacing: 0.6
                            color: "#06140d"
                        }
                    }
                    PressArea {
                        id: cleanBtnMa
                        anchors.fill: parent
                        enabled: cleanBtn.enabled
                        hoverEnabled: true
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: card.requestClean()
                    }
                }
            }
        }
    }

    // ---- Confirmation ----
    // Over the whole window, at the z the shell's prompt rule looks for among the window's own
    // layers.
    ModalDialog {
        id: confirmOverlay
        objectName: "gleftConfirmOverlay"
        parent: card.Window.window ? card.Window.window.contentItem : card
        anchors.fill: parent
        z: 9000
        color: Qt.rgba(2 / 255, 6 / 255, 18 / 255, 0.86)
        visible: card.confirmVisible && card.visible
        animated: window.uiAnimationsEnabled
        hidesOnDismiss: false
        onDismissed: card.confirmVisible = false

        Rectangle {
            id: confirmDialog
            objectName: "gleftConfirmDialog"
            anchors.centerIn: parent
            // Everything of the column but the scrolling body, which takes what remains.
            readonly property real fixedHeight: headerRow.height + buttonRow.height + 24
                                                + (steamBox.visible ? steamBox.height + 12 : 0)
            width: Math.min(520, confirmOverlay.width - 40)
            height: Math.min(fixedHeight + confirmBodyCol.height + 44, Math.max(200, confirmOverlay.height - 40))
            radius: 18
            color: window.bgCard
            border.width: 1
            border.color: card.totals.folders > 0 ? card.alpha(window.danger, 0.5) : window.borderActive

            MouseArea {
                anchors.fill: parent
                onWheel: function (wheel) { wheel.accepted = true }
            }

            Column {
                id: confirmCol
                anchors.fill: parent
                anchors.margins: 22
                spacing: 12

                Row {
                    id: headerRow
                    width: parent.width
                    spacing: 10
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 11
                        color: card.alpha(window.neonCyan, 0.15)
                        VectorIcon {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            kind: "broom"
                            tint: window.neonCyanText
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 50
                        text: card.tr("gleft.confirmTitle")
                        font.bold: true
                        font.pixelSize: 16
                        color: window.textPrimary
                        wrapMode: Text.WordWrap
                    }
                }

                ScrollList {
                    id: confirmBody
                    objectName: "gleftConfirmBody"
                    width: parent.width
                    height: Math.min(confirmBodyCol.height,
                                     Math.max(Math.min(confirmBodyCol.height, 60), confirmDialog.height - 44 - confirmDialog.fixedHeight))
                    contentHeight: confirmBodyCol.height
                    interactive: contentHeight > height + 1
                    ScrollBar.vertical: ScrollBar {
                        contentItem.visible: contentItem.opacity > 0
                        policy: confirmBody.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }

                    Column {
                        id: confirmBodyCol
                        width: confirmBody.width - 10
                        spacing: 12

                        Column {
                            objectName: "gleftDeleteHeading"
                            visible: card.totals.deleteRows.length > 0
                            width: parent.width
                            spacing: 4
                            Text {
                                objectName: "gleftConfirmDeleteTitle"
                                width: parent.width
                                text: Rules.fill(card.tr("gleft.confirmDelete"), card.fmt(card.totals.safeBytes))
                                font.bold: true
                                font.pixelSize: 12
                                color: window.textPrimary
                            }
                            Text {
                                width: parent.width
                                text: card.tr("gleft.confirmDeleteD")
                                font.pixelSize: 10
                                color: window.textMuted
                                wrapMode: Text.WordWrap
                            }
                        }

                        ListBox {
                            flickName: "gleftDeleteFlick"
                            visible: card.totals.deleteRows.length > 0
                            color: window.bgCardAlt
                            border.color: window.borderSubtle
                            rows: card.confirmVisible ? card.totals.deleteRows : []
                            binRows: false
                        }

                        Column {
                            objectName: "gleftBinHeading"
                            visible: card.totals.binRows.length > 0
                            width: parent.width
                            spacing: 4
                            Row {
                                width: parent.width
                                spacing: 6
                                VectorIcon {
                                    width: 13
                                    height: 13
                                    kind: "warning"
                                    tint: window.dangerText
                                }
                                Text {
                                    objectName: "gleftConfirmBinTitle"
                                    width: parent.width - 19
                                    text: Rules.fill(card.tr("gleft.confirmBin"), card.fmt(card.totals.folderBytes))
                                    font.bold: true
                                    font.pixelSize: 12
                                    color: window.dangerText
                                    wrapMode: Text.WordWrap
                                }
                            }
                            Text {
                                width: parent.width
                                text: card.tr("gleft.confirmBinD")
                                font.pixelSize: 10
                                color: window.textSecondary
                                wrapMode: Text.WordWrap
                            }
                        }

                        ListBox {
                            flickName: "gleftBinFlick"
                            visible: card.totals.binRows.length > 0
                            color: card.alpha(window.danger, 0.05)
                            border.color: card.alpha(window.danger, 0.3)
                            rows: card.confirmVisible ? card.totals.binRows : []
                            binRows: true
                        }

                        Text {
                            width: parent.width
                            text: card.tr("gleft.confirmCheck")
                            font.italic: true
                            font.pixelSize: 10
                            color: window.textMuted
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                Rectangle {
                    id: steamBox
                    objectName: "gleftSteamRow"
                    visible: card.steamRunningNow
                    width: parent.width
                    height: steamRow.height + 16
                    radius: 10
                    color: card.alpha(window.warning, 0.1)
                    border.width: 1
                    border.color: card.alpha(window.warning, 0.35)
                    Row {
                        id: steamRow
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        VectorIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            kind: "warning"
                            tint: window.warningText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 14 - recheckBtn.width - 16
                            text: card.tr("gleft.steamRunning")
                            font.pixelSize: 11
                            color: window.textPrimary
                            wrapMode: Text.WordWrap
                        }
                        SmallButton {
                            id: recheckBtn
                            objectName: "gleftCheckAgain"
                            anchors.verticalCenter: parent.verticalCenter
                            height: 28
                            width: recheckLbl.implicitWidth + 18
                            radius: 8
                            border.width: 1
                            border.color: window.warning
                            color: hovered ? card.alpha(window.warning, 0.18) : "transparent"
                            onClicked: card.steamRunningNow = gameLeftovers.steamRunning()
                            Text {
                                id: recheckLbl
                                anchors.centerIn: parent
                                text: card.tr("gleft.checkAgain")
                                font.bold: true
                                font.pixelSize: 10
                                color: window.warningText
                            }
                        }
                    }
                }

                Row {
                    id: buttonRow
                    objectName: "gleftConfirmButtons"
                    anchors.right: parent.right
                    spacing: 10
                    topPadding: 4

                    SmallButton {
                        objectName: "gleftConfirmCancel"
                        height: 38
                        width: confirmCancelLbl.implicitWidth + 28
                        radius: 10
                        border.width: 1
                        border.color: window.borderActive
                        color: hovered ? window.bgElevated : "transparent"
                        onClicked: card.confirmVisible = false
                        Text {
                            id: confirmCancelLbl
                            anchors.centerIn: parent
                            text: card.tr("gleft.cancelBtn")
                            font.weight: Font.DemiBold
                            font.pixelSize: 12
                            color: window.textSecondary
                        }
                    }

                    Rectangle {
                        id: confirmCleanBtn
                        objectName: "gleftConfirmClean"
                        readonly property bool folders: card.totals.folders > 0
                        enabled: !card.steamRunningNow && card.totals.count > 0 && !gameLeftovers.busy && !card.purgeBlocks
                        height: 38
                        width: confirmCleanLbl.implicitWidth + 32
                        radius: 10
                        opacity: enabled ? 1 : 0.42
                        scale: confirmCleanMa.pressed ? 0.96 : confirmCleanMa.containsMouse ? 1.02 : 1
                        Behavior on scale { NumberAnimation { duration: 80 } }
                        color: "transparent"
                        GradientFill {
                            colors: confirmCleanBtn.folders ? [window.warning, window.danger]
                                                            : [window.neonCyan, window.neonGreen]
                        }
                        Text {
                            id: confirmCleanLbl
                            anchors.centerIn: parent
                            text: card.tr("gleft.confirmClean")
                            font.bold: true
                            font.pixelSize: 12
                            color: "#06140d"
                        }
                        PressArea {
                            id: confirmCleanMa
                            anchors.fill: parent
                            enabled: confirmCleanBtn.enabled
                            hoverEnabled: true
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: card.runClean(card.totals.ids, Rules.foldersConfirmed(card.totals))
                        }
                    }
                }
            }
        }
    }

    // One list box of the confirmation: rows of the selection, scrolling inside 150 px.
    component ListBox: Rectangle {
        id: box
        property string flickName
        property var rows: []
        property bool binRows: false
        width: parent ? parent.width : 0
        height: Math.min(list.height + 12, 150)
        radius: 10
        border.width: 1
        clip: true
        ScrollList {
            id: flick
            objectName: box.flickName
            anchors.fill: parent
            anchors.margins: 6
            contentHeight: list.height
            interactive: list.height > height + 1
            ScrollBar.vertical: ScrollBar {
                contentItem.visible: contentItem.opacity > 0
                policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }
            Column {
                id: list
                width: flick.width - 8
                spacing: 2
                Repeater {
                    model: box.rows
                    delegate: Item {
                        required property var modelData
                        width: list.width
                        height: 18
                        VectorIcon {
                            id: rowIcon
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12
                            height: 12
                            kind: box.binRows ? "folder" : card.kindIcon(modelData.kind)
                            tint: box.binRows ? window.dangerText : card.kindColor(modelData.kind)
                        }
                        Text {
                            anchors.left: rowIcon.right
                            anchors.leftMargin: 8
                            anchors.right: rowRight.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: box.binRows ? window.textPrimary : window.textSecondary
                            elide: Text.ElideRight
                        }
                        Row {
                            id: rowRight
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Text {
                                visible: !box.binRows
                                text: card.tr("gleft.kind." + modelData.kind)
                                font.pixelSize: 10
                                color: window.textMuted
                            }
                            Text {
                                text: card.fmt(modelData.bytes)
                                font.bold: true
                                font.pixelSize: 10
                                font.family: window.fontData
                                color: box.binRows ? window.dangerText : window.neonCyanText
                            }
                        }
                    }
                }
            }
        }
    }
}
