// What the interface sees of the one-click optimization: the live state of a run and the result
// of the last one, derived from the state record and what the snapshot store still holds.

#include "features/core/Backend.h"

#include "features/core/JsonFile.h"
#include "features/quick/QuickController.h"

#include <algorithm>

namespace {

QString nameKeyOf(const QString &id)
{
    const int row = quickPlanRowIndex(id);
    return row < 0 ? QString() : QString::fromLatin1(quickPlanTable[row].nameKey);
}

} // namespace

void Backend::rebuildQuickResult()
{
    const QString state = m_quick->state.value(QStringLiteral("state")).toString();
    if (state != QLatin1String("finished") && state != QLatin1String("interrupted")) {
        m_quick->result.clear();
        return;
    }
    const auto list = [this](const char *field) { return jsonStringList(m_quick->state.value(QLatin1String(field))); };
    const QStringList planned = list("planned");
    const QStringList applied = list("applied");
    const QStringList failed = list("failed");
    const QStringList active = list("active");
    const QStringList skippedBattery = list("skippedBattery");
    const QStringList unavailable = list("unavailable");
    const bool currentSchema = m_quick->state.value(QStringLiteral("schemaVersion")).toInteger() == 2;
    const QStringList recorded = currentSchema ? list("ownedIds") + list("earlierIds") : QStringList();
    const QuickKeyMap undoable = m_quick->undoableKeys();
    const bool changeKeysStored = currentSchema && m_quick->state.contains(QStringLiteral("changeKeys"));
    const QuickKeyMap changeKeys = m_quick->keyMap(QStringLiteral("changeKeys"));

    // Whether one of the item's recorded changes is held and the one-click undo owns it.
    const auto undoableChange = [&](const QString &id) {
        const QStringList ours = undoable.value(id);
        const QStringList keys = changeKeys.value(id);
        return std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return m_quick->keyHeld(key) && ours.contains(key); });
    };
    const QString current = m_quick->state.value(QStringLiteral("current")).toString();
    bool undoAvailable = !current.isEmpty() && undoableChange(current);

    int appliedCount = 0;
    int failedCount = 0;
    int notReachedCount = 0;
    int appliedOutcomes = 0;
    int manualCount = 0;
    QStringList failedNameKeys;
    QVariantList items;
    for (const QuickPlanRow &row : quickPlanTable) {
        const QString id = QString::fromLatin1(row.id);
        QString base;
        if (failed.contains(id))
            base = QStringLiteral("failed");
        else if (applied.contains(id))
            base = QStringLiteral("applied");
        else if (planned.contains(id))
            base = QStringLiteral("notReached");
        else if (active.contains(id))
            base = QStringLiteral("active");
        else if (skippedBattery.contains(id))
            base = QStringLiteral("battery");
        else if (unavailable.contains(id))
            base = QStringLiteral("unavailable");
        else
            continue;
        const bool baseApplied = base == QLatin1String("applied");
        appliedCount += baseApplied ? 1 : 0;
        notReachedCount += base == QLatin1String("notReached") ? 1 : 0;
        if (base == QLatin1String("failed")) {
            ++failedCount;
            failedNameKeys.append(QString::fromLatin1(row.nameKey));
        }
        const bool isRecorded = recorded.contains(id);
        // Without the catalogue its tweaks cannot be looked up: taken to be there rather than
        // shown as reverted.
        const bool hasSnapshots = (playbookLoaded() || isAdvancedItemId(id)) ? m_quick->changeHasSnapshots(id) : true;

        QString outcome = base;
        bool manualRecord = false;
        if (changeKeysStored && (baseApplied || base == QLatin1String("active"))) {
            bool ours = false;
            bool foreign = false;
            const QStringList keys = changeKeys.value(id);
            for (const QString &key : keys) {
                if (!m_quick->keyHeld(key))
                    continue;
                if (undoable.value(id).contains(key))
                    ours = true;
                else
                    foreign = true;
            }
            if (!keys.isEmpty() && !ours && !foreign)
                outcome = QStringLiteral("reverted");
            else
                manualRecord = baseApplied && foreign;
        } else if (undoable.value(id).isEmpty() && isRecorded) {
            outcome = QStringLiteral("reverted");
        } else if (baseApplied && !hasSnapshots && !isRecorded) {
            outcome = QStringLiteral("reverted");
        } else {
            manualRecord = baseApplied && !isRecorded && hasSnapshots;
        }
        if (outcome == QLatin1String("applied")) {
            ++appliedOutcomes;
            manualCount += manualRecord ? 1 : 0;
        }
        if (baseApplied && !undoAvailable)
            undoAvailable = undoableChange(id);
        items.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("nameKey"), QString::fromLatin1(row.nameKey)},
            {QStringLiteral("group"), quickGroupKey(row.group)},
            {QStringLiteral("advanced"), isAdvancedItemId(id)},
            {QStringLiteral("outcome"), outcome},
            {QStringLiteral("manualRecord"), manualRecord},
        });
    }

    // Undone: nothing of the run is left for its undo, and what of it is still in place is held
    // only by a manual optimization's record (which this undo never takes back). Counting those
    // as not undone left the result saying "Done" next to an undo with nothing to do.
    const bool undone = !recorded.isEmpty() && appliedCount > 0 && appliedOutcomes == manualCount && undoable.isEmpty();
    bool undoEarlierOnly = false;
    if (!undoAvailable) {
        const auto held = [this](const QString &key) { return m_quick->keyHeld(key); };
        QuickKeyMap collected;
        mergeQuickKeys(held, collected, m_quick->keyMap(QStringLiteral("ownedKeys")));
        if (collected.isEmpty()) {
            mergeQuickKeys(held, collected, m_quick->keyMap(QStringLiteral("earlierKeys")));
            undoEarlierOnly = !collected.isEmpty();
        }
    }
    QString cause;
    if (undoEarlierOnly) {
        if (appliedCount <= 0)
            cause = QStringLiteral("nothing");
        else if (manualCount > 0)
            cause = QStringLiteral("manual");
        else if (appliedOutcomes == 0)
            cause = QStringLiteral("undone");
    }
    const bool interrupted = state == QLatin1String("interrupted");
    const QJsonValue finishedAt = m_quick->state.value(QStringLiteral("finishedAt"));
    const bool pointMade = m_quick->state.value(QStringLiteral("restorePointMade")).toBool();
    m_quick->result = {
        {QStringLiteral("at"), finishedAt.isString() ? finishedAt.toString() : m_quick->state.value(QStringLiteral("startedAt")).toString()},
        {QStringLiteral("reason"), interrupted ? QStringLiteral("interrupted") : m_quick->state.value(QStringLiteral("reason")).toString()},
        {QStringLiteral("interrupted"), interrupted},
        {QStringLiteral("applied"), appliedCount},
        {QStringLiteral("active"), int(active.size())},
        {QStringLiteral("skippedBattery"), int(skippedBattery.size())},
        {QStringLiteral("unavailable"), int(unavailable.size())},
        {QStringLiteral("failed"), failedCount},
        {QStringLiteral("notReached"), notReachedCount},
        {QStringLiteral("failedNameKeys"), failedNameKeys},
        {QStringLiteral("effect"), m_quick->state.value(QStringLiteral("effect")).toString(QStringLiteral("now"))},
        {QStringLiteral("restorePoint"), m_quick->state.value(QStringLiteral("restorePoint")).toString(QStringLiteral("none"))},
        {QStringLiteral("restorePointName"),
         pointMade && !undoEarlierOnly ? m_quick->state.value(QStringLiteral("restorePointName")).toString() : QString()},
        {QStringLiteral("restorePointMade"), pointMade},
        {QStringLiteral("dismissed"), m_quick->state.value(QStringLiteral("dismissed")).toBool()},
        {QStringLiteral("undone"), undone},
        {QStringLiteral("undoEarlierOnly"), undoEarlierOnly},
        {QStringLiteral("undoEarlierCause"), cause},
        {QStringLiteral("items"), items},
    };
}

