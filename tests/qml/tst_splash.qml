import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/components"

// The start-up splash over a stand-in window and page: it takes no input, so clicks, wheel turns
// and keys reach the page below it while it is opaque, while it fades and once it is gone. It
// shows the logo's emblem circle on the ring's centre, lights its ring at the first frame, cycles
// its status line (and switches it with the language without losing its place), stops its loops
// while the window is not rendered, runs its reveal once however often the owner hides it, leaves
// by a plain fade with animations off, and unloads its stage once gone.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "Splash"
    when: windowShown

    // The test case itself is not shown: the splash needs a window of its own.
    Window {
        id: host
        width: 1100
        height: 680
        visible: true

    // What the splash reads of the shell's window.
    Item {
        id: window

        property bool renderActive: true
        property bool uiAnimationsEnabled: true
        property string lang: "en"
        readonly property string fontDisplay: "Segoe UI"

        function tr(key) {
            return lang === "pl" ? "Wersja %1" : "Version %1"
        }

        anchors.fill: parent

        MouseArea {
            id: page
            property int clicks: 0
            property int wheels: 0
            property int keys: 0
            anchors.fill: parent
            onClicked: clicks += 1
            onWheel: function (wheel) { wheels += 1 }
            Keys.onPressed: function (event) { keys += 1 }
        }
    }
    }

    Component {
        id: splashComponent
        SplashScreen {}
    }

    property var splash: null

    function init() {
        window.renderActive = true
        window.uiAnimationsEnabled = true
        window.lang = "en"
        page.clicks = 0
        page.wheels = 0
        page.keys = 0
        splash = createTemporaryObject(splashComponent, window, { width: 1100, height: 680 })
        verify(splash !== null)
    }

    function status() {
        return findChild(splash, "splashStatus")
    }

    // Whatever its state, a click, a wheel turn and a key reach the page below the splash.
    function reachesPage(state) {
        const before = { clicks: page.clicks, wheels: page.wheels, keys: page.keys }
        mouseClick(window, 550, 300)
        mouseWheel(window, 550, 300, 0, -120)
        keyClick(Qt.Key_Space)
        compare(page.clicks, before.clicks + 1, "a click " + state + " did not reach the page")
        compare(page.wheels, before.wheels + 1, "a wheel turn " + state + " did not reach the page")
        compare(page.keys, before.keys + 1, "a key " + state + " did not reach the page")
    }

    function test_takesNoInput() {
        // Keys go to the active window's focused item.
        host.requestActivate()
        tryCompare(host, "active", true, testCase.patience)
        page.forceActiveFocus()
        tryVerify(() => page.activeFocus, testCase.patience)
        reachesPage("under the opaque splash")
        // Held halfway through its fade with the iris open onto the page.
        splash.opacity = 0.5
        tryCompare(splash, "exiting", true, testCase.patience)
        tryCompare(splash, "opacity", 0.5, testCase.patience)
        tryCompare(splash, "reveal", 1, testCase.patience)
        reachesPage("during the fade")
        splash.opacity = 0
        tryCompare(splash, "visible", false, testCase.patience)
        reachesPage("once it is gone")
    }

    Component {
        id: logoComponent
        Image { source: "qrc:/qt/qml/Pacefire/logo.png" }
    }

    function test_emblemIsTheLogosCircleOnTheRing() {
        // The layout assumes the logo's own size.
        const logo = createTemporaryObject(logoComponent, testCase)
        tryCompare(logo, "status", Image.Ready, testCase.patience)
        compare(Qt.size(logo.implicitWidth, logo.implicitHeight), Qt.size(381, 327))
        const s = 48 / 107
        const clip = findChild(splash, "splashEmblem")
        const image = findChild(splash, "splashEmblemImage")
        verify(clip.clip)
        fuzzyCompare(clip.width, 170.9, 0.05)
        fuzzyCompare(clip.height, 110.4, 0.05)
        fuzzyCompare(image.height, 327 * s, 1e-6)
        compare(image.sourceSize, Qt.size(342, 294))
        tryCompare(image, "status", Image.Ready, testCase.patience)
        // The picture's circle centre (186, 140) lies on the ring's centre.
        const centre = image.mapToItem(splash, 186 * s, 140 * s)
        fuzzyCompare(centre.x, splash.ringCx, 1e-6)
        fuzzyCompare(centre.y, splash.ringCy, 1e-6)
    }

    function test_ringLightsAtTheFirstFrame() {
        tryCompare(splash, "firstFrameShown", true, testCase.patience)
        tryCompare(splash, "ignite", 1, testCase.patience)
        tryCompare(splash, "intro", 1, testCase.patience)
        compare(splash.ringCx, 550)
        compare(splash.ringCy, 270)
        compare(findChild(splash, "splashWordmark").y, 412)
        verify(findChild(splash, "splashEmblem") !== null)
        compare(findChild(splash, "splashVersion").text, "Version 1.1.0")
    }

    function test_statusCycles() {
        const text = status()
        compare(text.text, "Initializing engine...")
        tryCompare(text, "statusIndex", 2, testCase.patience)
        const index = text.statusIndex
        window.lang = "pl"
        compare(text.statusIndex, index, "the language switch moved the status line")
        compare(text.text, ["Inicjalizacja silnika...", "Wczytywanie modułów...", "Sprawdzanie aktualizacji...",
                            "Sprawdzanie stanu systemu...", "Łączenie z usługami..."][index])
        compare(findChild(splash, "splashVersion").text, "Wersja 1.1.0")
        tryCompare(text, "statusIndex", 0, testCase.patience)
    }

    function test_loopsRestWhileNotRendered() {
        const timer = findChild(splash, "splashStatusTimer")
        verify(timer.running)
        window.renderActive = false
        verify(!splash.animating)
        verify(!splash.ambient)
        verify(!timer.running)
        const index = status().statusIndex
        window.renderActive = true
        verify(timer.running)
        tryVerify(function () { return status().statusIndex !== index }, testCase.patience)
    }

    function test_revealRunsOnce() {
        tryCompare(splash, "firstFrameShown", true, testCase.patience)
        compare(findChild(splash, "splashIris"), null, "the iris is built only when it opens")
        splash.opacity = 0
        tryCompare(splash, "exiting", true, testCase.patience)
        tryVerify(function () { return splash.reveal > 0.3 }, testCase.patience)
        // The software renderer shows a plain fade instead.
        compare(findChild(splash, "splashIris") !== null, !splash.softwareRenderer)
        const reached = splash.reveal
        // The owner hides it again (the update check ends later): the reveal does not restart.
        splash.opacity = 0
        verify(splash.reveal >= reached)
        tryCompare(splash, "visible", false, testCase.patience)
        verify(splash.reveal >= reached)
        compare(findChild(splash, "splashStatus"), null, "the stage is unloaded once gone")
    }

    function test_plainFadeWithAnimationsOff() {
        window.uiAnimationsEnabled = false
        splash.opacity = 0
        tryCompare(splash, "visible", false, testCase.patience)
        compare(splash.reveal, 0)
    }
}
