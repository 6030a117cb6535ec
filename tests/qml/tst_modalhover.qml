import QtQuick
import QtQuick.Controls.Basic
import QtTest

// A modal popup's dimmed layer takes the pointer's hover from the control under it, also under a
// pointer that stands still (the window hands the hover on at its next frame), so no hover look
// or tooltip stays over the program's modal popups; a press beside the popup still closes it.
TestCase {
    id: testCase

    readonly property int patience: 60000
    name: "ModalHover"
    when: windowShown

    Component {
        id: sceneComponent
        Window {
            property alias under: underArea
            property alias popup: modalPopup
            width: 600
            height: 400
            visible: true

            MouseArea {
                id: underArea
                x: 10
                y: 10
                width: 120
                height: 40
                hoverEnabled: true
            }
            Popup {
                id: modalPopup
                modal: true
                x: 300
                y: 200
                width: 160
                height: 100
            }
        }
    }

    function test_popupTakesHover_data() {
        return [
            { tag: "pointer still", move: false },
            { tag: "pointer moved beside the popup", move: true }
        ]
    }

    function test_popupTakesHover(data) {
        const scene = createTemporaryObject(sceneComponent, testCase)
        verify(scene !== null)
        waitForRendering(scene.contentItem)
        mouseMove(scene.contentItem, 40, 30)
        tryCompare(scene.under, "containsMouse", true, patience)
        scene.popup.open()
        tryCompare(scene.popup, "opened", true, patience)
        if (data.move)
            mouseMove(scene.contentItem, 60, 30)
        tryCompare(scene.under, "containsMouse", false, patience)
        mouseClick(scene.contentItem, 500, 50)
        tryCompare(scene.popup, "visible", false, patience)
    }
}
