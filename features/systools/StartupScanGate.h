#pragma once

// One startup items scan at a time: requests that come while a scan runs fold into a single
// follow-up scan, started as soon as the running one ends. GUI thread only.
class StartupScanGate
{
public:
    enum class Finish {
        Publish, // announce the list; the scan is over
        Rescan, // keep the list unannounced and start the follow-up scan now
    };

    // True when a scan should start now; false when one runs (the request is remembered).
    bool request();
    // The running scan has delivered its list.
    Finish finish();
    bool isRunning() const { return m_running; }

private:
    bool m_running = false;
    bool m_rescanPending = false;
};
