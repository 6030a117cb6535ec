#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// The six small repair actions: each one short PowerShell script, one result row
// ({name, status, message, backup for the registry policies}).

constexpr int kRepairActionTimeoutMs = 180000;

// The row name of an action ("network" → "Sieć i DNS"); empty for a name outside the table
// (compared exactly).
QString repairActionName(const QString &action);
// The action's script; the registry policies' backup folder goes in as a single-quoted literal.
// Empty for an unknown action.
QString repairActionScript(const QString &action, const QString &backupFolder);
// A backup folder for the registry policies that no earlier backup uses: "repair-backup/" below
// appData, named after the local time to the second, with "-2", "-3"… when that name is taken.
// Created here, so that a second repair within the same second cannot take it too. Native
// separators; empty when no folder could be made.
QString createRepairBackupFolder(const QString &appData, const QDateTime &localNow);
// The row of a finished action: "ok" when standard error holds nothing but blanks (the scripts
// print every failure there, native tools' exit codes included), else "warning" with the first
// 300 characters of it; the backup folder only with "ok".
QVariantMap repairActionRow(const QString &action, const QString &errorText, const QString &backupFolder);
