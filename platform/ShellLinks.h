#pragma once

#include <QString>

namespace platform {

// Shortcut files (.lnk) through the shell link object (IShellLinkW with IPersistFile and its
// property store). Paths are local paths; every call answers with an HRESULT: 0 on success,
// 0x80070002 for a file that does not exist, 0x80070005 for one that cannot be opened for
// writing, another failure code when the file is not a shortcut.
class ShellLinks
{
public:
    virtual ~ShellLinks() = default;

    // Loads an existing shortcut for reading and writing (IPersistFile::Load with
    // STGM_READWRITE), sets its application user model identifier (PKEY_AppUserModel_ID, a
    // VT_LPWSTR), commits the property store and saves the shortcut to the same path. Never
    // creates a shortcut.
    virtual long setAppUserModelId(const QString &linkPath, const QString &appUserModelId) = 0;
    // The application user model identifier a shortcut carries; empty when it has none.
    virtual long appUserModelId(const QString &linkPath, QString *appUserModelId) = 0;
    // Writes a new shortcut to a program (what an installer does).
    virtual long create(const QString &linkPath, const QString &targetPath) = 0;
    // The path the shortcut points at (IPersistFile::Load with STGM_READ, then
    // IShellLinkW::GetPath), as a Windows path; empty for a shortcut without a file target.
    virtual long target(const QString &linkPath, QString *targetPath) = 0;
};

} // namespace platform
