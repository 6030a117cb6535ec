#pragma once

#include "platform/statefile/StateFileWriter.h"

#include <QString>

// What the user is told when a record that must be on disk before a change (or before the next
// step of one) could not be written: the change does not begin, or goes no further. The cause
// is said as what it is, naming the folder the record belongs in as the user knows it: a full
// disk (freeing space mends it), a read-only disk, a folder the program may not write in; none
// of them is damage. Bilingual, for the language rule of the notifications.
struct UnsavedRecordText
{
    QString polish;
    QString english;
    // The cause as the notices of one action tell it once (Backend::notifyCause): the same for
    // every record of the same disk (or folder) that failed the same way.
    QString cause = {};

    // The record as the user knows it, in both languages: the object of "could not save"
    // ("zapisu przebiegu optymalizacji", "optimization journal").
    struct Words
    {
        QString polish;
        QString english;
    };

    // Why a write did not reach the disk.
    enum class Cause {
        Other,
        DiskFull, // no room on the disk, or the user's quota on it is used up
        ReadOnly, // the disk takes no writes
        Denied, // the folder's permissions do not let the program write there
    };
    static Cause causeOf(const StateFileWriter::Outcome &outcome);
    static Cause causeOf(bool diskFull) { return diskFull ? Cause::DiskFull : Cause::Other; }

    // The folder as the user knows it: its Windows path when it lies on the machine's drives.
    static QString shownFolder(const QString &localFolder);
    // The key under which a cause is told once: a full or read-only disk is one cause for all of
    // its folders (the volume that holds the folder), a folder that may not be written is its
    // own.
    static QString causeKey(Cause cause, const QString &localFolder);

    // A change refused before it began: nothing was changed.
    static UnsavedRecordText refused(const QString &localFolder, const Words &record, Cause cause);
    static UnsavedRecordText refused(const QString &localFolder, const Words &record, bool diskFull)
    {
        return refused(localFolder, record, causeOf(diskFull));
    }
    // A change stopped between two of its steps: what it made so far stays, and stays undoable
    // (with undo, when given, once the cause is mended).
    static UnsavedRecordText stopped(const QString &localFolder, const Words &record, Cause cause, const Words &undo);
    static UnsavedRecordText stopped(const QString &localFolder, const Words &record, bool diskFull, const Words &undo)
    {
        return stopped(localFolder, record, causeOf(diskFull), undo);
    }
};
