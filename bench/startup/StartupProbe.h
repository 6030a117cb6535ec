#pragma once

// Measures, inside the process being benchmarked: the time from process start to the first frame
// of its first Qt Quick window, the resident memory once idle, and (in idle mode) the CPU time
// used over a period with the window shown and focused, shown behind another window, focused with
// the animations switched off, or minimised, with the frames drawn meanwhile, the CPU per frame
// (the process's, and the GUI thread's alone: the software scene graph draws there, while the
// program's services sample and scan on threads of their own at a pace of their own),
// the heap, the items in the window and what the software scene graph keeps for rounded
// rectangles. Prints one line of "key=value" figures and then asks the program to quit.
namespace StartupProbe {

// Reads from the environment, and arms the probe once the application object exists:
// PACEFIRE_BENCH_MODE ("frame", "idle", "idle-inactive", "idle-noanim", "idle-minimised", or
// "idle-alone": focused, with every page but the one shown dropped before the period),
// PACEFIRE_BENCH_IDLE_S (the period, 60 s by default), PACEFIRE_BENCH_SETTLE_MS (the wait before
// it, 5000 ms by default), PACEFIRE_BENCH_PAGE (the page the window shows meanwhile),
// PACEFIRE_BENCH_TRACE=1 (also print which animations and timers ran, sampled every 50 ms: it
// costs CPU of its own) and PACEFIRE_BENCH_SHOT (a file to save the last frame in).
void arm(void (*quit)());

} // namespace StartupProbe
