#pragma once

#include <QString>

// The folder the engine keeps its files in (the snapshot store, the soft restore files): the
// folder named by APPDATA joined with "Pacefire", or, when APPDATA is empty, the toolkit's
// per-user application-data location as it stands. Created when missing (a failure is not
// examined). Callable from any thread.
QString engineDataDir();
