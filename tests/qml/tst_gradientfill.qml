import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/components"

// A rounded gradient drawn as a picture: its colours from one edge to the other, nothing past its
// rounded corners, painted again when its colours or its size change (a switch of theme, a
// progress bar that grows from nothing), also while its page is hidden, and shown from the first
// frame of a dialog created at once.
Item {
    id: scene
    width: 320
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }

    Item {
        id: page
        anchors.fill: parent

        Rectangle {
            id: face
            x: 10
            y: 10
            width: 200
            height: 40
            radius: 12
            color: "transparent"

            GradientFill {
                id: fill
                colors: ["#ff0000", "#0000ff"]
            }
        }
    }

    Component {
        id: dialogFace

        Rectangle {
            x: 10
            y: 100
            width: 200
            height: 40
            radius: 12
            color: "transparent"

            GradientFill {
                colors: ["#00ff00", "#00ff00"]
            }
        }
    }

    TestCase {
        id: testCase
        name: "GradientFill"
        when: windowShown

        // How long a wait for a state may take: generous, because the suite runs on machines
        // whose cores are all busy; a wait ends as soon as the state is there.
        readonly property int patience: 60000

        function channelsAt(image, x, y) {
            const c = image.pixel(x, y)
            return { r: Math.round(c.r * 255), g: Math.round(c.g * 255), b: Math.round(c.b * 255) }
        }

        function red(c) {
            return c.r > 200 && c.g < 50 && c.b < 50
        }

        function green(c) {
            return c.g > 200 && c.r < 50 && c.b < 50
        }

        function init() {
            page.visible = true
            face.width = 200
            fill.colors = ["#ff0000", "#0000ff"]
            fill.vertical = false
            tryVerify(function () { return red(channelsAt(grabImage(scene), 12, 30)) }, patience, "the fill is painted")
        }

        function test_drawsTheGradientWithinItsCorners() {
            const image = grabImage(scene)
            const right = channelsAt(image, 207, 30)
            verify(right.b > 200 && right.r < 50, JSON.stringify(right))
            const middle = channelsAt(image, 110, 30)
            verify(middle.r > 90 && middle.b > 90, "halfway a mix: " + JSON.stringify(middle))
            // The corner itself lies outside the rounding: the ground shows there.
            const corner = channelsAt(image, 10, 10)
            compare(corner.r + corner.g + corner.b, 0, JSON.stringify(corner))
        }

        function test_paintsAgainWhenItChanges_data() {
            return [
                { tag: "shown", hidden: false },
                { tag: "while its page is hidden", hidden: true },
            ]
        }

        function test_paintsAgainWhenItChanges(data) {
            if (data.hidden)
                page.visible = false
            fill.colors = ["#00ff00", "#00ff00"]
            if (data.hidden)
                page.visible = true
            verify(green(channelsAt(grabImage(scene), 12, 30)), "the new colour")
            // A bar that grows, its corners alike: the picture is painted anew at its new size,
            // not the small one stretched (which would round off a tenth of the bar's length).
            face.width = 24
            grabImage(scene)
            if (data.hidden)
                page.visible = false
            face.width = 300
            if (data.hidden)
                page.visible = true
            const image = grabImage(scene)
            verify(green(channelsAt(image, 30, 12)), "past the corner: " + JSON.stringify(channelsAt(image, 30, 12)))
            verify(green(channelsAt(image, 290, 30)), "the grown part: " + JSON.stringify(channelsAt(image, 290, 30)))
        }

        function test_vertical() {
            fill.vertical = true
            const image = grabImage(scene)
            const top = channelsAt(image, 110, 11)
            const bottom = channelsAt(image, 110, 48)
            verify(top.r > 180 && top.b < 80, JSON.stringify(top))
            verify(bottom.b > 180 && bottom.r < 80, JSON.stringify(bottom))
        }

        function test_firstFrameOfANewFill() {
            verify(createTemporaryObject(dialogFace, scene))
            const seen = channelsAt(grabImage(scene), 110, 120)
            verify(green(seen), "the first frame shows the face: " + JSON.stringify(seen))
        }
    }
}
