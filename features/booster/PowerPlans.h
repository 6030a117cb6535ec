#pragma once

#include "features/booster/BoosterNotice.h"

#include <QString>
#include <QUuid>

#include <optional>

class SettingsFile;

// The program's own power plan: a copy of Balanced tuned for games, made and activated by one
// powercfg script, and the way back to the plan that was active before.

// The program's plan and Windows' Balanced plan, the fallback of a restore.
const QUuid &ownPowerPlan();
const QUuid &balancedPowerPlan();

// Settings keys: the plan that was active when the program's plan was last asked for (36
// lower-case characters, no braces), and whether the class-1 copy was made for the active plan.
inline constexpr char kPlanBeforeOwnKey[] = "powerPlanBeforePacefire";
inline constexpr char kPCoresSyncedKey[] = "powerPlanPCoresSynced";

// Whether the active plan is the program's; empty when the active plan cannot be read.
std::optional<bool> ownPowerPlanActive();

// The two mains-power values the script sets: a machine with a battery keeps some headroom.
struct MainsPowerValues
{
    int minimumProcessorState = 100;
    int minimumUnparkedCores = 100;

    bool operator==(const MainsPowerValues &) const = default;
};
// 100 and 100 when GetSystemPowerStatus fails or reports no battery (flag 128) or an unknown
// state (255); otherwise 80 and 75.
MainsPowerValues mainsPowerValues();

// The powercfg script (one line) that makes the plan when it is missing, names it, sets its AC
// and DC values and activates it.
QString ownPowerPlanScript(const MainsPowerValues &values);

// Before the script runs: remembers the active plan unless it is the program's own (or cannot
// be read, when the remembered one stays).
void rememberPlanBeforeOwn(SettingsFile &settings);

// The notification once the script has ended, judged only by the plan active then.
BoosterNotice ownPowerPlanOutcome(bool active);

// How a restore ended.
enum class PowerPlanRestore {
    NotOwn, // the program's plan was no longer active: nothing changed
    Previous, // the remembered plan is active again
    Balanced, // the remembered plan could not be activated (missing, garbled, deleted): Balanced is
    Failed, // not even Balanced could be activated
};
// Makes the remembered plan active again, else Balanced, when the program's plan is active.
// The remembered plan is forgotten only once another plan is active.
PowerPlanRestore restorePreviousPowerPlan(SettingsFile &settings, bool ownPlanActive);
BoosterNotice powerPlanRestoreNotice(PowerPlanRestore outcome);

// On a processor with cores of more than one efficiency class (hybrid: cpuHasEfficiencyClasses()),
// copies the program's plan's AC minimum and maximum processor state and minimum unparked cores
// to the class-1 settings where they differ, and activates the plan again so Windows applies
// them. force repeats a copy already made. Returns whether a value was written (the glue then
// writes the audit line "powerplan:p-cores", "class-1 AC values synced").
bool syncPCoreAcValues(SettingsFile &settings, bool ownPlanActive, bool force, bool hybrid);
