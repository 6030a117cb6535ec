#pragma once

#include <QJsonDocument>
#include <QString>

// Small JSON files (exports, the restore-frequency journal): written whole through a temporary
// file that replaces the old one only when everything was written, so a reader sees the old file
// or the new one, never a torn one. The program's own state files go through StateFile.

// False when the file could not be written or put in place; the previous file is then intact.
bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format = QJsonDocument::Indented);
