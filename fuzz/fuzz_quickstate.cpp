// libFuzzer target: the one-click state file, quick_optimization.json, as the state-file keeper
// parses it and the one-click run reads its lists of items and its ledgers of change keys.

#include "features/core/JsonFile.h"
#include "features/quick/QuickKeyMap.h"
#include "fuzz/FuzzInput.h"
#include "platform/statefile/StateFile.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonDocument document;
    QString problem;
    if (!StateFile::parseJson(fuzz::bytes(data, size), StateFile::JsonShape::Object, &document, &problem)) {
        fuzz::require(!problem.isEmpty() && document.isNull());
        return 0;
    }
    const QJsonObject state = document.object();
    for (const char *list : {"planned", "applied", "active", "ownedIds"})
        jsonStringList(state.value(QLatin1String(list)));
    for (const char *ledger : {"keysBefore", "earlierKeys", "ownedKeys", "changeKeys"}) {
        const QuickKeyMap keys = keyMapFromJson(state.value(QLatin1String(ledger)));
        // The ledger is written back as it was read.
        fuzz::require(keyMapFromJson(keyMapToJson(keys)) == keys);
        fuzz::require(keyMapIds(keys) == keys.keys());
    }
    return 0;
}
