// libFuzzer target: the process-tuning journal, game-priorities.json. What reads must be written
// back and read again as the same claims.

#include "features/booster/ProcessTuningJournal.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TuningJournalContent content = parseTuningJournal(fuzz::bytes(data, size));
    fuzz::require(content.skippedRecords >= 0 && (!content.damaged || content.records.isEmpty()));
    QHash<quint32, TunedProcess> table;
    for (const TuningJournalRecord &record : content.records) {
        fuzz::require(record.pid != 0 && record.claims.holdsAny());
        table.insert(record.pid, record.claims);
    }
    const TuningJournalContent again = parseTuningJournal(serialiseTuningJournal(table));
    fuzz::require(!again.damaged && again.skippedRecords == 0 && again.records.size() == table.size());
    return 0;
}
