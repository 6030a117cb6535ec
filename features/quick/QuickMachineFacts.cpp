#include "features/quick/QuickMachineFacts.h"

#include "features/optimization/AdvancedSteps.h"
#include "features/optimization/TweakStatusProbe.h"
#include "features/quick/ElevatedAsOtherUser.h"
#include "platform/Machine.h"
#include "platform/PowerManagement.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/PowerSettings.h"

namespace {

// Whether the snapshot store holds the previous value of every action (a power setting's for the
// plan active now); false for a tweak without actions or whose power plan cannot be read.
bool quickChangesRecorded(const PlaybookEngine &engine, const PlaybookTweak &tweak)
{
    if (tweak.actions.isEmpty())
        return false;
    try {
        for (const PlaybookAction &action : tweak.actions) {
            if (!engine.hasSnapshot(activePlanSnapshotKey(action)))
                return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

// Whether a previous value of the tweak is recorded that the one-click ledger does not own: a
// manual optimization recorded it, and only its own undo takes it back.
bool quickManualRecord(const PlaybookEngine &engine, const QuickKeyMap &owned, const QString &id, const PlaybookTweak &tweak)
{
    const QStringList ownedKeys = owned.value(id);
    const QStringList keys = tweakChangeKeys(tweak);
    return std::any_of(keys.cbegin(), keys.cend(),
                       [&](const QString &key) { return !ownedKeys.contains(key) && engine.hasSnapshot(key); });
}

// Windows' answer whether the machine has a system battery; a UPS does not count.
bool machineHasBattery()
{
    platform::PowerManagement &power = platform::power();
    platform::PowerCapabilities capabilities;
    if (power.hasFunction(platform::PowerFunction::GetPwrCapabilities) && power.getPwrCapabilities(&capabilities))
        return capabilities.systemBatteriesPresent && !capabilities.batteriesAreShortTerm;
    platform::SystemPowerStatus status;
    // Not knowing counts as a battery: the battery-sensitive changes are then left out.
    if (!power.getSystemPowerStatus(&status))
        return true;
    static constexpr quint8 noSystemBattery = 128;
    return status.batteryFlag != noSystemBattery;
}

} // namespace

QuickMachineFacts gatherQuickMachineFacts(const QuickFactsRequest &request)
{
    const PlaybookEngine &engine = *request.engine;
    QuickMachineFacts facts;
    facts.batteryState = request.batteryState >= 0 ? request.batteryState : (machineHasBattery() ? 1 : 0);
    facts.otherUserState = request.otherUserState >= 0 ? request.otherUserState : (elevatedAsOtherUser() ? 1 : 0);
    for (const QuickPlanRow &row : quickPlanTable) {
        const QString id = QString::fromLatin1(row.id);
        if (!isAdvancedItemId(id))
            continue;
        QuickStepFacts step;
        const int index = quickStepIndex(id);
        const QList<PlaybookTweak> &steps = advancedStepTweaks();
        if (index >= 0 && index < steps.size()) {
            const PlaybookTweak &tweak = steps.at(index);
            step.applicable = advancedStepApplicable(index);
            step.lowRisk = qstrcmp(advancedStepTable[index].risk, "low") == 0;
            step.allApplied = probeTweakStatus(engine, tweak) == TweakStatus::Applied;
            step.originalsRecorded = quickChangesRecorded(engine, tweak);
            step.manualRecord = quickManualRecord(engine, request.owned, id, tweak);
        }
        facts.steps.insert(id.mid(QStringLiteral("advanced.").size()), step);
    }
    for (auto it = request.tweaks.cbegin(); it != request.tweaks.cend(); ++it)
        facts.recorded.insert(it.key(), {quickChangesRecorded(engine, *it), quickManualRecord(engine, request.owned, it.key(), *it)});
    return facts;
}
