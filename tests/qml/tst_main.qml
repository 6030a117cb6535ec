import QtQuick
import QtTest

TestCase {
    name: "Main"
    when: windowShown

    function test_mainWindowExposesWhatTheCoreReads() {
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null, { visible: false })
        verify(window !== null)
        compare(window.selectedPage, 0)
        compare(window.updateBlocked, false)
        window.selectedPage = 3
        compare(window.selectedPage, 3)
        teardown.release(window)
    }

    function test_fakeBackendRecordsCalls() {
        backend.clearCalls()
        backend.setSetting("notifications", false)
        compare(backend.calls.length, 1)
        compare(backend.calls[0].name, "setSetting")
        compare(backend.calls[0].arguments, ["notifications", false])
    }
}
