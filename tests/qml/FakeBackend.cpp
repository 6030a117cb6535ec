#include "FakeBackend.h"

FakeBackend::FakeBackend(QObject *parent)
    : FakeService(parent)
{
    m_settingsMap = {
        {QStringLiteral("notifications"), true},
        {QStringLiteral("uiAnimations"), true},
        {QStringLiteral("appLanguage"), QStringLiteral("en")},
        {QStringLiteral("appTheme"), QStringLiteral("dark")},
    };
    // A few entries of the cleaning catalogue's flags, as the service reports them.
    const auto flags = [](bool shader, bool needsAdmin, bool adminOnly) {
        return QVariantMap{{QStringLiteral("shader"), shader}, {QStringLiteral("needsAdmin"), needsAdmin},
                           {QStringLiteral("adminOnly"), adminOnly}};
    };
    m_cleanCatalogue = {
        {QStringLiteral("Pliki tymczasowe"), flags(false, false, false)},
        {QStringLiteral("Shader Cache DirectX"), flags(true, false, false)},
        {QStringLiteral("Shader Cache NVIDIA/AMD"), flags(true, false, false)},
        {QStringLiteral("Windows Update"), flags(false, true, true)},
        {QStringLiteral("Pliki dziennika"), flags(false, true, false)},
    };
    keepDefaults();
}

// Like the service: the map is republished before the call returns, also after a refusal.
void FakeBackend::setSetting(const QString &key, bool value)
{
    record(QStringLiteral("setSetting"), {key, value});
    if (key == m_refusedSetting) {
        emit notificationReady(QStringLiteral("Could not add Pacefire to Windows startup."), QStringLiteral("error"));
        emit settingsChanged(); // shows the unchanged value again
        return;
    }
    m_settingsMap.insert(key, value);
    if (key == QLatin1String("minimizeToTray"))
        m_minimizeToTray = value;
    emit settingsChanged();
}

namespace {

const QString kMarker = QStringLiteral("__initialized__");

QString selectionKey(const QString &group)
{
    return group == QLatin1String("optimization") ? QStringLiteral("optimizationSelections")
                                                   : QStringLiteral("cleaningSelections");
}

} // namespace

void FakeBackend::storeSelection(const QString &group, const QStringList &list)
{
    m_settingsMap.insert(selectionKey(group), list);
    emit settingsChanged();
}

void FakeBackend::setSelection(const QString &group, const QString &name, bool selected)
{
    record(QStringLiteral("setSelection"), {group, name, selected});
    QStringList list = m_settingsMap.value(selectionKey(group)).toStringList();
    if (!list.contains(kMarker))
        list.prepend(kMarker);
    list.removeAll(name);
    if (selected)
        list.append(name);
    storeSelection(group, list);
}

void FakeBackend::setSelections(const QString &group, const QStringList &names)
{
    record(QStringLiteral("setSelections"), {group, names});
    QStringList list{kMarker};
    for (const QString &name : names) {
        if (!name.isEmpty() && !list.contains(name))
            list.append(name);
    }
    if (m_settingsMap.value(selectionKey(group)).toStringList() != list)
        storeSelection(group, list);
}

void FakeBackend::reloadPlaybook()
{
    record(QStringLiteral("reloadPlaybook"));
}

void FakeBackend::resetAllSettings()
{
    record(QStringLiteral("resetAllSettings"));
}

// Like the service: only "dark" and "light" change the theme, and the change is announced before
// the call returns.
void FakeBackend::setAppTheme(const QString &code)
{
    record(QStringLiteral("setAppTheme"), {code});
    if ((code != QLatin1String("dark") && code != QLatin1String("light")) || code == m_appTheme)
        return;
    m_appTheme = code;
    emit appThemeChanged();
    emit settingsChanged();
}

void FakeBackend::setUiActive(bool active)
{
    record(QStringLiteral("setUiActive"), {active});
}

bool FakeBackend::requestQuit()
{
    record(QStringLiteral("requestQuit"));
    return m_quitResult;
}

void FakeBackend::refreshStats()
{
    record(QStringLiteral("refreshStats"));
}

void FakeBackend::saveReturnPage(int page)
{
    record(QStringLiteral("saveReturnPage"), {page});
    m_storedReturnPage = qBound(0, page, 11);
}

int FakeBackend::takeReturnPage()
{
    record(QStringLiteral("takeReturnPage"));
    const int page = m_storedReturnPage;
    m_storedReturnPage = -1;
    return page;
}

