// The one-click plan: which of the ten one-click changes would change something on this machine
// now, and what protection the run makes first.

#include "features/core/Backend.h"

#include "features/quick/QuickController.h"
#include "features/quick/QuickMachineFacts.h"
#include "playbook/PlaybookCatalogue.h"
#include "playbook/PlaybookEngine.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

bool userRegistryValue(const PlaybookAction &action)
{
    return action.kind == PlaybookActionKind::RegistryValue && action.path.startsWith(QLatin1String("HKCU\\"), Qt::CaseInsensitive);
}

} // namespace

QuickInputs Backend::quickInputs() const
{
    QuickInputs inputs;
    // Until the machine's facts are first read, the plan is only checking.
    const std::optional<QuickMachineFacts> &machine = m_quick->machineFacts;
    inputs.catalogueLoaded = playbookLoaded() && machine;
    inputs.statusesKnown = inputs.catalogueLoaded;
    inputs.restoreBeforeChanges = settings().value(QStringLiteral("restoreBeforeChanges"), true).toBool();
    inputs.battery = machine && machine->batteryState == 1;

    for (const QuickPlanRow &row : quickPlanTable) {
        const QString id = QString::fromLatin1(row.id);
        if (isAdvancedItemId(id)) {
            const QString step = id.mid(QStringLiteral("advanced.").size());
            inputs.steps.insert(step, machine ? machine->steps.value(step) : QuickStepFacts());
            continue;
        }
        QuickTweakFacts facts;
        if (const PlaybookTweak *tweak = inputs.catalogueLoaded ? engine().findTweak(id) : nullptr) {
            const QuickRecordFacts recorded = machine->recorded.value(id);
            facts.found = true;
            facts.reversible = tweakIsReversible(*tweak);
            facts.registryOnly = !tweak->actions.isEmpty()
                && std::all_of(tweak->actions.cbegin(), tweak->actions.cend(),
                               [](const PlaybookAction &a) { return a.kind == PlaybookActionKind::RegistryValue; });
            facts.needsRestorePoint = tweakNeedsRestorePoint(*tweak) || !facts.reversible;
            facts.originalsRecorded = recorded.originalsRecorded;
            facts.machineWide = !std::all_of(tweak->actions.cbegin(), tweak->actions.cend(), userRegistryValue);
            facts.manualRecord = recorded.manualRecord;
            facts.status = tweakStatusWord(id);
            inputs.statusesKnown = inputs.statusesKnown && !facts.status.isEmpty();
        }
        inputs.catalogue.insert(id, facts);
    }
    return inputs;
}

void Backend::rebuildQuickPlan()
{
    publishQuickPlan();
    gatherQuickFacts();
}

void Backend::publishQuickPlan()
{
    m_quick->plan = buildQuickPlan(quickInputs());
    QVariantMap map = quickPlanToVariantMap(m_quick->plan);
    map.insert(QStringLiteral("catalogueUnavailable"), !playbookLoaded() && m_quick->catalogueSeen);
    // "Checking" until the catalogue's first load ends, while a requested probe is outstanding
    // or the machine's facts that answer it are being read, and while a loaded catalogue's
    // statuses are incomplete.
    map.insert(QStringLiteral("checking"), (!playbookLoaded() && !m_quick->catalogueSeen)
                                               || (playbookLoaded()
                                                   && (m_quick->planRefreshPending || m_quick->refreshAwaitsFacts || !m_quick->plan.ready)));
    map.insert(QStringLiteral("needsAdmin"), !isAdmin());
    map.insert(QStringLiteral("otherUser"), m_quick->machineFacts && m_quick->machineFacts->otherUserState == 1);
    if (map == m_quick->planMap)
        return;
    m_quick->planMap = map;
    emit quickOptimizationPlanChanged();
}

void Backend::gatherQuickFacts()
{
    // One read at a time; a request meanwhile is answered by one more read after it.
    if (m_quick->factsWatcher) {
        m_quick->factsGatherPending = true;
        return;
    }
    QuickFactsRequest request;
    request.engine = &engine();
    if (playbookLoaded()) {
        for (const QuickPlanRow &row : quickPlanTable) {
            const QString id = QString::fromLatin1(row.id);
            if (const PlaybookTweak *tweak = isAdvancedItemId(id) ? nullptr : engine().findTweak(id))
                request.tweaks.insert(id, *tweak);
        }
    }
    request.owned = m_quick->undoableKeys();
    if (m_quick->machineFacts) {
        request.batteryState = m_quick->machineFacts->batteryState;
        request.otherUserState = m_quick->machineFacts->otherUserState;
    }
    const bool answersRefresh = m_quick->refreshAwaitsFacts;
    auto *watcher = new QFutureWatcher<QuickMachineFacts>(this);
    m_quick->factsWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, answersRefresh] {
        m_quick->machineFacts = watcher->result();
        m_quick->factsWatcher = nullptr;
        watcher->deleteLater();
        if (answersRefresh)
            m_quick->refreshAwaitsFacts = false;
        publishQuickPlan();
        if (m_quick->factsGatherPending) {
            m_quick->factsGatherPending = false;
            gatherQuickFacts();
        }
    });
    watcher->setFuture(QtConcurrent::run(gatherQuickMachineFacts, request));
}

void Backend::quickStatusesProbed()
{
    if (!tweakStatusProbeRunning() && m_quick->planRefreshPending) {
        // The statuses are in; the machine's facts read after them complete the answer.
        m_quick->planRefreshPending = false;
        m_quick->refreshAwaitsFacts = true;
    }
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
    if (!m_quick->planRefreshPending)
        m_quick->refreshAwaitsFacts = true;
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
