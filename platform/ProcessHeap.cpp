#include "platform/ProcessHeap.h"

// Any header of the C library says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::ProcessHeap {

void settle()
{
#if defined(__GLIBC__)
    malloc_trim(0);
    // Trimming merges the freed blocks but leaves them on the list of blocks not yet sorted into
    // a bin. A request that no bin and no block on the list meets exactly sorts the list, 10,000
    // blocks at most each time; sixteen sort what a collection of the window's heap leaves (some
    // 40,000) with room to spare, and cost next to nothing once the list is empty. Volatile, so
    // that the compiler keeps requests whose blocks are never used.
    for (int i = 0; i < 16; ++i) {
        void *volatile block = std::malloc(64 * 1024);
        std::free(block);
    }
#endif
}

} // namespace platform::ProcessHeap