// Reports the outcome the test chose, with the service's own texts.
void FakeBackend::requestAdminElevation()
{
    record(QStringLiteral("requestAdminElevation"));
    if (m_elevationOutcome == QLatin1String("cancelled"))
        emit notificationReady(QStringLiteral("Restart as administrator was cancelled."), QStringLiteral("warning"));
    else if (m_elevationOutcome == QLatin1String("failed"))
        emit notificationReady(QStringLiteral("Could not restart the app as administrator."), QStringLiteral("error"));
    else if (m_elevationOutcome == QLatin1String("busy"))
        emit notificationReady(QStringLiteral("Wait until the current system change has finished."), QStringLiteral("warning"));
}

void FakeBackend::trackScreenView(int page)
{
    record(QStringLiteral("trackScreenView"), {page});
}

void FakeBackend::checkForUpdates()
{
    record(QStringLiteral("checkForUpdates"));
}

void FakeBackend::downloadUpdateAndQuit()
{
    record(QStringLiteral("downloadUpdateAndQuit"));
}

void FakeBackend::refreshRestorePoints()
{
    record(QStringLiteral("refreshRestorePoints"));
}

void FakeBackend::undoLastOptimization()
{
    record(QStringLiteral("undoLastOptimization"));
}

void FakeBackend::startClean()
{
    record(QStringLiteral("startClean"));
}

void FakeBackend::cancelPendingClean()
{
    record(QStringLiteral("cancelPendingClean"));
}

void FakeBackend::openBenchmarkReport()
{
    record(QStringLiteral("openBenchmarkReport"));
}

void FakeBackend::feedbackUiReady()
{
    record(QStringLiteral("feedbackUiReady"));
}

// The test answers a send itself, by emitting feedbackFinished.
void FakeBackend::sendFeedback(int rating, const QString &message, const QString &signature)
{
    record(QStringLiteral("sendFeedback"), {rating, message, signature});
}

void FakeBackend::feedbackPromptAnswered(const QString &action)
{
    record(QStringLiteral("feedbackPromptAnswered"), {action});
}

void FakeBackend::openTrustpilotReview()
{
    record(QStringLiteral("openTrustpilotReview"));
}

// Records the text as the interface handed it over; trimming and the toast are the service's.
void FakeBackend::copyTextToClipboard(const QString &text)
{
    record(QStringLiteral("copyTextToClipboard"), {text});
}

void FakeBackend::scanDetailedSystemInfo()
{
    record(QStringLiteral("scanDetailedSystemInfo"));
}

void FakeBackend::scanDiskHealth()
{
    record(QStringLiteral("scanDiskHealth"));
}

bool FakeBackend::isAdmin() const
{
    return m_elevated;
}

void FakeBackend::startOptimizationChecked(const QStringList &tweakIds)
{
    record(QStringLiteral("startOptimizationChecked"), {tweakIds});
}

void FakeBackend::cancelOptimization()
{
    record(QStringLiteral("cancelOptimization"));
}

void FakeBackend::clearOptimizationLog()
{
    record(QStringLiteral("clearOptimizationLog"));
}

void FakeBackend::exportOptimizationLog()
{
    record(QStringLiteral("exportOptimizationLog"));
}

void FakeBackend::exportPerformanceReport()
{
    record(QStringLiteral("exportPerformanceReport"));
}

void FakeBackend::checkTweakGuardNow()
{
    record(QStringLiteral("checkTweakGuardNow"));
}

void FakeBackend::restoreTweakGuardDrift()
{
    record(QStringLiteral("restoreTweakGuardDrift"));
}

void FakeBackend::dismissTweakGuardDrift()
{
    record(QStringLiteral("dismissTweakGuardDrift"));
}

void FakeBackend::undismissTweakGuardDrift()
{
    record(QStringLiteral("undismissTweakGuardDrift"));
}

void FakeBackend::refreshSystemProtection()
{
    record(QStringLiteral("refreshSystemProtection"));
}

void FakeBackend::createSoftRestorePoint(const QString &name, const QString &notes)
{
    record(QStringLiteral("createSoftRestorePoint"), {name, notes});
}

void FakeBackend::createHardRestorePoint(const QString &description)
{
    record(QStringLiteral("createHardRestorePoint"), {description});
}

void FakeBackend::restoreToPointByKey(const QString &key)
{
    record(QStringLiteral("restoreToPointByKey"), {key});
}

void FakeBackend::deleteRestorePointByKey(const QString &key)
{
    record(QStringLiteral("deleteRestorePointByKey"), {key});
}

void FakeBackend::startAdvancedOptimization()
{
    record(QStringLiteral("startAdvancedOptimization"));
}

void FakeBackend::cancelAdvancedOptimization()
{
    record(QStringLiteral("cancelAdvancedOptimization"));
}

void FakeBackend::undoAdvancedOptimization()
{
    record(QStringLiteral("undoAdvancedOptimization"));
}

void FakeBackend::enableSystemProtection()
{
    record(QStringLiteral("enableSystemProtection"));
}

