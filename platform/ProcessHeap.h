#pragma once

// The program's own heap, as the C library's allocator keeps it.
namespace platform::ProcessHeap {

// Has the allocator tidy what was freed since it last did, at a moment no one waits on: glibc's
// allocator merges the small blocks freed in a burst (a script collection that let thousands of
// objects go) only in the next large request after it, and sorts the merged blocks only in a
// request it cannot meet from its bins, so the whole burst was paid for by whatever asked next,
// often the user's next action. The whole free pages go back to the system. Does nothing where
// the allocator offers no such call. Call it on the thread whose frees it should tidy (the GUI
// thread's, for a collection of the window's heap): glibc gives threads heaps of their own, and
// the requests that sort the freed blocks reach only the caller's.
void settle();

} // namespace platform::ProcessHeap
