import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "../pageHelpers.js" as PageHelpers
import "autoClickerRules.js" as Rules
import "../palette.js" as Palette
import "../components/values.js" as Values

// Page 11: the auto clicker. The page never clicks anything itself and keeps no copy of the
// configuration: every control shows the service's maps and sends each change to it, which
// validates, clamps and stores it; a refused change is never shown as taken. The service is off
// after every start; the status card switches it on and off and follows what it is doing.
Item {
    id: root
    objectName: "autoClickerRoot"

    readonly property var cfg: autoClicker.config
    readonly property var st: autoClicker.status
    readonly property bool armed: autoClicker.armed
    property bool capturing: false
    property string hotkeyError: ""
    property string optionError: ""
    property string optionKey: ""
    property string profileError: ""
    readonly property color statusColor: window[Rules.statusTone(st)]
    readonly property color hintColor: window[Rules.hintTone(st)]

    function t(pl, en) {
        return Rules.t(window.lang, pl, en)
    }

    function hk(label) {
        return Rules.hotkeyText(label, window.lang)
    }

    readonly property string keyText: hk(cfg ? cfg.hotkeyLabel : "")

    function set(key, value) {
        const result = autoClicker.setOption(key, value)
        optionKey = key
        optionError = result
        return result
    }

    function fmtNumber(v, decimals) {
        return Rules.fmtNumber(v, decimals)
    }

    function fmtElapsed(ms) {
        return Rules.fmtElapsed(ms)
    }

    function statusText() {
        return Rules.statusText(st, keyText, window.lang)
    }

    function statusHint() {
        return Rules.statusHint(st, cfg ? cfg.mode : "", keyText, window.lang)
    }

    function errorFor(keys) {
        return Rules.errorFor(keys, optionKey, optionError, window.lang)
    }

    function optionMessage(code) {
        return Rules.optionMessage(code, window.lang)
    }

    function hotkeyMessage(code) {
        return Rules.hotkeyMessage(code, window.lang)
    }

    // A new hot key is chosen with the auto clicker off, so the old key cannot start clicking
    // while the user presses keys over the box.
    function startCapture() {
        if (armed)
            autoClicker.setArmed(false)
        hotkeyError = ""
        capturing = true
        captureBox.forceActiveFocus()
    }

    function takeHotkeyAnswer(answer) {
        const next = Rules.afterHotkeyAnswer(answer)
        hotkeyError = next.hotkeyError
        capturing = next.capturing
    }

    onVisibleChanged: {
        if (!visible && capturing) {
            capturing = false
            hotkeyError = ""
        }
    }

    // ---- The page's own controls ----

    component RowLabel: Text {
        Layout.preferredWidth: 150
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: window.textSecondary
        font.pixelSize: 12
    }

    component Card: Rectangle {
        id: card
        property string icon: ""
        property string title: ""
        property string pill: ""
        property color pillTint: window.neonCyan
        default property alias content: cardContent.data

        Layout.fillWidth: true
        radius: 16
        color: window.bgCard
        border.width: 1
        border.color: window.borderSubtle
        implicitHeight: body.implicitHeight + 36

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 18
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                visible: card.title !== ""
                IconBadge {
                    visible: card.icon !== ""
                    kind: card.icon
                }
                Text {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    color: window.textPrimary
                    font.pixelSize: 14
                    font.bold: true
                    wrapMode: Text.WordWrap
                }
                Pill {
                    text: card.pill
                    tint: card.pillTint
                }
            }
            ColumnLayout {
                id: cardContent
                Layout.fillWidth: true
                spacing: 12
            }
        }
    }


    component Segmented: Rectangle {
        id: seg
        property var options: []
        property string current: ""
        signal picked(string value)
        Layout.fillWidth: true
        implicitHeight: 38
        radius: 10
        color: window.bgCardAlt
        border.width: 1
        border.color: window.borderSubtle
        RowLayout {
            anchors.fill: parent
            anchors.margins: 3
            spacing: 3
            LayoutRepeater {
                model: seg.options
                Rectangle {
                    id: opt
                    required property var modelData
                    readonly property bool active: seg.current === modelData.value
                    objectName: "seg_" + modelData.value
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // As wide as its label asks, the room left shared out: a narrow window keeps
                    // the longer labels clear of their frames.
                    Layout.preferredWidth: optLabel.implicitWidth + 20
                    radius: 8
                    color: active ? Palette.withAlpha(window.neonCyan, 0.16) : optArea.containsMouse ? window.bgCardHover : "transparent"
                    border.width: 1
                    border.color: active ? Palette.withAlpha(window.neonCyan, 0.5) : "transparent"
                    Text {
                        id: optLabel
                        anchors.centerIn: parent
                        text: opt.modelData.label
                        textFormat: Text.PlainText
                        color: opt.active ? window.neonCyanText : window.textSecondary
                        font.bold: opt.active
                        font.pixelSize: 12
                    }
                    PressArea {
                        id: optArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: seg.picked(opt.modelData.value)
                    }
                }
            }
        }
    }

    component NumberField: TextField {
        id: nf
        property string key: ""
        property real value: 0
        property int decimals: 0
        property string unit: ""

        function show() {
            text = root.fmtNumber(value, decimals)
        }
        // Sends a finished entry; the field then shows what the service keeps.
        function commit() {
            const n = Rules.enteredNumber(text)
            if (n !== null)
                root.set(key, n)
            show()
        }

        implicitWidth: 110
        color: window.textPrimary
        font.pixelSize: 13
        horizontalAlignment: TextInput.AlignHCenter
        selectByMouse: true
        rightPadding: unit !== "" ? 30 : 10
        validator: RegularExpressionValidator {
            regularExpression: nf.decimals > 0 ? /^\d{0,7}([.,]\d?)?$/ : /^\d{0,8}$/
        }
        Component.onCompleted: show()
        onValueChanged: {
            if (!activeFocus)
                show()
        }
        onEditingFinished: commit()
        onActiveFocusChanged: {
            if (!activeFocus)
                show()
        }
        background: Rectangle {
            color: window.bgCardAlt
            radius: 9
            border.width: 1
            border.color: nf.activeFocus ? window.neonCyan : window.borderSubtle
            FocusRing {
                shown: nf.activeFocus
            }
            Text {
                visible: nf.unit !== ""
                text: nf.unit
                textFormat: Text.PlainText
                color: window.textMuted
                font.pixelSize: 11
                anchors.right: parent.right
                anchors.rightMargin: 9
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component Switch2: Rectangle {
        id: sw
        property bool checked: false
        signal toggled()
        implicitWidth: 44
        implicitHeight: 24
        radius: 12
        color: checked ? Palette.withAlpha(window.neonGreen, 0.35) : window.bgCardAlt
        border.width: 1
        border.color: checked ? window.neonGreen : window.borderSubtle
        Rectangle {
            width: 18
            height: 18
            radius: 9
            anchors.verticalCenter: parent.verticalCenter
            x: sw.checked ? sw.width - width - 3 : 3
            color: sw.checked ? window.neonGreen : window.textMuted
            Behavior on x {
                enabled: window.uiAnimationsEnabled
                NumberAnimation { duration: 120 }
            }
        }
        PressArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: sw.toggled()
        }
    }

    // ---- The page ----

    ScrollView {
        id: scroll
        objectName: "acScroll"
        ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
        ScrollBar.horizontal.contentItem.visible: ScrollBar.horizontal.contentItem.opacity > 0
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 22
        anchors.topMargin: 20
        clip: true
        // (The page's margins lie outside the view.)
        contentWidth: PageHelpers.pageContentWidth(availableWidth, anchors.leftMargin + anchors.rightMargin)
        // Shown for as long as the page is wider than the view, so the page tells that it goes on.
        ScrollBar.horizontal.policy: contentWidth > availableWidth + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        // The bar takes its own strip below the view rather than lie over the content, which
        // the view clips above it.
        bottomPadding: contentWidth > availableWidth + 0.5 ? ScrollBar.horizontal.height : 0
        contentItem.clip: true

        ColumnLayout {
            width: scroll.contentWidth - 10
            spacing: 16

            // Status: what the auto clicker does now, the switch and the hint.
            Card {
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    IconBadge {
                        kind: "mouse"
                        tint: window.neonGreen
                    }
                    Paragraph {
                        text: "AUTOCLICKER"
                        color: window.neonGreenText
                        font.pixelSize: 16
                        font.bold: true
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        id: statusDot
                        objectName: "acStatusDot"
                        implicitWidth: 12
                        implicitHeight: 12
                        radius: 6
                        color: root.statusColor
                        property real fade: 1
                        opacity: Values.opacity(fade)

                        SequentialAnimation on fade {
                            id: pulse
                            loops: Animation.Infinite
                            running: root.st !== undefined && root.st !== null && root.st.state === "running"
                                     && window.renderActive && window.uiAnimationsEnabled
                            NumberAnimation { to: 0.35; duration: 450 }
                            NumberAnimation { to: 1; duration: 450 }
                            // A stopped pulse never leaves the dot dimmed.
                            onRunningChanged: {
                                if (!running)
                                    statusDot.fade = 1
                            }
                        }
                    }
                    Text {
                        objectName: "acStatusText"
                        Layout.fillWidth: true
                        text: root.statusText()
                        textFormat: Text.PlainText
                        color: window.textTone(root.statusColor)
                        font.pixelSize: 22
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    TintedButton {
                        objectName: "acArmButton"
                        accent: !root.armed
                        danger: root.armed
                        iconKind: root.armed ? "close" : "bolt"
                        text: root.armed ? root.t("Wyłącz", "Turn off") : root.t("Włącz AutoClicker", "Turn on AutoClicker")
                        onClicked: {
                            root.capturing = false
                            root.hotkeyError = ""
                            autoClicker.setArmed(!root.armed)
                        }
                    }
                }

                Paragraph {
                    objectName: "acHint"
                    text: root.statusHint()
                    color: window.textTone(root.hintColor)
                }

                Rectangle {
                    objectName: "acRestartBox"
                    readonly property color tone: Qt.rgba(1, 0.69, 0.13, 1)
                    Layout.fillWidth: true
                    visible: Rules.offersRestart(root.st, backend.isAdmin())
                    radius: 10
                    color: Palette.withAlpha(tone, 0.08)
                    border.width: 1
                    border.color: Palette.withAlpha(tone, 0.4)
                    implicitHeight: elevatedRow.implicitHeight + 20

                    RowLayout {
                        id: elevatedRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 10
                        spacing: 10
                        VectorIcon {
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                            kind: "warning"
                            tint: window.warningText
                        }
                        Paragraph {
                            text: root.t("Okno na wierzchu działa jako administrator. Windows nie przepuszcza do niego kliknięć z Pacefire uruchomionego normalnie.",
                                         "The window in front runs as administrator. Windows does not pass clicks to it from Pacefire running normally.")
                        }
                        TintedButton {
                            objectName: "acRestartAdmin"
                            iconKind: "shield"
                            text: root.t("Uruchom jako administrator", "Restart as administrator")
                            onClicked: {
                                // Off before the restart, and off if it does not happen.
                                autoClicker.setArmed(false)
                                backend.saveReturnPage(11)
                                backend.requestAdminElevation()
                            }
                        }
                    }
                }

                GridLayout {
                    id: statsGrid
                    objectName: "acStats"
                    Layout.fillWidth: true
                    // Its own width, read from the page column it fills (the card's margins are
                    // 18 on each side): the grid's width itself moves with its column count.
                    columns: scroll.contentWidth - 10 - 36 > 560 ? 4 : 2
                    rowSpacing: 8
                    columnSpacing: 8
                    ValueTile {
                        objectName: "acStatClicks"
                        label: root.t("Kliknięcia (ten start)", "Clicks (this run)")
                        value: Rules.count(root.st ? root.st.clicks : undefined)
                    }
                    ValueTile {
                        objectName: "acStatRate"
                        readonly property bool running: Rules.statusTone(root.st) === "neonGreen"
                        label: root.t("Na sekundę teraz", "Per second now")
                        value: Rules.liveRate(root.st)
                        valueColor: running ? window.neonGreen : window.textPrimary
                    }
                    ValueTile {
                        objectName: "acStatTime"
                        label: root.t("Czas", "Time")
                        value: root.fmtElapsed(root.st ? root.st.elapsedMs : 0)
                    }
                    ValueTile {
                        objectName: "acStatTotal"
                        label: root.t("Łącznie", "All time")
                        value: Rules.count(autoClicker.totalClicks)
                    }
                }
            }

            // Control: the mode and the hot key.
            Card {
                icon: "gamepad"
                title: root.t("Sterowanie", "Control")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Tryb", "Mode") }
                    Segmented {
                        objectName: "acModeSeg"
                        current: root.cfg.mode || ""
                        options: [
                            { value: "toggle", label: root.t("Przełącz (Toggle)", "Toggle") },
                            { value: "hold", label: root.t("Przytrzymaj (Hold)", "Hold") }
                        ]
                        onPicked: (value) => root.set("mode", value)
                    }
                }
                Paragraph {
                    font.pixelSize: 11
                    color: window.textMuted
                    text: root.cfg.mode === "hold" ? root.t("Klika, dopóki trzymasz skrót.", "Clicks while you hold the hot key.")
                                                   : root.t("Pierwsze naciśnięcie skrótu zaczyna klikanie, drugie je kończy.",
                                                            "The first press of the hot key starts clicking, the second one stops it.")
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Skrót", "Hot key") }
                    Rectangle {
                        implicitHeight: 34
                        implicitWidth: keyLabel.implicitWidth + 24
                        radius: 9
                        color: window.bgCardAlt
                        border.width: 1
                        border.color: window.neonCyan
                        Text {
                            id: keyLabel
                            objectName: "acHotkeyLabel"
                            anchors.centerIn: parent
                            text: root.keyText
                            textFormat: Text.PlainText
                            color: window.neonCyanText
                            font.family: window.fontData
                            font.bold: true
                            font.pixelSize: 14
                        }
                    }
                    TintedButton {
                        objectName: "acChangeHotkey"
                        iconKind: "tune"
                        text: root.t("Zmień", "Change")
                        visible: !root.capturing
                        onClicked: root.startCapture()
                    }
                    Item { Layout.fillWidth: true }
                }

                Rectangle {
                    id: captureBox
                    objectName: "acCaptureBox"
                    Layout.fillWidth: true
                    implicitHeight: 74
                    radius: 12
                    visible: root.capturing
                    color: Palette.withAlpha(window.neonCyan, 0.07)
                    border.width: 1
                    border.color: activeFocus ? window.neonCyan : window.borderSubtle
                    onVisibleChanged: {
                        if (visible)
                            forceActiveFocus()
                    }
                    // No window shortcut fires while a hot key is being chosen: the key comes here.
                    Keys.onShortcutOverride: (event) => { event.accepted = root.capturing && captureBox.visible }
                    Keys.onPressed: (event) => {
                        const action = Rules.captureKeyAction(event.key, root.capturing, captureBox.visible)
                        event.accepted = action !== "pass"
                        if (action === "cancel") {
                            root.capturing = false
                            root.hotkeyError = ""
                        } else if (action === "try") {
                            root.takeHotkeyAnswer(autoClicker.setHotkeyFromQt(event.key, event.modifiers, event.nativeScanCode))
                        }
                    }

                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 4
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: root.t("Naciśnij klawisz (np. F6, Ctrl + X) albo przycisk myszy 3, 4 lub 5 nad tym polem",
                                         "Press a key (e.g. F6, Ctrl + X) or mouse button 3, 4 or 5 over this box")
                            font.pixelSize: 13
                            font.bold: true
                            color: window.textPrimary
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                            text: root.t("Esc anuluje", "Esc cancels")
                            font.pixelSize: 11
                            color: window.textMuted
                        }
                    }
                    MouseArea {
                        objectName: "acCaptureMouse"
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton | Qt.BackButton | Qt.ForwardButton
                        onPressed: (mouse) => {
                            captureBox.forceActiveFocus()
                            if (Rules.captureMouseAction(mouse.button) === "try")
                                root.takeHotkeyAnswer(autoClicker.setHotkeyMouse(mouse.button))
                        }
                    }
                }
                Paragraph {
                    objectName: "acHotkeyError"
                    color: window.warningText
                    text: root.hotkeyMessage(root.hotkeyError)
                    visible: root.capturing && text !== ""
                }
                Paragraph {
                    font.pixelSize: 11
                    color: window.textMuted
                    text: root.cfg.hotkeyMouse === true
                          ? root.t("Przycisk myszy jako skrót działa też normalnie w grze, bo Pacefire go nie przechwytuje.",
                                   "A mouse button hot key still works in the game as usual, because Pacefire does not intercept it.")
                          : root.t("Gdy AutoClicker jest włączony, ten skrót działa tylko dla niego, a inne programy go nie dostają.",
                                   "While the AutoClicker is on, this hot key belongs to it and other apps do not get it.")
                }
            }

            // Click: which button, how often, how long.
            Card {
                icon: "bolt"
                title: root.t("Kliknięcie", "Click")
                pill: Rules.limitPill(root.cfg, window.lang)
                pillTint: window.warning

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Przycisk", "Button") }
                    Segmented {
                        objectName: "acButton"
                        current: root.cfg.button || ""
                        options: [
                            { value: "left", label: root.t("Lewy", "Left") },
                            { value: "right", label: root.t("Prawy", "Right") },
                            { value: "middle", label: root.t("Środkowy", "Middle") }
                        ]
                        onPicked: (value) => root.set("button", value)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Rodzaj", "Type") }
                    Segmented {
                        objectName: "acClickType"
                        current: root.cfg.clickType || ""
                        options: [
                            { value: "single", label: root.t("Pojedyncze", "Single") },
                            { value: "double", label: root.t("Podwójne", "Double") }
                        ]
                        onPicked: (value) => root.set("clickType", value)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Tempo", "Rate") }
                    Segmented {
                        objectName: "acRateMode"
                        current: root.cfg.rateMode || ""
                        options: [
                            { value: "cps", label: root.t("Kliknięcia na sekundę", "Clicks per second") },
                            { value: "interval", label: root.t("Odstęp (ms)", "Interval (ms)") }
                        ]
                        onPicked: (value) => root.set("rateMode", value)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    RowLabel { text: "" }
                    NumberField {
                        objectName: "acCps"
                        key: "cps"
                        unit: "CPS"
                        decimals: 1
                        value: Number(root.cfg.cps) || 0
                        visible: root.cfg.rateMode !== "interval"
                    }
                    NumberField {
                        objectName: "acInterval"
                        key: "intervalMs"
                        unit: "ms"
                        value: Number(root.cfg.intervalMs) || 0
                        visible: root.cfg.rateMode === "interval"
                    }
                    LayoutRepeater {
                        objectName: "acPresets"
                        model: Rules.presets(root.cfg.rateMode)
                        TintedButton {
                            required property int modelData
                            required property int index
                            objectName: "acPreset" + index
                            leftPadding: 10
                            rightPadding: 10
                            text: String(modelData)
                            onClicked: root.set(Rules.presetKey(root.cfg.rateMode), modelData)
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    RowLabel { text: root.t("Czas wciśnięcia", "Press duration") }
                    NumberField {
                        objectName: "acPress"
                        key: "pressMs"
                        unit: "ms"
                        value: Number(root.cfg.pressMs) || 0
                    }
                    Paragraph {
                        font.pixelSize: 11
                        color: window.textMuted
                        text: root.t("Jak długo przycisk jest wciśnięty. 10–20\u00a0ms działa w większości gier; 0 to najszybciej.",
                                     "How long the button stays down. 10–20\u00a0ms works in most games; 0 is fastest.")
                    }
                }
                Paragraph {
                    objectName: "acLimitNote"
                    color: window.warningText
                    visible: root.cfg.limited === true
                    text: Rules.limitNote(root.cfg, window.lang)
                }
                Paragraph {
                    objectName: "acClickError"
                    color: window.warningText
                    text: root.errorFor(["button", "clickType", "rateMode", "cps", "intervalMs", "pressMs"])
                    visible: text !== ""
                }
            }

            // Click position: at the cursor, one fixed point or a sequence of points.
            Card {
                icon: "monitor"
                title: root.t("Miejsce kliknięcia", "Click position")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Gdzie", "Where") }
                    Segmented {
                        objectName: "acPosition"
                        current: root.cfg.position || ""
                        options: [
                            { value: "cursor", label: root.t("Pod kursorem", "At the cursor") },
                            { value: "fixed", label: root.t("Stały punkt", "Fixed point") },
                            { value: "sequence", label: root.t("Sekwencja punktów", "Point sequence") }
                        ]
                        onPicked: (value) => root.set("position", value)
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    visible: root.cfg.position === "fixed"
                    RowLabel { text: root.t("Punkt", "Point") }
                    Text {
                        objectName: "acFixedPoint"
                        text: Rules.fixedPointText(root.cfg, window.lang)
                        textFormat: Text.PlainText
                        color: root.cfg.hasFixedPoint === true ? window.textPrimary : window.warningText
                        font.family: window.fontData
                        font.bold: true
                        font.pixelSize: 14
                    }
                    TintedButton {
                        objectName: "acPickFixed"
                        accent: true
                        iconKind: "search"
                        enabled: autoClicker.captureTarget === ""
                        text: Rules.pickText("fixed", autoClicker.captureTarget, autoClicker.captureCountdown, window.lang)
                        onClicked: autoClicker.capturePoint("fixed")
                    }
                    Item { Layout.fillWidth: true }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    visible: root.cfg.position === "sequence"
                    LayoutRepeater {
                        objectName: "acPointRows"
                        model: Rules.points(root.cfg)
                        Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "acPointRow" + index
                            Layout.fillWidth: true
                            implicitHeight: 38
                            radius: 9
                            color: window.bgCardAlt
                            border.width: 1
                            border.color: window.borderSubtle
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 6
                                spacing: 10
                                Text {
                                    text: "#" + (index + 1)
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    font.bold: true
                                    color: window.neonCyanText
                                }
                                Text {
                                    objectName: "acPointText"
                                    Layout.fillWidth: true
                                    text: Rules.pointText(modelData)
                                    textFormat: Text.PlainText
                                    font.family: window.fontData
                                    font.pixelSize: 13
                                    color: window.textPrimary
                                }
                                TintedButton {
                                    objectName: "acRemovePoint" + index
                                    iconKind: "trash"
                                    topPadding: 5
                                    bottomPadding: 5
                                    text: root.t("Usuń", "Remove")
                                    onClicked: autoClicker.removePoint(index)
                                }
                            }
                        }
                    }
                    Paragraph {
                        objectName: "acNoPoints"
                        color: window.textMuted
                        visible: Rules.points(root.cfg).length === 0
                        text: root.t("Dodaj punkty: kliknięcia trafiają w nie po kolei, w kółko.", "Add points: clicks go to them in turn, round and round.")
                    }
                    RowLayout {
                        spacing: 8
                        TintedButton {
                            objectName: "acAddPoint"
                            accent: true
                            iconKind: "search"
                            enabled: Rules.canAddPoint(root.cfg, autoClicker.captureTarget)
                            text: Rules.pickText("sequence", autoClicker.captureTarget, autoClicker.captureCountdown, window.lang)
                            onClicked: autoClicker.capturePoint("sequence")
                        }
                        TintedButton {
                            objectName: "acClearPoints"
                            iconKind: "trash"
                            visible: Rules.points(root.cfg).length > 0
                            text: root.t("Wyczyść", "Clear")
                            onClicked: autoClicker.clearPoints()
                        }
                    }
                }

                Paragraph {
                    objectName: "acCaptureNote"
                    color: window.neonCyanText
                    visible: autoClicker.captureTarget !== ""
                    text: Rules.captureNote(autoClicker.captureCountdown, window.lang)
                }
                Paragraph {
                    objectName: "acCornerWarning"
                    color: window.warningText
                    visible: autoClicker.captureError === "corner"
                    text: root.t("Ten punkt leży w lewym górnym rogu pulpitu, który awaryjnie zatrzymuje AutoClicker. Wybierz inny.",
                                 "That point is in the top-left corner of the desktop, which is the emergency stop. Pick another one.")
                }
                Paragraph {
                    objectName: "acPositionError"
                    color: window.warningText
                    text: root.errorFor(["position"])
                    visible: text !== ""
                }
                Paragraph {
                    font.pixelSize: 11
                    color: window.textMuted
                    text: root.t("Przy stałym punkcie i sekwencji kursor jest przenoszony przed każdym kliknięciem. Gdy sam ruszysz myszą, klikanie czeka, aż mysz się zatrzyma.",
                                 "With a fixed point or a sequence the cursor is moved before every click. When you move the mouse yourself, clicking waits until it rests.")
                }
            }

            // Stop: when a run ends by itself.
            Card {
                icon: "clock"
                title: root.t("Zatrzymanie", "Stop")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { text: root.t("Kończ", "Stop") }
                    Segmented {
                        objectName: "acStopMode"
                        current: root.cfg.stopMode || ""
                        options: [
                            { value: "none", label: root.t("Dopiero skrótem", "Only by hot key") },
                            { value: "clicks", label: root.t("Po liczbie kliknięć", "After N clicks") },
                            { value: "time", label: root.t("Po czasie", "After a time") }
                        ]
                        onPicked: (value) => root.set("stopMode", value)
                    }
                }
                RowLayout {
                    objectName: "acStopLimit"
                    Layout.fillWidth: true
                    spacing: 8
                    visible: root.cfg.stopMode === "clicks" || root.cfg.stopMode === "time"
                    RowLabel {
                        objectName: "acStopLabel"
                        text: root.cfg.stopMode === "clicks" ? root.t("Liczba kliknięć", "Number of clicks") : root.t("Czas", "Time")
                    }
                    NumberField {
                        objectName: "acStopClicks"
                        key: "stopClicks"
                        value: Number(root.cfg.stopClicks) || 0
                        visible: root.cfg.stopMode === "clicks"
                    }
                    NumberField {
                        objectName: "acStopSeconds"
                        key: "stopSeconds"
                        unit: "s"
                        value: Number(root.cfg.stopSeconds) || 0
                        visible: root.cfg.stopMode === "time"
                    }
                    Paragraph {
                        objectName: "acStopNote"
                        font.pixelSize: 11
                        color: window.textMuted
                        text: root.cfg.stopMode === "clicks" ? root.t("Podwójne kliknięcie liczy się jako jedno.", "A double click counts as one.")
                                                             : root.t("Liczone od startu skrótem.", "Counted from the start by hot key.")
                    }
                }
            }

            // The game-window lock and the settings profiles.
            Card {
                icon: "star"
                title: root.t("Okno gry i profile", "Game window and profiles")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            text: root.t("Tylko w oknie gry", "Only in the game window")
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.bold: true
                            color: window.textPrimary
                        }
                        Paragraph {
                            font.pixelSize: 11
                            color: window.textMuted
                            text: root.t("Klika tylko w oknie, które było na wierzchu przy starcie skrótem. Alt+Tab do innego programu wstrzymuje klikanie.",
                                         "Clicks only in the window that was in front when the hot key started it. Alt+Tab to another app pauses clicking.")
                        }
                    }
                    Switch2 {
                        objectName: "acLockWindow"
                        checked: root.cfg.lockWindow === true
                        onToggled: root.set("lockWindow", !checked)
                    }
                }
                Paragraph {
                    objectName: "acLockError"
                    color: window.warningText
                    text: root.errorFor(["lockWindow"])
                    visible: text !== ""
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: window.borderSubtle
                }
                Text {
                    text: root.t("Profile ustawień", "Settings profiles")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    color: window.textPrimary
                }
                Paragraph {
                    font.pixelSize: 11
                    color: window.textMuted
                    text: root.t("Zapisz ustawienia pod nazwą (np. Minecraft, Roblox) i wczytuj je jednym kliknięciem. Do 20 profili.",
                                 "Save the settings under a name (e.g. Minecraft, Roblox) and load them in one click. Up to 20 profiles.")
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    TextField {
                        id: profileName
                        objectName: "acProfileName"
                        Layout.fillWidth: true
                        maximumLength: 32
                        placeholderText: root.t("Nazwa profilu", "Profile name")
                        placeholderTextColor: window.textMuted
                        color: window.textPrimary
                        font.pixelSize: 13
                        background: Rectangle {
                            color: window.bgCardAlt
                            radius: 9
                            border.width: 1
                            border.color: profileName.activeFocus ? window.neonCyan : window.borderSubtle
                            FocusRing {
                                shown: profileName.activeFocus
                            }
                        }
                        onTextEdited: root.profileError = ""
                        // Enter saves as the button does, also while the button is disabled, so an
                        // empty name is answered with its message.
                        onAccepted: saveProfileButton.clicked()
                    }
                    TintedButton {
                        id: saveProfileButton
                        objectName: "acSaveProfile"
                        accent: true
                        iconKind: "download"
                        text: root.t("Zapisz", "Save")
                        enabled: Rules.canSaveProfile(profileName.text)
                        onClicked: {
                            root.profileError = autoClicker.saveProfile(profileName.text)
                            if (root.profileError === "")
                                profileName.text = ""
                        }
                    }
                }
                Paragraph {
                    objectName: "acProfileError"
                    color: window.warningText
                    text: Rules.profileMessage(root.profileError, window.lang)
                    visible: text !== ""
                }
                Flow {
                    objectName: "acProfiles"
                    Layout.fillWidth: true
                    spacing: 8
                    visible: autoClicker.profiles.length > 0
                    Repeater {
                        model: autoClicker.profiles
                        delegate: Rectangle {
                            id: profileChip
                            required property string modelData
                            objectName: "acProfile_" + modelData
                            implicitWidth: chipRow.implicitWidth + 16
                            implicitHeight: 34
                            radius: 9
                            color: window.bgCardAlt
                            border.width: 1
                            border.color: window.borderSubtle
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                Text {
                                    objectName: "acProfileLoadName"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: profileChip.modelData
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    font.bold: true
                                    color: window.textPrimary
                                    // The keyboard loads the profile at its icon.
                                    PressArea {
                                        anchors.fill: parent
                                        activeFocusOnTab: false
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: autoClicker.loadProfile(profileChip.modelData)
                                    }
                                }
                                Item {
                                    width: 4
                                    height: 1
                                }
                                VectorIcon {
                                    objectName: "acProfileLoad"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    height: 14
                                    kind: "download"
                                    tint: window.neonCyanText
                                    PressArea {
                                        anchors.fill: parent
                                        anchors.margins: -4
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: autoClicker.loadProfile(profileChip.modelData)
                                    }
                                }
                                VectorIcon {
                                    objectName: "acProfileDelete"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    height: 14
                                    kind: "close"
                                    tint: window.textMuted
                                    PressArea {
                                        anchors.fill: parent
                                        anchors.margins: -4
                                        cursorShape: Qt.PointingHandCursor
                                        // The message goes first: deleting the profile
                                        // destroys this chip, and with it this handler's scope.
                                        onClicked: {
                                            root.profileError = ""
                                            autoClicker.deleteProfile(profileChip.modelData)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Safety: the notes and the way back to the defaults.
            Card {
                icon: "shield"
                title: root.t("Bezpieczeństwo", "Safety")

                Paragraph {
                    lineHeight: 1.25
                    text: root.t("• Gdy Pacefire jest na wierzchu lub pod kursorem, nic nie jest klikane, więc zawsze możesz go tu wyłączyć.\n"
                                 + "• Awaryjny stop: wepchnij kursor w lewy górny róg pulpitu, czyli róg, za którym nie ma już innego ekranu.\n"
                                 + "• Po każdym uruchomieniu Pacefire AutoClicker jest wyłączony. Ustawienia zostają zapisane.\n"
                                 + "• Gry uruchomione jako administrator przyjmują kliknięcia tylko z Pacefire uruchomionego jako administrator.\n"
                                 + "• W wielu grach online autoclickery są zabronione regulaminem. Używaj go tam, gdzie jest to dozwolone.",
                                 "• While Pacefire is in front or under the cursor nothing is clicked, so you can always turn it off here.\n"
                                 + "• Emergency stop: push the cursor into the top-left corner of the desktop, where no other screen continues.\n"
                                 + "• The AutoClicker is off after every Pacefire start. Settings are kept.\n"
                                 + "• Games running as administrator only accept clicks from Pacefire running as administrator.\n"
                                 + "• Many online games forbid autoclickers in their rules. Use it where it is allowed.")
                }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    TintedButton {
                        objectName: "acReset"
                        iconKind: "undo"
                        text: root.t("Przywróć domyślne ustawienia", "Restore default settings")
                        onClicked: {
                            autoClicker.resetSettings()
                            root.optionError = ""
                            root.optionKey = ""
                            root.hotkeyError = ""
                        }
                    }
                }
            }

            Item { implicitHeight: 12 }
        }
    }

    FocusReveal {
        root: scroll
    }
}
