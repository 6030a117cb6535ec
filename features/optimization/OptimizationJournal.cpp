#include "features/optimization/OptimizationJournal.h"

#include <QJsonArray>

QStringList optimizationJournalIds(const QJsonObject &journal, const QString &key)
{
    QStringList ids;
    const QJsonArray list = journal.value(journal.contains(key) ? key : QStringLiteral("appliedTweakIds")).toArray();
    for (const QJsonValue &value : list) {
        const QString id = value.toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}
