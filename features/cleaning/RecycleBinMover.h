#pragma once

#include <QString>

// What became of an item sent to the Recycle Bin.
enum class RecycleMove {
    Recycled, // it is inside the Recycle Bin, where the user can take it back
    Stayed, // it is still in its place (a shell that failed part way may have removed some of it)
    NoRoom, // it is still in its place: its disk has no room for the bin's record of it
    Deleted, // the shell removed it without keeping it in the bin: it is gone for good
};

// The one way the cleaning and game-leftovers code sends a file or folder to the Recycle Bin.
// Recycled only when the item is really inside the Recycle Bin afterwards (its place there in
// *placeInBin). A shell that answers success without a place, or fails after removing the item,
// has deleted it: callers count its space as freed and tell the user it is not in the bin.
RecycleMove moveItemToRecycleBin(const QString &path, QString *placeInBin = nullptr);
// Whether the item reached the Recycle Bin (moveItemToRecycleBin gave Recycled).
bool sendToRecycleBin(const QString &path, QString *placeInBin = nullptr);
