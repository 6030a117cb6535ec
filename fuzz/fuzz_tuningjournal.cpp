// libFuzzer target: the process-tuning journal, game-priorities.json. A damaged journal (not a JSON
// array as a whole) still gives the whole records it holds; what reads must be written back and
// read again as the same claims.

#include "features/booster/ProcessTuningJournal.h"
#include "fuzz/FuzzInput.h"

namespace {

bool sameClaims(const TunedProcess &a, const TunedProcess &b)
{
    return a.created == b.created && a.priorityHeld == b.priorityHeld && a.originalPriority == b.originalPriority
        && a.appliedPriority == b.appliedPriority && a.priorityTime == b.priorityTime && a.qosHeld == b.qosHeld
        && a.appliedControlMask == b.appliedControlMask && a.appliedStateMask == b.appliedStateMask && a.memoryHeld == b.memoryHeld
        && a.originalMemoryPriority == b.originalMemoryPriority && a.appliedMemoryPriority == b.appliedMemoryPriority
        && a.memoryTime == b.memoryTime;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzz::bytes(data, size);
    const TuningJournalContent content = parseTuningJournal(text);
    fuzz::require(content.skippedRecords >= 0);
    // Each record is an object of its own.
    fuzz::require(content.records.size() + content.skippedRecords <= text.count('{') || !content.damaged);
    QHash<quint32, TunedProcess> table;
    for (const TuningJournalRecord &record : content.records) {
        fuzz::require(record.pid != 0 && record.claims.holdsAny());
        TunedProcess claims = record.claims;
        claims.created = record.created;
        table.insert(record.pid, claims);
    }
    const TuningJournalContent again = parseTuningJournal(serialiseTuningJournal(table));
    fuzz::require(!again.damaged && again.skippedRecords == 0 && again.records.size() == table.size());
    for (const TuningJournalRecord &record : again.records) {
        TunedProcess claims = record.claims;
        claims.created = record.created;
        fuzz::require(table.contains(record.pid) && sameClaims(claims, table.value(record.pid)));
    }
    return 0;
}
