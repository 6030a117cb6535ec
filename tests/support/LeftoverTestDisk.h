#pragma once

#include "features/leftovers/LeftoverDisk.h"
#include "features/leftovers/LeftoverTools.h"
#include "tests/support/LeftoverTestWalker.h"

#include <QSet>

// The leftovers' file-system facilities over the machine's real files, for tests: a symbolic link
// stands for a junction (reparse point), attribute failures are injected by path.
class LeftoverTestDisk : public LeftoverDisk
{
public:
    QList<Item> list(const QString &folder, bool *opened = nullptr) const override;
    Guard guard(const QString &path, bool *isDirectory) const override;
    Attributes attributes(const QString &path, quint32 *attributes) const override;
    bool removeEmptyDirectory(const QString &path) const override;

    // pathKey of paths whose attributes cannot be read.
    QSet<QString> unreadable;
};

// Tools over the test disk and walker, with no registry names unless given.
SteamLeftovers::Tools leftoverTestTools(const LeftoverTestDisk &disk, const LeftoverTestWalker &walker = {});
