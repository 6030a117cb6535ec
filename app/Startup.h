#pragma once

// The whole life of the process: identity, early options, single instance, services, the
// interface, the event loop and the ordered shut-down. Returns the process's exit code.
int qMain(int argc, char **argv);
