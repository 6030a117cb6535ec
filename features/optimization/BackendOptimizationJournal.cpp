// The journal of the selective optimization, and the start-up recovery of a run that a crash or a
// forced exit cut off.

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Clock.h"
#include "features/optimization/AppliedTweaks.h"
#include "features/optimization/OptimizationController.h"
#include "features/optimization/OptimizationJournal.h"
#include "platform/Machine.h"
#include "playbook/PlaybookEngine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

StateFileWriter::Ticket Backend::writeOptimizationJournal(const QString &state)
{
    // A late "running" write of a run that has ended having applied nothing says nothing new.
    if (!m_optimization->optimizationRunActive && m_optimization->lastAppliedTweakIds.isEmpty() && state == QLatin1String("running"))
        return StateFileWriter::finished({});
    const QJsonObject journal{
        {QStringLiteral("state"), state},
        {QStringLiteral("updatedAt"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("baseline"), QJsonObject::fromVariantMap(m_optimization->optimizationBaseline)},
        {QStringLiteral("schemaVersion"), 2},
        {QStringLiteral("lastAppliedTweakIds"), QJsonArray::fromStringList(m_optimization->lastAppliedTweakIds)},
        {QStringLiteral("completedTweakIds"), QJsonArray::fromStringList(m_optimization->completedTweakIds)},
    };
    // A failed write leaves the previous journal whole, and the user is told. A run's next step
    // waits for it: without the journal on disk a crash would leave the run's changes unsettled.
    m_optimization->journalWrittenByThisProcess = true;
    m_optimization->journalState = state;
    return m_optimization->optimizationJournalFile.saveJson(QJsonDocument(journal));
}

void Backend::recoverOptimizationJournal()
{
    // The report an earlier process left; a run of this process that ended before the settling
    // (it waits for a running change) has the newer one already.
    static const StateFile::JsonMembers reportMembers{{QStringLiteral("generatedAt"), QJsonValue::String},
                                                      {QStringLiteral("before"), QJsonValue::Object},
                                                      {QStringLiteral("after"), QJsonValue::Object},
                                                      {QStringLiteral("appliedTweakIds"), QJsonValue::Array}};
    QJsonDocument report;
    if (m_optimization->lastPerformanceReport.isEmpty()
        && m_optimization->performanceReportFile.readJson(StateFile::JsonShape::Object, &report, reportMembers)
            == StateFile::ReadStatus::Read) {
        m_optimization->lastPerformanceReport = report.object().toVariantMap();
        emit performanceReportChanged();
    }

    // A run of this process that ended before the settling left its own statuses (its failed
    // steps among them), which the journal it wrote would only overwrite with less.
    if (m_optimization->journalWrittenByThisProcess)
        return;
    // An earlier version's journal holds appliedTweakIds in place of the two lists.
    static const StateFile::JsonMembers journalMembers{{QStringLiteral("state"), QJsonValue::String},
                                                       {QStringLiteral("completedTweakIds"), QJsonValue::Array},
                                                       {QStringLiteral("lastAppliedTweakIds"), QJsonValue::Array},
                                                       {QStringLiteral("appliedTweakIds"), QJsonValue::Array},
                                                       {QStringLiteral("baseline"), QJsonValue::Object}};
    QJsonDocument document;
    if (m_optimization->optimizationJournalFile.readJson(StateFile::JsonShape::Object, &document, journalMembers)
        != StateFile::ReadStatus::Read)
        return;
    const QJsonObject journal = document.object();

    QStringList completed;
    m_optimization->completedAwaitingProbe.clear();
    for (const QString &id : optimizationJournalIds(journal, QStringLiteral("completedTweakIds"))) {
        // A tweak that is still in the catalogue and still has something to undo counts as
        // applied. One whose snapshots are gone is asked of the machine: its records may have
        // been lost with a damaged store while its change is still in place.
        const PlaybookTweak *tweak = engine().findTweak(id);
        if (tweak && engine().snapshotCount(*tweak))
            completed.append(id);
        else if (tweak)
            m_optimization->completedAwaitingProbe.append(id);
    }
    m_optimization->completedTweakIds = completed;
    if (m_optimization->completedTweakIds.size() != m_optimization->appliedChangesAnnounced) {
        m_optimization->appliedChangesAnnounced = int(m_optimization->completedTweakIds.size());
        emit appliedChangesCountChanged();
    }

    m_optimization->lastAppliedTweakIds.clear();
    for (const QString &id : optimizationJournalIds(journal, QStringLiteral("lastAppliedTweakIds"))) {
        if (engine().findTweak(id))
            m_optimization->lastAppliedTweakIds.append(id);
    }

    m_optimization->taskStatus.clear();
    for (const QString &id : std::as_const(m_optimization->completedTweakIds))
        m_optimization->taskStatus.insert(id, QStringLiteral("done"));
    m_optimization->optimizationBaseline = journal.value(QStringLiteral("baseline")).toObject().toVariantMap();

    const QString state = journal.value(QStringLiteral("state")).toString();
    m_optimization->journalState = state;
    m_optimization->optimizationDone = state == QLatin1String("completed") && !m_optimization->completedTweakIds.isEmpty();
    emit optimizationDoneChanged();
    emit taskStatusChanged();

    refreshUndoState();

    if (state == QLatin1String("running")) {
        // A one-click run left running drove this run; its own notice tells which undo takes back
        // what it did, and a second, general one would point elsewhere.
        const bool quickRunInterrupted = quickRecordRunning();
        if (undoStored(UndoScope::Normal) && !quickRunInterrupted) {
            m_lastNotification = QStringLiteral("optimization_recovery_available");
            emit notificationReady(m_lastNotification, QStringLiteral("warning"));
        }
        // Marked, so that the next start does not announce the same interruption again.
        writeOptimizationJournal(QStringLiteral("interrupted"));
    }
}

void Backend::settleAppliedFromMachine(const QHash<QString, QString> &statuses)
{
    // While a change runs its own bookkeeping stands; its end asks the machine again.
    if (changeTaskRunning() || quickOptimizing())
        return;
    QStringList listed = m_optimization->completedTweakIds;
    for (const QString &id : std::as_const(m_optimization->completedAwaitingProbe)) {
        if (!listed.contains(id))
            listed.append(id);
    }
    QList<AppliedTweakFacts> facts;
    for (const PlaybookTweak &tweak : engine().tweaks())
        facts.append({tweak.id, statuses.value(tweak.id, QStringLiteral("unknown")), engine().isFullySnapshotted(tweak), listed.contains(tweak.id)});
    const QStringList applied = appliedTweakIds(m_optimization->completedTweakIds, facts);
    m_optimization->completedAwaitingProbe.clear();
    if (applied == m_optimization->completedTweakIds)
        return;

    bool statusChanged = false;
    for (const QString &id : std::as_const(m_optimization->completedTweakIds)) {
        // A finished card goes with its change; a run's own word for a tweak (an error) stays.
        if (!applied.contains(id) && m_optimization->taskStatus.value(id).toString() == QLatin1String("done")) {
            m_optimization->taskStatus.remove(id);
            statusChanged = true;
        }
    }
    for (const QString &id : applied) {
        if (!m_optimization->taskStatus.contains(id)) {
            m_optimization->taskStatus.insert(id, QStringLiteral("done"));
            statusChanged = true;
        }
    }
    m_optimization->completedTweakIds = applied;
    if (m_optimization->completedTweakIds.size() != m_optimization->appliedChangesAnnounced) {
        m_optimization->appliedChangesAnnounced = int(m_optimization->completedTweakIds.size());
        emit appliedChangesCountChanged();
    }
    const bool wasDone = m_optimization->optimizationDone;
    m_optimization->optimizationDone = wasDone && !applied.isEmpty();
    // The journal says what the next start restores: it follows, in the state it is in.
    if (!m_optimization->journalState.isEmpty())
        writeOptimizationJournal(m_optimization->journalState);
    if (m_optimization->optimizationDone != wasDone)
        emit optimizationDoneChanged();
    if (statusChanged)
        emit taskStatusChanged();
}

void Backend::settleUndoneTweaks(const QStringList &names, bool normalScope, bool nothingFailed)
{
    for (const QString &name : names) {
        m_optimization->completedTweakIds.removeAll(name);
        m_optimization->completedAwaitingProbe.removeAll(name);
        m_optimization->taskStatus.remove(name);
        if (!normalScope)
            m_optimization->lastAppliedTweakIds.removeAll(name);
    }
    if (m_optimization->completedTweakIds.size() != m_optimization->appliedChangesAnnounced) {
        m_optimization->appliedChangesAnnounced = int(m_optimization->completedTweakIds.size());
        emit appliedChangesCountChanged();
    }
    const bool wasDone = m_optimization->optimizationDone;
    m_optimization->optimizationDone = m_optimization->optimizationDone && !m_optimization->completedTweakIds.isEmpty();
    if (normalScope) {
        // The log and the time belong to the optimization that was taken back.
        m_optimization->lastAppliedTweakIds.clear();
        m_optimization->optimizationLog.clear();
        m_optimization->optimizationLogChanged = true;
        saveOptimizationLog();
        m_optimization->lastOptimizationTime.clear();
    }
    // Nothing left applied and nothing failed: the journal has nothing more to say.
    if (m_optimization->completedTweakIds.isEmpty() && nothingFailed) {
        QFile::remove(optimizationJournalPath());
        m_optimization->journalState.clear();
    } else
        writeOptimizationJournal(QStringLiteral("completed"));
    if (!normalScope)
        refreshAdvancedTaskStatus();
    if (m_optimization->optimizationDone != wasDone)
        emit optimizationDoneChanged();
    emit taskStatusChanged();
    if (normalScope)
        emit optimizationLogChanged();
}
