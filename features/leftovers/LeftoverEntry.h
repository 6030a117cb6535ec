#pragma once

#include <QString>

namespace SteamLeftovers {

// One leftover of an uninstalled Steam game. Its path (cleaned, '/' separators) is its identity
// for the UI; library is the library's path as the library list gives it.
struct Entry
{
    QString kind;
    QString path;
    QString library;
    quint32 appId = 0;
    QString folderName;
    QString name;
    QString nameSource;
    bool isFile = false;
    bool installedElsewhere = false;
    qint64 bytes = 0;
    qint32 files = 0;
    qint32 skippedItems = 0;
    qint32 failedItems = 0;
};

} // namespace SteamLeftovers
