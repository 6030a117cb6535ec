import QtQuick
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules

// Tab 3: the graphics cards of the last scan with their driver's age, and each vendor's advice
// and links; the NVIDIA card also asks Windows Update for NVIDIA drivers (read-only).
ColumnLayout {
    id: gpuTab

    required property Item page
    readonly property var gpus: page.gpus
    readonly property var updates: Rules.list(page.inv.driverUpdates)
    readonly property string lastCheck: typeof page.inv.driverCheck === "string" ? page.inv.driverCheck : ""

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    Layout.fillWidth: true
    spacing: 16

    WinToolsCard {
        objectName: "gpuCard"
        icon: "chip"
        title: gpuTab.t("Karty graficzne i sterowniki", "Graphics cards and drivers")

        LayoutRepeater {
            model: gpuTab.gpus

            ColumnLayout {
                id: gpuEntry

                required property var modelData
                required property int index
                readonly property int months: gpuTab.page.driverMonths(typeof modelData.driverDate === "string" ? modelData.driverDate : "")
                readonly property var pill: Rules.vendorPill(window.lang, modelData.vendor)

                Layout.fillWidth: true
                spacing: 3

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        Layout.fillWidth: true
                        text: typeof gpuEntry.modelData.name === "string" ? gpuEntry.modelData.name : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: true
                        color: window.textPrimary
                    }

                    Pill {
                        text: gpuEntry.pill.text
                        tint: window[gpuEntry.pill.tint]
                    }
                }

                Paragraph {
                    objectName: "gpuDriver-" + gpuEntry.index
                    text: Rules.driverLine(window.lang, gpuEntry.modelData)
                }

                Paragraph {
                    objectName: "gpuDate-" + gpuEntry.index
                    visible: typeof gpuEntry.modelData.driverDate === "string" && gpuEntry.modelData.driverDate !== ""
                    color: gpuEntry.months >= 12 ? window.warningText : window.textSecondary
                    text: Rules.driverDateLine(window.lang, gpuEntry.modelData, gpuEntry.months)
                }
            }
        }

        Paragraph {
            objectName: "gpuHint"
            visible: gpuTab.gpus.length === 0
            text: gpuTab.t("Użyj „Sprawdź komputer”, aby odczytać karty graficzne.", "Use “Check this PC” to read the graphics cards.")
        }

        Paragraph {
            color: window.textMuted
            font.pixelSize: 11
            text: gpuTab.t("Data to wydanie podane przez producenta. Nowszy sterownik nie zawsze jest szybszy, a sam numer wersji nie potwierdza, że jest najnowszy.",
                           "The date is the release reported by the vendor. A newer driver is not always faster, and the version number alone does not confirm it is the newest.")
        }
    }

    WinToolsCard {
        objectName: "nvidiaCard"
        visible: gpuTab.page.hasVendor("nvidia") || gpuTab.gpus.length === 0
        icon: "chip"
        title: "NVIDIA"

        Paragraph {
            objectName: "nvidiaApp"
            text: Rules.nvidiaAppLine(window.lang, gpuTab.page.inv.nvidiaAppPath, gpuTab.page.inv.nvidiaAppVersion)
        }

        Paragraph {
            text: gpuTab.t("NVIDIA App zastępuje GeForce Experience. Najnowszy zgodny Game Ready lub Studio sprawdzisz w jej zakładce Sterowniki.",
                           "NVIDIA App replaces GeForce Experience. Its Drivers tab shows the newest compatible Game Ready or Studio driver.")
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            TintedButton {
                objectName: "open-nvidiaApp"
                text: gpuTab.t("Otwórz / pobierz NVIDIA App", "Open / download NVIDIA App")
                onClicked: windowsTools.open("nvidiaApp")
            }
            TintedButton {
                objectName: "open-nvidiaDrivers"
                iconKind: "download"
                text: gpuTab.t("Sterowniki NVIDIA", "NVIDIA drivers")
                onClicked: windowsTools.open("nvidiaDrivers")
            }
            TintedButton {
                objectName: "driverCheck"
                visible: gpuTab.page.hasVendor("nvidia")
                iconKind: "update"
                needsWorker: true
                text: gpuTab.t("Sprawdź NVIDIA w Windows Update", "Check NVIDIA in Windows Update")
                onClicked: windowsTools.run("driverCheck")
            }
        }

        Paragraph {
            objectName: "lastDriverCheck"
            visible: gpuTab.lastCheck !== "" && windowsTools.statusAction !== "driverCheck"
            color: window.textPrimary
            text: gpuTab.page.codeText(gpuTab.lastCheck, "", "driverCheck")
        }

        LayoutRepeater {
            model: gpuTab.updates

            Paragraph {
                required property var modelData
                text: "• " + String(modelData)
            }
        }

        WinToolsBanner {
            objectName: "banner-driverCheck"
            actions: ["driverCheck"]
        }
    }

    WinToolsCard {
        objectName: "amdCard"
        visible: gpuTab.page.hasVendor("amd") || gpuTab.gpus.length === 0
        icon: "chip"
        title: "AMD Radeon"

        Paragraph {
            text: gpuTab.t("Sterowniki Radeon instaluj przez AMD Software: Adrenalin Edition (Ustawienia → System → Sprawdź aktualizacje) albo ze strony AMD. Dla stabilności wybieraj wydanie „Recommended (WHQL)”.",
                           "Install Radeon drivers through AMD Software: Adrenalin Edition (Settings → System → Check for updates) or from AMD's site. For stability, choose the “Recommended (WHQL)” release.")
        }

        TintedButton {
            objectName: "open-amdDrivers"
            iconKind: "download"
            text: gpuTab.t("Sterowniki AMD", "AMD drivers")
            onClicked: windowsTools.open("amdDrivers")
        }
    }

    WinToolsCard {
        objectName: "intelCard"
        visible: gpuTab.page.hasVendor("intel") || gpuTab.gpus.length === 0
        icon: "chip"
        title: "Intel Arc / Iris Xe"

        Paragraph {
            text: gpuTab.t("Pobierz sterownik ze strony Intel albo użyj Intel Driver & Support Assistant. Producent laptopa może dostarczać własną wersję — przy problemach wróć do niej.",
                           "Download the driver from Intel or use Intel Driver & Support Assistant. Laptop makers may ship their own version — return to it if you run into problems.")
        }

        TintedButton {
            objectName: "open-intelDrivers"
            iconKind: "download"
            text: gpuTab.t("Sterowniki Intel", "Intel drivers")
            onClicked: windowsTools.open("intelDrivers")
        }
    }
}
