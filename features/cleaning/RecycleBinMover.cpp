#include "features/cleaning/RecycleBinMover.h"

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/Win32Error.h"

RecycleMove moveItemToRecycleBin(const QString &path, QString *placeInBin, long *error)
{
    QString place;
    // A shell that answers success without a place has not kept the item where the user can
    // take it back.
    const long moved = platform::shell().moveToRecycleBin(path, &place);
    if (error)
        *error = moved;
    if (moved == platform::win32::Success && !place.isEmpty()) {
        if (placeInBin)
            *placeInBin = place;
        return RecycleMove::Recycled;
    }
    // Gone only when the file system says so; an item it cannot tell about is not counted as
    // freed.
    quint32 attributes = 0;
    const long found = platform::files().attributes(path, &attributes);
    if (found == platform::win32::FileNotFound || found == platform::win32::PathNotFound)
        return RecycleMove::Deleted;
    if (platform::win32::isDiskFullError(moved))
        return RecycleMove::NoRoom;
    if (platform::win32::isInUseError(moved))
        return RecycleMove::InUse;
    if (platform::win32::isAccessError(moved))
        return RecycleMove::Denied;
    return RecycleMove::Stayed;
}

bool sendToRecycleBin(const QString &path, QString *placeInBin)
{
    return moveItemToRecycleBin(path, placeInBin) == RecycleMove::Recycled;
}
