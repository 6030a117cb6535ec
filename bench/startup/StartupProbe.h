#pragma once

// Measures, inside the process being benchmarked: the time from process start to the first frame
// of its first Qt Quick window, the resident memory once idle, and (in idle mode) the CPU time
// used over a period with the window shown and active, shown behind another window, or minimised,
// with the frames drawn meanwhile. Prints one line of "key=value" figures and then asks the
// program to quit.
namespace StartupProbe {

// Reads the mode and the idle period from the environment (PACEFIRE_BENCH_MODE = "frame", "idle",
// "idle-inactive", "idle-minimised"; PACEFIRE_BENCH_IDLE_S) and arms the probe once the
// application object exists.
void arm(void (*quit)());

} // namespace StartupProbe