QVariantMap Backend::quickOptimization() const
{
    const QuickRunState &run = m_quick->run;
    int stageTotal = 0;
    int stageDone = 0;
    QString stage = QStringLiteral("idle");
    if (run.running) {
        stage = run.finishing ? QStringLiteral("finishing") : quickStageName(run.stage);
        if (run.stage == QuickStage::Catalogue)
            stageTotal = int(run.plan.catalogueIds.size());
        else if (run.stage == QuickStage::Advanced)
            stageTotal = int(run.plan.stepIndices.size());
        stageDone = std::max(0, std::min(m_quick->doneCount - m_quick->stageBase, stageTotal));
    }
    // The undo order: the run's order backwards.
    QStringList undoIds = quickUndoableItemIds();
    std::reverse(undoIds.begin(), undoIds.end());
    QVariantList undoItems;
    for (const QString &id : std::as_const(undoIds))
        undoItems.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("nameKey"), nameKeyOf(id)}});
    return {
        {QStringLiteral("active"), run.running},
        {QStringLiteral("stage"), stage},
        {QStringLiteral("point"), run.running ? quickRestorePointName(run.plan.restorePoint) : QStringLiteral("none")},
        {QStringLiteral("cancelRequested"), run.running && run.cancelRequested},
        {QStringLiteral("done"), run.running ? m_quick->doneCount : 0},
        {QStringLiteral("total"), run.running ? run.plan.toRun : 0},
        {QStringLiteral("stageDone"), stageDone},
        {QStringLiteral("stageTotal"), stageTotal},
        {QStringLiteral("currentNameKey"), nameKeyOf(m_quick->currentId)},
        {QStringLiteral("undoItems"), undoItems},
        {QStringLiteral("result"), m_quick->result.isEmpty() ? QVariant() : QVariant(m_quick->result)},
    };
}

void Backend::dismissQuickOptimizationResult()
{
    if (m_quick->state.isEmpty() || m_quick->run.running)
        return;
    m_quick->state.insert(QStringLiteral("dismissed"), true);
    saveQuickState();
    rebuildQuickResult();
    emit quickOptimizationChanged();
}
