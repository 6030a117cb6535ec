#pragma once

#include <cstddef>
#include <cstdint>

// Entry points for coverage-guided fuzzing of the readers of Steam's files: each takes any bytes,
// runs the reader as the scan does, and aborts when a result breaks the reader's promises. A
// libFuzzer target is one line: return fuzzVdfText(data, size) from LLVMFuzzerTestOneInput.

// The KeyValues text reader over bytes decoded as Steam text files are, then the library list
// and manifest readers over the tree.
int fuzzVdfText(const uint8_t *data, size_t size);
// The app-information cache reader, twice: wanting only ids (records skipped by seeking) and
// wanting a folder key (every record walked).
int fuzzAppInfoCache(const uint8_t *data, size_t size);
