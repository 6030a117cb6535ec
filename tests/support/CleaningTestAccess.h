#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/cleaning/CleanRunDriver.h"
#include "features/cleaning/CleanSizeScan.h"
#include "features/cleaning/CleaningController.h"

// The cleaning controller's and the clean run's private state, for the cleaning tests.
class CleaningTestAccess
{
public:
    // The size scan's state as given, once a scan that runs has ended unseen.
    static void setCleaning(Backend &b, bool scanning, const QVariantMap &sizes)
    {
        CleaningController &cleaning = BackendTestAccess::cleaning(b);
        if (cleaning.m_scanWatcher) {
            cleaning.m_scanWatcher->disconnect(&cleaning);
            cleaning.m_scanWatcher->waitForFinished();
            delete cleaning.m_scanWatcher;
            cleaning.m_scanWatcher = nullptr;
        }
        cleaning.m_scanQueue = CleanScanQueue();
        if (scanning)
            cleaning.m_scanQueue.request();
        cleaning.m_sizes = sizes;
    }
    static bool cleanScanRequested(Backend &b) { return BackendTestAccess::cleaning(b).m_scanQueue.rescanWanted(); }
    // A clean run's working flag, to end a run by hand while its item is still out; and its
    // confirmation that waits.
    static bool *cleanRunWorking(CleanRunDriver &run) { return &run.m_working; }
    static bool *cleanRunPending(CleanRunDriver &run) { return &run.m_pending; }
};
