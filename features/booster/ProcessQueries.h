#pragma once

#include <QtGlobal>

#include <optional>

// Small questions the booster asks about processes and the desktop; callable from any thread.

// The process that owns the foreground window; 0 when no window is in front.
quint32 foregroundProcessId();
// When the process started (FILETIME); empty when it cannot be opened or its times read.
std::optional<quint64> processCreationTime(quint32 pid);
// The Windows session the process belongs to; empty when it cannot be asked.
std::optional<quint32> processSessionId(quint32 pid);
// This program's own process id.
quint32 ownProcessId();
