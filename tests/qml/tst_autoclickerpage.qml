import QtQuick
import QtTest

// The auto clicker page inside a real shell window on the fake services: every control that
// changes the service is clicked (or typed into) by name and the call it makes is read from the
// fake's record; what the page shows always follows the service's maps, so a refused change is
// never shown as taken. The status card for the service's states, the restart offer, the hot key
// capture box (refused keys keep the old hot key and show why), the click points, the profiles
// and the reset.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "AutoClickerPage"
    when: windowShown

    property var window: null
    property var page: null
    property var defaultConfig: null

    function part(name) {
        const found = findChild(page, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function scrollTo(item) {
        const flick = part("acScroll").contentItem
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, y - 160)
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
    }

    function click(item, button) {
        verify(item.visible, "hidden: " + item.objectName)
        scrollTo(item)
        mouseClick(item, item.width / 2, item.height / 2, button === undefined ? Qt.LeftButton : button)
    }

    function option(segName, value) {
        return findChild(part(segName), "seg_" + value)
    }

    function withConfig(changes) {
        autoClicker.config = Object.assign({}, autoClicker.config, changes)
    }

    function withStatus(changes) {
        autoClicker.status = Object.assign({}, autoClicker.status, changes)
    }

    function resetFakes() {
        backend.reset()
        windowsTools.reset()
        netTools.reset()
        overlayHelper.reset()
        autoClicker.reset()
    }

    function initTestCase() {
        resetFakes()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1200
        window.uiAnimationsEnabled = false
        tryCompare(findChild(window, "splashScreen"), "visible", false, testCase.patience)
        window.selectedPage = 11
        tryVerify(function () {
            const slot = findChild(window, "pageSlot11")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        tryVerify(function () { return findChild(window, "autoClickerRoot") !== null }, testCase.patience)
        page = findChild(window, "autoClickerRoot")
        tryCompare(page, "visible", true, testCase.patience)
        defaultConfig = autoClicker.config
    }

    function cleanupTestCase() {
        teardown.release(window)
        resetFakes()
    }

    function init() {
        resetFakes()
        backend.appLanguage = "en"
        window.uiAnimationsEnabled = false
        if (window.visibility === Window.Minimized)
            window.showNormal()
        window.selectedPage = 11
        tryCompare(page, "visible", true, testCase.patience)
        window.requestActivate()
        tryCompare(window, "active", true, testCase.patience)
        page.capturing = false
        page.hotkeyError = ""
        page.optionKey = ""
        page.optionError = ""
        page.profileError = ""
        part("acProfileName").text = ""
        window.contentItem.forceActiveFocus()
        part("acScroll").contentItem.contentY = 0
        autoClicker.clearCalls()
        backend.clearCalls()
    }

    function test_armButtonFollowsTheService() {
        const button = part("acArmButton")
        compare(button.text, "Turn on AutoClicker")
        verify(button.accent && !button.danger)
        click(button)
        compare(autoClicker.calls, [{ name: "setArmed", arguments: [true] }])
        // The service refused (a conflict): the button keeps offering to switch on.
        withStatus({ state: "off", stopReason: "conflict" })
        compare(button.text, "Turn on AutoClicker")
        compare(part("acHint").text, "The hot key is the same mouse button that would be clicked. Pick another hot key or button.")
        compare(part("acHint").color, window.warning)

        autoClicker.armed = true
        withStatus({ state: "armed", stopReason: "" })
        compare(button.text, "Turn off")
        verify(button.danger)
        compare(part("acStatusText").text, "Ready, press F6")
        compare(part("acStatusText").color, window.neonCyan)
        compare(part("acHint").text, "Press F6 in your game to start and stop clicking.")
        click(button)
        compare(autoClicker.lastArguments("setArmed"), [false])
    }

    // The arm button closes an open capture box before it calls the service.
    function test_armButtonClosesTheCaptureBox() {
        click(part("acChangeHotkey"))
        verify(page.capturing)
        page.hotkeyError = "reserved"
        click(part("acArmButton"))
        verify(!page.capturing)
        compare(page.hotkeyError, "")
        compare(autoClicker.lastArguments("setArmed"), [true])
    }

    // The status dot pulses while clicking runs, and is back at full opacity at once when the
    // pulse stops in mid-pulse: clicking stops, animations are switched off, the window minimised.
    function test_statusDotStopsAtFullOpacity_data() {
        return [
            { tag: "clicking stops", stop: () => withStatus({ state: "armed" }) },
            { tag: "animations off", stop: () => { window.uiAnimationsEnabled = false } },
            { tag: "minimised", stop: () => {
                window.showMinimized()
                tryCompare(window, "renderActive", false, testCase.patience)
            } }
        ]
    }

    function test_statusDotStopsAtFullOpacity(data) {
        const dot = part("acStatusDot")
        autoClicker.armed = true
        window.uiAnimationsEnabled = true
        withStatus({ state: "running" })
        tryVerify(() => dot.opacity < 0.9, testCase.patience, "the dot pulses")
        data.stop()
        compare(dot.opacity, 1)
    }

    function test_statusCard() {
        autoClicker.armed = true
        withStatus({ state: "running", clicks: 42, cps: 12.5, elapsedMs: 75000 })
        autoClicker.totalClicks = 98765
        compare(part("acStatusText").text, "Clicking")
        compare(part("acStatusText").color, window.neonGreen)
        compare(part("acHint").text, "Press F6 again to stop.")
        compare(findChild(part("acStatClicks"), "statValue").text, "42")
        compare(findChild(part("acStatRate"), "statValue").text, "12.5")
        compare(findChild(part("acStatRate"), "statValue").color, window.neonGreen)
        compare(findChild(part("acStatTime"), "statValue").text, "1:15")
        compare(findChild(part("acStatTotal"), "statValue").text, "98765")

        withStatus({ state: "paused", pauseReason: "otherWindow", targetName: "<b>game</b>.exe" })
        compare(part("acStatusText").text, "Paused: other window")
        compare(part("acHint").text, "Clicks only in the window of <b>game</b>.exe. Switch back to it.")
        compare(part("acHint").textFormat, Text.PlainText)
        compare(findChild(part("acStatRate"), "statValue").text, "\u2014")

        // A map the page cannot read gives the generic texts.
        autoClicker.armed = false
        autoClicker.status = { state: 3, clicks: -1 }
        compare(part("acStatusText").text, "Off")
        compare(part("acStatusText").color, window.textMuted)
        compare(findChild(part("acStatClicks"), "statValue").text, "-")
        compare(findChild(part("acStatTime"), "statValue").text, "0:00")
        compare(part("acHint").text, "Turn the AutoClicker on, then control it with the hot key in your game. It is off after every Pacefire start.")

        // Four tiles in a row when wide, two when narrow.
        const grid = part("acStats")
        compare(grid.columns, grid.width > 560 ? 4 : 2)
    }

    function test_restartOffer() {
        backend.elevated = false
        const box = part("acRestartBox")
        verify(!box.visible)
        autoClicker.armed = true
        withStatus({ state: "running", targetElevated: true })
        verify(box.visible)
        click(findChild(box, "acRestartAdmin"))
        compare(autoClicker.calls, [{ name: "setArmed", arguments: [false] }])
        compare(backend.lastArguments("saveReturnPage"), [11])
        compare(backend.callCount("requestAdminElevation"), 1)

        // Already administrator: no offer.
        backend.elevated = true
        withStatus({ state: "armed", targetElevated: false, stopReason: "elevated" })
        verify(!box.visible)
    }

    function test_choices_data() {
        return [
            { tag: "mode hold", seg: "acModeSeg", key: "mode", value: "hold" },
            { tag: "button right", seg: "acButton", key: "button", value: "right" },
            { tag: "click type double", seg: "acClickType", key: "clickType", value: "double" },
            { tag: "rate interval", seg: "acRateMode", key: "rateMode", value: "interval" },
            { tag: "position sequence", seg: "acPosition", key: "position", value: "sequence" },
            { tag: "stop after time", seg: "acStopMode", key: "stopMode", value: "time" },
            { tag: "picking the current one again", seg: "acButton", key: "button", value: "left" }
        ]
    }

    // Each pick goes to the service; the selector shows only what the service keeps.
    function test_choices(data) {
        const before = autoClicker.config[data.key]
        click(option(data.seg, data.value))
        compare(autoClicker.calls, [{ name: "setOption", arguments: [data.key, data.value] }])
        compare(page.optionKey, data.key)
        compare(page.optionError, "")
        verify(option(data.seg, before).active)
        withConfig({ [data.key]: data.value })
        verify(option(data.seg, data.value).active)
    }

    function test_refusedButtonShowsWhyOnItsCardOnly() {
        autoClicker.answers = { setOption: "conflict" }
        click(option("acButton", "middle"))
        compare(autoClicker.lastArguments("setOption"), ["button", "middle"])
        verify(option("acButton", "left").active)
        verify(!option("acButton", "middle").active)
        const error = part("acClickError")
        verify(error.visible)
        compare(error.text, "The hot key is the same mouse button that would be clicked. Pick another hot key or button.")
        verify(!part("acPositionError").visible)
        verify(!part("acLockError").visible)
        // The next accepted change clears it.
        autoClicker.answers = {}
        click(option("acButton", "right"))
        verify(!error.visible)
        // An error of a key no card shows is shown nowhere.
        autoClicker.answers = { setOption: "invalid" }
        withConfig({ stopMode: "clicks" })
        const field = part("acStopClicks")
        scrollTo(field)
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_5)
        keyClick(Qt.Key_Return)
        compare(autoClicker.lastArguments("setOption"), ["stopClicks", 5])
        verify(!error.visible && !part("acPositionError").visible && !part("acLockError").visible)
    }

    function typeInto(field, keys) {
        scrollTo(field)
        field.forceActiveFocus()
        field.selectAll()
        for (const k of keys)
            keyClick(k)
    }

    // Moves the keyboard focus out of a field, as a click elsewhere does.
    function leaveField() {
        part("acArmButton").forceActiveFocus()
    }

    function test_numberFields() {
        const cps = part("acCps")
        compare(cps.text, "10")
        typeInto(cps, [Qt.Key_1, Qt.Key_2, Qt.Key_Comma, Qt.Key_5])
        compare(cps.text, "12,5")
        // A value the service announces while the user types leaves the typed text alone.
        withConfig({ cps: 11 })
        compare(cps.text, "12,5")
        keyClick(Qt.Key_Return)
        compare(autoClicker.calls, [{ name: "setOption", arguments: ["cps", 12.5] }])
        // The field shows what the service keeps, not what was typed.
        compare(cps.text, "11")
        leaveField()
        withConfig({ cps: 12.5 })
        compare(cps.text, "12.5")

        // At most one decimal, at most seven digits before it.
        typeInto(cps, [Qt.Key_1, Qt.Key_2, Qt.Key_Period, Qt.Key_3, Qt.Key_4])
        compare(cps.text, "12.3")
        typeInto(cps, [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_7, Qt.Key_8])
        compare(cps.text, "1234567")
        leaveField()

        // Clearing a field and leaving it sends nothing and shows the stored value.
        autoClicker.clearCalls()
        const press = part("acPress")
        typeInto(press, [Qt.Key_Backspace])
        compare(press.text, "")
        leaveField()
        compare(autoClicker.callCount("setOption"), 0)
        compare(press.text, "10")

        // No point, comma or ninth digit in a whole-number field.
        withConfig({ rateMode: "interval" })
        const interval = part("acInterval")
        verify(interval.visible && !cps.visible)
        typeInto(interval, [Qt.Key_1, Qt.Key_Period, Qt.Key_Comma, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_7, Qt.Key_8, Qt.Key_9])
        compare(interval.text, "12345678")
        leaveField()
        compare(autoClicker.lastArguments("setOption"), ["intervalMs", 12345678])
    }

    function test_presets() {
        click(part("acPreset3"))
        compare(part("acPreset3").text, "20")
        compare(autoClicker.lastArguments("setOption"), ["cps", 20])
        withConfig({ rateMode: "interval" })
        tryCompare(part("acPreset3"), "text", "50")
        click(part("acPreset3"))
        compare(autoClicker.lastArguments("setOption"), ["intervalMs", 50])
    }

    function test_limitPillAndNote() {
        verify(!part("acLimitNote").visible)
        withConfig({ limited: true, effectiveCps: 14.0845, clickType: "double" })
        verify(part("acLimitNote").visible)
        compare(part("acLimitNote").text, "With this press duration and double clicks the rate is limited to 14.1 clicks per second.")
        verify(page.cfg.limited)
        backend.appLanguage = "pl"
        compare(part("acLimitNote").text, "Przy tym czasie wciśnięcia i podwójnym kliknięciu tempo jest ograniczone do 14.1 kliknięć na sekundę.")
    }

    function test_stopCard() {
        verify(!part("acStopLimit").visible)
        withConfig({ stopMode: "time" })
        verify(part("acStopLimit").visible)
        compare(part("acStopLabel").text, "Time")
        verify(part("acStopSeconds").visible && !part("acStopClicks").visible)
        compare(part("acStopSeconds").unit, "s")
        compare(part("acStopNote").text, "Counted from the start by hot key.")
        withConfig({ stopMode: "clicks" })
        compare(part("acStopLabel").text, "Number of clicks")
        compare(part("acStopNote").text, "A double click counts as one.")
    }

    function test_lockSwitchSendsTheInverse() {
        const sw = part("acLockWindow")
        verify(!sw.checked)
        click(sw)
        compare(autoClicker.calls, [{ name: "setOption", arguments: ["lockWindow", true] }])
        verify(!sw.checked)
        withConfig({ lockWindow: true })
        verify(sw.checked)
        click(sw)
        compare(autoClicker.lastArguments("setOption"), ["lockWindow", false])
    }

    function openCaptureBox() {
        click(part("acChangeHotkey"))
        verify(page.capturing)
        const box = part("acCaptureBox")
        verify(box.visible)
        tryVerify(function () { return box.activeFocus })
        return box
    }

    function test_hotkeyCaptureSwitchesOffAndCancelsWithEscape() {
        autoClicker.armed = true
        openCaptureBox()
        compare(autoClicker.calls, [{ name: "setArmed", arguments: [false] }])
        verify(!part("acChangeHotkey").visible)
        keyClick(Qt.Key_Escape)
        verify(!page.capturing)
        compare(autoClicker.callCount("setHotkeyFromQt"), 0)
        compare(part("acHotkeyLabel").text, "F6")
    }

    // A refused key shows its reason, keeps the box open and the old hot key; the next key tries
    // again.
    function test_hotkeyCaptureKeys() {
        openCaptureBox()
        keyPress(Qt.Key_Control)
        compare(autoClicker.callCount("setHotkeyFromQt"), 0)
        keyRelease(Qt.Key_Control)

        autoClicker.answers = { setHotkeyFromQt: "reserved" }
        keyClick(Qt.Key_F12)
        compare(autoClicker.lastArguments("setHotkeyFromQt").slice(0, 2), [Qt.Key_F12, 0])
        verify(page.capturing)
        compare(part("acHotkeyError").text, "Windows reserves F12, pick another key.")
        verify(part("acHotkeyError").visible)
        compare(part("acHotkeyLabel").text, "F6")

        // A code without a text keeps the box open without a message.
        autoClicker.answers = { setHotkeyFromQt: "mouseWithModifier" }
        keyClick(Qt.Key_F7)
        verify(page.capturing)
        verify(!part("acHotkeyError").visible)

        autoClicker.answers = {}
        keyClick(Qt.Key_X, Qt.ControlModifier)
        compare(autoClicker.lastArguments("setHotkeyFromQt").slice(0, 2), [Qt.Key_X, Qt.ControlModifier])
        verify(!page.capturing)
        verify(!part("acCaptureBox").visible)
        withConfig({ hotkeyLabel: "Ctrl + X" })
        compare(part("acHotkeyLabel").text, "Ctrl + X")
    }

    // A window shortcut pressed over the open box is a hot key attempt, not the shortcut.
    function test_windowShortcutGoesToTheBox() {
        const theme = window.theme
        autoClicker.answers = { setHotkeyFromQt: "unsupported" }
        openCaptureBox()
        keyClick(Qt.Key_T, Qt.ControlModifier)
        compare(window.theme, theme)
        compare(autoClicker.lastArguments("setHotkeyFromQt").slice(0, 2), [Qt.Key_T, Qt.ControlModifier])
        compare(part("acHotkeyError").text, "This key cannot be used. Try e.g. F6, F8, Ctrl + X or Mouse 4/5.")
        verify(page.capturing)
    }

    function test_hotkeyCaptureMouse() {
        const box = openCaptureBox()
        mouseClick(box, 10, 10, Qt.LeftButton)
        mouseClick(box, 10, 10, Qt.RightButton)
        compare(autoClicker.callCount("setHotkeyMouse"), 0)
        verify(page.capturing)
        compare(page.hotkeyError, "")

        autoClicker.answers = { setHotkeyMouse: "conflict" }
        mouseClick(box, 10, 10, Qt.MiddleButton)
        compare(autoClicker.lastArguments("setHotkeyMouse"), [Qt.MiddleButton])
        compare(part("acHotkeyError").text, "This mouse button is also the clicked one. Pick another hot key or clicked button.")
        verify(page.capturing)

        autoClicker.answers = {}
        mouseClick(box, 10, 10, Qt.BackButton)
        compare(autoClicker.lastArguments("setHotkeyMouse"), [Qt.BackButton])
        verify(!page.capturing)
        withConfig({ hotkeyLabel: "Mouse 4", hotkeyMouse: true })
        backend.appLanguage = "pl"
        compare(part("acHotkeyLabel").text, "Mysz 4")
    }

    function test_leavingThePageClosesTheCaptureBox() {
        openCaptureBox()
        page.hotkeyError = "reserved"
        window.selectedPage = 7
        tryCompare(page, "visible", false)
        verify(!page.capturing)
        compare(page.hotkeyError, "")
        window.selectedPage = 11
        tryCompare(page, "visible", true)
        verify(!part("acCaptureBox").visible)
    }

    function test_fixedPoint() {
        withConfig({ position: "fixed" })
        const point = part("acFixedPoint")
        compare(point.text, "not picked")
        compare(point.color, window.warning)
        click(part("acPickFixed"))
        compare(autoClicker.calls, [{ name: "capturePoint", arguments: ["fixed"] }])

        autoClicker.captureTarget = "fixed"
        autoClicker.captureCountdown = 2
        verify(!part("acPickFixed").enabled)
        compare(part("acPickFixed").text, "Move the cursor\u2026 2")
        verify(part("acCaptureNote").visible)
        compare(part("acCaptureNote").text, "Put the cursor where the click should go, you may switch to the game. The position is taken in 2 s.")

        autoClicker.captureTarget = ""
        autoClicker.captureError = "corner"
        verify(part("acCornerWarning").visible)
        verify(!part("acCaptureNote").visible)
        withConfig({ hasFixedPoint: true, fixedX: 1920, fixedY: 540 })
        compare(point.text, "1920, 540")
        compare(point.color, window.textPrimary)
    }

    function test_pointSequence() {
        withConfig({ position: "sequence", points: [] })
        verify(part("acNoPoints").visible)
        verify(!part("acClearPoints").visible)
        click(part("acAddPoint"))
        compare(autoClicker.lastArguments("capturePoint"), ["sequence"])

        // While a capture counts down, neither pick button takes a click.
        autoClicker.captureTarget = "sequence"
        autoClicker.captureCountdown = 3
        verify(!part("acAddPoint").enabled)
        compare(part("acAddPoint").text, "Move the cursor\u2026 3")
        withConfig({ position: "fixed" })
        verify(!part("acPickFixed").enabled)
        compare(part("acPickFixed").text, "Pick a point (3 s)")
        autoClicker.captureTarget = ""

        withConfig({ position: "sequence", points: [{ x: 1, y: 2 }, { x: 3, y: 4 }, { x: 5, y: 6 }] })
        verify(!part("acNoPoints").visible)
        compare(findChild(part("acPointRow2"), "acPointText").text, "5, 6")
        click(part("acRemovePoint1"))
        compare(autoClicker.lastArguments("removePoint"), [1])
        click(part("acClearPoints"))
        compare(autoClicker.callCount("clearPoints"), 1)

        const twenty = []
        for (let i = 0; i < 20; ++i)
            twenty.push({ x: i, y: i })
        withConfig({ points: twenty })
        verify(!part("acAddPoint").enabled)
        withConfig({ points: twenty.slice(1) })
        verify(part("acAddPoint").enabled)
    }

    function test_profiles() {
        const name = part("acProfileName")
        const save = part("acSaveProfile")
        verify(!save.enabled)
        verify(!part("acProfiles").visible)

        // Enter in an empty field still asks the service, which refuses the name.
        autoClicker.answers = { saveProfile: "invalid" }
        scrollTo(name)
        name.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(autoClicker.lastArguments("saveProfile"), [""])
        compare(part("acProfileError").text, "Enter a profile name.")
        keyClick(Qt.Key_A)
        verify(!part("acProfileError").visible)

        autoClicker.answers = { saveProfile: "full" }
        name.text = "  My   game "
        click(save)
        compare(autoClicker.lastArguments("saveProfile"), ["  My   game "])
        compare(part("acProfileError").text, "You already have 20 profiles. Delete one to save a new one.")
        compare(name.text, "  My   game ")

        autoClicker.answers = {}
        autoClicker.profiles = ["Alpha", "Zed", "<i>beta</i>"]
        verify(part("acProfiles").visible)
        const chip = part("acProfile_<i>beta</i>")
        compare(findChild(chip, "acProfileLoadName").textFormat, Text.PlainText)
        // Deleting clears the message.
        click(findChild(chip, "acProfileDelete"))
        compare(autoClicker.lastArguments("deleteProfile"), ["<i>beta</i>"])
        verify(!part("acProfileError").visible)
        click(findChild(part("acProfile_Zed"), "acProfileLoadName"))
        compare(autoClicker.lastArguments("loadProfile"), ["Zed"])
        click(findChild(part("acProfile_Alpha"), "acProfileLoad"))
        compare(autoClicker.lastArguments("loadProfile"), ["Alpha"])

        click(save)
        compare(autoClicker.lastArguments("saveProfile"), ["  My   game "])
        compare(name.text, "")
    }

    // The reset clears the messages; an open capture box stays open.
    function test_reset() {
        autoClicker.answers = { setOption: "conflict" }
        click(option("acButton", "middle"))
        verify(part("acClickError").visible)
        openCaptureBox()
        page.hotkeyError = "reserved"
        autoClicker.clearCalls()
        click(part("acReset"))
        compare(autoClicker.calls, [{ name: "resetSettings", arguments: [] }])
        verify(!part("acClickError").visible)
        compare(page.hotkeyError, "")
        compare(page.optionKey, "")
        verify(page.capturing)
    }

    function test_polishTexts() {
        backend.appLanguage = "pl"
        compare(part("acArmButton").text, "Włącz AutoClicker")
        compare(part("acStatusText").text, "Wyłączony")
        compare(option("acButton", "middle").children[0].text, "Środkowy")
        autoClicker.armed = true
        withStatus({ state: "armed", stopReason: "clicks" })
        compare(part("acArmButton").text, "Wyłącz")
        compare(part("acHint").text, "Zatrzymany po ustawionej liczbie kliknięć.")
        compare(part("acHint").color, window.textSecondary)
    }
}
