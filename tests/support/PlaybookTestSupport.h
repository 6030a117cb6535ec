#pragma once

#include "playbook/PlaybookAction.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Helpers of the playbook tests.
namespace PlaybookTestSupport {

// One line per action that shows what it changes: its snapshot key, then "=" and the data as
// text with its kind for a registry value, the command for a command, the start type for a
// service, "enable"/"disable" for a task.
QString describe(const PlaybookAction &action);
QStringList describe(const QList<PlaybookAction> &actions);

// "key=value" pairs as an item's key map.
QHash<QString, QString> keyMap(const QStringList &pairs);

// The QString message call throws; empty when it throws none.
QString thrownBy(const std::function<void()> &call);

// Writes a file (and its folders) below root; false when it cannot.
bool writeFile(const QString &root, const QString &relativePath, const QByteArray &content);

} // namespace PlaybookTestSupport
