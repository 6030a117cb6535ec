#pragma once

#include "features/windowstools/DisplayInventory.h"
#include "platform/statefile/StateFile.h"
#include "platform/statefile/StateFileWriter.h"

#include <QByteArray>
#include <QString>

// The record of one refresh-rate trial, in memory and as a display's journal file: pending from
// the start of a trial until it is kept or undone, so that a trial a crash interrupted is undone
// at the next start; kept (not pending) afterwards, so that the old rate can be restored later.
struct DisplayJournal
{
    QString device;
    QString monitor;
    qint32 w = 0;
    qint32 h = 0;
    qint32 bpp = 0;
    qint32 oldHz = 0;
    qint32 newHz = 0;
    bool pending = false;
};

// "display-journal-DISPLAY<n>.json" for "\\.\DISPLAY<n>" with n from 1 to 999 written as the
// number prints; empty for any other device name.
QString journalFileName(const QString &device);
// That file in the application-data folder, or empty.
QString journalPath(const QString &device);
// The legacy single journal of an earlier version.
QString legacyJournalPath();

// True with the record filled when the bytes are a valid journal; the record is untouched
// otherwise.
bool parseJournal(const QByteArray &bytes, DisplayJournal *record);
// parseJournal of the first 4096 bytes of the file that keeper keeps: Read with the record filled;
// Damaged when it cannot be read or holds no valid journal, which keeper then keeps aside and
// tells; Absent when there is no file.
StateFile::ReadStatus readJournal(StateFile &keeper, DisplayJournal *record);
// readJournal of a display's own journal file: damaged too when the journal names another
// display than the file's name does.
StateFile::ReadStatus readDisplayJournal(StateFile &keeper, DisplayJournal *record);
// The device a journal file's name belongs to ("display-journal-DISPLAY2.json" gives
// "\\.\DISPLAY2"); empty for any other name.
QString journalDevice(const QString &path);
// Writes the record atomically; the old file stays as it was when that fails (*outcome, when
// given, says why), and when the record's text would be longer than readJournal reads (an
// absurdly long monitor name).
bool writeJournal(const QString &path, const DisplayJournal &record, StateFileWriter::Outcome *outcome = nullptr);

// The record still describes the display: same device, resolution and depth, the display runs
// the record's new rate, and the same monitor when both name one.
bool matchesTrialMode(const DisplayJournal &record, const DisplayInfo &display);
