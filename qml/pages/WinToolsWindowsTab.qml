import QtQuick
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules

// Tab 1: one card per Windows tool with the buttons its state allows, every change through the
// confirmation dialog; and the card that takes back every saved change.
ColumnLayout {
    id: windowsTab

    required property Item page

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    Layout.fillWidth: true
    spacing: 16

    LayoutRepeater {
        model: Rules.catalogueIds

        WinToolsCard {
            id: toolCard

            required property string modelData
            readonly property var info: windowsTab.page.cardInfo(modelData)
            readonly property bool changedByUs: windowsTab.page.has(info.backups || [])
            readonly property var buttons: Rules.cardButtons(modelData, info, changedByUs, windowsTools.busy)

            objectName: "card-" + modelData
            visible: info.win11Only !== true || windowsTab.page.st.windows11 !== false
            icon: info.icon
            title: info.title
            desc: info.desc || ""
            more: info.more || ""
            pill: changedByUs ? windowsTab.t("Zmienione przez Pacefire", "Changed by Pacefire") : ""
            pill2: info.applied ? info.appliedText : info.installed === false ? windowsTab.t("Nie zainstalowano", "Not installed") : ""
            pill2Tint: info.applied ? window.neonGreen : window.textSecondary

            Paragraph {
                visible: text !== ""
                text: toolCard.info.note || ""
                font.pixelSize: 11
                color: window.textMuted
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                TintedButton {
                    objectName: "apply-" + toolCard.modelData
                    visible: toolCard.buttons.apply
                    enabled: toolCard.buttons.applyEnabled
                    text: toolCard.info.applied ? toolCard.info.appliedText : (toolCard.info.button || "")
                    iconKind: toolCard.info.applied ? "check" : ""
                    danger: toolCard.info.danger === true
                    accent: toolCard.info.danger !== true
                    onClicked: windowsTab.page.requestCard(toolCard.info)
                }
                TintedButton {
                    objectName: "capture-" + toolCard.modelData
                    visible: toolCard.buttons.capture
                    accent: true
                    needsWorker: true
                    text: windowsTab.t("Wyłącz przechwytywanie gier", "Turn off game capture")
                    onClicked: windowsTab.page.request(Rules.captureRequest(window.lang, toolCard.info.title))
                }
                TintedButton {
                    objectName: "undo-" + toolCard.modelData
                    visible: toolCard.buttons.undo
                    iconKind: "undo"
                    needsWorker: true
                    text: windowsTab.t("Cofnij moją zmianę", "Undo my change")
                    onClicked: windowsTab.page.requestUndo(toolCard.info.undo, toolCard.info.title, toolCard.info.backups || [])
                }
                TintedButton {
                    objectName: "link-" + toolCard.modelData
                    visible: toolCard.buttons.link
                    text: toolCard.info.linkText || ""
                    onClicked: windowsTools.open(toolCard.info.link)
                }
                TintedButton {
                    objectName: "reinstall-" + toolCard.modelData
                    visible: toolCard.buttons.reinstall
                    iconKind: "download"
                    text: windowsTab.t("Pobierz ponownie", "Reinstall")
                    onClicked: windowsTools.open(toolCard.info.reinstall)
                }
            }

            WinToolsBanner {
                objectName: "banner-" + toolCard.modelData
                actions: Rules.cardBannerActions(toolCard.modelData, toolCard.info)
            }
        }
    }

    WinToolsCard {
        id: undoAllCard

        readonly property var names: Rules.undoAllNames(window.lang, windowsTab.page.backups)

        objectName: "undoAllCard"
        icon: "undo"
        title: windowsTab.t("Cofnij wszystkie zmiany", "Undo all changes")

        Paragraph {
            text: windowsTab.t("Przywraca każde ustawienie zmienione w zakładkach Gry i Windows, od najnowszej zmiany. Usuniętych aplikacji nie przywraca — zainstalujesz je ze Store.",
                               "Restores every setting changed on the Gaming and Windows tabs, newest first. Removed apps are not reinstalled — get them from the Store.")
        }

        Paragraph {
            objectName: "savedChanges"
            color: window.textPrimary
            text: undoAllCard.names.length > 0 ? windowsTab.t("Zapisane zmiany: ", "Saved changes: ") + undoAllCard.names.join(", ")
                                               : windowsTab.t("Pacefire nie ma teraz zapisanych zmian.", "Pacefire has no saved changes right now.")
        }

        TintedButton {
            objectName: "undoAll"
            iconKind: "undo"
            danger: true
            enabled: undoAllCard.names.length > 0 && windowsTools.busy !== true
            text: windowsTab.t("Cofnij wszystkie zmiany", "Undo all changes")
            onClicked: windowsTab.page.request(Rules.undoAllRequest(window.lang, undoAllCard.names))
        }

        WinToolsBanner {
            objectName: "banner-undoAll"
            actions: ["undoAll"]
        }
    }
}
