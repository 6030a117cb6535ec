import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"
import "settings.js" as Rules
import "../palette.js" as Palette
import "../components/values.js" as Values

// Page 7: appearance, the general and automation switches, the booster mode, scheduled cleaning,
// the diagnostics card (network diagnostics, support bundle, startup items, game readiness), the
// changelog, feedback, the reset of all settings and the about row. The page keeps no copy of a
// setting: every control shows the service's state and calls one service member; turning a
// startup entry off and resetting all settings are confirmed here first.
Item {
    id: setRoot
    objectName: "setRoot"

    property real pulseValue: 0
    // The settings as the switches show them, read once per change for all of them.
    readonly property var settings: backend.settingsMap
    // The entrance, 0 to 1, that the page's parts fade and slide in by (as Values.opacity shows it;
    // the animation drives pageEntry).
    property real pageEntry: window.uiAnimationsEnabled ? 0 : 1
    readonly property real pageEntryProgress: Values.opacity(pageEntry)

    // Game readiness.
    property bool gameHealthScanned: false
    readonly property list<var> gameReadiness: backend.gameReadiness
    readonly property bool gameHealthReady: gameReadiness.length > 0
    readonly property string gameHealthWorst: Rules.worstSeverity(gameReadiness)

    // Startup items.
    readonly property list<var> startupList: backend.startupItems
    readonly property int startupEnabledCount: Rules.enabledCount(startupList)
    property bool startupScanned: false
    property var pendingStartupItem: null

    function trArgs(key, args) {
        return Rules.trArgs(window.tr, key, args)
    }

    function toneColor(tone) {
        return window[Rules.toneName(tone)]
    }

    function gameHealthFindings() {
        return Rules.findings(window.tr, gameReadiness)
    }

    function findingActionLabel(action) {
        const key = Rules.findingActionKey(action)
        return key === "" ? "" : window.tr(key)
    }

    function openFindingAction(action) {
        if (action === "windowsGaming") {
            window.windowsToolsTab = 0
            window.selectedPage = 9
        } else if (action === "cleaning") {
            window.selectedPage = 3
        } else if (action === "power") {
            backend.openGamingSettings("power")
        }
    }

    function runGameHealthCheck() {
        gameHealthScanned = true
        backend.runGameReadinessScan()
    }

    function requestStartupToggle(entry) {
        const row = Rules.startupRow(entry, backend.isAdmin())
        if (row.click === "enable") {
            backend.toggleStartupItem(entry.id, true)
        } else if (row.click === "confirm") {
            pendingStartupItem = entry
            startupConfirm.open()
        }
    }

    Connections {
        target: backend
        function onStartupItemsChanged() {
            setRoot.startupScanned = true
        }
    }

    Connections {
        target: window
        function onUiAnimationsEnabledChanged() {
            if (!window.uiAnimationsEnabled)
                setRoot.pageEntry = 1
        }
    }

    NumberAnimation {
        id: setPageEntryAnim
        target: setRoot
        property: "pageEntry"
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutCubic
        running: window.uiAnimationsEnabled && setRoot.pageEntry < 1
    }

    AmbientLoop {
        running: window.ambientAnimations && setRoot.visible
        onValueChanged: setRoot.pulseValue = value
    }

    PageScroll {
        id: scrollRoot
        objectName: "settingsScroll"

        // ---- Appearance ----
        SettingsSectionHeader {
            title: window.tr("set.appearance").toUpperCase()
            iconName: "monitor"
            accent: window.neonCyan
        }
        SettingsCard {
            id: appearCard
            objectName: "appearanceCard"
            opacity: setRoot.pageEntryProgress
            transform: Translate { y: (1 - setRoot.pageEntryProgress) * 12 }

            SettingsRow {
                iconName: "wifi"
                title: window.tr("set.language")
                description: window.tr("set.languageD")
                SegmentedSwitch {
                    LayoutRepeater {
                        objectName: "langRow"
                        model: Rules.languages
                        SegmentButton {
                            objectName: "lang-" + modelData.code
                            fixedWidth: 44
                            text: modelData.label
                            active: window.lang === modelData.code
                            accent: window.neonGreen
                            onClicked: backend.setAppLanguage(modelData.code)
                        }
                    }
                }
            }
            SettingsSeparator {}
            SettingsRow {
                iconName: window.theme === "dark" ? "moon" : "sun"
                title: window.tr("set.theme")
                description: window.tr("set.themeD")
                SegmentedSwitch {
                    LayoutRepeater {
                        objectName: "themeRow"
                        model: Rules.themes
                        SegmentButton {
                            objectName: "theme-" + modelData.code
                            padding: 28
                            text: window.tr(modelData.labelKey)
                            icon: modelData.icon
                            active: window.theme === modelData.code
                            accent: window.neonCyan
                            onClicked: window.applyTheme(modelData.code)
                        }
                    }
                }
            }
        }

        // ---- General ----
        SettingsSectionHeader {
            title: window.tr("set.general").toUpperCase()
            iconName: "gear"
            accent: window.neonGreen
        }
        SettingsCard {
            LayoutRepeater {
                model: Rules.generalToggles
                SettingsToggle {
                    settingKey: modelData.settingKey
                    labelKey: modelData.labelKey
                    descKey: Rules.toggleDescKey(modelData, backend.trayAvailable)
                    iconName: modelData.icon
                    defaultVal: modelData.fallback
                    showSep: index > 0
                }
            }
            SettingsSeparator {}
            SettingsRow {
                iconName: "cpu"
                title: window.tr("set.footprint")
                description: window.tr("set.footprintD")
                Rectangle {
                    width: footprintLbl.implicitWidth + 20
                    height: 28
                    radius: 8
                    color: window.bgCardAlt
                    border.width: 1
                    border.color: window.borderSubtle
                    Text {
                        id: footprintLbl
                        objectName: "footprintLbl"
                        anchors.centerIn: parent
                        text: window.footprintText
                        textFormat: Text.PlainText
                        color: window.neonCyanText
                        font.family: window.fontData
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
            }
        }

        // ---- Performance ----
        SettingsSectionHeader {
            title: window.tr("set.performance").toUpperCase()
            iconName: "bolt"
            accent: window.warning
        }
        SettingsCard {
            LayoutRepeater {
                model: Rules.performanceToggles
                SettingsToggle {
                    settingKey: modelData.settingKey
                    labelKey: modelData.labelKey
                    descKey: modelData.descKey
                    iconName: modelData.icon
                    defaultVal: modelData.fallback
                    showSep: index > 0
                }
            }
        }

        // ---- Booster mode and schedule ----
        SettingsSchedule {}

        // ---- Diagnostics, startup items, game readiness ----
        SettingsDiagnostics {
            page: setRoot
            scroll: scrollRoot
        }

        // ---- Changelog, feedback, reset, about ----
        SettingsAbout {
            page: setRoot
            onResetRequested: resetDialog.show()
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
        }
    }

    SettingsResetOverlay {
        id: resetDialog
    }

    StartupConfirmDialog {
        id: startupConfirm
        page: setRoot
    }
}
