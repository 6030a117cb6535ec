#include "ToolScriptModel.h"

#include "platform/ScriptMembers.h"

#include <QRegularExpression>

namespace standin {

namespace {

// The lines of the block "$Name = [ordered]@{" up to its closing brace at the start of a line.
QString orderedBlock(const QString &script, const QString &variable)
{
    const QRegularExpression start(QStringLiteral("^\\$%1\\s*=\\s*\\[ordered\\]@\\{\\s*$").arg(variable),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = start.match(script);
    if (!m.hasMatch())
        return {};
    const qsizetype from = m.capturedEnd();
    const QRegularExpression end(QStringLiteral("^\\}\\s*$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch e = end.match(script, from);
    return e.hasMatch() ? script.mid(from, e.capturedStart() - from) : QString();
}

} // namespace

bool ToolScriptModel::parse(const QString &script)
{
    static const QRegularExpression variable(QStringLiteral("^\\$(\\w+)\\s*=\\s*'(HK[^']*)'"), QRegularExpression::MultilineOption);
    for (auto it = variable.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        paths.append({m.captured(1), m.captured(2)});
    }

    static const QRegularExpression entry(
        QStringLiteral("^\\s*(\\w+)\\s*=\\s*@\\{\\s*Path\\s*=\\s*\\$(\\w+)\\s*;\\s*Name\\s*=\\s*'([^']*)'\\s*(?:;\\s*Token\\s*=\\s*'([^']*)'\\s*)?\\}\\s*$"),
        QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(orderedBlock(script, QStringLiteral("TweakMap"))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString path = pathVariable(m.captured(2));
        if (path.isEmpty())
            return false;
        targets.append({m.captured(1), path, m.captured(3), m.captured(4)});
    }

    static const QRegularExpression group(
        QStringLiteral("^\\s*(\\w+)\\s*=\\s*@\\{\\s*Ids\\s*=\\s*@\\(([^)]*)\\)\\s*;\\s*State\\s*=\\s*\\$(true|false)\\s*\\}\\s*$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto it = group.globalMatch(orderedBlock(script, QStringLiteral("UndoGroups"))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        UndoGroup g{m.captured(1), {}, m.captured(3) == QLatin1String("true")};
        for (auto id = quoted.globalMatch(m.captured(2)); id.hasNext();)
            g.ids << id.next().captured(1);
        undoGroups.append(g);
    }

    static const QRegularExpression root(QStringLiteral("^\\$stateRoot\\s*=\\s*Join-Path\\s+\\$env:APPDATA\\s+'([^']+)'"),
                                         QRegularExpression::MultilineOption);
    stateFolder = root.match(script).captured(1);
    static const QRegularExpression limit(QStringLiteral("^\\$BackupLimit\\s*=\\s*(\\d+)\\s*$"), QRegularExpression::MultilineOption);
    backupLimit = limit.match(script).captured(1).toLongLong();
    valueBackupMembers = platform::scriptJsonMembers(script, QStringLiteral("ValueBackupMembers"));
    tokenBackupMembers = platform::scriptJsonMembers(script, QStringLiteral("TokenBackupMembers"));
    return !targets.isEmpty() && !undoGroups.isEmpty() && !stateFolder.isEmpty() && backupLimit > 0 && !valueBackupMembers.isEmpty()
        && !tokenBackupMembers.isEmpty();
}

const ToolTarget *ToolScriptModel::target(const QString &id) const
{
    for (const ToolTarget &t : targets) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

const UndoGroup *ToolScriptModel::undoGroup(const QString &action) const
{
    for (const UndoGroup &g : undoGroups) {
        if (g.action == action)
            return &g;
    }
    return nullptr;
}

QString ToolScriptModel::pathVariable(const QString &name) const
{
    for (const auto &[variable, path] : paths) {
        if (variable.compare(name, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

} // namespace standin
