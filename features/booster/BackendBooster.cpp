// The game booster's members of the facade: each forwards to the booster's controller.

#include "features/core/Backend.h"

#include "features/booster/BoostPolicy.h"
#include "features/booster/BoosterController.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

QStringList Backend::boostModes()
{
    static const QStringList modes = {QStringLiteral("balanced"), QStringLiteral("fps"),    QStringLiteral("competitive"),
                                      QStringLiteral("streaming"), QStringLiteral("smooth"), QStringLiteral("light"),
                                      QStringLiteral("aggressive")};
    return modes;
}

QString Backend::boostMode() const { return m_booster->boostMode; }
bool Backend::ecoHelpersEnabled() const { return m_booster->ecoHelpersEnabled; }
bool Backend::gameModeActive() const { return m_booster->gameModeActive; }
QString Backend::detectedGame() const { return m_booster->detectedGame; }
QString Backend::gameModeStatus() const { return m_booster->gameModeStatus; }
QString Backend::boosterPolicy() const { return m_booster->boosterPolicy(); }
QVariantMap Backend::gameSessionReport() const { return m_booster->gameSessionReport; }
bool Backend::gamePriorityApplied() const { return m_booster->session().tunerStatus().gamePriorityApplied; }
bool Backend::gameQosApplied() const { return m_booster->session().tunerStatus().gameQosApplied; }
int Backend::ecoBackgroundProcesses() const { return m_booster->session().tunerStatus().ecoBackgroundProcesses; }
int Backend::memoryShieldProcesses() const { return m_booster->session().tunerStatus().memoryShieldProcesses; }
int Backend::limitedBackgroundProcesses() const { return m_booster->session().tunerStatus().limitedBackgroundProcesses; }
bool Backend::powerPlanCanRestore() const { return m_booster->pacefirePowerPlanReady; }
bool Backend::pacefirePowerPlanReady() const { return m_booster->pacefirePowerPlanReady; }
QString Backend::shieldStatus() const { return m_booster->shieldStatus(); }
QVariantList Backend::sessionHistory() const { return m_booster->sessionHistory(); }
QStringList Backend::hardwareGpus() const { return m_booster->hardwareGpus; }
QVariantMap Backend::gpuPreferenceStates() const { return m_booster->gpuPreferenceStates; }
QVariantList Backend::gpuPreferenceEntries() const { return m_booster->gpuPreferenceEntries; }
QVariantList Backend::gameProfiles() const { return m_booster->gameProfiles; }
QVariantList Backend::scannedGames() const { return m_booster->scannedGames; }
bool Backend::scanningGames() const { return m_booster->scanningGames; }
QStringList Backend::killList() const { return m_booster->killList; }
QVariantList Backend::runningProcessesForKill() const { return m_booster->runningProcessesForKill; }
bool Backend::boostingRam() const { return m_booster->boostingRam; }
QString Backend::ramBoostStatus() const { return m_booster->ramBoostStatus; }
double Backend::ramBoostFreedMb() const { return m_booster->ramBoostFreedMb; }
double Backend::ramBoostAvailableGainMb() const { return m_booster->ramBoostAvailableGainMb; }
bool Backend::fpsMeasuring() const { return m_booster->fps.readings().measuring; }
double Backend::realFps() const { return m_booster->fps.readings().realFps; }
bool Backend::fpsUnsupported() const { return m_booster->fps.readings().unsupported; }
double Backend::fpsSampleMin() const { return m_booster->fps.readings().sampleMin; }
double Backend::fpsSampleAvg() const { return m_booster->fps.readings().sampleAvg; }
double Backend::fpsSampleMax() const { return m_booster->fps.readings().sampleMax; }
int Backend::fpsSampleFrames() const { return m_booster->fps.readings().sampleFrames; }
double Backend::fpsLow1() const { return m_booster->fps.readings().low1; }
double Backend::fpsLow01() const { return m_booster->fps.readings().low01; }
bool Backend::fpsLow01Available() const { return m_booster->fps.readings().low01Available; }
int Backend::fpsStutters() const { return m_booster->fps.readings().stutters; }
double Backend::displayRefreshHz() const { return m_booster->fps.readings().displayRefreshHz; }
bool Backend::fpsPaused() const { return m_booster->fps.readings().paused; }
bool Backend::benchmarkRunning() const { return m_booster->benchmarkRunning; }
int Backend::benchmarkProgress() const { return m_booster->benchmarkProgress; }
QString Backend::benchmarkStep() const { return m_booster->benchmarkStep; }
QVariantMap Backend::benchmarkResults() const { return m_booster->benchmarkResults; }

void Backend::setBoostMode(const QString &mode) { m_booster->setBoostMode(mode); }
void Backend::setEcoHelpersEnabled(bool enabled) { m_booster->setEcoHelpersEnabled(enabled); }
void Backend::toggleGameMode() { m_booster->toggleGameMode(); }
void Backend::optimizeGame(const QString &gameName) { m_booster->optimizeGame(gameName); }
void Backend::openGamingSettings(const QString &page) { m_booster->openGamingSettings(page); }
void Backend::createPacefirePowerPlan() { m_booster->createPacefirePowerPlan(); }
void Backend::restorePreviousPowerPlan() { m_booster->restorePreviousPowerPlan(); }
void Backend::scanForGames() { m_booster->scanForGames(); }
void Backend::ensureGamesScanned() { m_booster->ensureGamesScanned(); }
void Backend::setGameProfile(const QString &game, const QString &profile) { m_booster->setGameProfile(game, profile); }
void Backend::removeGameProfile(const QString &game) { m_booster->removeGameProfile(game); }
QString Backend::exportGameProfiles() { return m_booster->exportGameProfiles(); }
void Backend::importGameProfiles(const QString &json) { m_booster->importGameProfiles(json); }
void Backend::clearSessionHistory() { m_booster->clearSessionHistory(); }
double Backend::currentTimeMs() const { return double(platform::clock().currentMSecsSinceEpoch()); }
void Backend::refreshGpuPreferences() { m_booster->refreshGpuPreferences(); }
void Backend::setGameHighPerformanceGpu(const QString &exePath) { m_booster->setGameHighPerformanceGpu(exePath); }
void Backend::undoGameHighPerformanceGpu(const QString &exePath) { m_booster->undoGameHighPerformanceGpu(exePath); }
void Backend::addKillListItem(const QString &name) { m_booster->addKillListItem(name); }
void Backend::removeKillListItem(const QString &name) { m_booster->removeKillListItem(name); }
void Backend::refreshRunningProcessesForKill() { m_booster->refreshRunningProcessesForKill(); }
void Backend::boostRAM() { m_booster->boostRAM(); }
void Backend::startFpsMeasurement() { m_booster->startFpsMeasurement(); }
void Backend::stopFpsMeasurement() { m_booster->stopFpsMeasurement(); }
void Backend::runBenchmark() { m_booster->runBenchmark(); }
void Backend::openBenchmarkReport() { m_booster->openBenchmarkReport(); }

quint32 Backend::boostedGamePid() const { return m_booster->session().pid(); }
bool Backend::powerPlanBusy() const { return m_booster->powerPlanBusy; }
void Backend::resetBoosterSettings() { m_booster->resetSettings(); }

void Backend::updatePowerPlanState()
{
    if (!m_booster->powerPlanBusy)
        m_booster->updatePowerPlanState();
}
