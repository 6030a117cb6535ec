import QtQuick
import QtTest

// The recovery page inside a real shell window on the fake services: the first load happens
// once, when the page is first shown; System Protection is read again after a finished job only
// once the page was opened; the "created" banner follows a creation's outcome and never a
// restore; the counts, chips and cards follow the list; the cards act by key only, confirm
// first, show outside text as plain text and hold deleting back while a restore point job runs.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "RecoveryPage"
    when: windowShown

    property var window: null
    property var rec: null

    readonly property var points: [
        { key: "soft:/r/a.json", type: "soft", name: "<b>Mine</b>", date: "2026-12-01 10:00", seq: -1,
          notes: "Playbook settings snapshot", deletable: true },
        { key: "hard:7", type: "hard", name: "Driver install", date: "2026-11-30 09:00", seq: 7, notes: "", deletable: false },
        { key: "hard:8", type: "system", name: "System", date: "2026-11-29 09:00", seq: 8, deletable: false },
        { type: "soft", name: "keyless", deletable: true },
        { key: "hard:0", type: "hard", name: "seq zero", seq: 0, deletable: false }
    ]

    // Items by name, in the page first: what its repeaters and loaders make is found from there.
    function part(name) {
        const found = (rec ? findChild(rec, name) : null) || findChild(window, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function click(item) {
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                verify(waitForItemPolished(p))
        }
        mouseClick(item)
    }

    // The cards the chips leave shown, in list order (each point's place, near the view, holds
    // its card).
    function cards() {
        const repeater = findChild(rec, "pointRepeater")
        const list = []
        for (let i = 0; i < repeater.count; ++i) {
            if (repeater.itemAt(i).visible)
                list.push(repeater.itemAt(i).card)
        }
        return list
    }

    // A list of n points, every fourth a Windows point, the rest settings snapshots.
    function manyPoints(n) {
        const list = []
        for (let i = 0; i < n; ++i) {
            const hard = i % 4 === 0
            list.push({ key: hard ? "hard:" + i : "soft:/r/" + i + ".json", type: hard ? "hard" : "soft",
                        name: "Point " + i, date: "2026-11-01 10:00", seq: hard ? i : -1, notes: "",
                        deletable: !hard })
        }
        return list
    }

    function cardOf(key) {
        for (const card of cards()) {
            if (card.pointKey === key)
                return card
        }
        return null
    }

    function initTestCase() {
        backend.reset()
        // Not elevated: the page warns about Windows restore points for its whole life.
        backend.elevated = false
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        window.height = 1400
        window.uiAnimationsEnabled = false
        // A first list keeps the shell's own start-up refresh out of the counts below (an equal
        // value would not be announced).
        backend.restorePoints = [{ key: "first" }]
        backend.restorePoints = []
        verify(window.restorePointsLoaded)
        tryCompare(part("splashScreen"), "visible", false, testCase.patience)
        // The shell warms the page up hidden: that loads nothing.
        // The page is built asynchronously: its object exists before its repeaters are filled.
        tryVerify(function () {
            const slot = findChild(window, "pageSlot5")
            return slot !== null && slot.status === Loader.Ready
        }, testCase.patience)
        tryVerify(function () { return findChild(window, "recRoot") !== null }, testCase.patience)
        rec = findChild(window, "recRoot")
        verify(!rec.visible)
        verify(!rec._initialScanDone)
        compare(backend.callCount("refreshSystemProtection"), 0)
        backend.clearCalls()

        // Opened, it loads once, 150 ms later: the list, then System Protection.
        window.selectedPage = 5
        tryCompare(rec, "visible", true, testCase.patience)
        verify(rec._initialScanDone)
        tryVerify(function () { return backend.callCount("refreshSystemProtection") === 1 }, testCase.patience)
        const names = backend.calls.map(function (c) { return c.name })
        compare(names.filter(function (n) { return n.startsWith("refresh") }), ["refreshRestorePoints", "refreshSystemProtection"])
        // Leaving and opening it again loads nothing more.
        window.selectedPage = 0
        tryCompare(rec, "visible", false, testCase.patience)
        window.selectedPage = 5
        tryCompare(rec, "visible", true, testCase.patience)
        verify(!findChild(rec, "initialRestoreScan").running)
        compare(backend.callCount("refreshRestorePoints"), 1)
        verify(part("recAdminWarning").visible)
    }

    function cleanupTestCase() {
        teardown.release(window)
        backend.reset()
    }

    function init() {
        backend.reset()
        backend.elevated = false
        backend.restorePoints = []
        backend.restoreWorking = false
        backend.restoreDone = false
        rec.activeCategory = "all"
        findChild(rec, "successBanner").hide()
        window.selectedPage = 5
        tryCompare(rec, "visible", true, testCase.patience)
        backend.clearCalls()
    }

    function test_protectionFollowsTheService_data() {
        return [
            { tag: "off", state: "off", text: "System protection disabled" },
            { tag: "on", state: "on", text: "System protection enabled" },
            { tag: "checking", state: "checking", text: "Checking protection…" },
            { tag: "empty", state: "", text: "Protection status unknown" }
        ]
    }

    function test_protectionFollowsTheService(data) {
        backend.systemProtectionState = data.state
        compare(part("protPillText").text, data.text)
        verify(Qt.colorEqual(part("protPill").tone, data.state === "off" ? window.danger
                                                    : (data.state === "on" ? window.neonGreen : window.textMuted)))
    }

    function test_finishedJobRereadsProtection() {
        backend.restoreDone = true
        compare(backend.callCount("refreshSystemProtection"), 1)
        backend.restoreDone = false
        compare(backend.callCount("refreshSystemProtection"), 1)
    }

    function test_bannerFollowsTheCreationOnly() {
        const banner = part("successBanner")
        // A restore ends with restoreDone true too: that is no creation.
        backend.restoreDone = true
        verify(!banner.showSuccess)
        backend.restorePointCreated(false)
        verify(!banner.showSuccess)
        backend.restorePointCreated(true)
        verify(banner.showSuccess)
        tryCompare(banner, "height", 48, testCase.patience)
        click(part("closeSuccessMa"))
        verify(!banner.showSuccess)
        // It hides itself after five seconds.
        backend.restorePointCreated(true)
        verify(banner.showSuccess)
        tryCompare(banner, "showSuccess", false, testCase.patience)
    }

    function test_emptyState() {
        verify(part("recEmptyState").visible)
        compare(part("recHeroSubtitle").text, "No points - create first")
        compare(part("recShownCount").text, "0 shown")
        click(part("emptyCreateMa"))
        compare(backend.lastArguments("createSoftRestorePoint"), ["Pacefire Soft Restore", "Playbook settings snapshot"])
        backend.restoreWorking = true
        verify(!part("emptyCreateMa").enabled)
        verify(!part("createBtnMa").enabled)
        verify(!part("hardCreateMa").enabled)
        compare(part("recCreateLabel").text, "Creating...")
    }

    function test_heroCreates() {
        backend.restorePoints = points
        click(part("createBtnMa"))
        compare(backend.lastArguments("createSoftRestorePoint"), ["Pacefire Soft Restore", "Playbook settings snapshot"])
        click(part("hardCreateMa"))
        compare(backend.lastArguments("createHardRestorePoint"), ["Pacefire Hard Restore"])
    }

    function test_countsAndChips() {
        backend.restorePoints = points
        verify(!part("recEmptyState").visible)
        compare(part("recHeroSubtitle").text, "5 point(s) available")
        compare(part("recTotalStat").value, "5")
        compare(part("recHardStat").value, "3")
        compare(part("recSoftStat").value, "2")
        compare(part("recTotalBadge").text, "5")
        compare(cards().length, 5)
        compare(part("recShownCount").text, "5 shown")

        click(part("recChip_hard"))
        compare(rec.activeCategory, "hard")
        // "system" is a Windows point; the badge still counts every point.
        compare(cards().map(function (c) { return c.pointKey }), ["hard:7", "hard:8", "hard:0"])
        compare(part("recShownCount").text, "3 shown")
        compare(part("recTotalBadge").text, "5")
        click(part("recChip_soft"))
        compare(cards().map(function (c) { return c.realIndex }), [0, 3])
        // A new list keeps the filter.
        backend.restorePoints = points.slice(1)
        compare(cards().length, 1)
        compare(cards()[0].realIndex, 2)
    }

    // A chip shows and hides the points' places; it makes none again, and a confirmation left
    // open on a card it hides is closed.
    function test_chipsKeepThePlaces() {
        backend.restorePoints = points
        const repeater = findChild(rec, "pointRepeater")
        const made = []
        for (let i = 0; i < repeater.count; ++i)
            made.push(repeater.itemAt(i))
        compare(made.length, 5)
        const snapshot = cardOf("soft:/r/a.json")
        click(findChild(snapshot, "pointDelete"))
        verify(findChild(snapshot, "confirmDeleteDialog").visible)

        click(part("recChip_hard"))
        verify(!made[0].visible)
        verify(made[0].card === null || !findChild(made[0].card, "confirmDeleteDialog").visible)
        click(part("recChip_all"))
        compare(repeater.count, 5)
        for (let i = 0; i < repeater.count; ++i)
            verify(repeater.itemAt(i) === made[i], "place " + i + " is the one made first")
        compare(cards().length, 5)
        const dialog = findChild(cardOf("soft:/r/a.json"), "confirmDeleteDialog")
        verify(dialog === null || !dialog.visible)
    }

    // A long list: every point stands at its place among the shown ones, only the places near
    // the view are shown and hold a card at all, and scrolling brings the others in; a chip that
    // shows far places again never shows one of them for a moment on its way (the work of a chip
    // on a long list would be every card's, not the few near the view).
    function test_farCardsAreNotShown() {
        const count = 80
        backend.restorePoints = manyPoints(count)
        const repeater = findChild(rec, "pointRepeater")
        compare(repeater.count, count)
        const column = part("pointColumn")
        tryCompare(column, "height", count * 80 + (count - 1) * 16)
        const scroll = part("recScroll").contentItem
        const nearCards = function () {
            let n = 0
            for (let i = 0; i < count; ++i) {
                const place = repeater.itemAt(i)
                compare(place.y, place.shownIndex * 96, "place " + i + " at its place")
                const top = column.y + place.y
                const near = top + place.height >= part("recScroll").builtTop && top <= part("recScroll").builtBottom
                compare(place.visible, near, "place " + i)
                compare(place.card !== null, near, "place " + i + " holds a card only near the view")
                n += place.visible ? 1 : 0
            }
            return n
        }
        const shownAtTop = nearCards()
        verify(shownAtTop > 0 && shownAtTop < count / 2, shownAtTop + " cards shown")
        verify(repeater.itemAt(0).visible)
        verify(!repeater.itemAt(count - 1).visible)

        scroll.contentY = scroll.contentHeight - scroll.height
        verify(repeater.itemAt(count - 1).visible, "scrolled to the end, the last card shows")
        verify(!repeater.itemAt(0).visible)
        verify(nearCards() < count / 2)
        scroll.contentY = 0

        // A card with its confirmation open stays shown, open, wherever the list goes.
        const asking = repeater.itemAt(1)
        asking.card.openDeleteConfirmation()
        const dialog = findChild(asking.card, "confirmDeleteDialog")
        verify(dialog.visible)
        scroll.contentY = scroll.contentHeight - scroll.height
        verify(asking.visible && dialog.visible)
        dialog.close()
        verify(!asking.visible, "closed, the card far from the view is not shown")
        compare(asking.card, null, "closed, the card far from the view is let go")
        scroll.contentY = 0

        click(part("recChip_hard"))
        let shown = 0
        for (let i = 0; i < count; ++i)
            shown += repeater.itemAt(i).shownIndex >= 0 ? 1 : 0
        compare(shown, count / 4)
        const flashed = []
        const watchers = []
        for (let i = 0; i < count; ++i) {
            const place = repeater.itemAt(i)
            const watch = function () {
                if (place.visible)
                    flashed.push(i)
            }
            place.visibleChanged.connect(watch)
            watchers.push(watch)
        }
        click(part("recChip_all"))
        for (let i = 0; i < count; ++i)
            repeater.itemAt(i).visibleChanged.disconnect(watchers[i])
        compare(nearCards(), shownAtTop)
        for (const i of flashed)
            verify(repeater.itemAt(i).visible, "place " + i + " was shown on the chip's way and hidden again")
    }

    // What a point costs the page does not grow with the list: a place far from the view is one
    // item with its empty loader, and the cards are the few near the view, whatever the length.
    function test_farPointsCostTwoItems() {
        const itemsBelow = function (item) {
            let n = 1
            for (let i = 0; i < item.children.length; ++i)
                n += itemsBelow(item.children[i])
            return n
        }
        const column = part("pointColumn")
        const measure = function (count) {
            backend.restorePoints = manyPoints(count)
            tryCompare(column, "height", count * 80 + (count - 1) * 16)
            const repeater = findChild(rec, "pointRepeater")
            let near = 0
            let cardItems = 0
            for (let i = 0; i < count; ++i) {
                const card = repeater.itemAt(i).card
                if (card !== null) {
                    ++near
                    cardItems += itemsBelow(card)
                }
            }
            // Below the column: itself and its repeater, then each place with its loader.
            return { near: near, farItems: itemsBelow(column) - 2 - cardItems - 2 * near, far: count - near }
        }
        const few = measure(40)
        const many = measure(400)
        compare(many.near, few.near, "the same cards near the view")
        compare(many.farItems, 2 * many.far, "two items for each point far from the view")
    }

    // Tab walks on past the cards first shown: the page follows the focus, and the cards after it
    // come in as it does.
    function test_tabReachesFarCards() {
        const count = 80
        backend.restorePoints = manyPoints(count)
        const repeater = findChild(rec, "pointRepeater")
        tryCompare(part("pointColumn"), "height", count * 80 + (count - 1) * 16)
        let firstHidden = -1
        for (let i = 0; i < count && firstHidden < 0; ++i) {
            if (!repeater.itemAt(i).visible)
                firstHidden = i
        }
        verify(firstHidden > 0)
        const target = repeater.itemAt(firstHidden + 2)
        const inTarget = function () {
            for (let up = window.activeFocusItem; up; up = up.parent) {
                if (up === target)
                    return true
            }
            return false
        }
        part("recChip_all").forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 400 && !inTarget(); ++i)
            keyClick(Qt.Key_Tab)
        verify(inTarget(), "Tab reaches card " + (firstHidden + 2))
        verify(target.visible)
        const scroll = part("recScroll").contentItem
        const inView = function () {
            const at = window.activeFocusItem.mapToItem(scroll.contentItem, 0, 0).y
            return at >= scroll.contentY && at + window.activeFocusItem.height <= scroll.contentY + scroll.height
        }
        tryVerify(inView, testCase.patience, "the focused button is in view")
        part("recChip_all").forceActiveFocus(Qt.TabFocusReason)
        scroll.contentY = 0
    }

    // A card makes each of its confirmations the first time it is asked for and keeps it: the
    // list carries none until then, and asking for one makes that one alone, over the whole card.
    function test_confirmationsAreMadeWhenAsked() {
        backend.restorePoints = points
        for (const card of cards()) {
            compare(findChild(card, "confirmRestoreDialog"), null)
            compare(findChild(card, "confirmDeleteDialog"), null)
        }
        const snapshot = cardOf("soft:/r/a.json")
        click(findChild(snapshot, "pointDelete"))
        const dialog = findChild(snapshot, "confirmDeleteDialog")
        verify(dialog && dialog.visible)
        compare(findChild(snapshot, "confirmRestoreDialog"), null)
        compare(dialog.width, snapshot.width)
        compare(dialog.height, snapshot.height)
        compare(dialog.radius, snapshot.radius)
        click(findChild(dialog, "confirmCancel"))
        verify(!dialog.visible)
        click(findChild(snapshot, "pointDelete"))
        verify(findChild(snapshot, "confirmDeleteDialog") === dialog, "the confirmation made first is kept")
        verify(dialog.visible)
        click(findChild(dialog, "confirmCancel"))
        compare(backend.callCount("deleteRestorePointByKey"), 0)
    }

    // From the keyboard: Tab reaches a card's restore button, Space makes its confirmation and
    // opens it with the focus inside; Escape closes it and the focus goes back to the button.
    function test_confirmationFromTheKeyboard() {
        backend.restorePoints = points
        const snapshot = cardOf("soft:/r/a.json")
        const restore = findChild(snapshot, "pointRestore")
        const inRestore = function () {
            for (let up = window.activeFocusItem; up; up = up.parent) {
                if (up === restore)
                    return true
            }
            return false
        }
        part("recChip_all").forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 40 && !inRestore(); ++i)
            keyClick(Qt.Key_Tab)
        verify(inRestore(), "Tab reaches the card's restore button")
        const button = window.activeFocusItem
        keyClick(Qt.Key_Space)
        const dialog = findChild(snapshot, "confirmRestoreDialog")
        verify(dialog !== null && dialog.visible)
        verify(dialog.holdsFocus(), "the confirmation takes the focus")
        keyClick(Qt.Key_Escape)
        verify(!dialog.visible)
        verify(button.activeFocus, "the focus goes back to the restore button")
        compare(backend.callCount("restoreToPointByKey"), 0)
    }

    function test_cardsShowAndOffer() {
        backend.restorePoints = points
        const snapshot = cardOf("soft:/r/a.json")
        const name = findChild(snapshot, "pointName")
        compare(name.text, "<b>Mine</b>")
        compare(name.textFormat, Text.PlainText)
        compare(findChild(snapshot, "pointNote").text, "Snapshot of the optimization settings")
        compare(findChild(snapshot, "pointBadge").text, "SOFT")
        verify(findChild(snapshot, "pointRestore").visible)
        verify(findChild(snapshot, "pointDelete").visible)

        const windowsPoint = cardOf("hard:7")
        compare(findChild(windowsPoint, "pointBadge").text, "HARD")
        compare(findChild(windowsPoint, "pointNote").text, "Windows System Restore – restarts the PC")
        verify(findChild(windowsPoint, "pointRestore").visible)
        verify(!findChild(windowsPoint, "pointDelete").visible)

        // No positive sequence number, no restore; no key, no action at all.
        const zero = cardOf("hard:0")
        verify(!findChild(zero, "pointRestore").visible)
        verify(!findChild(zero, "pointDelete").visible)
        const keyless = cards()[3]
        compare(keyless.pointKey, "")
        verify(!findChild(keyless, "pointRestore").visible)
        verify(!findChild(keyless, "pointDelete").visible)
    }

    function test_restoreConfirms() {
        backend.restorePoints = points
        const snapshot = cardOf("soft:/r/a.json")
        click(findChild(snapshot, "pointRestore"))
        const dialog = findChild(snapshot, "confirmRestoreDialog")
        verify(dialog.visible)
        compare(findChild(dialog, "confirmDetail").text, "2026-12-01 10:00")
        click(findChild(dialog, "confirmCancel"))
        verify(!dialog.visible)
        compare(backend.callCount("restoreToPointByKey"), 0)

        const windowsPoint = cardOf("hard:7")
        click(findChild(windowsPoint, "pointRestore"))
        const hardDialog = findChild(windowsPoint, "confirmRestoreDialog")
        compare(findChild(hardDialog, "confirmDetail").text, "Your PC will restart immediately. Save your work first.")
        click(findChild(hardDialog, "confirmYes"))
        verify(!hardDialog.visible)
        compare(backend.lastArguments("restoreToPointByKey"), ["hard:7"])
    }

    // The cover hides what the card writes under it: with a confirmation open, the card looks
    // the same to the pixel whether its own content is there or not, in both themes.
    function test_confirmationsCoverTheCardWhole_data() {
        return [
            { tag: "restore, dark", dialog: "confirmRestoreDialog", button: "pointRestore", theme: "dark" },
            { tag: "delete, dark", dialog: "confirmDeleteDialog", button: "pointDelete", theme: "dark" },
            { tag: "restore, light", dialog: "confirmRestoreDialog", button: "pointRestore", theme: "light" },
            { tag: "delete, light", dialog: "confirmDeleteDialog", button: "pointDelete", theme: "light" }
        ]
    }

    function test_confirmationsCoverTheCardWhole(data) {
        backend.appTheme = data.theme
        backend.restorePoints = points
        const card = cardOf("soft:/r/a.json")
        click(findChild(card, data.button))
        const dialog = findChild(card, data.dialog)
        tryVerify(function () { return dialog.opened && card.entryProgress === 1 }, testCase.patience)
        // A grab is of the whole window (it reads an item's own x and y as the window's).
        const place = card.mapToItem(null, 0, 0)
        const covered = grabImage(window.contentItem)
        const content = findChild(card, "pointContent")
        content.visible = false
        const bare = grabImage(window.contentItem)
        content.visible = true
        let differing = 0
        for (let y = Math.ceil(place.y); y < Math.floor(place.y + card.height); ++y) {
            for (let x = Math.ceil(place.x); x < Math.floor(place.x + card.width); ++x) {
                if (!Qt.colorEqual(covered.pixel(x, y), bare.pixel(x, y)))
                    ++differing
            }
        }
        compare(differing, 0, "pixels of the card's own content show through the cover")
        click(findChild(dialog, "confirmCancel"))
        verify(!dialog.visible)
        backend.appTheme = "dark"
    }

    function test_deleteConfirmsAndWaitsForAJob() {
        backend.restorePoints = points
        const snapshot = cardOf("soft:/r/a.json")
        click(findChild(snapshot, "pointDelete"))
        const dialog = findChild(snapshot, "confirmDeleteDialog")
        verify(dialog.visible)
        compare(findChild(dialog, "confirmDetail").text, "<b>Mine</b>")
        compare(findChild(dialog, "confirmDetail").textFormat, Text.PlainText)
        // A job starting while the confirmation is open holds the delete back.
        backend.restoreWorking = true
        verify(!findChild(dialog, "confirmYes").enabled)
        verify(!findChild(snapshot, "pointDelete").enabled)
        mouseClick(findChild(dialog, "confirmYes"))
        compare(backend.callCount("deleteRestorePointByKey"), 0)
        backend.restoreWorking = false
        click(findChild(dialog, "confirmYes"))
        verify(!dialog.visible)
        compare(backend.lastArguments("deleteRestorePointByKey"), ["soft:/r/a.json"])
    }
}
