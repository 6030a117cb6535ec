import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/components"

// A card built asynchronously, as the shell builds its pages, while what it shows changes between
// the slices of its creation (the language, the plan's figures), as on a slow machine whose
// services answer while the window is still being built: once built, it is laid out as a card
// built at once would be, its wrapped description above its chips. Qt Quick Layouts left a layout
// of the card with the hints its texts had before in about one such creation of twenty-five; the
// program's pacer settles the layouts of what it has built. Many creations, each at its own width,
// so that the slices fall at many points of a creation.
TestCase {
    id: testCase

    readonly property int patience: 60000
    property var window: null

    name: "AsyncBuilds"
    when: windowShown

    Component {
        id: cardComponent
        QuickOptimizeCard {
            width: parent.width
        }
    }
    Component {
        id: hostComponent
        Item {
            x: 10
            y: 10
            height: 400
        }
    }

    function initTestCase() {
        backend.reset()
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        tryCompare(findChild(window, "splashScreen"), "visible", false, testCase.patience)
    }

    function cleanupTestCase() {
        backend.reset()
        teardown.release(window)
    }

    // The text of the card that wraps to the width its row leaves it.
    function description(item) {
        if (item.text !== undefined && String(item.text).indexOf(" \u2013 ") > 0)
            return item
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const found = description(children[i])
            if (found)
                return found
        }
        return null
    }

    function test_builtWhileWhatItShowsChanges_data() {
        const rows = []
        for (let width = 540; width <= 1000; width += 3)
            rows.push({ tag: "width " + width, width: width })
        return rows
    }
    function test_builtWhileWhatItShowsChanges(data) {
        backend.reset()
        const host = hostComponent.createObject(window.contentItem, { width: data.width })
        const incubator = cardComponent.incubateObject(host, {}, Qt.Asynchronous)
        // What it shows changes at each turn of the first hundred; a creation that takes longer
        // then finishes with what it shows at rest (under the sanitizer on a busy machine, one
        // creation went on for a quarter of an hour while the changes kept coming).
        let turn = 0
        while (incubator.status !== Component.Ready && turn < 100) {
            verify(incubator.status !== Component.Error)
            backend.appLanguage = turn % 2 ? "pl" : "en"
            backend.quickOptimizationPlan = { ready: true, toRun: 5 + turn % 5, restorePoint: turn % 3 ? "hard" : "soft" }
            wait(0)
            ++turn
        }
        tryVerify(function () { return incubator.status === Component.Ready || incubator.status === Component.Error }, testCase.patience)
        verify(incubator.status !== Component.Error)
        const card = incubator.object
        waitForRendering(card)
        const text = description(card)
        const chips = findChild(card, "qoptChips")
        const bottom = text.mapToItem(card, 0, 0).y + text.implicitHeight
        const chipsTop = chips.mapToItem(card, 0, 0).y
        host.destroy()
        verify(bottom <= chipsTop + 0.5, "the description ends at " + bottom + ", the chips begin at " + chipsTop)
    }
}
