// libFuzzer target: Steam's KeyValues text files (libraryfolders.vdf, app manifests).

#include "tests/support/LeftoverFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzVdfText(data, size);
}
