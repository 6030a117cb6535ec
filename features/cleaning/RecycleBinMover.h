#pragma once

#include <QString>

// What became of an item sent to the Recycle Bin.
enum class RecycleMove {
    Recycled, // it is inside the Recycle Bin, where the user can take it back
    InUse, // it is still in its place: another program holds it
    Denied, // it is still in its place: this user may not move it, or the bin may not take it
    NoRoom, // it is still in its place: its disk has no room for the move (the bin's folders, its
            // record of the item, or the move itself)
    Stayed, // it is still in its place for another cause, which the shell's code says (a shell
            // that failed part way may have removed some of it)
    Deleted, // the shell removed it without keeping it in the bin: it is gone for good
};

// The one way the cleaning and game-leftovers code sends a file or folder to the Recycle Bin.
// Recycled only when the item is really inside the Recycle Bin afterwards (its place there in
// *placeInBin). A shell that answers success without a place, or fails after removing the item,
// has deleted it: callers count its space as freed and tell the user it is not in the bin. An
// item that stays is told for the shell's cause, its code in *error.
RecycleMove moveItemToRecycleBin(const QString &path, QString *placeInBin = nullptr, long *error = nullptr);
// Whether the item reached the Recycle Bin (moveItemToRecycleBin gave Recycled).
bool sendToRecycleBin(const QString &path, QString *placeInBin = nullptr);
