// The one-click plan: which of the ten one-click changes would change something on this machine
// now, and what protection the run makes first.

#include "features/core/Backend.h"

#include "features/optimization/AdvancedSteps.h"
#include "features/optimization/TweakStatusProbe.h"
#include "features/quick/ElevatedAsOtherUser.h"
#include "platform/Machine.h"
#include "platform/PowerManagement.h"
#include "playbook/PlaybookCatalogue.h"
#include "playbook/PowerSettings.h"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"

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

bool userRegistryValue(const PlaybookAction &action)
{
    return action.kind == PlaybookActionKind::RegistryValue && action.path.startsWith(QLatin1String("HKCU\\"), Qt::CaseInsensitive);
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

QuickInputs Backend::quickInputs() const
{
    QuickInputs inputs;
    inputs.catalogueLoaded = playbookLoaded();
    inputs.statusesKnown = playbookLoaded();
    inputs.restoreBeforeChanges = settings().value(QStringLiteral("restoreBeforeChanges"), true).toBool();
    if (m_quick->batteryState < 0)
        m_quick->batteryState = machineHasBattery() ? 1 : 0;
    inputs.battery = m_quick->batteryState == 1;

    const QuickKeyMap owned = m_quick->undoableKeys();
    for (const QuickPlanRow &row : quickPlanTable) {
        const QString id = QString::fromLatin1(row.id);
        if (isAdvancedItemId(id)) {
            QuickStepFacts facts;
            const int index = quickStepIndex(id);
            const QList<PlaybookTweak> &steps = advancedStepTweaks();
            if (index >= 0 && index < steps.size()) {
                const PlaybookTweak &step = steps.at(index);
                facts.applicable = advancedStepApplicable(index);
                facts.lowRisk = qstrcmp(advancedStepTable[index].risk, "low") == 0;
                facts.allApplied = probeTweakStatus(engine(), step) == TweakStatus::Applied;
                facts.originalsRecorded = quickChangesRecorded(engine(), step);
                facts.manualRecord = quickManualRecord(engine(), owned, id, step);
            }
            inputs.steps.insert(id.mid(QStringLiteral("advanced.").size()), facts);
            continue;
        }
        QuickTweakFacts facts;
        if (const PlaybookTweak *tweak = playbookLoaded() ? engine().findTweak(id) : nullptr) {
            facts.found = true;
            facts.reversible = tweakIsReversible(*tweak);
            facts.registryOnly = !tweak->actions.isEmpty()
                && std::all_of(tweak->actions.cbegin(), tweak->actions.cend(),
                               [](const PlaybookAction &a) { return a.kind == PlaybookActionKind::RegistryValue; });
            facts.needsRestorePoint = tweakNeedsRestorePoint(*tweak) || !facts.reversible;
            facts.originalsRecorded = quickChangesRecorded(engine(), *tweak);
            facts.machineWide = !std::all_of(tweak->actions.cbegin(), tweak->actions.cend(), userRegistryValue);
            facts.manualRecord = quickManualRecord(engine(), owned, id, *tweak);
            facts.status = tweakStatusWord(id);
            inputs.statusesKnown = inputs.statusesKnown && !facts.status.isEmpty();
        }
        inputs.catalogue.insert(id, facts);
    }
    return inputs;
}

void Backend::rebuildQuickPlan()
{
    m_quick->plan = buildQuickPlan(quickInputs());
    QVariantMap map = quickPlanToVariantMap(m_quick->plan);
    map.insert(QStringLiteral("catalogueUnavailable"), !playbookLoaded() && m_quick->catalogueSeen);
    // "Checking" until the catalogue's first load ends, while a requested probe is outstanding,
    // and while a loaded catalogue's statuses are incomplete.
    map.insert(QStringLiteral("checking"), (!playbookLoaded() && !m_quick->catalogueSeen) || m_quick->planRefreshPending
                                               || (playbookLoaded() && !m_quick->plan.ready));
    map.insert(QStringLiteral("needsAdmin"), !isAdmin());
    if (m_quick->otherUserState < 0)
        m_quick->otherUserState = elevatedAsOtherUser() ? 1 : 0;
    map.insert(QStringLiteral("otherUser"), m_quick->otherUserState == 1);
    if (map == m_quick->planMap)
        return;
    m_quick->planMap = map;
    emit quickOptimizationPlanChanged();
}

void Backend::quickStatusesProbed()
{
    if (!tweakStatusProbeRunning())
        m_quick->planRefreshPending = false;
    rebuildQuickPlan();
}

void Backend::refreshQuickOptimizationPlan()
{
    if (playbookLoaded() && !m_quick->run.running) {
        m_quick->planRefreshPending = true;
        refreshPlaybookStatuses();
        // A probe that was running only takes a rerun; its handler clears the mark.
        if (!tweakStatusProbeRunning())
            m_quick->planRefreshPending = false;
    }
    refreshSystemProtection();
    rebuildQuickPlan();
}

void Backend::onQuickCatalogueChanged()
{
    m_quick->catalogueSeen = true;
    // A run settled before the catalogue loaded gets its ledger, and its notice, now.
    const QString state = m_quick->state.value(QStringLiteral("state")).toString();
    if (playbookLoaded() && !m_quick->run.running && (state == QLatin1String("finished") || state == QLatin1String("interrupted"))
        && m_quick->state.value(QStringLiteral("schemaVersion")).toInteger() == 2
        && (!m_quick->state.contains(QStringLiteral("ownedKeys")) || !m_quick->state.contains(QStringLiteral("changeKeys")))) {
        updateQuickOwnership();
    }
    if (playbookLoaded() && m_quick->recoveryNoticePending)
        postQuickRecoveryNotice();
    rebuildQuickPlan();
    const QVariantMap before = m_quick->result;
    rebuildQuickResult();
    if (m_quick->result != before)
        emit quickOptimizationChanged();
}

QVariantMap Backend::quickOptimizationPlan() const
{
    return m_quick->planMap;
}
