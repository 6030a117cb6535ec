#pragma once

#include <QString>

// Runs the program's own start-up (qMain) in this process, on a fresh simulated machine in a
// temporary folder, and returns its exit code.
int runProgramOnFreshMachine(const char *program);
// The same on the simulated machine kept in the folder, which outlives the run: a later run on it
// is a restart of the program.
int runProgramOnMachine(const char *program, const QString &machineRoot);
