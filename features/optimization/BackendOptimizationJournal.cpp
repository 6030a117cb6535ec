// The journal of the selective optimization, and the start-up recovery of a run that a crash or a
// forced exit cut off.

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The array under key, or under the older "appliedTweakIds" when the journal has no such key.
QJsonArray journalIds(const QJsonObject &journal, const QString &key)
{
    return journal.value(journal.contains(key) ? key : QStringLiteral("appliedTweakIds")).toArray();
}

} // namespace

void Backend::writeOptimizationJournal(const QString &state)
{
    // A late "running" write of a run that has ended having applied nothing says nothing new.
    if (!m_optimizationRunActive && m_lastAppliedTweakIds.isEmpty() && state == QLatin1String("running"))
        return;
    const QJsonObject journal{
        {QStringLiteral("state"), state},
        {QStringLiteral("updatedAt"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("baseline"), QJsonObject::fromVariantMap(m_optimizationBaseline)},
        {QStringLiteral("schemaVersion"), 2},
        {QStringLiteral("lastAppliedTweakIds"), QJsonArray::fromStringList(m_lastAppliedTweakIds)},
        {QStringLiteral("completedTweakIds"), QJsonArray::fromStringList(m_completedTweakIds)},
    };
    // A failed write leaves the previous journal whole; the run goes on without it, and the user
    // is told.
    m_optimizationJournalFile.saveJson(QJsonDocument(journal));
}

void Backend::recoverOptimizationJournal()
{
    // The report an earlier process left; a run of this process that ended before the settling
    // (it waits for a running change) has the newer one already.
    QJsonDocument report;
    if (m_lastPerformanceReport.isEmpty()
        && m_performanceReportFile.readJson(StateFile::JsonShape::Object, &report) == StateFile::ReadStatus::Read) {
        m_lastPerformanceReport = report.object().toVariantMap();
        emit performanceReportChanged();
    }

    QJsonDocument document;
    if (m_optimizationJournalFile.readJson(StateFile::JsonShape::Object, &document) != StateFile::ReadStatus::Read)
        return;
    const QJsonObject journal = document.object();

    QStringList completed;
    m_completedAwaitingProbe.clear();
    for (const QJsonValue &value : journalIds(journal, QStringLiteral("completedTweakIds"))) {
        const QString id = value.toString();
        if (id.isEmpty() || completed.contains(id) || m_completedAwaitingProbe.contains(id))
            continue;
        // A tweak that is still in the catalogue and still has something to undo counts as
        // applied. One whose snapshots are gone is asked of the machine: its records may have
        // been lost with a damaged store while its change is still in place.
        const PlaybookTweak *tweak = engine().findTweak(id);
        if (tweak && engine().snapshotCount(*tweak))
            completed.append(id);
        else if (tweak)
            m_completedAwaitingProbe.append(id);
    }
    m_completedTweakIds = completed;
    if (m_completedTweakIds.size() != m_appliedChangesAnnounced) {
        m_appliedChangesAnnounced = int(m_completedTweakIds.size());
        emit appliedChangesCountChanged();
    }

    m_lastAppliedTweakIds.clear();
    for (const QJsonValue &value : journalIds(journal, QStringLiteral("lastAppliedTweakIds"))) {
        const QString id = value.toString();
        if (!id.isEmpty() && engine().findTweak(id) && !m_lastAppliedTweakIds.contains(id))
            m_lastAppliedTweakIds.append(id);
    }

    m_taskStatus.clear();
    for (const QString &id : std::as_const(m_completedTweakIds))
        m_taskStatus.insert(id, QStringLiteral("done"));
    m_optimizationBaseline = journal.value(QStringLiteral("baseline")).toObject().toVariantMap();

    const QString state = journal.value(QStringLiteral("state")).toString();
    m_optimizationDone = state == QLatin1String("completed") && !m_completedTweakIds.isEmpty();
    emit optimizationDoneChanged();
    emit taskStatusChanged();

    refreshUndoState();

    if (state == QLatin1String("running")) {
        // A one-click run left running drove this run; its own notice tells which undo takes back
        // what it did, and a second, general one would point elsewhere.
        const bool quickRunInterrupted = m_quick->state.value(QStringLiteral("state")).toString() == QLatin1String("running");
        if (m_canUndo && !quickRunInterrupted) {
            m_lastNotification = QStringLiteral("optimization_recovery_available");
            emit notificationReady(m_lastNotification, QStringLiteral("warning"));
        }
        // Marked, so that the next start does not announce the same interruption again.
        writeOptimizationJournal(QStringLiteral("interrupted"));
    }
}

void Backend::settleCompletedFromProbe(const QHash<QString, QString> &statuses)
{
    if (m_completedAwaitingProbe.isEmpty())
        return;
    bool added = false;
    for (const QString &id : std::as_const(m_completedAwaitingProbe)) {
        if (statuses.value(id) != QLatin1String("applied") || m_completedTweakIds.contains(id))
            continue;
        m_completedTweakIds.append(id);
        // A run going on meanwhile keeps the status it gave.
        if (!m_taskStatus.contains(id))
            m_taskStatus.insert(id, QStringLiteral("done"));
        added = true;
    }
    m_completedAwaitingProbe.clear();
    if (!added)
        return;
    if (m_completedTweakIds.size() != m_appliedChangesAnnounced) {
        m_appliedChangesAnnounced = int(m_completedTweakIds.size());
        emit appliedChangesCountChanged();
    }
    emit taskStatusChanged();
}
