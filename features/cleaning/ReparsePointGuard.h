#pragma once

#include <QString>

// Whether a path can be trusted to lead where its text says: it exists, and neither it nor any
// folder above it, up to the root of its volume, is a junction, symbolic link, mount point or
// other reparse point.
enum class ReparseCheck {
    Clear = 0,
    Missing = 1, // the path itself does not exist
    Crossed = 2, // the path or a folder above it is a reparse point
    Unreadable = 3, // the attributes of the path, or of a folder above it, cannot be read
};

// `isDirectory` (required) is written only when the path's own attributes could be read: for
// Clear, Crossed and an Unreadable caused by a folder above it. It only reads; callers that act
// on the answer later protect themselves against changes in between.
ReparseCheck pathCrossesReparsePoint(const QString &path, bool *isDirectory);
