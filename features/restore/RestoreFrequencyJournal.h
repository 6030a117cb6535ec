#pragma once

#include "platform/statefile/StateFileWriter.h"

#include <QJsonObject>
#include <QString>

// Windows makes no new restore point while an earlier one is younger than its creation
// frequency. A job that needs a point now lowers SystemRestorePointCreationFrequency to 0 for
// its own duration; because the process can die meanwhile, the value as it was before is first
// written to "restore_frequency_journal.json" ({existed, value, savedAtUtc, pid, token}), and the
// job's end or the next elevated start puts it back. Callable from any thread.
//
// The journal is a state file: it is read through the state-file layer, so a journal that cannot
// be read (cut, emptied, of another shape, without the value it exists to keep, a folder, far too
// large, unreadable) is kept aside as ".bad" and told. The value it held is then unknown, but the
// journal only ever exists while the program may have lowered the frequency, and the program only
// ever lowers it to 0: a 0 found beside a damaged journal is taken for the program's, and the
// value is removed, which gives back Windows' own interval (24 hours) rather than leaving
// restore points unthrottled for good. Any other value is the user's and stays.

// "restore_frequency_journal.json" in the application-data folder.
QString restoreFrequencyJournalPath();

enum class RestoreFrequencyJournalRead {
    // There is no journal.
    Absent,
    Read,
    // It could not be used: kept aside and told.
    Damaged,
};

// The journal's object, read through the state-file layer. A journal is damaged when it cannot be
// read, is no JSON object or lacks the record of the value before any override ("existed" as a
// bool, and "value" as a number when it existed).
RestoreFrequencyJournalRead readRestoreFrequencyJournal(QJsonObject *journal);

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

// What settling the journal did.
enum class RestoreFrequencyRevert {
    // No journal, or the journal of another job: nothing to do.
    NothingToDo,
    // The journal's writer is another instance of the program that still runs, or a Windows
    // restore it was recorded for has not been performed yet: it stays.
    LeftInPlace,
    // The recorded value was put back (or deleted, when it did not exist) and the journal removed.
    Restored,
    // The journal was damaged and the frequency was 0: the value was removed, so Windows' own
    // interval applies again.
    DefaultPutBack,
    // The journal was damaged and the frequency was not lowered: nothing was put back.
    NothingLowered,
    // The registry could not be written or the journal not removed: it stays (a damaged one is
    // replaced by what could be concluded from it), for a later start to try again.
    Failed,
};

// Puts the recorded value back (or deletes the value when it did not exist) and removes the
// journal. A non-empty expectedToken (a job's own end) leaves a journal of another job alone;
// an empty one (start-up) leaves it alone while the process that wrote it is still a running
// instance of this program, and while a restore it was recorded for has not been performed yet
// (the machine has not restarted since the request). A damaged journal is settled as above.
RestoreFrequencyRevert settleRestoreFrequencyJournal(const QString &expectedToken);

// settleRestoreFrequencyJournal, true unless it failed.
bool revertRestoreFrequencyJournal(const QString &expectedToken);

// The audit log's message for what the start-up settling did ("restored" only when a recorded
// value was put back).
QString restoreFrequencyRevertText(RestoreFrequencyRevert revert);
