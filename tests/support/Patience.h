#pragma once

// How long a test waits for a state it needs before it gives up. A wait ends as soon as the
// state is there, so the figure costs nothing on a quiet machine; it is generous because the
// suite runs many tests side by side on machines whose cores are all busy, where work that takes
// a few milliseconds alone can take many seconds.
constexpr int kPatienceMs = 60000;
