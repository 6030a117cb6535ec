import QtQuick
import QtTest
import "qrc:/qt/qml/Pacefire/textLookup.js" as TextLookup

// The lookup of UI texts, its fallbacks and cache, the window's language switch, and the helpers
// that fill placeholders and pick plural forms.
TestCase {
    name: "TextLookup"
    when: windowShown

    property var window: null

    Component {
        id: probeComponent
        QtObject {
            property var win
            property string key
            readonly property string text: win ? win.tr(key) : ""
        }
    }

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/Pacefire/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { visible: false })
        verify(window !== null)
    }

    function cleanupTestCase() {
        backend.appLanguage = "en"
        teardown.release(window)
    }

    function cleanup() {
        backend.appLanguage = "en"
    }

    function test_lookupFollowsTheLanguageAndCachesEachAnswer() {
        backend.appLanguage = "pl"
        compare(window.lang, "pl")
        compare(window.tr("nav.dashboard"), "Panel główny")
        backend.appLanguage = "en"
        compare(window.lang, "en")
        compare(window.tr("nav.dashboard"), "Dashboard")
        compare(window._trCache["pl:nav.dashboard"], "Panel główny")
        compare(window._trCache["en:nav.dashboard"], "Dashboard")
    }

    function test_lookupWorksWhileTheWindowIsBeingCreated() {
        const early = Qt.createQmlObject(
            'import Pacefire; Main { visible: false; property string early: tr("nav.cleaning") }',
            this, "earlyLookup")
        compare(early.early, "Cleaning")
        compare(early._trCache["en:nav.cleaning"], "Cleaning")
        teardown.release(early)
    }

    function test_boundTextsFollowEverySwitchOfLanguage() {
        const probe = probeComponent.createObject(null, { win: window, key: "nav.settings" })
        compare(probe.text, "Settings")
        backend.appLanguage = "pl"
        compare(probe.text, "Ustawienia")
        backend.appLanguage = "en"
        compare(probe.text, "Settings")
        teardown.release(probe)
    }

    function test_languageIsSetAgainAfterItsBindingWasOverwritten() {
        window.lang = "pl"
        backend.appLanguage = "pl"
        backend.appLanguage = "en"
        compare(window.lang, "en")
    }

    function test_anyOtherLanguageGetsPolish() {
        window.lang = "de"
        compare(window.tr("nav.optimization"), "Optymalizacja")
        window.lang = backend.appLanguage
    }

    function test_missingKeyIsAnsweredByItselfFromTheCacheAfterwards() {
        const catalogue = {}
        const cache = {}
        compare(TextLookup.lookup(catalogue, cache, "en", "clean.note.someNewCode"), "clean.note.someNewCode")
        compare(cache["en:clean.note.someNewCode"], "clean.note.someNewCode")
        // A row that appeared later is not searched for again.
        catalogue["clean.note.someNewCode"] = { pl: "nowy", en: "new" }
        compare(TextLookup.lookup(catalogue, cache, "en", "clean.note.someNewCode"), "clean.note.someNewCode")
        compare(window.tr("no.suchKey"), "no.suchKey")
    }

    // A number stays on one line with its unit, a range with its dash; other blanks and digits
    // are left alone.
    function test_keepUnitsTogether_data() {
        return [
            { tag: "seconds", text: "Reverting in 15 s", shown: "Reverting in 15\u00a0s" },
            { tag: "sizes and rates", text: "4 MB freed, 144 Hz", shown: "4\u00a0MB freed, 144\u00a0Hz" },
            { tag: "a word that begins like a unit", text: "Powrót za 5 sekund", shown: "Powrót za 5 sekund" },
            { tag: "a Polish word after an s", text: "3 sł", shown: "3 sł" },
            { tag: "a number followed by a word", text: "10 items", shown: "10 items" },
            { tag: "a range with its unit", text: "Takes 1–3 min", shown: "Takes 1–\u20603\u00a0min" },
            { tag: "no text", text: undefined, shown: "" },
        ]
    }

    function test_keepUnitsTogether(data) {
        compare(TextLookup.keepUnitsTogether(data.text), data.shown)
    }

    function test_fallbackChain_data() {
        return [
            { tag: "English text", entry: { pl: "P", en: "E" }, lang: "en", expected: "E" },
            { tag: "Polish text", entry: { pl: "P", en: "E" }, lang: "pl", expected: "P" },
            { tag: "empty English falls back to Polish", entry: { pl: "P", en: "" }, lang: "en", expected: "P" },
            { tag: "missing English falls back to Polish", entry: { pl: "P" }, lang: "en", expected: "P" },
            { tag: "no usable text falls back to the key", entry: { pl: "", en: "" }, lang: "en", expected: "a.b" },
            { tag: "unknown language gets Polish", entry: { pl: "P", en: "E" }, lang: "", expected: "P" },
        ]
    }

    function test_fallbackChain(data) {
        compare(TextLookup.lookup({ "a.b": data.entry }, {}, data.lang, "a.b"), data.expected)
    }

    function test_keysNamedLikeObjectMembersAreMissingKeys() {
        const catalogue = TextLookup.buildCatalogue([["nav.dashboard", "Panel główny", "Dashboard"]])
        compare(TextLookup.lookup(catalogue, {}, "en", "constructor"), "constructor")
        compare(TextLookup.lookup(catalogue, {}, "en", "__proto__"), "__proto__")
        compare(TextLookup.lookup(catalogue, {}, "en", "toString"), "toString")
    }

    function test_catalogueCannotBeChangedAfterItIsBuilt() {
        const catalogue = window.translationsData.data
        catalogue["nav.dashboard"] = { pl: "x", en: "x" }
        catalogue["extra.key"] = { pl: "x", en: "x" }
        catalogue["nav.settings"].en = "x"
        compare(catalogue["nav.dashboard"].en, "Dashboard")
        compare(catalogue["extra.key"], undefined)
        compare(catalogue["nav.settings"].en, "Settings")
    }

    function test_trailingBlankIsKeptForTheValueThatFollows() {
        compare(window.tr("lbl.issues") + "CPU, RAM", "Issues: CPU, RAM")
        backend.appLanguage = "pl"
        compare(window.tr("lbl.issues") + "CPU", "Problemy: CPU")
    }

    // Replace-first: one call fills one occurrence; values go in as they stand.
    function test_fill_data() {
        return [
            { tag: "one marker", text: "Show changes (%1)", values: [3], expected: "Show changes (3)" },
            { tag: "two markers", text: "Windows reverted %1 of %2 Pacefire changes", values: [1, 2],
              expected: "Windows reverted 1 of 2 Pacefire changes" },
            { tag: "markers in reverse order", text: "%2 then %1", values: ["a", "b"], expected: "b then a" },
            { tag: "only the first occurrence", text: "%1 and %1", values: [7], expected: "7 and %1" },
            { tag: "unfilled marker stays", text: "%1 of %2", values: [1], expected: "1 of %2" },
            { tag: "value holding a marker", text: "%1 / %2", values: ["%2", "x"], expected: "%2 / x" },
            { tag: "value holding replacement patterns", text: "Backup: %1", values: ["C:\\$Windows.~BT\\$&$1"],
              expected: "Backup: C:\\$Windows.~BT\\$&$1" },
            { tag: "percent sign after the marker", text: "CPU normal (%1%)", values: [42], expected: "CPU normal (42%)" },
            { tag: "large whole number in digits", text: "%1", values: [1234567], expected: "1234567" },
            { tag: "text without markers", text: "1 game", values: [1], expected: "1 game" },
        ]
    }

    function test_fill(data) {
        compare(TextLookup.fill(data.text, data.values), data.expected)
    }

    function test_fillMarkerFillsOneOccurrencePerCallInEitherOrder() {
        const text = "Windows found %1 • items with files: %2"
        const a = TextLookup.fillMarker(TextLookup.fillMarker(text, 1, "1.5 GB"), 2, 4)
        const b = TextLookup.fillMarker(TextLookup.fillMarker(text, 2, 4), 1, "1.5 GB")
        compare(a, "Windows found 1.5 GB • items with files: 4")
        compare(b, a)
        compare(TextLookup.fillMarker("%1 / %1", 1, "$&"), "$& / %1")
        compare(TextLookup.fillMarker("no marker", 1, "x"), "no marker")
    }

    // Lowest-marker filling: each value takes every occurrence of the lowest marker left.
    function test_fillLowest_data() {
        return [
            { tag: "string", text: "Game detected: %1", values: ["Doom"], expected: "Game detected: Doom" },
            { tag: "every occurrence", text: "%1 and %1", values: [2], expected: "2 and 2" },
            { tag: "successive markers", text: "Moved %1 MB • available %2 MB", values: [12, "+5"],
              expected: "Moved 12 MB • available +5 MB" },
            { tag: "lowest marker first", text: "%2 of %3", values: ["a", "b"], expected: "a of b" },
            { tag: "whole number without exponent", text: "%1", values: [123456789], expected: "123456789" },
            { tag: "fraction, six significant digits", text: "%1", values: [3.14159265], expected: "3.14159" },
            { tag: "short fraction", text: "%1", values: [0.1 + 0.2], expected: "0.3" },
            { tag: "single value", text: "Version %1", values: "1.1.0", expected: "Version 1.1.0" },
            { tag: "value holding the next marker", text: "%1 %2", values: ["%2", "x"], expected: "%2 x" },
            { tag: "marker without a value", text: "%1 %2", values: ["a"], expected: "a %2" },
        ]
    }

    function test_fillLowest(data) {
        compare(TextLookup.fillLowest(data.text, data.values), data.expected)
    }

    // Argument list: every occurrence of each position, no second substitution.
    function test_fillArgs_data() {
        return [
            { tag: "two arguments", text: "%1 of %2 checks OK", args: [3, 5], expected: "3 of 5 checks OK" },
            { tag: "every occurrence", text: "%1/%1", args: ["a"], expected: "a/a" },
            { tag: "missing argument stays", text: "%1 enabled · %2 disabled", args: [4], expected: "4 enabled · %2 disabled" },
            { tag: "missing list", text: "Turn off \"%1\" at startup?", args: undefined,
              expected: "Turn off \"%1\" at startup?" },
            { tag: "empty argument", text: "Wyłączyć autostart „%1”?", args: [""], expected: "Wyłączyć autostart „”?" },
            { tag: "argument holding a marker", text: "%1 %2", args: ["%2", "x"], expected: "%2 x" },
            { tag: "longest position wins", text: "%12 %1",
              args: ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"], expected: "l a" },
            { tag: "position beyond the list", text: "%13", args: ["a"], expected: "a3" },
        ]
    }

    function test_fillArgs(data) {
        compare(TextLookup.fillArgs(data.text, data.args), data.expected)
    }

    function test_polishPluralForm_data() {
        const forms = { 0: "many", 1: "one", 2: "few", 3: "few", 4: "few", 5: "many", 11: "many", 12: "many",
                        13: "many", 14: "many", 21: "many", 22: "few", 23: "few", 24: "few", 25: "many",
                        102: "few", 104: "few", 111: "many", 112: "many", 113: "many", 114: "many", 122: "few" }
        const rows = []
        for (const n in forms)
            rows.push({ tag: String(n), n: Number(n), expected: forms[n] })
        return rows
    }

    function test_polishPluralForm(data) {
        compare(TextLookup.polishPluralForm(data.n), data.expected)
        compare(TextLookup.pluralKey("guard.ok", data.n), "guard.ok." + data.expected)
    }

    function test_pluralRulesPickTheirRows() {
        // Rule 1: the Polish form in English too, so 22 reads the English "few" row.
        compare(TextLookup.pluralKey("qopt.chip.toRun", 22), "qopt.chip.toRun.few")
        // Rule 2: by language.
        compare(TextLookup.pluralKeyByLanguage("gleft.items", 22, "pl"), "gleft.items.few")
        compare(TextLookup.pluralKeyByLanguage("gleft.items", 12, "pl"), "gleft.items.many")
        const english = { 1: "one", 0: "many", 2: "many", 3: "many", 22: "many" }
        for (const n in english)
            compare(TextLookup.pluralKeyByLanguage("gleft.items", Number(n), "en"), "gleft.items." + english[n])
        // Rule 3: singular or plural only.
        compare(TextLookup.singularOrPluralKey("gleft.games", 1), "gleft.games.one")
        compare(TextLookup.singularOrPluralKey("gleft.games", 0), "gleft.games.many")
        compare(TextLookup.singularOrPluralKey("gleft.games", 3), "gleft.games.many")
    }

    function test_pluralTextsThroughTheWindow() {
        backend.appLanguage = "pl"
        compare(TextLookup.fillMarker(window.tr(TextLookup.pluralKey("guard.ok", 22)), 1, 22),
                "22 pilnowane zmiany Pacefire nadal działają")
        compare(TextLookup.fillMarker(window.tr(TextLookup.pluralKey("guard.ok", 0)), 1, 0),
                "0 pilnowanych zmian Pacefire nadal działa")
        compare(TextLookup.fillMarker(window.tr(TextLookup.singularOrPluralKey("gleft.games", 1)), 1, 1), "1 grze")
        compare(TextLookup.fillMarker(window.tr(TextLookup.singularOrPluralKey("gleft.games", 0)), 1, 0), "0 grach")
        backend.appLanguage = "en"
        compare(TextLookup.fillMarker(window.tr(TextLookup.pluralKey("qopt.chip.toRun", 22)), 1, 22), "22 changes")
        compare(TextLookup.fillMarker(window.tr(TextLookup.pluralKey("qopt.chip.toRun", 1)), 1, 1), "1 change")
        compare(TextLookup.fillMarker(window.tr(TextLookup.pluralKeyByLanguage("gleft.items", 3, "en")), 1, 3), "3 items")
    }
}
