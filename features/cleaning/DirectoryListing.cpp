#include "features/cleaning/DirectoryListing.h"

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

QList<DirectoryItem> listDirectory(const QString &folder, bool *opened)
{
    QList<platform::FileEntry> entries;
    const bool ok = platform::files().list(folder, &entries) == platform::win32::Success;
    if (opened)
        *opened = ok;
    QList<DirectoryItem> items;
    items.reserve(entries.size());
    for (const platform::FileEntry &entry : entries)
        items.append({entry.name, entry.attributes});
    return items;
}
