// The game booster's place in the facade: its controller made at start, the work it adds to the
// busy registry, what it ends at quit, and whether a game or a full-screen program is in use
// (which holds the automatic tasks).

#include "features/core/Backend.h"

#include "features/booster/BoosterController.h"
#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"
#include "features/core/WindowProbes.h"

void ControllerDeleter::operator()(BoosterController *controller) const
{
    delete controller;
}

void Backend::attachBooster()
{
    BoosterController::FacadeHooks hooks;
    hooks.setLastError = [this](const QString &text) { setLastError(text); };
    hooks.systemChangeRunningChanged = [this] { updateSystemChangeRunning(); };
    hooks.refreshAdvancedTaskStatus = [this] { refreshAdvancedTaskStatus(); };
    hooks.sampleStats = [this] { sampleStats(); };
    m_booster.reset(new BoosterController(*m_context, *m_nvml, std::move(hooks)));
    // The statistics sample also notices the program's own power plan coming and going (not
    // while the plan is being made).
    afterStatsSample([this] {
        if (!m_booster->powerPlanBusy)
            m_booster->updatePowerPlanState();
    });
    m_context->addSettingsReset([this] { m_booster->resetSettings(); });

    const BusyGates changing = BusyGate::SystemChange | BusyGate::AutomaticTasks | BusyGate::OtherServices;
    BusyRegistry &busy = busyRegistry();
    BoosterController *booster = m_booster.get();
    busy.add(QStringLiteral("ramBoost"), changing, [booster] { return booster->boostingRam; });
    // Switching the power plan changes the system but does not hold the automatic tasks.
    busy.add(QStringLiteral("powerPlan"), BusyGate::SystemChange | BusyGate::OtherServices, [booster] { return booster->powerPlanBusy; });
    busy.add(QStringLiteral("benchmark"), BusyGate::AutomaticTasks | BusyGate::OtherServices, [booster] { return booster->benchmarkRunning; });
    // A boost session closes no gate of the facade; the services beside it ask for it by name.
    busy.add(QStringLiteral("boosting"), {}, [booster] { return booster->gameModeStatus == QLatin1String("boosting"); });
}

void Backend::stopBooster(bool destroying)
{
    m_booster->stop(destroying);
}

quint32 Backend::boostedGamePid() const
{
    return m_booster->session().pid();
}

QString Backend::blockingAppName()
{
    if (fullScreenProgramInFront())
        return localizedText(QStringLiteral("aplikacja pełnoekranowa"), QStringLiteral("a full-screen app"));
    return m_booster->runningGameInUse();
}

bool Backend::detectedGameVisible()
{
    return m_booster->boostedGameInUse();
}

bool Backend::gameOrFullScreenAppActive()
{
    return detectedGameVisible() || !blockingAppName().isEmpty();
}
