#pragma once

#include <QString>

// The journal that remembers the restore-point creation frequency while a restore point is
// being made, so that a start after a crash can put the frequency back.

// "restore_frequency_journal.json" in the application-data folder.
QString restoreFrequencyJournalPath();
// Puts the recorded frequency back and removes the journal when the process that wrote it is
// gone; an empty token skips the comparison with the journal's token. True when it was put back.
bool revertRestoreFrequencyJournal(const QString &token);
