#include "features/cleaning/RecycleBinMover.h"

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/Win32Error.h"

RecycleMove moveItemToRecycleBin(const QString &path, QString *placeInBin)
{
    QString place;
    // A shell that answers success without a place has not kept the item where the user can
    // take it back.
    const long moved = platform::shell().moveToRecycleBin(path, &place);
    if (moved == platform::win32::Success && !place.isEmpty()) {
        if (placeInBin)
            *placeInBin = place;
        return RecycleMove::Recycled;
    }
    // Gone only when the file system says so; an item it cannot tell about is not counted as
    // freed.
    quint32 attributes = 0;
    const long error = platform::files().attributes(path, &attributes);
    if (error == platform::win32::FileNotFound || error == platform::win32::PathNotFound)
        return RecycleMove::Deleted;
    const bool noRoom = moved == platform::win32::DiskFull || moved == platform::win32::HandleDiskFull
        || moved == platform::win32::DiskQuotaExceeded;
    return noRoom ? RecycleMove::NoRoom : RecycleMove::Stayed;
}

bool sendToRecycleBin(const QString &path, QString *placeInBin)
{
    return moveItemToRecycleBin(path, placeInBin) == RecycleMove::Recycled;
}
