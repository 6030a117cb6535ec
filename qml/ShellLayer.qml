import QtQuick
import "components"

// The dialogs and overlays the first frame never shows, as one layer over the window. The shell
// loads it from its own document after the first frame, so that neither its types nor its items
// cost the opening anything; it lives in the shell's context and reaches the window through
// `window`.
Item {
    readonly property Item shortcutOverlayPart: shortcutOverlay
    readonly property Item adminElevatePart: adminElevateDialog
    readonly property Item quickOptimizePart: quickOptimizeDialog
    readonly property Item feedbackPart: feedbackDialog
    readonly property var confirmCleanPart: confirmCleanDialog
    readonly property var confirmUndoPart: confirmUndoDialog

    ShortcutOverlay {
        id: shortcutOverlay
        objectName: "shortcutOverlay"
        anchors.fill: parent
        z: 9998
    }

    AdminElevateDialog {
        id: adminElevateDialog
        objectName: "adminElevateDialog"
        anchors.fill: parent
        z: 9999
    }

    QuickOptimizeDialog {
        id: quickOptimizeDialog
        objectName: "quickOptimizeDialog"
        anchors.fill: parent
        z: 9999
    }

    FeedbackDialog {
        id: feedbackDialog
        objectName: "feedbackDialog"
        anchors.fill: parent
        z: 9999
    }

    UpdateOverlay {
        id: updateOverlay
        objectName: "updateOverlay"
        anchors.fill: parent
        z: 99997
        visible: window.updateBlocked && !splashScreen.visible
    }

    ConfirmDialog {
        id: confirmCleanDialog
        objectName: "confirmCleanDialog"
        // With the other dialogs, and above them, as declared after them.
        z: 9999
        cardWidth: 460
        title: window.lang === "pl" ? "Folder Pobrane" : "Downloads folder"
        bodyText: window.lang === "pl"
                  ? "Pliki z folderu Pobrane starsze niż 30 dni trafią do Kosza – możesz je stamtąd przywrócić. Pobierania w toku, dowiązania i foldery zostaną pominięte. Jeśli później opróżnisz Kosz (także pozycją „Kosz” w czyszczeniu), usunięcie będzie trwałe. Kontynuować?"
                  : "Files in Downloads older than 30 days go to the Recycle Bin – you can restore them from there. Downloads in progress, links and folders are skipped. Emptying the Recycle Bin later (also with the \"Recycle Bin\" cleaning item) makes it permanent. Continue?"
        cancelText: window.lang === "pl" ? "Anuluj" : "Cancel"
        confirmText: window.lang === "pl" ? "Przenieś i wyczyść" : "Move and clean"
        // The service holds the request until one of these settles it.
        onSettled: function (confirmed) {
            if (confirmed)
                backend.startClean()
            else
                backend.cancelPendingClean()
        }
    }

    ConfirmDialog {
        id: confirmUndoDialog
        objectName: "confirmUndoDialog"
        z: 9999
        cardWidth: 440
        title: window.tr("opt.undoTitle")
        bodyText: window.tr("opt.undoDesc")
        cancelText: window.tr("rec.cancel")
        confirmText: window.tr("opt.undoConfirm")
        onSettled: function (confirmed) {
            if (confirmed)
                backend.undoLastOptimization()
        }
    }

    FloatingFPSCounter {
        objectName: "fpsOverlayWindow"
        shown: window.fpsOverlayVisible && window.fpsMeasuring
    }
}
