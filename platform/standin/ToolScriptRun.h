#pragma once

#include "ToolScriptModel.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace platform::sim {
class SimMachine;
}

namespace standin {

// An action of the Windows tools' script ended early: Stop-Tool's code and detail, or "error"
// with the message of anything else that went wrong.
struct ToolStop
{
    QString code;
    QString detail;
};

// One run of the Windows tools' script on the simulated machine, as Windows PowerShell runs it:
// the same registry values, the same backup files in the same folder, the same one-line answer.
// What the script changes and may undo comes from the script's own text (ToolScriptModel).
class ToolScriptRun
{
public:
    ToolScriptRun(const ToolScriptModel &model, platform::sim::SimMachine &machine);

    // The standard output of the action (one line, or nothing for "test") and its exit code.
    QByteArray run(const QString &action, int *exitCode);

private:
    // A registry value as the .NET registry classes give it: data as ConvertTo-Json writes it and
    // the kind's .NET name.
    struct RegState
    {
        bool keyExists = false;
        bool present = false;
        QJsonValue data;
        QString kind;
    };

    // Registry, below HKEY_CURRENT_USER for every change.
    static QString subKeyOf(const QString &path);
    bool keyExists(const QString &path);
    RegState regState(const QString &path, const QString &name);
    QJsonValue regValue(const QString &path, const QString &name);
    void setRegValue(const QString &path, const QString &name, const QJsonValue &data, const QString &kind);
    void deleteRegValue(const QString &path, const QString &name);
    bool keyEmpty(const QString &path);
    QString createdRoot(const QString &path);
    void removeCreatedKeys(const QJsonObject &backup, const QString &path);
    bool valueIs(const QString &path, const QString &name, qint64 expected);
    int build();
    void assertBuild(int minimum);

    // Backups, changes and undo.
    QString backupFolder() const;
    QString backupPath(const QString &id) const;
    QJsonArray backupIds() const;
    // The backup's object; empty when it is damaged (a folder, larger than $BackupLimit, not one
    // JSON object): it stays as it is, and the undo reports it rather than guessing.
    std::optional<QJsonObject> readableBackup(const QString &file) const;
    void saveBackup(const QString &file, const QList<QPair<QString, QJsonValue>> &fields) const;
    bool backupStale(const QString &file, const ToolTarget &target, const RegState &now) const;
    bool tokenBackupStale(const QString &file, const ToolTarget &target, const RegState &now, const std::optional<QString> &token) const;
    bool setTweak(const QString &id, const QJsonValue &value, const QString &kind);
    bool setTokenTweak(const QString &id, const QString &tokenValue);
    QJsonObject readBackup(const ToolTarget &target);
    void undoTweak(const ToolTarget &target);
    void undoTokenTweak(const ToolTarget &target);
    QJsonObject invokeUndo(const QStringList &ids, const QString &actionName, bool withState);
    QJsonObject undoAll();

    // Actions.
    QJsonObject toolsState();
    QJsonObject result(const QString &actionName, bool changed, bool withState);
    std::optional<QString> oneDriveExe(bool trustedOnly);
    bool startupDisabled();
    bool processRuns(const QString &name);
    QJsonObject scan();
    QJsonObject driverCheck();
    QJsonObject components();
    QJsonObject oneDriveOff();
    QJsonObject appRemoval(const QString &actionName);
    QJsonObject gameModeOn();
    QJsonObject bgRecordOff();
    QJsonObject dispatch(const QString &action);

    QByteArray answerLine(QJsonObject result) const;

    const ToolScriptModel &m_model;
    platform::sim::SimMachine &m_machine;
};

} // namespace standin
