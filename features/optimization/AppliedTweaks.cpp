#include "features/optimization/AppliedTweaks.h"

#include <QHash>

namespace {

bool counts(const AppliedTweakFacts &facts)
{
    if (facts.status == QLatin1String("applied"))
        return facts.recorded || facts.listed;
    return facts.status == QLatin1String("unknown") && facts.recorded;
}

} // namespace

QStringList appliedTweakIds(const QStringList &previous, const QList<AppliedTweakFacts> &catalogue)
{
    QHash<QString, bool> counted;
    for (const AppliedTweakFacts &facts : catalogue) {
        if (!facts.id.isEmpty() && !counted.contains(facts.id))
            counted.insert(facts.id, counts(facts));
    }
    QStringList applied;
    for (const QString &id : previous) {
        if (counted.value(id) && !applied.contains(id))
            applied.append(id);
    }
    for (const AppliedTweakFacts &facts : catalogue) {
        if (counted.value(facts.id) && !applied.contains(facts.id))
            applied.append(facts.id);
    }
    return applied;
}
