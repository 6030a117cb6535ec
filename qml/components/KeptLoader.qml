import QtQuick

// A loader whose content, once asked for, stays: a page or a tab the user has opened keeps what
// it built. The request is `wanted`; the loader keeps it the moment it turns true rather than
// once the content is ready, because dropping a creation half done (the user moved on before it
// was ready, in the same pass of the event loop as two queued shortcuts) throws the work away
// and leaves the engine a creation it never finishes. A load that failed is tried again the next
// time it is wanted.
Loader {
    id: loader

    property bool wanted: false
    property bool kept: false

    active: wanted || kept

    onWantedChanged: {
        if (wanted)
            kept = true
    }
    Component.onCompleted: {
        if (wanted)
            kept = true
    }
    onStatusChanged: {
        if (status === Loader.Error)
            kept = false
    }
}
