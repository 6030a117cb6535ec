import QtQuick
import QtTest

TestCase {
    name: "SecondOfSeveral"

    Item {
        Component.onDestruction: console.log("second file's item destroyed")
    }

    function test_runs() {
        verify(true)
    }
}
