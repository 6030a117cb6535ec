#include "features/booster/PowerPlans.h"

#include "platform/Machine.h"
#include "platform/PowerManagement.h"
#include "platform/statefile/SettingsFile.h"
#include "playbook/PowerSettings.h"


const QUuid &ownPowerPlan()
{
    static const QUuid plan(QStringLiteral("5f2b1f9d-8d5e-4b4c-9a52-52c2c1a6f501"));
    return plan;
}

const QUuid &balancedPowerPlan()
{
    static const QUuid plan(QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e"));
    return plan;
}

namespace {

const QUuid kProcessorSubgroup(QStringLiteral("54533251-82be-4824-96c1-47b60b740d00"));

// Class-0 setting and its class-1 twin: minimum and maximum processor state, minimum unparked
// cores.
const std::pair<QUuid, QUuid> kClassOnePairs[] = {
    {QUuid(QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964c")), QUuid(QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964d"))},
    {QUuid(QStringLiteral("bc5038f7-23e0-4960-96da-33abaf5935ec")), QUuid(QStringLiteral("bc5038f7-23e0-4960-96da-33abaf5935ed"))},
    {QUuid(QStringLiteral("0cc5b647-c1df-4637-891a-dec35c318583")), QUuid(QStringLiteral("0cc5b647-c1df-4637-891a-dec35c318584"))},
};

// PowerSetActiveScheme; the null plan is refused without asking Windows.
bool activatePlan(const QUuid &plan)
{
    const PowerApi api = loadPowerApi();
    return !plan.isNull() && api.setActiveScheme && api.setActiveScheme(plan) == 0;
}

} // namespace

std::optional<bool> ownPowerPlanActive()
{
    QUuid active;
    if (!activePowerPlanGuid(&active))
        return std::nullopt;
    return active == ownPowerPlan();
}

MainsPowerValues mainsPowerValues()
{
    platform::SystemPowerStatus status;
    if (!platform::power().getSystemPowerStatus(&status) || status.batteryFlag == 128 || status.batteryFlag == 255)
        return {100, 100};
    return {80, 75};
}

QString ownPowerPlanScript(const MainsPowerValues &values)
{
    static const QString script = QStringLiteral(
        "$g='%1'; if (-not ((powercfg /list | Out-String) -match $g)) { powercfg /duplicatescheme SCHEME_BALANCED $g | Out-Null }; "
        "powercfg /changename $g 'Pacefire Gaming - Adaptive' 'Dynamiczny plan do gier Pacefire'; "
        "powercfg /setacvalueindex $g SUB_PROCESSOR PROCTHROTTLEMIN %2; powercfg /setacvalueindex $g SUB_PROCESSOR PROCTHROTTLEMAX 100; "
        "powercfg /setacvalueindex $g SUB_PROCESSOR CPMINCORES %3; powercfg /setacvalueindex $g SUB_PROCESSOR SYSCOOLPOL 1; "
        "powercfg /setacvalueindex $g SUB_PCIEXPRESS ASPM 0; powercfg /setdcvalueindex $g SUB_PROCESSOR PROCTHROTTLEMIN 5; "
        "powercfg /setdcvalueindex $g SUB_PROCESSOR PROCTHROTTLEMAX 100; powercfg /setdcvalueindex $g SUB_PROCESSOR CPMINCORES 25; "
        "powercfg /setdcvalueindex $g SUB_PROCESSOR SYSCOOLPOL 0; powercfg /setdcvalueindex $g SUB_PCIEXPRESS ASPM 2; "
        "powercfg /setactive $g");
    return script.arg(powerPlanText(ownPowerPlan())).arg(values.minimumProcessorState).arg(values.minimumUnparkedCores);
}

void rememberPlanBeforeOwn(SettingsFile &settings)
{
    QUuid active;
    if (activePowerPlanGuid(&active) && active != ownPowerPlan())
        settings.setValue(QLatin1String(kPlanBeforeOwnKey), powerPlanText(active));
}

