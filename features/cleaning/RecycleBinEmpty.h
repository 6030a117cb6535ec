#pragma once

#include "platform/HResult.h"

#include <QString>

#include <optional>

// What emptying the Recycle Bins of every drive did.
struct RecycleBinEmptyOutcome
{
    qint64 freedBytes = 0;
    bool failed = false;
    QString detail; // "SHEmptyRecycleBin 0x…" for a failure
};

// Judges an empty from the bins' size before it (none when the query failed), the shell's answer
// and the size left after it, asked only when the shell reported a failure (none when that
// query failed too). Windows reports a failure for a bin that was already empty, so a failure
// that leaves at most 1 MB counts as done; one whose result cannot be checked frees nothing.
RecycleBinEmptyOutcome judgeRecycleBinEmpty(std::optional<qint64> before, platform::HResult result, std::optional<qint64> after);

// Empties the Recycle Bins of every drive, without asking, and judges the outcome.
RecycleBinEmptyOutcome emptyRecycleBins();
