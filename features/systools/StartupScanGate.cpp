#include "features/systools/StartupScanGate.h"

bool StartupScanGate::request()
{
    if (m_running) {
        m_rescanPending = true;
        return false;
    }
    m_running = true;
    m_rescanPending = false;
    return true;
}

StartupScanGate::Finish StartupScanGate::finish()
{
    if (m_rescanPending) {
        m_rescanPending = false;
        return Finish::Rescan;
    }
    m_running = false;
    return Finish::Publish;
}
