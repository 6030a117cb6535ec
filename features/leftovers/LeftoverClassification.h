#pragma once

#include <QRegularExpression>
#include <QString>

class LeftoverDisk;

// The two gates every leftover passes: its path must lie in one of the leftover places of its
// library (classifyLeftoverPath, from the text alone), and on disk it must still be what that
// place holds, with no link on the way (validateLeftoverPath).

// Accepts a path below libraryRoot/steamapps that is a leftover place's item and writes its kind
// ("shader", "workshop", "download", "folder"), app id and whether it is a single file. kind and
// appId may be null; the outputs are written only on acceptance.
bool classifyLeftoverPath(const QString &libraryRoot, const QString &path, QString *kind, quint32 *appId,
                          bool *isFile);
// Classifies again, then checks the disk: no link on the path, a folder leftover a folder, a file
// leftover a plain file.
bool validateLeftoverPath(const LeftoverDisk &disk, const QString &libraryRoot, const QString &path);

// Ids Steam uses for itself (the client, tools, redistributables) are never games.
bool isGameAppId(qint64 appId);
// A folder name under steamapps/common that may be an install folder.
bool isValidFolderName(const QString &name);
bool captureAppId(const QString &name, const QRegularExpression &pattern, quint32 *appId);
// state_<id>_<n>.patch: a patch state of an unfinished download.
bool matchStatePatchName(const QString &name, quint32 *appId);
// appworkshop_<id>.acf: a Workshop manifest.
bool matchAppWorkshopName(const QString &name, quint32 *appId);