// The one-click operations only record: a test publishes the plan and the run state it wants.
void FakeBackend::refreshQuickOptimizationPlan()
{
    record(QStringLiteral("refreshQuickOptimizationPlan"));
}

void FakeBackend::startQuickOptimization(const QStringList &confirmedIds)
{
    record(QStringLiteral("startQuickOptimization"), {confirmedIds});
}

void FakeBackend::cancelQuickOptimization()
{
    record(QStringLiteral("cancelQuickOptimization"));
}

void FakeBackend::undoQuickOptimization()
{
    record(QStringLiteral("undoQuickOptimization"));
}

void FakeBackend::dismissQuickOptimizationResult()
{
    record(QStringLiteral("dismissQuickOptimizationResult"));
}

// Only "pl" and "en" change the language, announced before the call returns.
void FakeBackend::setAppLanguage(const QString &lang)
{
    record(QStringLiteral("setAppLanguage"), {lang});
    if ((lang != QLatin1String("pl") && lang != QLatin1String("en")) || lang == m_appLanguage)
        return;
    m_appLanguage = lang;
    m_settingsMap.insert(QStringLiteral("appLanguage"), lang);
    emit appLanguageChanged();
    emit settingsChanged();
}

void FakeBackend::setBoostMode(const QString &mode)
{
    record(QStringLiteral("setBoostMode"), {mode});
    static const QStringList modes = {QStringLiteral("balanced"), QStringLiteral("fps"),    QStringLiteral("competitive"),
                                      QStringLiteral("streaming"), QStringLiteral("smooth"), QStringLiteral("light"),
                                      QStringLiteral("aggressive")};
    if (!modes.contains(mode) || mode == m_boostMode)
        return;
    m_boostMode = mode;
    emit boostModeChanged();
}

// The next run is the service's to compute; the fake shows a fixed one while a schedule is on.
void FakeBackend::setScheduleInterval(const QString &interval)
{
    record(QStringLiteral("setScheduleInterval"), {interval});
    static const QStringList intervals = {QStringLiteral("off"), QStringLiteral("daily"), QStringLiteral("weekly"),
                                          QStringLiteral("monthly")};
    if (!intervals.contains(interval))
        return;
    m_scheduleInterval = interval;
    m_scheduleEnabled = interval != QLatin1String("off");
    m_scheduleNextRun = m_scheduleEnabled ? QStringLiteral("2026-12-19T03:00:00") : QString();
    emit scheduleIntervalChanged();
    emit scheduleEnabledChanged();
    emit scheduleNextRunChanged();
}

void FakeBackend::setScheduleCleanItem(const QString &name, bool enabled)
{
    record(QStringLiteral("setScheduleCleanItem"), {name, enabled});
    m_scheduleCleanItems.removeAll(name);
    if (enabled)
        m_scheduleCleanItems.append(name);
    emit scheduleCleanItemsChanged();
}

void FakeBackend::openGamingSettings(const QString &page)
{
    record(QStringLiteral("openGamingSettings"), {page});
}

void FakeBackend::scanStartupItems()
{
    record(QStringLiteral("scanStartupItems"));
}

void FakeBackend::toggleStartupItem(const QString &id, bool enable)
{
    record(QStringLiteral("toggleStartupItem"), {id, enable});
}

void FakeBackend::runGameReadinessScan()
{
    record(QStringLiteral("runGameReadinessScan"));
}

void FakeBackend::runNetworkDiagnostics()
{
    record(QStringLiteral("runNetworkDiagnostics"));
}

void FakeBackend::exportSupportBundle()
{
    record(QStringLiteral("exportSupportBundle"));
}

void FakeBackend::runSystemRepair(bool applyRepairs)
{
    record(QStringLiteral("runSystemRepair"), {applyRepairs});
}

void FakeBackend::runRepairAction(const QString &action)
{
    record(QStringLiteral("runRepairAction"), {action});
}

void FakeBackend::startProOptimization()
{
    record(QStringLiteral("startProOptimization"));
}

void FakeBackend::cancelProOptimization()
{
    record(QStringLiteral("cancelProOptimization"));
}

void FakeBackend::cleanSystemChecked(const QVariantList &items, const QVariantList &checked)
{
    record(QStringLiteral("cleanSystemChecked"), {QVariant(items), QVariant(checked)});
}

void FakeBackend::cancelCleaning()
{
    record(QStringLiteral("cancelCleaning"));
}

void FakeBackend::refreshCleanSizes()
{
    record(QStringLiteral("refreshCleanSizes"));
}

namespace {

double sumOf(const QVariantMap &sizes, const QStringList &names)
{
    double total = 0;
    QStringList seen;
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen << name;
        total += sizes.value(name).toDouble();
    }
    return total;
}

} // namespace

