import QtQuick
import "iconTable.js" as IconTable

// A symbol drawn as text (an emoji, a star, a cross, a tick, an arrow): the symbol itself where
// an installed font draws it, and otherwise the icon font's glyph of the same meaning, since a
// symbol that no font has shows as an empty box. Every symbol the interface draws from the text
// fonts rather than as a VectorIcon is one of these; callers style it as the Text it is.
Text {
    id: symbolGlyph

    property string symbol: ""
    // The icon kind (see iconTable.js) that stands in for the symbol.
    property string fallbackKind: "help"
    // The turn the stand-in is drawn with: the table has one chevron, pointing right.
    property real fallbackRotation: 0
    // The family the symbol is drawn in while a font draws it.
    property string textFamily: Qt.application.font.family
    // Asked once per symbol: the fonts do not change while the window lives.
    readonly property bool drawable: typeof backend.glyphDrawable !== "function" || backend.glyphDrawable(symbol)

    text: drawable ? symbol : IconTable.glyph(fallbackKind)
    textFormat: Text.PlainText
    font.family: drawable ? textFamily : "Material Icons Outlined"
    rotation: drawable ? 0 : fallbackRotation
}
