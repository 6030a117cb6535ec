#pragma once

#include "features/booster/ProcessList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

// Which running process is the game to boost. Pure functions: the glue takes the process
// snapshot, the foreground window's process and the creation times from the machine.

// Launchers, shells and system processes that are never taken for a game. The name is trimmed,
// reduced to its file name, lower-cased and loses a trailing ".exe" first.
bool isNeverGame(const QString &name);
// The game process the FiveM client starts ("fivem_gtaprocess", "fivem_b3095_gtaprocess"); the
// name is a snapshot name (lower case, no ".exe").
bool isFiveMGameProcess(const QString &name);
// The key of a game's executable in the known-games table: the lower-case file name without
// folders and without its last extension ("D:/Games/Minecraft.Windows.exe" gives
// "minecraft.windows"), the form of a snapshot's process name.
QString gameExecutableKey(const QString &exe);

// The well-known games, process-name key and display name, in their fixed order.
const QList<std::pair<QString, QString>> &builtInGames();

struct KnownGames
{
    // Process-name key → display name.
    QHash<QString, QString> table;
    // The keys that come only from the game scan: neither built in nor a profile's executable.
    QSet<QString> scanOnlyKeys;
};
// The known-games table: the built-in games, then the scanned games, then the game profiles
// (maps with "name" and "exe"), each later source naming an executable over an earlier one. Maps
// without a name or an executable key, or whose executable is never a game, add nothing.
KnownGames buildKnownGames(const QVariantList &scannedGames, const QVariantList &gameProfiles);

// One running process that is a known game.
struct GameCandidate
{
    quint32 pid = 0;
    QString name;
    // Recognised by the FiveM game-process pattern rather than by the table.
    bool viaFiveMPattern = false;

    bool operator==(const GameCandidate &) const = default;
};
// The known games among the processes, in snapshot order. While FiveM's game process runs, the
// FiveM launcher is no candidate, so that a session follows the game process.
QList<GameCandidate> findGameCandidates(const QList<ProcessEntry> &processes, const QHash<QString, QString> &table);

struct DetectedGame
{
    quint32 pid = 0; // 0: no game
    QString name;

    bool operator==(const DetectedGame &) const = default;
};
// The candidate to boost: the one that owns the foreground window; else the game already boosted
// (so a game keeps its session while another window is in front); else the one started last,
// the first of equal creation times, passing over those whose time cannot be read; else the
// first. creationTime is asked only when neither the foreground nor the boosted game decides.
DetectedGame chooseDetectedGame(const QList<GameCandidate> &candidates, quint32 foregroundPid, quint32 boostedPid,
                                const std::function<std::optional<quint64>(quint32 pid)> &creationTime);

// What a detection tick does with the boost session, in this order.
struct DetectionActions
{
    bool endSession = false; // the running session ends
    bool arm = false; // no game: the booster waits ("armed")
    bool tickSession = false; // the boosted game still runs: its policy tick and insight probe
    bool startSession = false; // a session starts for the chosen game

    bool operator==(const DetectionActions &) const = default;
};
DetectionActions detectionActions(bool boosterOn, quint32 chosenPid, quint32 sessionPid);

// The Windows Settings page the booster's shortcuts open: "gameMode", "captures", "startup" or
// "power" (exact names); empty for any other name, which opens nothing.
QString gamingSettingsUri(const QString &page);
