#pragma once

#include <QJsonDocument>
#include <QString>

#include <optional>

// Small JSON state files: written whole through a temporary file that replaces the old one only
// when everything was written, so a reader sees the old file or the new one, never a torn one.

// False when the file could not be written or put in place; the previous file is then intact.
bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format = QJsonDocument::Indented);
// The document of the file; empty when it cannot be opened or does not parse.
std::optional<QJsonDocument> readJsonFile(const QString &path);
