// powershell.exe: the System Restore scripts of the program (restore points made, listed and
// restored; System Protection turned on), acted out on the machine's System Restore. A script is
// recognised only when every statement is one this handler knows; string literals are read with
// PowerShell's rules, so a literal that ends early leaves statements it does not know.

#include "Invocation.h"
#include "PowerShellScript.h"

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimMachine.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace standin {

namespace {

using platform::sim::SimRestorePoints;
namespace ps = PowerShellScript;

struct ScriptRun
{
    explicit ScriptRun(platform::sim::SimMachine &m)
        : machine(m)
    {
    }

    platform::sim::SimMachine &machine;
    bool elevated = false;
    QDateTime start;
    std::optional<SimRestorePoints::Point> rp;
    QString systemDrive; // "$sys"
    QByteArray output;
    QByteArray errorOutput;

    void write(const QString &line) { output += line.toUtf8() + "\r\n"; }
    // A terminating error (the cmdlets run with -ErrorAction Stop): the script ends here.
    bool fail(const QString &cmdlet, const QString &message)
    {
        errorOutput += QStringLiteral("%1 : %2\r\n    + FullyQualifiedErrorId : %1\r\n").arg(cmdlet, message).toUtf8();
        return false;
    }
    QDateTime now() const { return platform::clock().currentDateTimeUtc(); }
};

// One recognised statement: false ends the script with a terminating error.
using Step = std::function<bool(ScriptRun &)>;

const QString kServiceDisabled = QStringLiteral(
    "The service cannot be started, either because it is disabled or because it has no enabled devices associated with it. "
    "(Exception from HRESULT: 0x80070422)");

const QString kNoRoom = QStringLiteral("There is not enough space on the disk. (Exception from HRESULT: 0x80070070)");

std::optional<platform::sim::Fault> restoreFault(ScriptRun &run, const char *op, const QString &target)
{
    return run.machine.faults().take(QStringLiteral("systemrestore"), QLatin1String(op), target);
}

// Makes a point as the creation cmdlet or the CIM method would; the CIM method reports a
// refusal in its return value instead of an error, so only the cmdlet fails the script.
bool createPoint(ScriptRun &run, const QString &description, int type, int eventType, bool cmdlet)
{
    const QString name = cmdlet ? QStringLiteral("Checkpoint-Computer") : QStringLiteral("Invoke-CimMethod");
    if (!run.elevated)
        return run.fail(name, QStringLiteral("Access is denied. This command must be run from an elevated session."));
    if (const auto fault = restoreFault(run, "create", description); fault && fault->error != 0)
        return cmdlet ? run.fail(name, QStringLiteral("System Restore failed with error %1.").arg(fault->error)) : true;
    switch (run.machine.restorePoints().create(description, type, eventType, run.now())) {
    case SimRestorePoints::Creation::ProtectionOff:
        return cmdlet ? run.fail(name, kServiceDisabled) : true;
    case SimRestorePoints::Creation::Failed:
        return cmdlet ? run.fail(name, QStringLiteral("System Restore failed with error %1.").arg(platform::win32::FileCorrupt)) : true;
    case SimRestorePoints::Creation::NotStored:
        return cmdlet ? run.fail(name, kNoRoom) : true;
    case SimRestorePoints::Creation::Created:
    case SimRestorePoints::Creation::SkippedRecent:
        break;
    }
    return true;
}

// The points Get-ComputerRestorePoint lists: none for a process that is not elevated, whose
// error the scripts silence.
QList<SimRestorePoints::Point> listedPoints(ScriptRun &run)
{
    if (!run.elevated || restoreFault(run, "list", QString()))
        return {};
    return run.machine.restorePoints().points();
}

// A JSON string as ConvertTo-Json writes it, which also escapes these four characters.
QString jsonString(const QString &text)
{
    QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    quoted = quoted.mid(1, quoted.size() - 2);
    return quoted.replace(QLatin1Char('\''), QLatin1String("\\u0027"))
        .replace(QLatin1Char('<'), QLatin1String("\\u003c"))
        .replace(QLatin1Char('>'), QLatin1String("\\u003e"))
        .replace(QLatin1Char('&'), QLatin1String("\\u0026"));
}

// ConvertTo-Json -Compress of the points: nothing for none, one object for one, else an array.
QString pointsJson(const QList<SimRestorePoints::Point> &points)
{
    QStringList objects;
    for (const SimRestorePoints::Point &p : points) {
        objects.append(QStringLiteral("{\"SequenceNumber\":%1,\"Description\":%2,\"CreationTime\":\"%3\"}")
                           .arg(p.sequence)
                           .arg(jsonString(p.description), p.creationTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
    }
    if (objects.size() == 1)
        return objects.first();
    return objects.isEmpty() ? QString() : QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The step of one statement, or an empty function when the statement is not known.
Step stepFor(const QString &statement)
{
    QStringList v;
    if (ps::isPreamble(statement))
        return [](ScriptRun &) { return true; };
    if (statement == QLatin1String("$start = Get-Date")) {
        return [](ScriptRun &run) {
            run.start = run.now();
            return true;
        };
    }
    if (ps::match(QStringLiteral("Checkpoint-Computer -Description %Q -RestorePointType MODIFY_SETTINGS -ErrorAction Stop "
                                 "-WarningAction SilentlyContinue"),
                  statement, &v)) {
        return [description = v.value(0)](ScriptRun &run) { return createPoint(run, description, 12, 100, true); };
    }
    if (ps::match(QStringLiteral("Invoke-CimMethod -Namespace root/default -ClassName SystemRestore -MethodName CreateRestorePoint "
                                 "-Arguments @{Description=%Q; RestorePointType=[uint32]%N; EventType=[uint32]%N} -ErrorAction Stop "
                                 "| Out-Null"),
                  statement, &v)) {
        return [description = v.value(0), type = v.value(1).toInt(), event = v.value(2).toInt()](ScriptRun &run) {
            return createPoint(run, description, type, event, false);
        };
    }
    if (ps::match(QStringLiteral("$rp = Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Where-Object { "
                                 "[Management.ManagementDateTimeConverter]::ToDateTime($_.CreationTime) -ge $start.AddHours(-%N) } | "
                                 "Select-Object -First 1"),
                  statement, &v)) {
        return [hours = v.value(0).toInt()](ScriptRun &run) {
            run.rp.reset();
            for (const SimRestorePoints::Point &p : listedPoints(run)) {
                if (p.creationTime >= run.start.addSecs(-qint64(hours) * 3600)) {
                    run.rp = p;
                    break;
                }
            }
            return true;
        };
    }
    if (ps::match(QStringLiteral("$rp = Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Where-Object { $_.Description -eq %Q } "
                                 "| Sort-Object SequenceNumber | Select-Object -Last 1"),
                  statement, &v)) {
        return [description = v.value(0)](ScriptRun &run) {
            run.rp.reset();
            for (const SimRestorePoints::Point &p : listedPoints(run)) {
                if (p.description.compare(description, Qt::CaseInsensitive) == 0)
                    run.rp = p;
            }
            return true;
        };
    }
    if (ps::match(QStringLiteral("if ($rp) { Write-Output %Q } else { Write-Output %Q }"), statement, &v)) {
        return [v](ScriptRun &run) {
            run.write(run.rp ? v.value(0) : v.value(1));
            return true;
        };
    }
    if (ps::match(QStringLiteral("if ($rp -and [Management.ManagementDateTimeConverter]::ToDateTime($rp.CreationTime) -ge "
                                 "$start.AddMinutes(-%N)) { Write-Output %Q } else { Write-Output %Q }"),
                  statement, &v)) {
        return [v](ScriptRun &run) {
            const bool fresh = run.rp && run.rp->creationTime >= run.start.addSecs(-qint64(v.value(0).toInt()) * 60);
            run.write(fresh ? v.value(1) : v.value(2));
            return true;
        };
    }
    if (statement
        == QLatin1String("Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Select-Object SequenceNumber, Description, "
                         "@{n='CreationTime';e={[Management.ManagementDateTimeConverter]::ToDateTime($_.CreationTime)"
                         ".ToUniversalTime().ToString('s')}} | ConvertTo-Json -Compress")) {
        return [](ScriptRun &run) {
            const QString json = pointsJson(listedPoints(run));
            if (!json.isEmpty())
                run.write(json);
            return true;
        };
    }
    if (ps::match(QStringLiteral("Restore-Computer -RestorePoint %N -Confirm:$false -ErrorAction Stop"), statement, &v)) {
        return [sequence = v.value(0).toInt()](ScriptRun &run) {
            const QString cmdlet = QStringLiteral("Restore-Computer");
            if (!run.elevated)
                return run.fail(cmdlet, QStringLiteral("Access is denied. This command must be run from an elevated session."));
            if (const auto fault = restoreFault(run, "restore", QString::number(sequence)); fault && fault->error != 0)
                return run.fail(cmdlet, QStringLiteral("System Restore failed with error %1.").arg(fault->error));
            if (!run.machine.restorePoints().protectionOn(QLatin1Char('C')))
                return run.fail(cmdlet, kServiceDisabled);
            if (!run.machine.restorePoints().requestRestore(sequence))
                return run.fail(cmdlet, QStringLiteral("The restore point %1 was not found.").arg(sequence));
            return true;
        };
    }
    if (ps::match(QStringLiteral("Write-Output %Q"), statement, &v)) {
        return [text = v.value(0)](ScriptRun &run) {
            run.write(text);
            return true;
        };
    }
    if (statement == QLatin1String("$sys = (Get-Item $env:SystemDrive).Name")) {
        return [](ScriptRun &run) {
            run.systemDrive = QString::fromLocal8Bit(qgetenv("SystemDrive")).left(2).toUpper() + QLatin1Char('\\');
            if (run.systemDrive.size() != 3)
                run.systemDrive = QStringLiteral("C:\\");
            return true;
        };
    }
    if (statement == QLatin1String("Enable-ComputerRestore -Drive $sys -ErrorAction SilentlyContinue")) {
        // Every refusal is silenced; only System Protection's state tells whether it worked.
        return [](ScriptRun &run) {
            if (run.systemDrive.isEmpty() || !run.elevated)
                return true;
            if (const auto fault = restoreFault(run, "enable", run.systemDrive); fault && fault->error != 0)
                return true;
            run.machine.restorePoints().enableProtection(run.systemDrive.at(0));
            return true;
        };
    }
    if (ps::match(QStringLiteral("vssadmin Resize ShadowStorage /For=$sys /On=$sys /MaxSize=%NGB 2>$null | Out-Null"), statement, &v))
        return [](ScriptRun &) { return true; };
    return {};
}

} // namespace

bool systemRestoreHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList statements = ps::statements(invocation.commandText);
    if (statements.isEmpty())
        return false;
    QList<Step> steps;
    bool restoreStatement = false;
    for (const QString &statement : statements) {
        Step step = stepFor(statement);
        if (!step)
            return false;
        restoreStatement = restoreStatement || !ps::isPreamble(statement);
        steps.append(std::move(step));
    }
    if (!restoreStatement)
        return false;

    ScriptRun run(*invocation.machine);
    run.elevated = invocation.machine->system().isElevated();
    run.start = run.now();
    reply.exitCode = 0;
    for (const Step &step : std::as_const(steps)) {
        if (!step(run)) {
            reply.exitCode = 1;
            break;
        }
    }
    reply.output = run.output;
    reply.errorOutput = run.errorOutput;
    return true;
}

} // namespace standin