BoosterNotice ownPowerPlanOutcome(bool active)
{
    if (active) {
        return {QStringLiteral("success"),
                QStringLiteral("Plan zasilania Pacefire jest aktywny. Poprzedni plan przywrócisz przyciskiem „Przywróć plan”."),
                QStringLiteral("The Pacefire power plan is active. Use \"Restore plan\" to go back to the previous one.")};
    }
    return {QStringLiteral("error"), QStringLiteral("Nie udało się włączyć planu zasilania Pacefire."),
            QStringLiteral("Could not activate the Pacefire power plan.")};
}

PowerPlanRestore restorePreviousPowerPlan(SettingsFile &settings, bool ownPlanActive)
{
    if (!ownPlanActive)
        return PowerPlanRestore::NotOwn;
    QUuid remembered;
    parsePowerGuid(settings.value(QLatin1String(kPlanBeforeOwnKey)).toString(), &remembered);
    PowerPlanRestore outcome = PowerPlanRestore::Failed;
    if (remembered != ownPowerPlan() && activatePlan(remembered))
        outcome = PowerPlanRestore::Previous;
    else if (activatePlan(balancedPowerPlan()))
        outcome = PowerPlanRestore::Balanced;
    if (outcome != PowerPlanRestore::Failed)
        settings.remove(QLatin1String(kPlanBeforeOwnKey));
    return outcome;
}

BoosterNotice powerPlanRestoreNotice(PowerPlanRestore outcome)
{
    switch (outcome) {
    case PowerPlanRestore::NotOwn:
        return {QStringLiteral("notice"), QStringLiteral("Plan Pacefire nie jest już aktywny – pozostaje plan wybrany w Windows."),
                QStringLiteral("The Pacefire plan is no longer active – the plan chosen in Windows stays.")};
    case PowerPlanRestore::Previous:
        return {QStringLiteral("success"), QStringLiteral("Przywrócono poprzedni plan zasilania."),
                QStringLiteral("The previous power plan is active again.")};
    case PowerPlanRestore::Balanced:
        // The remembered plan is gone or was never known: the user must not read that it is back.
        return {QStringLiteral("success"),
                QStringLiteral("Poprzedniego planu zasilania nie udało się przywrócić, więc aktywny jest plan Zrównoważony."),
                QStringLiteral("The previous power plan could not be brought back, so the Balanced plan is active.")};
    case PowerPlanRestore::Failed:
        break;
    }
    return {QStringLiteral("error"), QStringLiteral("Nie udało się przywrócić planu zasilania. Zmień go w Ustawieniach Windows."),
            QStringLiteral("Could not restore the power plan. Change it in Windows Settings.")};
}

bool syncPCoreAcValues(SettingsFile &settings, bool ownPlanActive, bool force, bool hybrid)
{
    const QString syncedKey = QLatin1String(kPCoresSyncedKey);
    if (!ownPlanActive) {
        settings.remove(syncedKey);
        return false;
    }
    if (!force && settings.value(syncedKey).toBool())
        return false;
    if (!hybrid) {
        settings.setValue(syncedKey, true);
        return false;
    }
    const PowerApi api = loadPowerApi();
    if (!api.readAcValueIndex || !api.writeAcValueIndex)
        return false;
    bool allWritten = true;
    bool anyWritten = false;
    for (const auto &[source, target] : kClassOnePairs) {
        quint32 sourceValue = 0;
        quint32 targetValue = 0;
        if (api.readAcValueIndex(ownPowerPlan(), kProcessorSubgroup, source, &sourceValue) != 0
            || api.readAcValueIndex(ownPowerPlan(), kProcessorSubgroup, target, &targetValue) != 0 || sourceValue == targetValue) {
            continue;
        }
        if (api.writeAcValueIndex(ownPowerPlan(), kProcessorSubgroup, target, sourceValue) == 0)
            anyWritten = true;
        else
            allWritten = false;
    }
    if (anyWritten && ownPowerPlanActive().value_or(false))
        activatePlan(ownPowerPlan());
    if (allWritten)
        settings.setValue(syncedKey, true);
    return anyWritten;
}
