#pragma once

#include <QString>

// The one way the cleaning and game-leftovers code sends a file or folder to the Recycle Bin.
// True only when the item is really inside the Recycle Bin afterwards (its place there in
// *placeInBin). On false the item has not reached the bin: it is where it was, or, when the shell
// deleted it instead, gone for good.
bool sendToRecycleBin(const QString &path, QString *placeInBin = nullptr);
