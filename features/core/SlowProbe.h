#pragma once

struct NvmlSession;

// What one slow probe measured; -1 for a figure it could not take.
struct SlowProbeResult
{
    int gpuTemperature = -1; // °C
    int latencyMs = -1;
};

// The slow statistics probe, run on a worker: the GPU temperature through the session's NVIDIA
// management library and the network latency through one ICMP echo. It is the only user of the
// session while it runs.
SlowProbeResult runSlowProbe(NvmlSession &session);

// One ICMP echo to a public DNS resolver: the round trip in ms (at most 60000), -1 when nothing
// usable came back within a second.
int measureLatency();
