// libFuzzer target: the selective optimization's journal, optimization_journal.json.

#include "features/optimization/OptimizationJournal.h"
#include "fuzz/FuzzInput.h"
#include "platform/statefile/StateFile.h"

#include <QJsonObject>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonDocument document;
    QString problem;
    if (!StateFile::parseJson(fuzz::bytes(data, size), StateFile::JsonShape::Object, &document, &problem))
        return 0;
    for (const char *key : {"completedTweakIds", "lastAppliedTweakIds"}) {
        const QStringList ids = optimizationJournalIds(document.object(), QLatin1String(key));
        fuzz::require(!ids.contains(QString()) && QSet<QString>(ids.cbegin(), ids.cend()).size() == ids.size());
    }
    document.object().value(QStringLiteral("baseline")).toObject().toVariantMap();
    return 0;
}
