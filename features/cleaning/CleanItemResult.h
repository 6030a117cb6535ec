#pragma once

#include <QString>

// The outcome of cleaning one item, returned by value from its worker.
struct CleanItemResult
{
    double freedMb = 0.0; // deleted for good
    double trashedMb = 0.0; // moved to the Recycle Bin
    qint32 locked = 0; // files in use
    qint32 denied = 0; // no access
    qint32 links = 0; // links skipped
    qint32 tooBigForBin = 0; // files larger than the Recycle Bin's space left
    qint32 adminPart = 0; // locations that need administrator rights
    qint32 browserOpen = 0; // locations skipped because their browser runs
    qint32 noRoom = 0; // files not deleted or not moved to the Recycle Bin for want of room on their disk
    QString fullFolder; // the folder of the first of those (a local path)
    QString skipKind; // why the whole item was skipped ("rootLink", "noRecycleBin")
    QString detail; // a note shown with the item
    bool failed = false;
    bool cancelled = false;
};
