#pragma once

#include "features/booster/BoosterNotice.h"
#include "features/booster/GameProfileTransfer.h"

#include <QHash>
#include <QString>
#include <QVariantList>

// The changes the user makes to the game profiles from the booster page: a game's boost mode,
// and a game made ready to boost. The list is the booster's; the glue saves it and emits
// gameProfilesChanged when these say it changed.

// Sets the mode of the first profile named exactly `game`, or appends {name, profile, detected:
// false} with exe, exePath and installPath of the first scanned game of that name (letter case
// ignored) whose executable is a game. False, changing nothing, for a blank name or a text that
// is no boost mode.
bool setGameProfileMode(QVariantList &profiles, const QVariantList &scannedGames, const QString &game, const QString &mode,
                        const GameProfileRules &rules);

struct GameExecutable
{
    QString exe; // file name
    QString exePath; // may be empty
};
// The executable of a game by its name (letter case ignored): from the profiles, else the
// scanned games (entries whose exe is a bare .exe name of a game), else the known-games table
// (key + ".exe", no path). Empty exe when none knows it.
GameExecutable resolveGameExecutable(const QString &name, const QVariantList &profiles, const QVariantList &scannedGames,
                                     const QHash<QString, QString> &knownGames, const GameProfileRules &rules);
// Gives the game's profile (letter case ignored) the executable, and the mode "fps" unless it
// holds a boost mode; a game without a profile gets {name, exe, exePath, profile: "fps",
// detected: false}.
void prepareOptimizedGameProfile(QVariantList &profiles, const QString &name, const GameExecutable &executable,
                                 const GameProfileRules &rules);
// The process name to look for: the executable's name without its last extension, lower case.
QString gameProcessName(const QString &exe);

// "The .exe of "%1" is unknown…" (warning) and "The booster is waiting for %1…" (success).
BoosterNotice unknownGameExecutableNotice(const QString &name);
BoosterNotice waitingForGameNotice(const QString &name);
