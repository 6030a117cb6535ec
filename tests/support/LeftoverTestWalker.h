#pragma once

#include "features/leftovers/LeftoverTools.h"

#include <QSet>
#include <QString>

// A measuring and deleting walk over the machine's files for tests: links are counted, never
// followed; files whose name is in locked stay and count as locked.
struct LeftoverTestWalker
{
    SteamLeftovers::TreeStats operator()(const QString &root, bool deleteFiles, const std::atomic<bool> *cancel) const;

    QSet<QString> locked;
};
