#pragma once

// When the cleaning size scan runs: at most one at a time, and any number of requests made while
// one runs served by exactly one further scan. GUI thread only; the owner starts the task and
// emits the change of `scanning()` as the answers say.
class CleanScanQueue
{
public:
    enum class Request {
        Started, // `scanning()` became true: announce it, then call start()
        Queued, // a scan runs; one more follows it
    };
    enum class Finish {
        StartAgain, // a request came during the scan: call start() again, `scanning()` stays true
        Ended, // `scanning()` became false: announce it
    };

    Request request();
    // True when a scan task must start now; false (and nothing changes) while one runs.
    bool start();
    // The running task ended; no further scan starts once the application is shutting down.
    Finish finished(bool shuttingDown);

    bool scanning() const { return m_scanning; }
    bool running() const { return m_running; }
    bool rescanWanted() const { return m_rescanWanted; }

private:
    bool m_scanning = false;
    bool m_running = false;
    bool m_rescanWanted = false;
};
