#include "features/cleaning/RecycleBinMover.h"

#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/Win32Error.h"

bool sendToRecycleBin(const QString &path, QString *placeInBin)
{
    QString place;
    if (platform::shell().moveToRecycleBin(path, &place) != platform::win32::Success)
        return false;
    if (placeInBin)
        *placeInBin = place;
    return true;
}
