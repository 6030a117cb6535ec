#pragma once

#include <QString>

#include <string>

// Windows paths ("C:\Windows", "c:/users/x", "\\server\share") are text the program reads from
// the registry, documents and scripts. They pass through here, never through QDir, which takes
// "C:/x" for a relative path outside Windows.
namespace platform::WinPath {

// "C:\x", "C:/x" and "\\server\share\x" are absolute; "C:x", "\x" and "x" are not.
bool isAbsolute(const QString &path);
bool isUnc(const QString &path);
// The upper-case drive letter, or a null QChar when the path names none.
QChar driveLetter(const QString &path);
// Backslashes only, runs of separators collapsed (not the UNC prefix), drive letter upper case,
// no trailing separator except after "C:".
QString normalise(const QString &path);
QString join(const QString &base, const QString &relative);
QString fileName(const QString &path);
QString parent(const QString &path);
// Letter case is ignored, as on Windows.
bool equals(const QString &a, const QString &b);
bool startsWith(const QString &path, const QString &folder);
// A path as Windows' full-path names spell it (GetFullPathNameW, a listing's full names): backslashes,
// runs of separators collapsed as Windows reads them (the two of a network path's start stay),
// "." and ".." resolved, letter case as given, no trailing separator but a drive root's. A path
// that carries the long-path prefix passes unchanged.
QString fullPath(const QString &path);
// The form of a path for the wide Win32 file functions: its full path (above), and from 248
// characters on the long-path prefix ("\\?\", or "\\?\UNC\" for a network path); shorter
// paths, and paths that already carry the prefix, pass unchanged.
std::wstring toLongPath(const QString &path);

// The local file or folder that stands for a Windows path on the installed machine. Existing
// components are matched without regard to letter case, as Windows does; the rest keep the
// case given. A path that is not a Windows absolute path is returned unchanged.
QString toLocal(const QString &windowsPath);
// The Windows path of a local path inside the machine's drives; empty for a path outside them.
QString toWindows(const QString &localPath);
// A local path as the user knows it and as Windows programs take it: its Windows path on the
// machine's drives, else the path itself in the platform's own form.
QString shown(const QString &localPath);

} // namespace platform::WinPath
