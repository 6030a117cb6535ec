#include "features/restore/AdvancedUndoPlan.h"

namespace {

bool advancedChange(const AdvancedUndoInputs::Change &change)
{
    if (change.recordedFor.startsWith(QLatin1String("advanced.")))
        return true;
    return !change.catalogueHasTarget;
}

} // namespace

QList<std::pair<QString, QStringList>> buildAdvancedUndoPlan(const AdvancedUndoInputs &inputs)
{
    QList<std::pair<QString, QStringList>> plan;
    for (auto step = inputs.steps.crbegin(); step != inputs.steps.crend(); ++step) {
        QStringList keys;
        for (auto change = step->changes.crbegin(); change != step->changes.crend(); ++change) {
            if (!change->key.isEmpty() && advancedChange(*change) && !keys.contains(change->key))
                keys.append(change->key);
        }
        if (!keys.isEmpty())
            plan.append({step->id, keys});
    }
    return plan;
}
