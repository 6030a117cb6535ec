#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// Steam's library folders: the Steam root and every library that libraryfolders.vdf lists, with
// the app ids Steam records for each. Paths are Windows paths ('/' separators); files are read
// on the machine's drives.

struct SteamLibrary
{
    QString path;
    QSet<quint32> appIds;
    bool hasAppList = false;
};

// The largest Steam text file read (libraryfolders.vdf, a manifest): 4 MiB.
constexpr qint64 steamTextFileLimit = 4194304;

// Bytes of a Steam text file as text: UTF-8 with invalid sequences as U+FFFD, one leading
// byte-order mark removed.
QString decodeSteamText(const QByteArray &bytes);
// Reads a file of at most 4 MiB (a Windows path, or a local one) and decodes it. False when it
// cannot be opened or is larger.
bool readSmallTextFile(const QString &path, QString &out);

// Fills libraries (cleared first): the Steam root first, then the libraries of
// steamapps/libraryfolders.vdf and of config/libraryfolders.vdf, each once by pathKey. False only
// when the first file exists but cannot be used; libraries is valid either way.
bool readSteamLibraries(const QString &steamRoot, QList<SteamLibrary> &libraries);

// "SteamPath" of the current user's Steam key, backslashes turned into '/'; empty when Steam is
// not registered or the value is no text.
QString readSteamPath();

// Whether a file or folder exists at a Windows path on the machine's drives.
bool steamPathExists(const QString &path);
// Whether a Windows path names a folder on the machine's drives (links followed).
bool steamPathIsDirectory(const QString &path);
