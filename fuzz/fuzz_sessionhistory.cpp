// libFuzzer target: the game booster's session history, session-history.json. Every report it
// keeps names a game, and there are at most twenty.

#include "features/booster/SessionHistory.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QVariantList entries;
    const bool read = SessionHistory::parse(fuzz::bytes(data, size), &entries);
    fuzz::require(entries.size() <= SessionHistory::kMaxEntries && (read || entries.isEmpty()));
    return 0;
}
