#include "features/windowstools/ToolScript.h"

#include "features/core/ScriptText.h"

#include <QFile>
#include <QJsonArray>

const QStringList &toolActions()
{
    static const QStringList actions = {
        QStringLiteral("scan"), QStringLiteral("driverCheck"), QStringLiteral("components"), QStringLiteral("onedriveOff"),
        QStringLiteral("onedriveUndo"), QStringLiteral("classicMenu"), QStringLiteral("classicMenuUndo"),
        QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeftUndo"), QStringLiteral("extensions"),
        QStringLiteral("extensionsUndo"), QStringLiteral("xboxRemove"), QStringLiteral("gamebarRemove"),
        QStringLiteral("gamebarRemoveOnly"), QStringLiteral("gamebarHooksUndo"), QStringLiteral("gameModeOn"),
        QStringLiteral("gameModeUndo"), QStringLiteral("bgRecordOff"), QStringLiteral("bgRecordUndo"),
        QStringLiteral("windowedOn"), QStringLiteral("windowedUndo"), QStringLiteral("undoAll"),
    };
    return actions;
}

bool isToolAction(const QString &action)
{
    return toolActions().contains(action, Qt::CaseSensitive);
}

bool isReadOnlyToolAction(const QString &action)
{
    return action == QLatin1String("scan") || action == QLatin1String("driverCheck");
}

QString toolScriptBootstrap(const QString &action)
{
    // The action is one of the whitelisted names, so it needs no quoting of its own.
    return QStringLiteral("$ProgressPreference='SilentlyContinue';$Action='%1';$m=[IO.MemoryStream]::new();"
                          "[Console]::OpenStandardInput().CopyTo($m);. ([ScriptBlock]::Create([Text.Encoding]::UTF8.GetString($m.ToArray())))")
        .arg(action);
}

QByteArray toolScriptBytes(bool *ok)
{
    QFile file(QStringLiteral(":/tools/windows-tools.ps1"));
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

QJsonObject findScriptAnswer(const QByteArray &output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QByteArray line = it->trimmed();
        if (!line.startsWith('{'))
            continue;
        return parseScriptJson(line, {QStringLiteral("nvidiaAppPath")}).toObject();
    }
    return {};
}

namespace {

// The rows of an undo answer, each a map.
QVariantList answerRows(const QJsonArray &results)
{
    QVariantList rows;
    rows.reserve(results.size());
    for (const QJsonValue &result : results)
        rows.append(result.toObject().toVariantMap());
    return rows;
}

} // namespace

QString scriptOutputTail(const QByteArray &output, const QByteArray &errorOutput)
{
    constexpr qsizetype kTail = 600;
    const bool errorIsNoise = errorOutput.startsWith("#< CLIXML") || errorOutput.trimmed().isEmpty();
    QByteArray chosen = errorIsNoise ? output : errorOutput;
    if (chosen.size() > kTail)
        chosen = chosen.right(kTail);
    // A character cut at the start of the tail is left out rather than shown as a stray mark.
    qsizetype skip = 0;
    while (skip < chosen.size() && (quint8(chosen.at(skip)) & 0xC0) == 0x80)
        ++skip;
    return QString::fromUtf8(chosen.mid(skip)).trimmed();
}

ScriptOutcome interpretScriptRun(const ScriptRun &run, const QVariantMap &inventory)
{
    ScriptOutcome outcome;
    outcome.inventory = inventory;
    const QJsonObject answer = run.startFailed ? QJsonObject() : findScriptAnswer(run.output);
    if (!answer.contains(QLatin1String("code"))) {
        if (run.startFailed) {
            outcome.code = QStringLiteral("startFailed");
            outcome.detail = run.startError;
        } else if (run.outputCut && !run.timedOut) {
            // The tail of an answer too large to read is a piece of it, and says nothing.
            outcome.code = QStringLiteral("answerTooLarge");
        } else {
            outcome.code = run.timedOut ? QStringLiteral("timeout") : QStringLiteral("failed");
            outcome.detail = scriptOutputTail(run.output, run.errorOutput);
        }
        outcome.kind = QStringLiteral("error");
        return outcome;
    }
    const bool ok = answer.value(QLatin1String("ok")).toBool(false);
    outcome.code = answer.value(QLatin1String("code")).toVariant().toString();
    outcome.detail = answer.value(QLatin1String("detail")).toVariant().toString();
    outcome.kind = !ok ? QStringLiteral("error")
                       : answer.value(QLatin1String("changed")).toBool(true) ? QStringLiteral("ok") : QStringLiteral("info");
    outcome.items = answerRows(answer.value(QLatin1String("results")).toArray());
    if (run.action == QLatin1String("scan")) {
        QVariantMap scanned = answer.toVariantMap();
        for (const char *key : {"ok", "code", "changed", "detail"})
            scanned.remove(QLatin1String(key));
        for (const char *key : {"driverCheck", "driverUpdates"}) {
            if (inventory.contains(QLatin1String(key)))
                scanned.insert(QLatin1String(key), inventory.value(QLatin1String(key)));
        }
        outcome.inventory = scanned;
    } else if (run.action == QLatin1String("driverCheck")) {
        outcome.inventory.insert(QStringLiteral("driverCheck"), outcome.code);
        outcome.inventory.insert(QStringLiteral("driverUpdates"), answer.value(QLatin1String("updates")).toArray().toVariantList());
    }
    if (answer.contains(QLatin1String("state")))
        outcome.inventory.insert(QStringLiteral("state"), answer.value(QLatin1String("state")).toVariant());
    return outcome;
}
