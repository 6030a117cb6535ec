#pragma once

#include "platform/statefile/StateFileWriter.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Small JSON files (exports, the restore-frequency journal): written whole through a temporary
// file that replaces the old one only when everything was written, so a reader sees the old file
// or the new one, never a torn one. The program's own state files go through StateFile.

// False when the file could not be written or put in place; the previous file is then intact,
// and *outcome (when given) says why.
bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format = QJsonDocument::Indented,
                   StateFileWriter::Outcome *outcome = nullptr);

// The elements of a JSON array as strings; an element that is not a string reads as an empty
// string, and anything but an array as an empty list.
QStringList jsonStringList(const QJsonValue &value);
