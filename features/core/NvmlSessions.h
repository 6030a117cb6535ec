#pragma once

#include <QLibrary>

#include <memory>

// One run-time loaded session of the NVIDIA management library.
struct NvmlSession
{
    std::unique_ptr<QLibrary> module;
    bool initialised = false;
    using ShutdownFn = int (*)();
    ShutdownFn shutdown = nullptr;
    int processRecordSize = 24;

    void unload();
};

// Two independent sessions: the first for the statistics probe, the second for the game
// booster's insight probe. The library is loaded by the probes on first use.
struct NvmlSessions
{
    NvmlSession statistics;
    NvmlSession insight;

    ~NvmlSessions();
};
