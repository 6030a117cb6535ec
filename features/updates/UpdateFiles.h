#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the update's files live on this side of the installer.

// The private per-user folder that receives downloaded packages (the local application-data
// folder's Pacefire\Updates), created when missing and readable by its owner only; empty when
// it cannot be made or is not a plain folder (a link planted in its place).
QString updatePackageFolder();
// "Pacefire-<version>-update.zip" in folder.
QString updatePackagePath(const QString &folder, const QString &version);
// Deletes every package in that folder, when there is one: at start nothing downloads, and a
// package the installer was given is the program's to delete, not the elevated installer's.
void removeUpdatePackages();

// The log the installer leaves when an installation failed: in the folder Pacefire of the
// machine's program data, which only administrators can write, so the elevated installer never
// writes through a path the user controls. The program reads it and cannot delete it; the
// installer's next run replaces or removes it.
QString updateErrorLogPath();

// What the log tells of a failed installation: the version it tried, and which attempt it was,
// so that each failure is reported once. A log without its attempt line is told apart by its
// text's digest.
struct FailedInstall
{
    QString version;
    QString attempt;
};
FailedInstall parseUpdateErrorLog(const QByteArray &content);
// The log at path, read up to its first 64 KiB; nothing when there is none, or when its folder is
// not the administrators' own (isAdministratorsFolder), where the installer alone writes it.
std::optional<FailedInstall> readUpdateErrorLog(const QString &path);
