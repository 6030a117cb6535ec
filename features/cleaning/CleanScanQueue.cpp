#include "features/cleaning/CleanScanQueue.h"

CleanScanQueue::Request CleanScanQueue::request()
{
    if (m_scanning) {
        m_rescanWanted = true;
        return Request::Queued;
    }
    m_scanning = true;
    return Request::Started;
}

bool CleanScanQueue::start()
{
    if (m_running)
        return false;
    m_rescanWanted = false;
    m_running = true;
    return true;
}

CleanScanQueue::Finish CleanScanQueue::finished(bool shuttingDown)
{
    m_running = false;
    if (m_rescanWanted && !shuttingDown)
        return Finish::StartAgain;
    m_rescanWanted = false;
    m_scanning = false;
    return Finish::Ended;
}
