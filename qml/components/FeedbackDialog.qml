import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "feedbackDialog.js" as Rules
import "../textLookup.js" as TextLookup
import "values.js" as Values

// The star-rating dialog over the whole window: one to five stars, an optional message and
// signature, sent through the service; a sent review is thanked and the outside review site
// offered. Opened by hand ("manual") or on the service's prompt ("prompt"), whose answers it
// reports. Its state lives here and persists between openings; the rules are in feedbackDialog.js.
ModalDialog {
    id: dlg
    objectName: "feedbackDialog"
    // A layer of the window's own, under its toasts.
    overToasts: false

    property string mode: "manual"
    property string phase: "form"
    property int rating: 0
    property int hoverRating: 0
    property string errorKey: ""
    property Item opener: null

    readonly property int maxLength: Rules.maxLength
    readonly property int signatureMax: Rules.signatureMax
    readonly property bool prompt: mode === "prompt"
    readonly property bool busy: phase === "sending"
    readonly property bool sent: phase === "sent"
    readonly property int messageLength: messageArea.text.length
    readonly property bool canSend: Rules.canSend(rating, phase, messageLength)
    readonly property int shownRating: hoverRating > 0 ? hoverRating : rating
    readonly property string placeholderKey: Rules.placeholderKey(rating)
    readonly property string errorText: window.tr(Rules.errorTextKey(errorKey))
    readonly property color gold: Rules.gold
    readonly property color ink: Rules.ink

    function open(requested) {
        mode = Rules.modeFor(requested)
        const next = Rules.opened(phase)
        if (next.clearReview) {
            rating = 0
            messageArea.text = ""
        }
        phase = next.phase
        errorKey = next.errorKey
        hoverRating = next.hoverRating
        opener = window.activeFocusItem
        visible = true
        forceActiveFocus()
        starRow.forceActiveFocus()
        if (prompt)
            backend.feedbackPromptAnswered("shown")
    }

    // The focus goes back to the opener where the user can still see it (see giveFocusBack).
    function hide() {
        const back = opener
        opener = null
        visible = false
        giveFocusBack(back)
    }

    function dismiss() {
        if (busy)
            return
        const answer = Rules.dismissAnswer(mode, phase)
        if (answer !== "")
            backend.feedbackPromptAnswered(answer)
        hide()
    }

    function neverAsk() {
        if (busy)
            return
        backend.feedbackPromptAnswered("never")
        hide()
    }

    function setRating(value) {
        rating = Rules.ratingAfter(phase, rating, value)
    }

    // The phase changes before the call: a result delivered during the call is handled like a
    // later one.
    function send() {
        if (!canSend)
            return
        errorKey = ""
        phase = "sending"
        backend.sendFeedback(rating, messageArea.text, signatureField.text)
    }

    function openTrustpilot() {
        backend.openTrustpilotReview()
    }

    // Tab that reaches the root lands on the first available control, Backtab on the last, so the
    // keyboard focus never leaves the dialog.
    function focusInside(forward) {
        const items = { closeX: closeX, starRow: starRow, messageArea: messageArea, signatureField: signatureField,
                        trustpilotLink: trustpilotLink, neverLink: neverLink, laterBtn: laterBtn, sendBtn: sendBtn,
                        trustpilotBtn: trustpilotBtn, doneBtn: doneBtn }
        for (const name of Rules.focusOrder(sent, forward)) {
            const item = items[name]
            if (item.visible && item.enabled) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }

    z: 9999
    // Escape and a click on the scrim reach dismiss() below; the scrim fades in on its own.
    fadeMs: 0
    backdrop.objectName: "feedbackScrim"

    Keys.onTabPressed: dlg.focusInside(true)
    Keys.onBacktabPressed: dlg.focusInside(false)

    component LinkText: Text {
        id: link

        signal activated()

        activeFocusOnTab: true
        textFormat: Text.PlainText
        font.underline: true
        font.pixelSize: 11
        color: linkMa.containsMouse || activeFocus ? window.textPrimary : window.textSecondary

        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: link.activated()

        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                link.activated()
            }
        }

        MouseArea {
            id: linkMa
            anchors.fill: parent
            anchors.margins: -4
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: link.activated()
        }

        FocusRing {
            anchors.margins: -4
            cornerRadius: 4
        }
    }

    Connections {
        target: backend

        function onFeedbackFinished(ok, key) {
            const next = Rules.finished(dlg.phase, ok, key)
            if (!next)
                return
            if (next.phase === "error")
                dlg.errorKey = next.errorKey
            dlg.phase = next.phase
            if (dlg.sent && dlg.visible)
                trustpilotBtn.forceActiveFocus()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(2 / 255, 6 / 255, 18 / 255, 0.86)
        property real fade: dlg.visible ? 1 : 0
        opacity: Values.opacity(fade)

        Behavior on fade { NumberAnimation { duration: 180 } }
    }

    Rectangle {
        id: card
        objectName: "feedbackCard"

        anchors.centerIn: parent
        width: Math.min(dlg.width - 48, 520)
        height: Math.min(cardCol.implicitHeight + 44, dlg.height - 32)
        radius: 18
        color: window.bgCard
        border.width: 1
        border.color: Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.35)
        clip: true

        // Presses and wheel turns on the card's empty parts stay here: they neither close the
        // dialog through the scrim nor scroll the page behind it.
        MouseArea {
            anchors.fill: parent
            onWheel: function (wheel) { wheel.accepted = true }
        }

        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 1
            anchors.leftMargin: card.radius
            anchors.rightMargin: card.radius
            height: 4
            radius: 2
            color: "transparent"
            GradientFill {
                colors: [window.neonGreen, window.neonCyan]
            }
        }

        ColumnLayout {
            id: cardCol
            anchors.fill: parent
            anchors.margins: 22
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 42
                    Layout.preferredHeight: 42
                    Layout.alignment: Qt.AlignTop
                    radius: 12
                    color: Qt.rgba(1.0, 0.85, 0.4, 0.14)
                    border.width: 1
                    border.color: Qt.rgba(1.0, 0.85, 0.4, 0.3)

                    SymbolGlyph {
                        anchors.centerIn: parent
                        visible: !dlg.sent
                        symbol: "★"
                        fallbackKind: "star"
                        font.pixelSize: 20
                        color: window.textTone(dlg.gold)
                    }

                    VectorIcon {
                        anchors.centerIn: parent
                        visible: dlg.sent
                        width: 20
                        height: 20
                        kind: "check"
                        tint: window.textTone(dlg.gold)
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Text {
                        objectName: "feedbackTitle"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font.pixelSize: 16
                        font.bold: true
                        color: window.textPrimary
                        text: window.tr(dlg.sent ? "feedback.sentTitle" : "feedback.title")
                    }

                    Text {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        lineHeight: 1.3
                        color: window.textMuted
                        text: window.tr(dlg.sent ? "feedback.sentDesc" : "feedback.subtitle")
                    }
                }

                Rectangle {
                    id: closeX
                    objectName: "feedbackCloseX"

                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    Layout.alignment: Qt.AlignTop
                    radius: 8
                    activeFocusOnTab: true
                    enabled: !dlg.busy
                    opacity: enabled ? 1 : 0.4
                    color: closeMa.containsMouse || activeFocus ? window.bgCardHover : "transparent"
                    border.width: activeFocus ? 2 : 0
                    border.color: window.textPrimary

                    KeyNavigation.tab: dlg.sent ? trustpilotBtn : starRow
                    KeyNavigation.backtab: dlg.sent ? doneBtn : sendBtn
                    Keys.onReturnPressed: dlg.dismiss()
                    Keys.onSpacePressed: dlg.dismiss()

                    Accessible.role: Accessible.Button
                    Accessible.name: window.tr("feedback.closeA11y")
                    Accessible.onPressAction: dlg.dismiss()

                    VectorIcon {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        kind: "close"
                        tint: window.textSecondary
                    }

                    MouseArea {
                        id: closeMa
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: closeX.enabled
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dlg.dismiss()
                    }

                    FocusRing {}
                }
            }

            ColumnLayout {
                objectName: "feedbackForm"
                visible: !dlg.sent
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    Item {
                        id: starRow
                        objectName: "feedbackStars"

                        implicitWidth: starsLayout.implicitWidth + 8
                        implicitHeight: starsLayout.implicitHeight + 8
                        activeFocusOnTab: true
                        enabled: !dlg.busy

                        KeyNavigation.tab: messageArea
                        Keys.onPressed: function (event) {
                            const value = Rules.ratingForKey(event.key, event.modifiers, dlg.rating)
                            // Other keys, Escape and the shortcuts among them, go on to the dialog.
                            if (value === null)
                                return
                            event.accepted = true
                            dlg.setRating(value)
                        }

                        Accessible.role: Accessible.Slider
                        Accessible.name: window.tr("feedback.ratingA11y")
                        Accessible.description: dlg.rating > 0
                                                ? TextLookup.fillMarker(window.tr("feedback.starA11y"), 1, dlg.rating)
                                                : window.tr("feedback.rating.0")
                        Accessible.onIncreaseAction: dlg.setRating(dlg.rating + 1)
                        Accessible.onDecreaseAction: dlg.setRating(dlg.rating - 1)

                        Rectangle {
                            anchors.fill: parent
                            color: "transparent"
                            radius: 10
                            border.width: starRow.activeFocus ? 2 : 0
                            border.color: window.neonCyan

                            FocusRing {
                                shown: starRow.activeFocus
                            }
                        }

                        Row {
                            id: starsLayout
                            anchors.centerIn: parent
                            spacing: 4

                            Repeater {
                                model: 5

                                delegate: SymbolGlyph {
                                    id: star

                                    required property int index
                                    readonly property int value: index + 1

                                    objectName: "feedbackStar_" + value
                                    symbol: "★"
                                    fallbackKind: "star"
                                    font.pixelSize: 30
                                    color: value <= dlg.shownRating ? window.textTone(dlg.gold) : window.textSecondary
                                    scale: starMa.containsMouse ? 1.12 : 1

                                    Behavior on color { ColorAnimation { duration: 90 } }
                                    Behavior on scale { NumberAnimation { duration: 90 } }

                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: TextLookup.fillMarker(window.tr("feedback.starA11y"), 1, value)
                                    Accessible.checked: dlg.rating === value

                                    MouseArea {
                                        id: starMa
                                        anchors.fill: parent
                                        anchors.margins: -2
                                        hoverEnabled: true
                                        enabled: !dlg.busy
                                        cursorShape: Qt.PointingHandCursor
                                        onEntered: dlg.hoverRating = star.value
                                        // Passing to the next star, the preview ends on it whichever
                                        // of the two events comes first.
                                        onExited: {
                                            if (dlg.hoverRating === star.value)
                                                dlg.hoverRating = 0
                                        }
                                        onClicked: {
                                            dlg.setRating(star.value)
                                            starRow.forceActiveFocus()
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "feedbackRatingLabel"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13
                        font.weight: dlg.shownRating > 0 ? Font.DemiBold : Font.Normal
                        color: dlg.shownRating > 0 ? window.textPrimary : window.textMuted
                        text: window.tr("feedback.rating." + dlg.shownRating)
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 120
                    Layout.minimumHeight: 72
                    radius: 10
                    color: window.bgCardAlt
                    border.width: messageArea.activeFocus ? 2 : 1
                    border.color: messageArea.activeFocus ? window.neonCyan : window.borderSubtle
                    opacity: messageArea.enabled ? 1 : 0.6

                    FocusRing {
                        shown: messageArea.activeFocus
                    }

                    ScrollView {
                        id: messageScroll
                        ScrollBar.vertical.contentItem.visible: ScrollBar.vertical.contentItem.opacity > 0
                        ScrollBar.horizontal.contentItem.visible: ScrollBar.horizontal.contentItem.opacity > 0
                        anchors.fill: parent
                        anchors.margins: 2
                        clip: true

                        TextArea {
                            id: messageArea
                            objectName: "feedbackMessage"

                            background: null
                            padding: 10
                            font.pixelSize: 12
                            wrapMode: TextArea.Wrap
                            color: window.textPrimary
                            placeholderText: window.tr(dlg.placeholderKey)
                            placeholderTextColor: window.textMuted
                            selectionColor: Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.35)
                            selectedTextColor: window.textPrimary
                            enabled: !dlg.busy

                            KeyNavigation.priority: KeyNavigation.BeforeItem
                            KeyNavigation.tab: signatureField
                            KeyNavigation.backtab: starRow

                            Accessible.name: window.tr("feedback.messageA11y")
                            Accessible.description: placeholderText

                            // Text beyond the limit goes as it arrives; the removal runs this
                            // again, which then finds nothing to cut.
                            onTextChanged: {
                                const cut = Rules.trimRange(text, cursorPosition, dlg.maxLength)
                                if (cut)
                                    remove(cut.start, cut.end)
                            }
                        }
                    }
                }

                Text {
                    objectName: "feedbackCounter"
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: -8
                    font.pixelSize: 10
                    font.family: window.fontData !== "" ? window.fontData : "Consolas"
                    color: dlg.messageLength >= dlg.maxLength ? window.warningText : window.textMuted
                    text: Rules.counterText(dlg.messageLength)
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Text {
                        text: window.tr("feedback.signature")
                        color: window.textSecondary
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }

                    TextField {
                        id: signatureField
                        objectName: "feedbackSignature"

                        Layout.fillWidth: true
                        implicitHeight: 34
                        leftPadding: 10
                        rightPadding: 10
                        font.pixelSize: 12
                        color: window.textPrimary
                        placeholderText: window.tr("feedback.signaturePlaceholder")
                        placeholderTextColor: window.textMuted
                        selectionColor: Qt.rgba(window.neonCyan.r, window.neonCyan.g, window.neonCyan.b, 0.35)
                        selectedTextColor: window.textPrimary
                        maximumLength: dlg.signatureMax
                        enabled: !dlg.busy
                        Accessible.name: window.tr("feedback.signature")
                        onAccepted: dlg.send()

                        background: Rectangle {
                            radius: 9
                            color: window.bgCardAlt
                            opacity: signatureField.enabled ? 1 : 0.6
                            border.width: signatureField.activeFocus ? 2 : 1
                            border.color: signatureField.activeFocus ? window.neonCyan : window.borderSubtle

                            FocusRing {
                                shown: signatureField.activeFocus
                            }
                        }
                    }
                }

                Note {
                    objectName: "feedbackPrivacy"
                    icon: "info"
                    tint: window.textMuted
                    fontSize: 10
                    iconTopMargin: 1
                    text: window.tr("feedback.privacy")
                }

                Rectangle {
                    objectName: "feedbackError"
                    Layout.fillWidth: true
                    Layout.preferredHeight: errorRow.implicitHeight + 16
                    visible: dlg.phase === "error"
                    radius: 10
                    color: Qt.rgba(window.danger.r, window.danger.g, window.danger.b, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(window.danger.r, window.danger.g, window.danger.b, 0.4)

                    RowLayout {
                        id: errorRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        VectorIcon {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            kind: "warning"
                            tint: window.dangerText
                        }

                        Text {
                            objectName: "feedbackErrorText"
                            Layout.fillWidth: true
                            text: dlg.errorText
                            color: window.textPrimary
                            font.pixelSize: 11
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                LinkText {
                    id: trustpilotLink
                    objectName: "feedbackTrustpilotLink"
                    text: window.tr("feedback.trustpilotLink")
                    enabled: !dlg.busy
                    onActivated: dlg.openTrustpilot()
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    spacing: 10

                    LinkText {
                        id: neverLink
                        objectName: "feedbackNever"
                        text: window.tr("feedback.never")
                        font.pixelSize: 10
                        color: activeFocus ? window.textPrimary : window.textSecondary
                        visible: dlg.prompt
                        enabled: !dlg.busy
                        onActivated: dlg.neverAsk()
                    }

                    Item { Layout.fillWidth: true }

                    DialogButton {
                        id: laterBtn
                        objectName: dlg.prompt ? "feedbackLater" : "feedbackCancel"
                        text: window.tr(dlg.prompt ? "feedback.later" : "feedback.cancel")
                        enabled: !dlg.busy
                        KeyNavigation.tab: sendBtn
                        onClicked: dlg.dismiss()
                    }

                    DialogButton {
                        id: sendBtn
                        objectName: "feedbackSend"
                        primary: true
                        primaryInk: Rules.ink
                        text: window.tr(Rules.sendLabelKey(dlg.phase))
                        enabled: dlg.canSend
                        KeyNavigation.tab: closeX
                        KeyNavigation.backtab: laterBtn
                        onClicked: dlg.send()

                        VectorIcon {
                            id: spin
                            objectName: "feedbackSending"
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            visible: dlg.busy
                            kind: "speed"
                            tint: window.textTone(dlg.ink)

                            RotationAnimation on rotation {
                                id: spinTurn
                                from: 0
                                to: 360
                                duration: 1100
                                loops: Animation.Infinite
                                running: dlg.busy && dlg.visible && window.renderActive
                                onRunningChanged: {
                                    if (!running)
                                        spin.rotation = 0
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "feedbackSent"
                visible: dlg.sent
                Layout.fillWidth: true
                spacing: 14

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: trustCol.implicitHeight + 28
                    radius: 12
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: window.borderSubtle

                    ColumnLayout {
                        id: trustCol
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10

                        Text {
                            objectName: "feedbackTrustpilotText"
                            Layout.fillWidth: true
                            text: window.tr("feedback.trustpilotDesc")
                            color: window.textSecondary
                            font.pixelSize: 12
                            lineHeight: 1.3
                            wrapMode: Text.WordWrap
                        }

                        DialogButton {
                            id: trustpilotBtn
                            objectName: "feedbackTrustpilot"
                            text: window.tr("feedback.trustpilotBtn")
                            KeyNavigation.tab: doneBtn
                            onClicked: dlg.openTrustpilot()
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true

                    Item { Layout.fillWidth: true }

                    DialogButton {
                        id: doneBtn
                        objectName: "feedbackDone"
                        primary: true
                        primaryInk: Rules.ink
                        text: window.tr("feedback.close")
                        KeyNavigation.tab: closeX
                        onClicked: dlg.hide()
                    }
                }
            }
        }
    }
}
