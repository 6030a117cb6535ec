#pragma once

#include <QString>
#include <QVariantList>

// The disk health scan's script and the reading of its answer.

struct DiskHealthResult
{
    QVariantList disks; // one map per physical disk line, string values and detailsNeedAdmin
    QVariantList drives; // one map per "DRIVELETTER:" line
};

// Lists the physical disks with their health and reliability counters (falling back to the disk
// drives, then to the file-system drives) and every lettered drive's space.
QString diskHealthScript();
// The script's standard output as disk and drive entries. elevated: whether the program runs
// with administrator rights (a disk whose counters could not be read needs them only when it does
// not). A size that is not a whole number of bytes and a drive whose total or used space is not a
// number read "N/A": unknown, never a size of zero.
DiskHealthResult parseDiskHealthOutput(const QString &output, bool elevated);
