#pragma once

#include <QString>

// The local path of a program in the Windows system folder ("reg.exe", "ipconfig.exe"), which
// the cleaning code starts directly, never through a shell or the search path. Falls back to
// the Windows folder's System32 when the system folder is unknown.
QString systemToolPath(const char *exeName);
