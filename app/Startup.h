#pragma once

#include "features/nettools/NetToolsConfig.h"

#include <optional>

// The whole life of the process: identity, early options, single instance, services, the
// interface, the event loop and the ordered shut-down. Returns the process's exit code.
int qMain(int argc, char **argv);

// Where the network tests of the next qMain send their traffic, for a program that runs the
// start-up inside its own process with servers of its own (the end-to-end tests); a user's start
// never sets it and gets the public services.
void setNetToolsConfig(std::optional<NetToolsConfig> config);
