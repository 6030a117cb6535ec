#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The contract between the Windows-tools service and its embedded script: which actions may be
// asked for, how a process is started for one, and how its one-line JSON answer becomes the
// service's status, detail rows and inventory.

// The 22 actions the service sends, compared case-sensitively.
const QStringList &toolActions();
bool isToolAction(const QString &action);
// "scan" and "driverCheck": they only read, need no confirmation and may be killed.
bool isReadOnlyToolAction(const QString &action);

// The one line of PowerShell that defines $Action, reads the script from standard input and runs
// it in its own scope.
QString toolScriptBootstrap(const QString &action);
// The script's bytes as the resource holds them, without a UTF-8 byte-order mark; empty with
// *ok false when the resource cannot be opened.
QByteArray toolScriptBytes(bool *ok);

// The answer: walking standard output from its last line up, the first line that starts with
// "{" once trimmed, parsed as JSON with every text in it cut (ScriptText.h); an empty object when
// there is none or it does not parse. Lines after it and everything before it (progress,
// serialised CLIXML blocks, warnings) are noise.
QJsonObject findScriptAnswer(const QByteArray &output);

// What the process left when it ended.
struct ScriptRun
{
    QString action;
    QByteArray output;
    QByteArray errorOutput;
    bool startFailed = false;
    QString startError; // the process library's text when the start failed
    bool timedOut = false; // the watchdog killed it
    bool outputCut = false; // it wrote more than the program reads, and was stopped there
};

// The status a finished run leaves, and the inventory after it (without the backup list, which
// the service reads from the folder itself).
struct ScriptOutcome
{
    QString code;
    QString detail;
    QString kind; // "ok", "info", "error"
    QVariantList items;
    QVariantMap inventory;
};

// Every text of the answer is kept to its first 600 characters (the script reports exception
// messages in its detail, which may be of any length, and the scan copies the machine's names).
// A run whose output was too long to read, without an answer in what was read, is
// "answerTooLarge".
ScriptOutcome interpretScriptRun(const ScriptRun &run, const QVariantMap &inventory);

// The detail of a run without an answer: the end of standard error, or of standard output when
// standard error is empty or only a serialised progress block; at most its last 600 bytes,
// trimmed.
QString scriptOutputTail(const QByteArray &output, const QByteArray &errorOutput);
