// powershell.exe running the game booster's power-plan script: a variable holding the plan's
// GUID, then powercfg commands, the first inside a test of whether the plan exists. Each powercfg
// command runs as powercfg.exe would; any other statement means the script is not this one.

#include "Invocation.h"
#include "PowerShellScript.h"

#include "platform/sim/SimMachine.h"

#include <QRegularExpression>

namespace standin {

namespace {

// The words of a powercfg command: blanks separate, single-quoted literals are one word, and the
// variable stands for its value. Empty when the statement is no powercfg command.
QStringList powercfgWords(const QString &statement, const QString &variable, const QString &value)
{
    QStringList words;
    qsizetype i = 0;
    while (i < statement.size()) {
        if (statement[i].isSpace()) {
            ++i;
            continue;
        }
        if (PowerShellScript::isSingleQuote(statement[i])) {
            QString literal;
            if (!PowerShellScript::readSingleQuoted(statement, &i, &literal))
                return {};
            words.append(literal);
            continue;
        }
        const qsizetype start = i;
        while (i < statement.size() && !statement[i].isSpace())
            ++i;
        const QString word = statement.mid(start, i - start);
        words.append(word == variable ? value : word);
    }
    if (words.isEmpty() || words.first().compare(QLatin1String("powercfg"), Qt::CaseInsensitive) != 0)
        return {};
    words.removeFirst();
    return words;
}

} // namespace

bool powerPlanScriptHandler(const Invocation &invocation, Reply &reply)
{
    QStringList statements = PowerShellScript::statements(invocation.commandText);
    if (!statements.isEmpty() && PowerShellScript::isPreamble(statements.first()))
        statements.removeFirst();
    QStringList values;
    if (statements.isEmpty() || !PowerShellScript::match(QStringLiteral("$g=%Q"), statements.first(), &values))
        return false;
    const QString plan = values.value(0);
    statements.removeFirst();

    static const QRegularExpression createIfMissing(QStringLiteral(
        "^if \\(-not \\(\\(powercfg /list \\| Out-String\\) -match \\$g\\)\\) \\{ powercfg /duplicatescheme (\\w+) \\$g \\| Out-Null \\}$"));
    QList<QStringList> commands;
    QList<bool> onlyIfMissing;
    for (const QString &statement : std::as_const(statements)) {
        const QRegularExpressionMatch m = createIfMissing.match(statement);
        if (m.hasMatch()) {
            commands.append({QStringLiteral("/duplicatescheme"), m.captured(1), plan});
            onlyIfMissing.append(true);
            continue;
        }
        const QStringList words = powercfgWords(statement, QStringLiteral("$g"), plan);
        if (words.isEmpty())
            return false;
        commands.append(words);
        onlyIfMissing.append(false);
    }
    if (commands.isEmpty())
        return false;

    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (onlyIfMissing.at(i)) {
            Reply list;
            runPowercfg({QStringLiteral("/list")}, *invocation.machine, list);
            if (QString::fromLocal8Bit(list.output).contains(QRegularExpression(plan, QRegularExpression::CaseInsensitiveOption)))
                continue;
            Reply discarded;
            runPowercfg(commands.at(i), *invocation.machine, discarded);
            continue;
        }
        Reply step;
        runPowercfg(commands.at(i), *invocation.machine, step);
        reply.output += step.output;
        reply.errorOutput += step.errorOutput;
        reply.exitCode = step.exitCode == 0 ? reply.exitCode : 1;
    }
    return true;
}

} // namespace standin
