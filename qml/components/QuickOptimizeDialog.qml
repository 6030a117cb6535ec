import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "quickOptimize.js" as Rules
import "../palette.js" as Palette
import "../textLookup.js" as TextLookup
import "values.js" as Values

// The dialog of the one-click optimization, laid over the whole window: it confirms and starts a
// run ("confirm": the plan's changes in two groups, then what stays as it is, and notes on
// protection, time and undo), confirms and starts the undo of the last run ("undo"), or lists what
// the last run did ("details"). It reads the service's state and calls it without waiting: the
// service answers through its properties and notifications. Its only state is the mode, the item
// to give the focus back to, and the groups' expansion. Its scrim fades in on its own; the card
// shows at once.
ModalDialog {
    id: dlg
    objectName: "qoptDialog"
    // A layer of the window's own, under its toasts.
    overToasts: false

    property string mode: "confirm"
    property Item opener: null

    readonly property var plan: backend.quickOptimizationPlan || ({})
    readonly property var run: backend.quickOptimization || ({})
    readonly property var result: Rules.resultOf(run)
    readonly property var _state: Rules.dialogState(mode, plan, run, backend.quickOptimizing, backend.canUndoQuick,
                                                    backend.systemProtectionState)
    readonly property bool catalogueUnavailable: _state.catalogueUnavailable
    readonly property bool checking: _state.checking
    readonly property bool hasChanges: _state.hasChanges
    readonly property bool nothingToRun: _state.nothingToRun
    readonly property bool hardPoint: _state.hardPoint
    readonly property bool protectionOff: _state.protectionOff
    readonly property bool canRun: _state.canRun
    readonly property var undoItems: _state.undoItems
    readonly property bool canUndo: _state.canUndo
    readonly property bool closeOnly: _state.closeOnly
    readonly property var activeRows: Rules.activeRows(plan)
    readonly property string restoreNoteKey: Rules.restoreNoteKey(plan)
    readonly property color gold: Rules.gold
    readonly property color goldDeep: Rules.goldDeep
    readonly property color goldInk: Rules.goldInk

    readonly property var _notes: Rules.notes(plan, _state)
    readonly property var _heading: Rules.headingKeys(mode, result, nothingToRun)

    // Every new plan and every opening shows the groups expanded again, also when the new plan
    // lists the same groups (the list view then keeps its entries).
    signal regroup()

    onPlanChanged: regroup()

    function open(m) {
        mode = Rules.openMode(m)
        regroup()
        // Each opening shows its list from the first row, whatever an earlier list was scrolled to.
        listFlick.contentY = 0
        opener = window.activeFocusItem
        if (mode === "confirm")
            backend.refreshQuickOptimizationPlan()
        visible = true
        forceActiveFocus()
        const first = Rules.firstFocus(mode, canRun, canUndo)
        if (first === "close")
            closeBtn.forceActiveFocus()
        else if (first === "run")
            runBtn.forceActiveFocus()
        else
            cancelBtn.forceActiveFocus()
    }

    // The focus goes back to the opener where the user can still see it (see giveFocusBack).
    function hide() {
        const back = opener
        opener = null
        visible = false
        giveFocusBack(back)
    }

    // The service is called after the dialog has closed: its answer, a refusal included, reaches
    // the user as a notification.
    function confirm() {
        if (mode === "undo") {
            if (!canUndo)
                return
            hide()
            backend.undoQuickOptimization()
            return
        }
        if (!canRun)
            return
        const ids = runIds()
        hide()
        backend.startQuickOptimization(ids)
    }

    function rowsWhere(test) {
        return Rules.rowsWhere(plan, test)
    }

    function runIds() {
        return Rules.runIds(plan)
    }

    function unavailableNames() {
        return Rules.unavailableNames(window.tr, plan)
    }

    function stateKey(s) {
        return Rules.stateKey(s)
    }

    function stateTint(s) {
        return window[Rules.stateTint(s)]
    }

    function undoNoteText() {
        return Rules.undoNoteText(window.tr, plan, checking)
    }

    function titleText() {
        return window.tr(_heading.title)
    }

    function descText() {
        return _heading.desc === "" ? "" : window.tr(_heading.desc)
    }

    function goldTint(a) {
        return Rules.goldTint(a)
    }

    z: 9999
    fadeMs: 0
    hidesOnDismiss: false
    backdrop.objectName: "qoptScrim"
    onDismissed: dlg.hide()

    Keys.onPressed: function (event) {
        const action = Rules.rootKeyAction(event.key, dlg.closeOnly)
        if (action === "hide")
            dlg.hide()
        else if (action === "confirm")
            dlg.confirm()
        else
            return
        event.accepted = true
    }

    component ChangeRow: Rectangle {
        id: row

        property var item: ({})
        property string rowState: "run"
        property bool muted: false

        readonly property string _id: Rules.textOf(Rules.mapOf(item).id)
        readonly property var _tags: Rules.rowTags(item, rowState, muted)
        readonly property string _descKey: Rules.rowDescKey(item, muted)
        readonly property string _noteKey: Rules.manualNoteKey(item, rowState)

        objectName: "qoptRow_" + _id
        Layout.fillWidth: true
        implicitHeight: textCol.implicitHeight + 16
        radius: 10
        color: muted ? "transparent" : window.bgCardAlt
        border.width: 1
        border.color: window.borderSubtle

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            VectorIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 9
                kind: Rules.stateIcon(row.rowState)
                tint: window.textTone(dlg.stateTint(row.rowState))
            }

            // Its own layout: a run changes the row's state, tags and notes as it goes.
            OwnColumnLayout {
                id: textCol
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 3

                Text {
                    Layout.fillWidth: true
                    text: window.tr(Rules.textOf(Rules.mapOf(row.item).nameKey))
                    textFormat: Text.PlainText
                    color: row.muted ? window.textSecondary : window.textPrimary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    visible: row._descKey !== ""
                    text: window.tr(row._descKey)
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 11
                    lineHeight: 1.2
                    lineHeightMode: Text.ProportionalHeight
                    wrapMode: Text.WordWrap
                }
                Flow {
                    objectName: "qoptTags_" + row._id
                    Layout.fillWidth: true
                    visible: row._tags.shown
                    spacing: 5

                    Badge {
                        objectName: "qoptScopeBadge_" + row._id
                        text: window.tr(row._tags.scopeKey)
                        tint: window.neonCyan
                    }
                    Badge {
                        objectName: "qoptEffectBadge_" + row._id
                        visible: row._tags.effectKey !== ""
                        text: window.tr(row._tags.effectKey)
                        tint: window.warning
                    }
                    Badge {
                        objectName: "qoptManualBadge_" + row._id
                        visible: row._tags.manualBadge
                        text: window.tr("qopt.tag.manualRecord")
                        tint: window.textSecondary
                    }
                }
                Text {
                    objectName: "qoptManualNote_" + row._id
                    Layout.fillWidth: true
                    visible: row._noteKey !== ""
                    text: window.tr(row._noteKey)
                    textFormat: Text.PlainText
                    color: window.textMuted
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                }
            }

            Badge {
                objectName: "qoptStateBadge_" + row._id
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 9
                text: window.tr(dlg.stateKey(row.rowState))
                tint: dlg.stateTint(row.rowState)
            }
        }
    }

    // ---- scrim ----

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(2 / 255, 6 / 255, 18 / 255, 0.86)
        property real fade: dlg.visible ? 1 : 0
        opacity: Values.opacity(fade)

        Behavior on fade {
            enabled: window.renderActive === true
            NumberAnimation { duration: 180; easing.type: Easing.Linear }
        }
    }

    // ---- card ----

    Rectangle {
        id: card
        objectName: "qoptDialogCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        height: Math.min(cardCol.implicitHeight + 44, parent.height - 32)
        radius: 18
        clip: true
        color: window.bgCard
        border.width: 1
        border.color: dlg.goldTint(0.45)

        // A click or wheel on the card's background neither closes the dialog nor reaches the page.
        MouseArea {
            anchors.fill: parent
            onWheel: function (wheel) { wheel.accepted = true }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 5
            radius: 3
            color: dlg.gold
        }

        ColumnLayout {
            id: cardCol
            anchors.fill: parent
            anchors.margins: 22
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 42
                    Layout.preferredHeight: 42
                    Layout.alignment: Qt.AlignTop
                    radius: 12
                    color: dlg.goldTint(0.15)
                    border.width: 1
                    border.color: dlg.goldTint(0.3)

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        kind: "rocket"
                        tint: window.textTone(dlg.gold)
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Text {
                        objectName: "qoptDialogTitle"
                        Layout.fillWidth: true
                        text: dlg.titleText()
                        textFormat: Text.PlainText
                        color: window.textPrimary
                        font.pixelSize: 16
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "qoptDialogDesc"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: dlg.descText()
                        textFormat: Text.PlainText
                        color: window.textMuted
                        font.pixelSize: 12
                        lineHeight: 1.3
                        lineHeightMode: Text.ProportionalHeight
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "qoptDialogHonest"
                        Layout.fillWidth: true
                        visible: dlg.mode !== "undo"
                        text: window.tr("qopt.honest")
                        textFormat: Text.PlainText
                        color: window.textFaint
                        font.pixelSize: 10
                        wrapMode: Text.WordWrap
                    }
                }
            }

            RowLayout {
                objectName: "qoptChecking"
                visible: dlg.mode === "confirm" && dlg.checking
                spacing: 8

                VectorIcon {
                    id: spin
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    kind: "speed"
                    tint: window.textTone(dlg.gold)

                    RotationAnimation on rotation {
                        objectName: "qoptCheckingSpin"
                        running: dlg.visible && dlg.checking && window.renderActive === true
                        from: 0
                        to: 360
                        duration: 1200
                        loops: Animation.Infinite
                        onRunningChanged: {
                            if (!running)
                                spin.rotation = 0
                        }
                    }
                }
                Text {
                    text: window.tr("qopt.confirmChecking")
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }

            // ---- the change list ----

            Rectangle {
                objectName: "qoptListBox"

                readonly property real _content: listCol.implicitHeight + 16

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: Math.min(_content, 320)
                Layout.maximumHeight: Math.min(_content, 320)
                Layout.minimumHeight: Math.min(_content, 120)
                radius: 12
                color: Palette.withAlpha(window.bgCardAlt, 0.5)
                border.width: 1
                border.color: window.borderSubtle
                clip: true

                ScrollList {
                    id: listFlick
                    objectName: "qoptList"
                    anchors.fill: parent
                    anchors.margins: 8
                    contentHeight: listCol.implicitHeight

                    ScrollBar.vertical: ScrollBar {
                        contentItem.visible: contentItem.opacity > 0
                        objectName: "qoptListScrollBar"
                        policy: listFlick.contentHeight > listFlick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    }

                    ColumnLayout {
                        id: listCol
                        width: listFlick.width - 10
                        spacing: 6

                        LayoutRepeater {
                            model: dlg.mode === "confirm" ? Rules.listOf(dlg.plan.groups) : []

                            ColumnLayout {
                                id: group

                                required property var modelData
                                property bool expanded: true

                                function toggle() {
                                    expanded = !expanded
                                }

                                objectName: "qoptGroup_" + Rules.textOf(modelData.key)
                                Layout.fillWidth: true
                                spacing: 6

                                Connections {
                                    target: dlg
                                    function onRegroup() {
                                        group.expanded = true
                                    }
                                }

                                Rectangle {
                                    objectName: "qoptGroupHeader_" + Rules.textOf(group.modelData.key)
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 30
                                    radius: 8
                                    activeFocusOnTab: true
                                    color: groupMa.containsMouse || activeFocus ? window.bgCardHover : "transparent"

                                    // Only Return and Space belong to the header; keypad Enter and
                                    // Escape reach the dialog.
                                    Keys.onPressed: function (event) {
                                        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Space)
                                            return
                                        event.accepted = true
                                        group.toggle()
                                    }

                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 6
                                        anchors.rightMargin: 6
                                        spacing: 8

                                        VectorIcon {
                                            objectName: "qoptGroupChevron_" + Rules.textOf(group.modelData.key)
                                            Layout.preferredWidth: 14
                                            Layout.preferredHeight: 14
                                            kind: "chevron"
                                            tint: window.textMuted
                                            rotation: group.expanded ? 90 : 0

                                            Behavior on rotation {
                                                enabled: window.renderActive === true
                                                NumberAnimation { duration: 120 }
                                            }
                                        }
                                        Text {
                                            text: window.tr(Rules.textOf(group.modelData.titleKey))
                                            textFormat: Text.PlainText
                                            color: window.textSecondary
                                            font.pixelSize: 10
                                            font.bold: true
                                            font.letterSpacing: 1.2
                                        }
                                        Item {
                                            Layout.fillWidth: true
                                        }
                                        Text {
                                            objectName: "qoptGroupCounts_" + Rules.textOf(group.modelData.key)
                                            text: Rules.groupCounts(window.tr, group.modelData)
                                            textFormat: Text.PlainText
                                            color: window.textMuted
                                            font.pixelSize: 10
                                        }
                                    }

                                    MouseArea {
                                        id: groupMa
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: group.toggle()
                                    }

                                    FocusRing {}
                                }

                                LayoutRepeater {
                                    model: group.expanded ? Rules.groupRunRows(group.modelData) : []

                                    ChangeRow {
                                        required property var modelData
                                        item: modelData
                                        rowState: "run"
                                        muted: false
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            objectName: "qoptActiveSection"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            visible: dlg.mode === "confirm" && dlg.activeRows.length > 0
                            spacing: 4

                            Text {
                                Layout.leftMargin: 6
                                text: TextLookup.fillMarker(window.tr("qopt.confirmActive"), 1, dlg.activeRows.length)
                                textFormat: Text.PlainText
                                color: window.textMuted
                                font.pixelSize: 10
                                font.bold: true
                                font.letterSpacing: 1.2
                            }
                            LayoutRepeater {
                                model: dlg.mode === "confirm" ? dlg.activeRows : []

                                ChangeRow {
                                    required property var modelData
                                    item: modelData
                                    rowState: Rules.textOf(modelData.state)
                                    muted: true
                                }
                            }
                        }

                        LayoutRepeater {
                            model: dlg.mode === "details" && dlg.result !== null ? Rules.listOf(dlg.result.items) : []

                            ChangeRow {
                                required property var modelData
                                item: modelData
                                rowState: Rules.textOf(modelData.outcome)
                                muted: Rules.detailsMuted(modelData.outcome)
                            }
                        }

                        LayoutRepeater {
                            model: dlg.mode === "undo" ? dlg.undoItems : []

                            ChangeRow {
                                required property var modelData
                                item: modelData
                                rowState: "undo"
                                muted: true
                            }
                        }
                    }
                }
            }

            // ---- notes ----

            ColumnLayout {
                objectName: "qoptNotes"
                Layout.fillWidth: true
                visible: dlg.mode === "confirm"
                spacing: 6

                Note {
                    objectName: "qoptLaptopNote"
                    visible: dlg._notes.laptop
                    icon: "bolt"
                    tint: window.warning
                    text: window.tr("qopt.confirmBattery")
                }
                Note {
                    objectName: "qoptCatalogueNote"
                    visible: dlg._notes.catalogue
                    icon: "warning"
                    tint: window.warning
                    text: window.tr("qopt.unavailable")
                }
                Note {
                    objectName: "qoptUnavailableNote"
                    visible: dlg._notes.unavailable
                    icon: "warning"
                    tint: window.warning
                    text: TextLookup.fillMarker(window.tr("qopt.confirmUnavailable"), 1, dlg.unavailableNames())
                }
                Note {
                    objectName: "qoptRestoreNote"

                    property string key: dlg.restoreNoteKey

                    visible: dlg._notes.restore
                    icon: "restore"
                    text: window.tr(key)
                }
                Rectangle {
                    objectName: "qoptProtectionWarning"
                    Layout.fillWidth: true
                    Layout.preferredHeight: protRow.implicitHeight + 16
                    visible: dlg._notes.protection
                    radius: 10
                    color: Palette.withAlpha(window.danger, 0.08)
                    border.width: 1
                    border.color: Palette.withAlpha(window.danger, 0.4)

                    RowLayout {
                        id: protRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 12
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        VectorIcon {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            kind: "warning"
                            tint: window.dangerText
                        }
                        Text {
                            Layout.fillWidth: true
                            text: window.tr("qopt.confirmProtectionOff")
                            textFormat: Text.PlainText
                            color: window.textPrimary
                            font.pixelSize: 11
                            wrapMode: Text.WordWrap
                        }
                        DialogButton {
                            objectName: "qoptProtectionOn"
                            focusBorder: window.neonCyan
                            implicitHeight: 30
                            text: window.tr("qopt.confirmProtectionOn")
                            // Without administrator rights the service only asks for them: the
                            // dialog makes way for the window's prompt.
                            onClicked: {
                                if (dlg.plan.needsAdmin === true)
                                    dlg.hide()
                                backend.enableSystemProtection()
                            }
                        }
                    }
                }
                Note {
                    objectName: "qoptAdminNote"
                    visible: dlg._notes.admin
                    icon: "shield"
                    text: window.tr("qopt.confirmAdmin")
                }
                Note {
                    objectName: "qoptOtherUserNote"
                    visible: dlg._notes.otherUser
                    icon: "warning"
                    tint: window.danger
                    text: window.tr("qopt.confirmOtherUser")
                }
                Note {
                    objectName: "qoptTimeNote"
                    visible: dlg._notes.time
                    icon: "clock"
                    text: Rules.timeNoteText(window.tr, dlg.plan.estimateSec)
                }
                Note {
                    objectName: "qoptUndoNote"
                    visible: dlg._notes.undo
                    icon: "undo"
                    text: dlg.undoNoteText()
                }
                Note {
                    objectName: "qoptNotIncludedNote"
                    icon: "info"
                    tint: window.textMuted
                    text: window.tr("qopt.confirmNotIncluded")
                }
            }

            Note {
                objectName: "qoptUndoAdminNote"
                visible: dlg.mode === "undo" && dlg.plan.needsAdmin === true
                icon: "shield"
                text: window.tr("qopt.confirmAdmin")
            }
            Note {
                objectName: "qoptPointNameNote"
                visible: text !== ""
                icon: "restore"
                text: Rules.pointNameNote(window.tr, dlg.mode, dlg.result)
            }

            // ---- buttons ----

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }
                DialogButton {
                    id: closeBtn
                    objectName: "qoptDialogClose"
                    focusBorder: window.neonCyan
                    visible: dlg.mode === "details"
                    text: window.tr("qopt.close")
                    onClicked: dlg.hide()
                }
                DialogButton {
                    id: cancelBtn
                    objectName: "qoptDialogCancel"
                    focusBorder: window.neonCyan
                    visible: dlg.mode !== "details"
                    text: window.tr(Rules.cancelTextKey(dlg.nothingToRun))
                    onClicked: dlg.hide()
                }
                DialogButton {
                    id: runBtn
                    objectName: "qoptDialogRun"
                    focusBorder: window.neonCyan
                    primary: true
                    fillFrom: dlg.gold
                    fillTo: dlg.goldDeep
                    primaryInk: dlg.goldInk
                    visible: Rules.runButtonShown(dlg.mode, dlg.nothingToRun)
                    enabled: dlg.mode === "undo" ? dlg.canUndo : dlg.canRun
                    text: Rules.runButtonText(window.tr, dlg.mode, dlg.plan, dlg.undoItems)
                    onClicked: dlg.confirm()
                }
            }
        }
    }
}
