#pragma once

#include "platform/statefile/StateFileWriter.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QProcess;

// The game scan: a PowerShell script that lists the games of the common launchers, the running
// games and the Start-menu shortcuts to games, and the reading of what it prints.

// The script as it runs, without the preamble every PowerShell run gets.
QString gameScanScript();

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
// file another program could swap while it runs. Ends once: when PowerShell exits (also after
// the kill at the time-out) or cannot start.
class GameScanRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 45000;

    explicit GameScanRun(QObject *parent = nullptr);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void start();

signals:
    // Standard output as far as it is read (ScriptText.h), as UTF-8, trimmed; empty when
    // PowerShell could not start.
    void finished(const QString &output);

private:
    void finish(const QString &output);

    int m_timeoutMs = kTimeoutMs;
    QProcess *m_process = nullptr;
    bool m_handled = false;
};
