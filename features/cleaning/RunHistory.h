#pragma once

#include "features/cleaning/CleanItemResult.h"

// Clears the Run dialog's history (the current user's RunMRU key) after backing it up with
// reg.exe to "runmru-<yyyyMMdd-HHmmss>.reg" in the application-data folder; without a non-empty
// backup nothing is deleted. Only the newest backup is kept. Blocks up to 20 s while reg.exe
// runs: call it on a worker thread. Its result is the item's whole result.
CleanItemResult cleanRunHistory();