double FakeBackend::cleanSelectionMb(const QStringList &names)
{
    return sumOf(m_cleanSizes, names);
}

double FakeBackend::cleanSelectionTrashMb(const QStringList &names)
{
    return sumOf(m_trashSizes, names);
}

void FakeBackend::dismissShaderResetSuggestion()
{
    record(QStringLiteral("dismissShaderResetSuggestion"));
    m_shaderResetSuggested = false;
    emit shaderResetSuggestedChanged();
}

void FakeBackend::setEcoHelpersEnabled(bool enabled)
{
    record(QStringLiteral("setEcoHelpersEnabled"), {enabled});
    m_ecoHelpersEnabled = enabled;
    emit ecoHelpersEnabledChanged();
}

void FakeBackend::toggleGameMode()
{
    record(QStringLiteral("toggleGameMode"));
    m_gameModeActive = !m_gameModeActive;
    m_gameModeStatus = m_gameModeActive ? QStringLiteral("armed") : QStringLiteral("off");
    if (!m_gameModeActive && !m_detectedGame.isEmpty()) {
        m_detectedGame.clear();
        emit detectedGameChanged();
    }
    emit gameModeActiveChanged();
    emit gameModeStatusChanged();
}

void FakeBackend::optimizeGame(const QString &gameName)
{
    record(QStringLiteral("optimizeGame"), {gameName});
}

void FakeBackend::createPacefirePowerPlan()
{
    record(QStringLiteral("createPacefirePowerPlan"));
}

void FakeBackend::restorePreviousPowerPlan()
{
    record(QStringLiteral("restorePreviousPowerPlan"));
}

void FakeBackend::scanForGames()
{
    record(QStringLiteral("scanForGames"));
}

void FakeBackend::ensureGamesScanned()
{
    record(QStringLiteral("ensureGamesScanned"));
}

// As the service: an existing profile of that name changes its mode, a new name is added.
void FakeBackend::setGameProfile(const QString &game, const QString &profile)
{
    record(QStringLiteral("setGameProfile"), {game, profile});
    for (QVariant &entry : m_gameProfiles) {
        QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("name")).toString() == game) {
            map.insert(QStringLiteral("profile"), profile);
            entry = map;
            emit gameProfilesChanged();
            return;
        }
    }
    m_gameProfiles.append(QVariantMap{{QStringLiteral("name"), game}, {QStringLiteral("profile"), profile}});
    emit gameProfilesChanged();
}

void FakeBackend::removeGameProfile(const QString &game)
{
    record(QStringLiteral("removeGameProfile"), {game});
    for (qsizetype i = 0; i < m_gameProfiles.size(); ++i) {
        if (m_gameProfiles.at(i).toMap().value(QStringLiteral("name")).toString() == game) {
            m_gameProfiles.removeAt(i);
            emit gameProfilesChanged();
            return;
        }
    }
}

QString FakeBackend::exportGameProfiles()
{
    record(QStringLiteral("exportGameProfiles"));
    return {};
}

void FakeBackend::clearSessionHistory()
{
    record(QStringLiteral("clearSessionHistory"));
    m_sessionHistory.clear();
    emit sessionHistoryChanged();
}

void FakeBackend::refreshGpuPreferences()
{
    record(QStringLiteral("refreshGpuPreferences"));
}

void FakeBackend::setGameHighPerformanceGpu(const QString &exePath)
{
    record(QStringLiteral("setGameHighPerformanceGpu"), {exePath});
}

void FakeBackend::undoGameHighPerformanceGpu(const QString &exePath)
{
    record(QStringLiteral("undoGameHighPerformanceGpu"), {exePath});
}

void FakeBackend::addKillListItem(const QString &name)
{
    record(QStringLiteral("addKillListItem"), {name});
    if (m_killList.contains(name, Qt::CaseInsensitive))
        return;
    m_killList.append(name);
    emit killListChanged();
}

void FakeBackend::removeKillListItem(const QString &name)
{
    record(QStringLiteral("removeKillListItem"), {name});
    if (m_killList.removeAll(name) > 0)
        emit killListChanged();
}

void FakeBackend::refreshRunningProcessesForKill()
{
    record(QStringLiteral("refreshRunningProcessesForKill"));
}

void FakeBackend::boostRAM()
{
    record(QStringLiteral("boostRAM"));
}

void FakeBackend::startFpsMeasurement()
{
    record(QStringLiteral("startFpsMeasurement"));
}

void FakeBackend::stopFpsMeasurement()
{
    record(QStringLiteral("stopFpsMeasurement"));
}

void FakeBackend::runBenchmark()
{
    record(QStringLiteral("runBenchmark"));
}

double FakeBackend::currentTimeMs() const
{
    return m_nowMs;
}
