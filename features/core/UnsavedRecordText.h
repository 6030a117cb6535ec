#pragma once

#include <QString>

// What the user is told when a record that must be on disk before a change (or before the next
// step of one) could not be written: the change does not begin, or goes no further. A full disk
// is said as such, naming the disk by the folder the record belongs in, as the user knows it, and
// freeing space is what mends it; it is never told as damage. Bilingual, for the language rule
// of the notifications.
struct UnsavedRecordText
{
    QString polish;
    QString english;

    // The record as the user knows it, in both languages: the object of "could not save"
    // ("zapisu przebiegu optymalizacji", "optimization journal").
    struct Words
    {
        QString polish;
        QString english;
    };

    // The folder as the user knows it: its Windows path when it lies on the machine's drives.
    static QString shownFolder(const QString &localFolder);
    // A change refused before it began: nothing was changed.
    static UnsavedRecordText refused(const QString &localFolder, const Words &record, bool diskFull);
    // A change stopped between two of its steps: what it made so far stays, and stays undoable
    // (with undo, when given, once space is freed).
    static UnsavedRecordText stopped(const QString &localFolder, const Words &record, bool diskFull, const Words &undo);
};
