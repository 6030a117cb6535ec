// The tweak catalogue as the interface sees it.

#include "features/core/Backend.h"

#include "playbook/PlaybookCatalogue.h"

#include <QSet>
#include <QTimer>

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
    m_playbookLoaded = m_engine.loadCatalogue() > 0;
    QVariantList tweaks;
    for (const PlaybookTweak &tweak : m_engine.tweaks())
        tweaks.append(tweakMap(tweak));
    m_playbookTweaks = tweaks;
    m_playbookCategories = categoryEntries(m_playbookTweaks);
    emit playbookChanged();
    // The undo state and the status probe of the catalogue are refreshed here once they land.
}
