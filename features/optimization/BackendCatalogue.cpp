// The tweak catalogue as the interface sees it.

#include "features/core/Backend.h"

#include "features/optimization/OptimizationController.h"
#include "features/optimization/TweakStatusProbe.h"
#include "playbook/PlaybookCatalogue.h"
#include "playbook/PlaybookEngine.h"

#include <QSet>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

QVariantMap tweakMap(const PlaybookTweak &tweak)
{
    return {
        {QStringLiteral("id"), tweak.id},
        {QStringLiteral("name"), tweak.title},
        {QStringLiteral("description"), tweak.description},
        {QStringLiteral("category"), categoryName(tweak.category)},
        {QStringLiteral("categoryDisplay"), categoryLabel(tweak.category)},
        {QStringLiteral("risk"), riskName(tweak.risk)},
        {QStringLiteral("source"), tweak.source},
        {QStringLiteral("actionCount"), qint64(tweak.actions.size())},
        {QStringLiteral("reversible"), tweakIsReversible(tweak)},
        {QStringLiteral("needsRestorePoint"), tweakNeedsRestorePoint(tweak)},
        {QStringLiteral("status"), QStringLiteral("unknown")},
    };
}

// {"all"} first, then one entry per category in the order the tweaks first show it.
QVariantList categoryEntries(const QVariantList &tweaks)
{
    QVariantList entries{QVariantMap{
        {QStringLiteral("key"), QStringLiteral("all")},
        {QStringLiteral("label"), QStringLiteral("All")},
        {QStringLiteral("count"), int(tweaks.size())},
    }};
    QSet<QString> seen;
    for (const QVariant &entry : tweaks) {
        const QVariantMap tweak = entry.toMap();
        const QString key = tweak.value(QStringLiteral("category")).toString();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        const auto count = std::count_if(tweaks.cbegin(), tweaks.cend(), [&](const QVariant &other) {
            return other.toMap().value(QStringLiteral("category")).toString() == key;
        });
        entries.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), tweak.value(QStringLiteral("categoryDisplay"))},
            {QStringLiteral("count"), int(count)},
        });
    }
    return entries;
}

} // namespace

void Backend::reloadPlaybook()
{
    // A new catalogue must not replace the one a running change works from.
    if (changeTaskRunning()) {
        QTimer::singleShot(1500, this, &Backend::reloadPlaybook);
        return;
    }
    m_optimization->playbookLoaded = engine().loadCatalogue() > 0;
    QVariantList tweaks;
    for (const PlaybookTweak &tweak : engine().tweaks()) {
        QVariantMap entry = tweakMap(tweak);
        // Statuses survive a reload for every tweak still in the catalogue.
        const QString known = m_optimization->playbookStatuses.value(tweak.id);
        if (!known.isEmpty())
            entry.insert(QStringLiteral("status"), known);
        tweaks.append(entry);
    }
    m_optimization->playbookTweaks = tweaks;
    m_optimization->playbookCategories = categoryEntries(m_optimization->playbookTweaks);
    emit playbookChanged();
    refreshUndoState();
    refreshPlaybookStatuses();
}

void Backend::refreshPlaybookStatuses()
{
    if (!m_optimization->playbookLoaded)
        return;
    if (m_optimization->playbookStatusWatcher) {
        m_optimization->playbookStatusRefreshPending = true;
        return;
    }
    const int generation = ++m_optimization->playbookStatusGeneration;
    auto *watcher = new QFutureWatcher<QHash<QString, QString>>(this);
    m_optimization->playbookStatusWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] { onPlaybookStatusesProbed(watcher, generation); });
    watcher->setFuture(QtConcurrent::run(probeTweakStatuses, std::cref(engine()), engine().tweaks()));
}

void Backend::refreshPlaybookStatusesAfterChange()
{
    markTweakStatusesStale();
    refreshPlaybookStatuses();
}

void Backend::onPlaybookStatusesProbed(QFutureWatcher<QHash<QString, QString>> *watcher, int generation)
{
    const QHash<QString, QString> statuses = watcher->result();
    m_optimization->playbookStatusWatcher = nullptr;
    watcher->deleteLater();

    // A change made while the probe ran (an outside tool, a restore) makes its answer stale.
    if (generation == m_optimization->playbookStatusGeneration) {
        m_optimization->playbookStatuses = statuses;
        publishTweakStatuses(statuses);
        settleAppliedFromMachine(statuses);
        if (!m_optimization->playbookStatusRefreshPending)
            evaluateTweakGuard();
    }

    if (m_optimization->playbookStatusRefreshPending) {
        m_optimization->playbookStatusRefreshPending = false;
        refreshPlaybookStatuses();
    }
    quickStatusesProbed();
}

void Backend::publishTweakStatuses(const QHash<QString, QString> &statuses)
{
    bool changed = false;
    for (QVariant &entry : m_optimization->playbookTweaks) {
        QVariantMap tweak = entry.toMap();
        const QString word = statuses.value(tweak.value(QStringLiteral("id")).toString());
        if (word.isEmpty() || word == tweak.value(QStringLiteral("status")).toString())
            continue;
        tweak.insert(QStringLiteral("status"), word);
        entry = tweak;
        changed = true;
    }
    if (changed)
        emit playbookChanged();
}

QVariantMap Backend::playbookTweakStatus(const QString &tweakId)
{
    const PlaybookTweak *tweak = engine().findTweak(tweakId);
    if (!tweak)
        return {{QStringLiteral("status"), QStringLiteral("unknown")}};
    return {{QStringLiteral("status"), m_optimization->playbookStatuses.value(tweak->id, QStringLiteral("unknown"))},
            {QStringLiteral("id"), tweak->id}};
}

QString Backend::playbookPath() const
{
    return engine().catalogueRoot();
}
