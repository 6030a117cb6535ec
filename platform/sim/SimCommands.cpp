#include "platform/sim/SimCommands.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace platform::sim {

QJsonObject CommandResponse::toJson() const
{
    return {
        {QStringLiteral("program"), program},
        {QStringLiteral("match"), match},
        {QStringLiteral("exitCode"), exitCode},
        {QStringLiteral("output"), output},
        {QStringLiteral("errorOutput"), errorOutput},
        {QStringLiteral("delayMs"), delayMs},
        {QStringLiteral("hang"), hang},
        {QStringLiteral("oem"), oem},
        {QStringLiteral("repeat"), repeat},
        {QStringLiteral("endless"), endless},
    };
}

CommandResponse CommandResponse::fromJson(const QJsonObject &o)
{
    CommandResponse r;
    r.program = o.value(QStringLiteral("program")).toString();
    r.match = o.value(QStringLiteral("match")).toString();
    r.exitCode = o.value(QStringLiteral("exitCode")).toInt();
    r.output = o.value(QStringLiteral("output")).toString();
    r.errorOutput = o.value(QStringLiteral("errorOutput")).toString();
    r.delayMs = o.value(QStringLiteral("delayMs")).toInt();
    r.hang = o.value(QStringLiteral("hang")).toBool();
    r.oem = o.value(QStringLiteral("oem")).toBool();
    r.repeat = o.value(QStringLiteral("repeat")).toInt(1);
    r.endless = o.value(QStringLiteral("endless")).toBool();
    return r;
}

SimCommands::SimCommands(const QString &path)
    : m_file(path)
{
}

std::optional<CommandResponse> SimCommands::find(const QString &program, const QString &commandText)
{
    for (const QJsonValue &row : m_file.read().value(QStringLiteral("responses")).toArray()) {
        const CommandResponse r = CommandResponse::fromJson(row.toObject());
        if (r.program.compare(program, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpression pattern(r.match, QRegularExpression::DotMatchesEverythingOption);
        if (pattern.isValid() && pattern.match(commandText).hasMatch())
            return r;
    }
    return std::nullopt;
}

void SimCommands::add(const CommandResponse &response)
{
    m_file.update([&](QJsonObject &content) {
        QJsonArray rows = content.value(QStringLiteral("responses")).toArray();
        rows.append(response.toJson());
        content.insert(QStringLiteral("responses"), rows);
        return true;
    });
}

void SimCommands::clear()
{
    m_file.update([](QJsonObject &content) {
        content.insert(QStringLiteral("responses"), QJsonArray());
        return true;
    });
}

} // namespace platform::sim
