#pragma once

#include "platform/statefile/StateFileWriter.h"

#include <QJsonObject>
#include <QString>

// Windows makes no new restore point while an earlier one is younger than its creation
// frequency. A job that needs a point now lowers SystemRestorePointCreationFrequency to 0 for
// its own duration; because the process can die meanwhile, the value as it was before is first
// written to "restore_frequency_journal.json" ({existed, value, savedAtUtc, pid, token}), and the
// job's end or the next elevated start puts it back. Callable from any thread.

// "restore_frequency_journal.json" in the application-data folder.
QString restoreFrequencyJournalPath();

// The journal's object; *opened tells whether the file could be opened. A file that cannot be
// opened, or that holds no JSON object, gives an empty object.
QJsonObject readRestoreFrequencyJournal(bool *opened);

// The job's start: records the value before any override (an earlier job's record is kept, only
// pid and token are replaced) and, once that is on disk, lowers the frequency to 0. False, with
// nothing changed, when the value cannot be read for another reason than its absence or the
// journal cannot be written (*journalFailure, when given, then says why).
bool overrideRestoreFrequency(const QString &token, StateFileWriter::Outcome *journalFailure = nullptr);

// Before a restore to a point the program made, whose copy of the registry holds the lowered
// value: records the value as the user keeps it now (an earlier job's record is kept) with the
// moment of the request ("restoreRequest": {tickMs, wallMs}), so that the first elevated start
// after the restart that performs the restore puts the user's value back. Changes nothing in the
// registry; false when the value cannot be read or the journal cannot be written.
bool recordRestoreFrequencyForRestore(const QString &token);

// Whether the journal waits for the restart that performs a restore it was recorded for.
bool restoreFrequencyAwaitsRestore();

// Puts the recorded value back (or deletes the value when it did not exist) and removes the
// journal. A non-empty expectedToken (a job's own end) leaves a journal of another job alone;
// an empty one (start-up) leaves it alone while the process that wrote it is still a running
// instance of this program, and while a restore it was recorded for has not been performed yet
// (the machine has not restarted since the request). True when nothing is left to do; false when the journal cannot be
// read, the registry cannot be written or the file cannot be removed (it then stays).
bool revertRestoreFrequencyJournal(const QString &expectedToken);
