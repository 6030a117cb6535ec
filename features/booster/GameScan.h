#pragma once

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
// The script as it runs, without the preamble every PowerShell run gets: $steamLibraries set to
// the libraries, then the shipped script.
QString gameScanCommand(const QStringList &steamLibraries);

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

// One run of the scan script, handed to PowerShell as text (-Command), never through a script
// file another program could swap while it runs. Steam's library files are read on the thread
// pool first. Ends once: when PowerShell exits (also after the kill at the time-out) or cannot
// start.
class GameScanRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 45000;

    explicit GameScanRun(QObject *parent = nullptr);
    ~GameScanRun() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void start();

signals:
    // Standard output as far as it is read (ScriptText.h), as UTF-8, trimmed; empty when
    // PowerShell could not start.
    void finished(const QString &output);

private:
    void startScript(const QStringList &steamLibraries);
    void finish(const QString &output);

    int m_timeoutMs = kTimeoutMs;
    QFutureWatcher<QStringList> *m_libraries = nullptr;
    QProcess *m_process = nullptr;
    bool m_handled = false;
};
