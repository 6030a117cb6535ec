import QtQuick
import QtTest

// Two files in one run of the Qt Quick tests, as the runner is meant to be used over a folder:
// each item tells of its destruction, so each file's engine passes messages on as it goes.
TestCase {
    name: "FirstOfSeveral"

    Item {
        Component.onDestruction: console.log("first file's item destroyed")
    }

    function test_runs() {
        verify(true)
    }
}
