import QtQml
import "catalogue.js" as Catalogue
import "textLookup.js" as TextLookup

// The UI text catalogue as one read-only map from key to entry { pl, en }. The main window creates
// it once; only the window's tr() reads it. The map is built in full when the object is created
// and never changes afterwards.
QtObject {
    readonly property var data: TextLookup.buildCatalogue(Catalogue.rows)
}
