#pragma once

#include <QLibrary>
#include <QString>

#include <memory>

namespace platform {

// Libraries loaded at run time (LoadLibraryW, LoadLibraryExW).
class NativeLibraries
{
public:
    virtual ~NativeLibraries() = default;

    // Loads a library. A bare file name is looked for as Windows' default search does (the
    // system folder, then the Windows folder); a full Windows path is loaded as it stands, and
    // with withOwnFolder its own folder takes part in resolving its dependencies
    // (LOAD_WITH_ALTERED_SEARCH_PATH). Null with the Win32 error in *error when it fails (126 for
    // a library that is not there).
    virtual std::unique_ptr<QLibrary> load(const QString &nameOrPath, bool withOwnFolder, long *error) = 0;
};

} // namespace platform
