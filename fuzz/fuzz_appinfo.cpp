// libFuzzer target: Steam's binary app-information cache (appcache/appinfo.vdf).

#include "tests/support/LeftoverFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzAppInfoCache(data, size);
}
