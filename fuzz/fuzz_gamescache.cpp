// libFuzzer target: the game booster's games cache, games-cache.json, as the leftovers scan reads
// its game names.

#include "features/leftovers/GamesCacheNames.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QHash<QString, QString> names = parseGamesCacheNames(fuzz::bytes(data, size));
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        fuzz::require(!it.key().isEmpty() && !it.value().isEmpty());
    return 0;
}
