#include "features/cleaning/RecycleBinMover.h"

#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/Win32Error.h"

bool sendToRecycleBin(const QString &path, QString *placeInBin)
{
    QString place;
    // A shell that answers success without a place has not kept the item where the user can
    // take it back.
    if (platform::shell().moveToRecycleBin(path, &place) != platform::win32::Success || place.isEmpty())
        return false;
    if (placeInBin)
        *placeInBin = place;
    return true;
}
