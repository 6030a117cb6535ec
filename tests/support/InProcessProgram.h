#pragma once

// Runs the program's own start-up (qMain) in this process, on a fresh simulated machine in a
// temporary folder, and returns its exit code.
int runProgramOnFreshMachine(const char *program);
