#pragma once

#include "platform/statefile/StateFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the stand-in takes from the Windows tools' script itself, so that its answers follow the
// shipped text: the registry paths of its path variables, the undo whitelist ($TweakMap) and the
// undo actions ($UndoGroups).
namespace standin {

struct ToolTarget
{
    QString id;
    QString path; // "HKCU:\…", as the path variable holds it
    QString name;
    QString token; // empty unless the value is a token text
};

struct UndoGroup
{
    QString action;
    QStringList ids;
    bool withState = false;
};

struct ToolScriptModel
{
    QList<ToolTarget> targets;
    QList<UndoGroup> undoGroups;
    // The backup folder below APPDATA ("Pacefire\WindowsTools").
    QString stateFolder;
    // The size above which a backup file is damaged ($BackupLimit).
    qint64 backupLimit = 0;
    // What an undo reads of a backup ($ValueBackupMembers, $TokenBackupMembers), without which it
    // is damaged.
    StateFile::JsonMembers valueBackupMembers;
    StateFile::JsonMembers tokenBackupMembers;

    // Reads the model from the script; false when a part the stand-in needs is missing.
    bool parse(const QString &script);
    const ToolTarget *target(const QString &id) const;
    const UndoGroup *undoGroup(const QString &action) const;
    // The registry path a path variable holds ("Advanced" → "HKCU:\…\Advanced"); empty for none.
    QString pathVariable(const QString &name) const;

    QList<QPair<QString, QString>> paths;
};

} // namespace standin
