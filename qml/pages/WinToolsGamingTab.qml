import QtQuick
import QtQuick.Layouts
import "../components"
import "winToolsRules.js" as Rules

// Tab 0: the Windows settings that matter to games, read live, three of them fixable with
// confirmation and undo; and each display's refresh rate with the timed trial of its best one.
ColumnLayout {
    id: gamingTab

    required property Item page
    readonly property var gaming: page.gaming
    readonly property list<var> displays: windowsTools.displays

    function t(pl, en) {
        return window.lang === "pl" ? pl : en
    }

    Layout.fillWidth: true
    spacing: 16

    WinToolsCard {
        objectName: "gamingCard"
        icon: "gamepad"
        title: gamingTab.t("Stan Windows do gier", "Windows gaming status")

        Paragraph {
            text: gamingTab.t("Odczyt na żywo z rejestru, także w trakcie gry. Poprawki pytają o zgodę, zapisują kopię i mają przycisk Cofnij.",
                              "Read live from the registry, also while a game runs. Fixes ask first, save a backup and have an Undo button.")
        }

        WinToolsStatusRow {
            objectName: "row-gameMode"
            icon: "rocket"
            label: gamingTab.t("Tryb gry", "Game Mode")
            value: page.onOff(gamingTab.gaming.gameMode, gamingTab.t("Włączony", "On"), gamingTab.t("Wyłączony", "Off"))
            valueColor: gamingTab.gaming.gameMode === "off" ? window.warning : window.neonGreen
            changedByUs: page.has(["gameMode", "gameModeAllow"])
            bannerActions: ["gameModeOn", "gameModeUndo"]
            note: gamingTab.t("Windows daje grze pierwszeństwo i wstrzymuje część pracy w tle, np. instalację sterowników przez Windows Update.",
                              "Windows gives the game priority and holds back some background work, such as Windows Update driver installs.")

            TintedButton {
                objectName: "apply-gameMode"
                visible: gamingTab.gaming.gameMode === "off"
                accent: true
                needsWorker: true
                text: gamingTab.t("Włącz", "Turn on")
                onClicked: page.request(Rules.gamingRequest(window.lang, "gameModeOn"))
            }
            TintedButton {
                objectName: "undo-gameMode"
                visible: page.has(["gameMode", "gameModeAllow"])
                iconKind: "undo"
                needsWorker: true
                text: gamingTab.t("Cofnij", "Undo")
                onClicked: page.requestUndo("gameModeUndo", gamingTab.t("Tryb gry", "Game Mode"), ["gameModeAllow", "gameMode"])
            }
            TintedButton {
                objectName: "open-gameMode"
                text: gamingTab.t("Ustawienia", "Settings")
                onClicked: windowsTools.open("gameMode")
            }
        }

        WinToolsStatusRow {
            objectName: "row-bgRecord"
            icon: "eye"
            label: gamingTab.t("Nagrywanie w tle", "Background recording")
            value: page.onOff(gamingTab.gaming.bgRecording, gamingTab.t("Włączone", "On"), gamingTab.t("Wyłączone", "Off"))
            valueColor: gamingTab.gaming.bgRecording === "on" ? window.warning : window.neonGreen
            changedByUs: page.has(["bgRecord"])
            bannerActions: ["bgRecordOff", "bgRecordUndo"]
            note: gamingTab.t("„Nagraj, co się stało” stale zapisuje ostatnie minuty gry, co kosztuje czas GPU i dysku.",
                              "“Record what happened” keeps recording the last minutes of play, which costs GPU and disk time.")

            TintedButton {
                objectName: "apply-bgRecord"
                visible: gamingTab.gaming.bgRecording === "on"
                accent: true
                needsWorker: true
                text: gamingTab.t("Wyłącz", "Turn off")
                onClicked: page.request(Rules.gamingRequest(window.lang, "bgRecordOff"))
            }
            TintedButton {
                objectName: "undo-bgRecord"
                visible: page.has(["bgRecord"])
                iconKind: "undo"
                needsWorker: true
                text: gamingTab.t("Cofnij", "Undo")
                onClicked: page.requestUndo("bgRecordUndo", gamingTab.t("Nagrywanie w tle", "Background recording"), ["bgRecord"])
            }
            TintedButton {
                objectName: "open-captures"
                text: gamingTab.t("Ustawienia", "Settings")
                onClicked: windowsTools.open("captures")
            }
        }

        WinToolsStatusRow {
            readonly property bool unsupported: gamingTab.gaming.windowed === "unsupported"

            objectName: "row-windowed"
            icon: "monitor"
            label: gamingTab.t("Optymalizacje gier w oknie", "Optimizations for windowed games")
            value: unsupported ? gamingTab.t("Niedostępne", "Unavailable")
                               : page.onOff(gamingTab.gaming.windowed, gamingTab.t("Włączone", "On"), gamingTab.t("Wyłączone", "Off"))
            valueColor: gamingTab.gaming.windowed === "on" ? window.neonGreen
                      : gamingTab.gaming.windowed === "off" ? window.warning : window.textSecondary
            changedByUs: page.has(["windowed"])
            bannerActions: ["windowedOn", "windowedUndo"]
            note: unsupported ? gamingTab.t("Wymaga Windows 11 22H2 lub nowszego.", "Needs Windows 11 22H2 or newer.")
                              : gamingTab.t("Nowszy sposób wyświetlania gier DirectX 10/11 w oknie i bez ramki: mniejsze opóźnienie, a także Auto HDR i VRR.",
                                            "A newer presentation model for DirectX 10/11 games in windowed and borderless mode: lower latency, and it enables Auto HDR and VRR.")

            TintedButton {
                objectName: "apply-windowed"
                visible: gamingTab.gaming.windowed === "off" || gamingTab.gaming.windowed === "default"
                accent: true
                needsWorker: true
                text: gamingTab.t("Włącz", "Turn on")
                onClicked: page.request(Rules.gamingRequest(window.lang, "windowedOn"))
            }
            TintedButton {
                objectName: "undo-windowed"
                visible: page.has(["windowed"])
                iconKind: "undo"
                needsWorker: true
                text: gamingTab.t("Cofnij", "Undo")
                onClicked: page.requestUndo("windowedUndo", gamingTab.t("Optymalizacje gier w oknie", "Optimizations for windowed games"), ["windowed"])
            }
            TintedButton {
                objectName: "open-graphics-windowed"
                visible: gamingTab.gaming.windowed !== "unsupported"
                text: gamingTab.t("Grafika w Ustawieniach", "Graphics settings")
                onClicked: windowsTools.open("graphics")
            }
        }

        WinToolsStatusRow {
            objectName: "row-vrr"
            visible: gamingTab.gaming.vrr !== undefined && gamingTab.gaming.vrr !== "unsupported"
            icon: "speed"
            label: gamingTab.t("Zmienna częstotliwość odświeżania (VRR)", "Variable refresh rate (VRR)")
            value: page.onOff(gamingTab.gaming.vrr, gamingTab.t("Włączona", "On"), gamingTab.t("Wyłączona", "Off"))
            hasActions: false
            note: gamingTab.t("Wymusza VRR w grach, które same go nie obsługują. Tylko odczyt — przełącznik znajdziesz w ustawieniach grafiki.",
                              "Forces VRR in games that don't support it themselves. Read-only — the switch is in graphics settings.")
        }

        WinToolsStatusRow {
            objectName: "row-hags"
            icon: "chip"
            label: gamingTab.t("Sprzętowe planowanie GPU (HAGS)", "Hardware-accelerated GPU scheduling (HAGS)")
            value: gamingTab.gaming.hags === "default" ? gamingTab.t("Domyślne sterownika", "Driver default")
                 : page.onOff(gamingTab.gaming.hags, gamingTab.t("Włączone", "On"), gamingTab.t("Wyłączone", "Off"))
            valueColor: gamingTab.gaming.hags === "on" ? window.neonGreen : window.textSecondary
            note: Rules.hagsNote(window.lang, gamingTab.gaming.hags, page.gpus)

            TintedButton {
                objectName: "open-graphics-hags"
                text: gamingTab.t("Grafika w Ustawieniach", "Graphics settings")
                onClicked: windowsTools.open("graphics")
            }
        }

        WinToolsStatusRow {
            objectName: "row-power"
            icon: "bolt"
            label: gamingTab.t("Tryb zasilania Windows", "Windows power mode")
            value: page.powerText(windowsTools.powerMode)
            valueColor: window[Rules.powerTone(windowsTools.powerMode)]
            note: Rules.powerNote(window.lang, windowsTools.powerMode)
            divider: false

            TintedButton {
                objectName: "open-power"
                text: gamingTab.t("Zasilanie w Ustawieniach", "Power settings")
                onClicked: windowsTools.open("power")
            }
        }
    }

    WinToolsCard {
        objectName: "displaysCard"
        icon: "monitor"
        title: gamingTab.t("Ekran", "Display")

        Paragraph {
            text: gamingTab.t("Sprawdza, czy każdy monitor działa z najwyższym odświeżaniem dostępnym w tej rozdzielczości. Zysk widać tylko wtedy, gdy gra daje więcej klatek niż obecne odświeżanie. Brak wyższego trybu zwykle oznacza kabel lub port (np. HDMI 1.4).",
                              "Checks that each monitor runs at the highest refresh rate available at its resolution. You only gain when the game renders more frames than the current rate. A missing higher mode usually means the cable or port (e.g. HDMI 1.4).")
        }

        LayoutRepeater {
            objectName: "displayRows"
            model: gamingTab.displays

            RowLayout {
                id: displayRow

                required property var modelData
                required property int index
                readonly property var pill: Rules.displayPill(window.lang, modelData)
                readonly property int restoreHz: Rules.restoreHz(modelData)

                Layout.fillWidth: true
                spacing: 10

                IconBadge {
                    kind: "monitor"
                    tint: displayRow.modelData.canImprove === true ? window.warning : window.neonCyan
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        objectName: "displayName-" + displayRow.index
                        Layout.fillWidth: true
                        text: Rules.displayName(window.lang, displayRow.modelData)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: true
                        color: window.textPrimary
                    }

                    Text {
                        objectName: "displayMode-" + displayRow.index
                        Layout.fillWidth: true
                        text: Rules.displayModeLine(window.lang, displayRow.modelData)
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: window.textSecondary
                    }
                }

                Pill {
                    objectName: "displayPill-" + displayRow.index
                    text: displayRow.pill.text
                    tint: window[displayRow.pill.tint]
                }

                TintedButton {
                    objectName: "set-display-" + displayRow.index
                    visible: displayRow.modelData.canImprove === true
                    enabled: windowsTools.refreshPending !== true
                    accent: true
                    text: gamingTab.t("Ustaw ", "Set ") + Rules.number(displayRow.modelData.maxHz) + " Hz"
                    onClicked: page.request(Rules.refreshRequest(window.lang, displayRow.modelData))
                }

                TintedButton {
                    objectName: "restore-display-" + displayRow.index
                    visible: displayRow.restoreHz > 0
                    enabled: windowsTools.refreshPending !== true
                    iconKind: "restore"
                    text: gamingTab.t("Przywróć ", "Restore ") + displayRow.restoreHz + " Hz"
                    onClicked: windowsTools.restoreRefresh(String(displayRow.modelData.device))
                }
            }
        }

        Paragraph {
            objectName: "noDisplays"
            visible: gamingTab.displays.length === 0
            text: gamingTab.t("Nie odczytano ekranów.", "No displays were read.")
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            TintedButton {
                objectName: "refreshDisplays"
                text: gamingTab.t("Odśwież listę", "Refresh list")
                onClicked: windowsTools.refreshDisplays()
            }
            TintedButton {
                objectName: "open-displayAdvanced"
                text: gamingTab.t("Zaawansowane ustawienia ekranu", "Advanced display settings")
                onClicked: windowsTools.open("displayAdvanced")
            }
        }

        WinToolsBanner {
            objectName: "displayBanner"
            actions: ["display"]
        }
    }
}
