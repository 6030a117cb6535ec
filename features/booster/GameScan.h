#pragma once

#include "features/booster/BoosterNotice.h"
#include "platform/statefile/StateFileWriter.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QProcess;

// The game scan: a PowerShell script that lists the games of the common launchers, the running
// games and the Start-menu shortcuts to games, and the reading of what it prints.

// The script as the program ships it.
QString gameScanScript();
// The Steam libraries the scan reads: Steam's folder (SteamPath of the current user's Steam key,
// else InstallPath of the machine's, 32-bit view first) and every library Steam's library files
// list, read as the game leftovers read them (KeyValues text, where "\\" is one backslash), each
// once; Windows paths with backslashes. Empty without Steam. Reads files: not for the GUI thread.
QStringList gameScanSteamLibraries();
// What the script reads from its standard input: the libraries as UTF-8 text, one a line. The
// list travels there rather than on PowerShell's command line, which Windows caps at 32,767
// characters whatever the number of libraries. A path holding a line break or another control
// character names no folder Windows allows, and is left out.
QByteArray gameScanInput(const QStringList &steamLibraries);

// The games of the script's output (an array, or one object): each {name, platform, coverColor,
// exe, exePath, installPath} as text (names cut to 600 characters, paths to Windows' longest:
// ScriptText.h), without entries whose name is empty or names an uninstaller, with "#2a2a2a"
// for a missing colour and without the executable of a launcher or system process. Empty when
// the output is empty, too long or not JSON: the list must then stay as it was.
std::optional<QVariantList> parseGameScanOutput(const QString &output, const std::function<bool(const QString &)> &isNeverGame);

// The games cache: {"games": [...]} as compact JSON, replacing the file only once it is whole.
// Written by the state writer's thread, so a scan's end never waits for the disk; the ticket
// tells when it is there.
StateFileWriter::Ticket writeGamesCache(const QString &path, const QVariantList &games);

// Why a scan gave no list of games.
enum class GameScanFailure {
    NotStarted, // PowerShell could not be started
    TimedOut, // stopped at the time-out before its answer was whole
    TooLarge, // stopped once it had printed more than the program reads
    NoAnswer, // it ended without printing anything
    Unreadable, // what it printed is no list of games
};
// What the user is told of a scan that gave no list: its cause, and that the games found before
// stay as they were.
BoosterNotice gameScanFailureNotice(GameScanFailure failure);

// One run of the scan script, handed to PowerShell as text (-Command), never through a script
// file another program could swap while it runs, with the Steam libraries on its standard input.
// Steam's library files are read on the thread pool first. Ends once: when PowerShell exits (also
// after the kill at the time-out) or cannot start.
class GameScanRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 45000;

    explicit GameScanRun(QObject *parent = nullptr);
    ~GameScanRun() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void start();
    // How the run failed (could not start, stopped at the time-out or for its output's size);
    // none for a run that ended by itself, whatever it printed.
    std::optional<GameScanFailure> failure() const { return m_failure; }

signals:
    // Standard output as far as it is read (ScriptText.h), as UTF-8, trimmed; empty when
    // PowerShell could not start or was stopped for printing too much. failure() tells why the
    // run itself failed, if it did.
    void finished(const QString &output);

private:
    void startScript(const QStringList &steamLibraries);
    void finish(const QString &output, std::optional<GameScanFailure> failure);

    int m_timeoutMs = kTimeoutMs;
    QFutureWatcher<QStringList> *m_libraries = nullptr;
    QProcess *m_process = nullptr;
    bool m_handled = false;
    bool m_timedOut = false;
    std::optional<GameScanFailure> m_failure;
};
