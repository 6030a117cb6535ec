#pragma once

#include <QString>

// Path text of Steam's libraries. Steam's files and the registry hold Windows paths ("D:\Games",
// "\\nas\games"); they are compared and cleaned here as Windows would, whatever the host: QDir
// alone takes "D:/Games" for a relative path outside Windows and strips the slash of "D:/".

// Backslashes turned into '/', runs of '/' collapsed, "." and ".." segments resolved, no trailing
// '/' except after a root ("D:/", "//server/share" keeps its leading pair). A ".." cannot climb
// above a root.
QString cleanSteamPath(const QString &path);
// "D:/x", "D:\x" and "\\server\share" are absolute; everything else ("x", "D:x", "/x") is
// relative: a Steam library is always on a drive or a share.
bool isRelativeSteamPath(const QString &path);
// The same path with backslashes, as Windows shows it.
QString nativeSteamPath(const QString &path);

// The key under which two paths are the same everywhere in game leftovers: trimmed, '/'
// separators, cleaned, lower case, no trailing '/' except after a drive root ("c:/").
QString pathKey(const QString &path);

// A Steam app id in canonical decimal form only: 1 to 10 ASCII digits, no leading zero, 1 to
// 4294967295. *out is written only on success.
bool parseAppId(const QString &text, quint32 *out = nullptr);

// The local file that stands for a Windows path on the machine's drives; empty for a path that is
// not absolute in the Windows sense, or when no machine is installed, so that nothing relative
// to the working folder or outside the machine is ever read.
QString localSteamPath(const QString &path);
