#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>

// The game profiles as a JSON file: the import of such a text into the profile list, and the
// export the user finds on the Desktop.

struct GameProfileRules
{
    // A boost-mode key ("fps"…), compared exactly.
    std::function<bool(const QString &)> isBoostMode;
    // A launcher, shell or system process, which is never a game.
    std::function<bool(const QString &)> isNeverGame;
};

struct GameProfileImport
{
    enum class Refusal {
        None,
        TooLarge, // more than 1,048,576 bytes of UTF-8
        NotArray, // not JSON, or not an array
        TooMany, // more than 200 elements
    };
    Refusal refusal = Refusal::None;
    // The whole list after the import: the profiles there were, then the new ones. Unchanged on a
    // refusal; nothing of a refused text is taken.
    QVariantList profiles;
    int added = 0;
};

// Adds each valid element with a name not yet in the list (letter case ignored) as {name, exe,
// exePath, profile}. An element is skipped when it is no object, its name (without control
// characters, trimmed) is empty or longer than 120 characters, its exe is longer than 260
// characters, is no bare file name ending in ".exe" or is never a game, its exePath is longer
// than 32,767 characters or its profile is no boost mode. An exePath that names another file or a
// network location becomes empty: the program must never reach out to a share for a game it was
// handed.
GameProfileImport importGameProfiles(const QString &json, const QVariantList &existing, const GameProfileRules &rules);
// The refusal's text in Polish and English (for lastError).
QString gameProfileImportRefusal(GameProfileImport::Refusal refusal, bool english);

// A bare executable file name: no folder, no character Windows forbids in a name, ending in
// ".exe" in any letter case.
bool isExecutableFileName(const QString &name);
// The part of a path after its last separator ("\\" or "/").
QString fileNameOfPath(const QString &path);

// Whether the path reaches over the network ("\\server\share\…", "//server/…").
bool isNetworkPath(const QString &path);

// The profiles as the import reads them back: an array of {exe, exePath, name, profile}, each text
// (absent keys give empty text), indented by four spaces.
QByteArray gameProfilesJson(const QVariantList &profiles);

// Where the export goes: the Desktop when the system names one that exists, else Documents, else
// the application-data folder.
QString gameProfilesExportFolder();
// Writes the export as "Pacefire_GameProfiles_<yyyyMMdd_HHmmss>.json" in the folder (made when
// missing), replacing a file of that name only once the whole text is on disk. The file's path,
// or empty when it could not be written.
QString writeGameProfilesExport(const QString &folder, const QDateTime &localTime, const QByteArray &json);
