#pragma once

#include "platform/HResult.h"

#include <QString>

namespace platform {

// The shell's Recycle Bin of the user.
class RecycleBin
{
public:
    virtual ~RecycleBin() = default;

    // SHQueryRecycleBinW: the bytes and the items in the Recycle Bin of a volume root ("C:\"),
    // or of every volume for an empty root.
    virtual HResult query(const QString &root, qint64 *bytes, qint64 *items) = 0;
    // SHEmptyRecycleBinW without a window, a confirmation, a progress window or a sound, for a
    // volume root or, with an empty root, for every volume. A failure may leave part emptied.
    virtual HResult empty(const QString &root) = 0;
};

} // namespace platform
