#pragma once

#include <QString>

// Whether files of a volume go to its Recycle Bin, and how much it can still take.
struct RecycleBinPolicy
{
    bool allowed = true; // false when a policy or the volume's own setting deletes instead
    qint64 freeBytes = -1; // -1 when it cannot be determined
    bool diskFull = false; // the volume has no room left for the bin's record of a file
};

// The policy for the volume that holds path: the "NoRecycleFiles" policy of the user and of the
// machine, the volume's "NukeOnDelete" and "MaxCapacity" (megabytes), else 5 % of the volume,
// less what its Recycle Bin already holds, and whether the volume itself is full. Unreadable
// values count as their defaults.
RecycleBinPolicy recycleBinPolicy(const QString &path);
