import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules

// Tab 2: help with slow game downloads. It changes nothing: it shows the scan's network links and
// disks, converts the user's plan to megabytes per second and links to the launchers' settings.
ColumnLayout {
    id: launchersTab

    required property Item page
    readonly property var adapters: Rules.list(page.inv.adapters)
    readonly property var disks: Rules.list(page.inv.disks)

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    Layout.fillWidth: true
    spacing: 16

    WinToolsCard {
        objectName: "downloadsCard"
        icon: "download"
        title: launchersTab.t("Diagnostyka pobierania", "Download diagnostics")

        Paragraph {
            text: launchersTab.t("Najpierw usuń limit w launcherze, sprawdź region, VPN i miejsce na dysku. Rozpakowywanie gier może ograniczać pobieranie przez obciążenie CPU lub dysku. Szybkość łącza lokalnego nie jest pomiarem internetu.",
                                 "First check launcher limits, download region, VPN and disk space. Decompression can limit downloads through CPU or disk load. Local link speed is not an internet speed test.")
        }

        LayoutRepeater {
            model: launchersTab.adapters

            Paragraph {
                required property var modelData
                color: window.textPrimary
                text: Rules.adapterLine(window.lang, modelData)
            }
        }

        LayoutRepeater {
            model: launchersTab.disks

            Paragraph {
                required property var modelData
                objectName: "diskLine"
                color: Rules.diskLow(modelData) ? window.warningText : window.textPrimary
                text: Rules.diskLine(window.lang, modelData)
            }
        }

        Paragraph {
            objectName: "downloadsHint"
            visible: launchersTab.adapters.length === 0 && launchersTab.disks.length === 0
            text: launchersTab.t("Użyj „Sprawdź komputer”, aby odczytać połączenia i dyski.", "Use “Check this PC” to read connections and disks.")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Text {
                text: launchersTab.t("Twój pakiet internetu (Mb/s):", "Your internet plan (Mbps):")
                font.pixelSize: 12
                color: window.textSecondary
            }

            TextField {
                id: bandwidth
                objectName: "bandwidth"
                implicitWidth: 96
                text: "500"
                horizontalAlignment: TextInput.AlignRight
                font.pixelSize: 12
                color: window.textPrimary
                selectByMouse: true
                validator: IntValidator {
                    bottom: 1
                    top: 100000
                }
                background: Rectangle {
                    radius: 8
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: bandwidth.activeFocus ? window.neonCyan : window.borderSubtle
                    FocusRing {
                        shown: bandwidth.activeFocus
                    }
                }
            }

            Item {
                Layout.fillWidth: true
            }
        }

        Paragraph {
            objectName: "planConversion"
            text: Rules.planConversion(window.lang, bandwidth.text)
        }

        Paragraph {
            text: launchersTab.t("Windows Update może pobierać w tym samym czasie. Na czas pobierania gry możesz wstrzymać aktualizacje (nie wyłączaj ich).",
                                 "Windows Update may download at the same time. You can pause updates while a game downloads (don't turn them off).")
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            TintedButton {
                objectName: "open-windowsUpdate"
                iconKind: "update"
                text: "Windows Update"
                onClicked: windowsTools.open("windowsUpdate")
            }
            TintedButton {
                objectName: "open-network"
                iconKind: "wifi"
                text: launchersTab.t("Stan sieci", "Network status")
                onClicked: windowsTools.open("network")
            }
        }
    }

    WinToolsCard {
        objectName: "steamCard"
        icon: "gamepad"
        title: "Steam"

        Paragraph {
            text: launchersTab.t("1. Ustawienia → Pobieranie: wyłącz ograniczenie przepustowości.\n2. Wybierz najbliższy region; w razie przeciążenia porównaj pobliski.\n3. Gdy pobieranie utknęło, użyj „Wyczyść pamięć podręczną pobierania” w Steam. Może być konieczne ponowne logowanie. Najpierw wstrzymaj pobieranie.",
                                 "1. Settings → Downloads: remove the bandwidth limit.\n2. Select a nearby region; compare another nearby region if congested.\n3. For stuck downloads, use Clear Download Cache in Steam. You may need to sign in again. Pause downloads first.")
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            TintedButton {
                objectName: "open-steam"
                text: launchersTab.t("Ustawienia Steam", "Steam settings")
                onClicked: windowsTools.open("steam")
            }
            TintedButton {
                objectName: "open-steamHelp"
                text: launchersTab.t("Instrukcja Valve", "Valve guide")
                onClicked: windowsTools.open("steamHelp")
            }
        }
    }

    WinToolsCard {
        objectName: "epicCard"
        icon: "gamepad"
        title: "Epic Games"

        Paragraph {
            text: launchersTab.t("Ustawienia → Ustawienia pobierania: odznacz limit prędkości, a potem uruchom launcher ponownie. W nowym interfejsie wyczyść oba pola limitu. Gdy launcher działa błędnie, zamknij Epic i użyj opcji „Cache Epic Games” w Oczyszczaniu. Pobierane gry i pliki instalacyjne zostają.",
                                 "Settings → Download Settings: uncheck the speed limit, then restart the launcher. In the new interface, clear both limit fields. If the launcher misbehaves, close Epic and use the Epic Games cache option in Cleaning. Downloaded games and installation files stay.")
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            TintedButton {
                objectName: "open-epic"
                text: launchersTab.t("Otwórz Epic", "Open Epic")
                onClicked: windowsTools.open("epic")
            }
            TintedButton {
                objectName: "open-epicHelp"
                text: launchersTab.t("Instrukcja Epic", "Epic guide")
                onClicked: windowsTools.open("epicHelp")
            }
            TintedButton {
                objectName: "openCleaning"
                iconKind: "broom"
                text: launchersTab.t("Oczyszczanie", "Cleaning")
                onClicked: window.selectedPage = 3
            }
        }
    }
}
