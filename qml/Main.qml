import QtQuick
import QtQuick.Controls
import "textLookup.js" as TextLookup

// The main window. The window shell replaces this content; what the start-up code and the tray
// rely on is already here: the window itself, the selected page and the update block, and the
// lookup of the UI texts that every page calls as window.tr(key).
ApplicationWindow {
    id: window

    property int selectedPage: 0
    property bool updateBlocked: false

    // The interface language, "pl" or "en": it follows the service's appLanguage, and is set again
    // from it on every change in case something has overwritten the binding.
    property string lang: backend.appLanguage
    // The UI text catalogue; only tr() reads it.
    readonly property Translations translationsData: Translations {}
    // Answers of tr() by "<lang>:<key>"; written only by tr() and never cleared.
    property var _trCache: ({})

    // The catalogue text of key in the interface language, falling back to Polish and then to the
    // key itself. Bindings that call it follow the language.
    function tr(key) {
        return TextLookup.lookup(translationsData.data, _trCache, lang, key)
    }

    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 640
    visible: true
    title: "Pacefire"
    color: palette.window

    Connections {
        target: backend
        function onAppLanguageChanged() {
            window.lang = backend.appLanguage
        }
    }

    Label {
        anchors.centerIn: parent
        text: "Pacefire"
        font.pixelSize: 32
    }
}
