#pragma once

#include "platform/sim/SimStateFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::sim {

// A canned answer of a Windows program on the simulated machine: when `program` (its file name,
// "powershell.exe") is started with a command whose text matches the regular expression `match`,
// it waits `delayMs` (for ever when `hang`), then writes `output` and `errorOutput` and exits
// with `exitCode`. `oem` writes the output in the machine's OEM code page, as console programs
// do, instead of UTF-8. `repeat` writes them that many times before the exit: a program that
// prints a great deal and ends. `endless` writes them again and again and never exits: a program
// that prints without end.
struct CommandResponse
{
    QString program;
    QString match;
    int exitCode = 0;
    QString output;
    QString errorOutput;
    int delayMs = 0;
    bool hang = false;
    bool oem = false;
    int repeat = 1;
    bool endless = false;

    QJsonObject toJson() const;
    static CommandResponse fromJson(const QJsonObject &object);
};

// The table of canned answers, "commands.json" in the machine's folder; the first matching row
// answers. The stand-in consults it before its own knowledge of the programs.
class SimCommands
{
public:
    explicit SimCommands(const QString &path);

    std::optional<CommandResponse> find(const QString &program, const QString &commandText);
    void add(const CommandResponse &response);
    void clear();

private:
    SimStateFile m_file;
};

} // namespace platform::sim
