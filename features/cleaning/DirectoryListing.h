#pragma once

#include <QList>
#include <QString>

// One item of a folder: its name (no path) and its Windows attributes (platform/Files.h).
struct DirectoryItem
{
    QString name;
    quint32 attributes = 0;
};

// The items of one folder, one level deep, in the order the file system gives them; links are
// listed, never entered or resolved. A missing folder, a path that is not a folder and a folder
// that cannot be read all give an empty list with *opened false; an empty readable folder gives
// an empty list with *opened true.
QList<DirectoryItem> listDirectory(const QString &folder, bool *opened = nullptr);
