// schtasks.exe: /change with /enable or /disable, and /query /xml, on the machine's task scheduler.

#include "Invocation.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimMachine.h"

namespace standin {

namespace {

struct Request
{
    QString operation; // "/change" or "/query"
    QString taskName;
    bool hasTaskName = false;
    bool xml = false;
    bool enable = false;
    bool disable = false;
};

bool parse(const QStringList &arguments, Request *request)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString a = arguments[i].toLower();
        if (a == QLatin1String("/change") || a == QLatin1String("/query")) {
            request->operation = a;
        } else if (a == QLatin1String("/tn") && i + 1 < arguments.size()) {
            request->taskName = arguments[++i];
            request->hasTaskName = true;
        } else if (a == QLatin1String("/xml")) {
            request->xml = true;
            if (i + 1 < arguments.size() && arguments[i + 1].compare(QLatin1String("ONE"), Qt::CaseInsensitive) == 0)
                ++i;
        } else if (a == QLatin1String("/enable")) {
            request->enable = true;
        } else if (a == QLatin1String("/disable")) {
            request->disable = true;
        } else {
            return false;
        }
    }
    return request->hasTaskName;
}

QString xmlEscaped(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// The task's definition as Windows exports it. Windows leaves out settings that hold their
// default: an enabled task has no <Enabled> element, a disabled one has <Enabled>false</Enabled>.
QString taskXml(const platform::sim::SimScheduledTasks::Task &task)
{
    QStringList lines{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"),
        QStringLiteral("<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"),
        QStringLiteral("  <RegistrationInfo>"),
        QStringLiteral("    <URI>%1</URI>").arg(xmlEscaped(task.path)),
        QStringLiteral("  </RegistrationInfo>"),
        QStringLiteral("  <Principals>"),
        QStringLiteral("    <Principal id=\"LocalSystem\">"),
        QStringLiteral("      <UserId>S-1-5-18</UserId>"),
        QStringLiteral("      <RunLevel>HighestAvailable</RunLevel>"),
        QStringLiteral("    </Principal>"),
        QStringLiteral("  </Principals>"),
        QStringLiteral("  <Settings>"),
        QStringLiteral("    <DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>"),
        QStringLiteral("    <StopIfGoingOnBatteries>true</StopIfGoingOnBatteries>"),
    };
    if (!task.enabled)
        lines.append(QStringLiteral("    <Enabled>false</Enabled>"));
    lines.append({
        QStringLiteral("    <IdleSettings>"),
        QStringLiteral("      <StopOnIdleEnd>true</StopOnIdleEnd>"),
        QStringLiteral("      <RestartOnIdle>false</RestartOnIdle>"),
        QStringLiteral("    </IdleSettings>"),
        QStringLiteral("    <UseUnifiedSchedulingEngine>true</UseUnifiedSchedulingEngine>"),
        QStringLiteral("  </Settings>"),
        QStringLiteral("  <Triggers>"),
        QStringLiteral("    <TimeTrigger>"),
        QStringLiteral("      <StartBoundary>2004-01-01T03:00:00</StartBoundary>"),
        QStringLiteral("    </TimeTrigger>"),
        QStringLiteral("  </Triggers>"),
        QStringLiteral("  <Actions Context=\"LocalSystem\">"),
        QStringLiteral("    <Exec>"),
        QStringLiteral("      <Command>%windir%\\system32\\rundll32.exe</Command>"),
        QStringLiteral("    </Exec>"),
        QStringLiteral("  </Actions>"),
        QStringLiteral("</Task>"),
        QString(),
    });
    return lines.join(QLatin1String("\r\n"));
}

const QString kNotFound = QStringLiteral("ERROR: The system cannot find the file specified.\r\n");
const QString kCorrupt = QStringLiteral("ERROR: The task image is corrupt or has been tampered with.\r\n");

} // namespace

bool schtasksHandler(const Invocation &invocation, Reply &reply)
{
    Request request;
    if (!parse(invocation.arguments, &request))
        return false;
    platform::sim::SimScheduledTasks &tasks = invocation.machine->tasks();
    platform::sim::SimScheduledTasks::Task task;
    const long found = tasks.query(request.taskName, &task);
    // A scheduler whose store cannot be read answers so, never as if the task were not there.
    const QString missing = found == platform::win32::FileCorrupt ? kCorrupt : kNotFound;

    if (request.operation == QLatin1String("/query") && request.xml) {
        if (found != platform::win32::Success) {
            fail(reply, 1, missing);
            return true;
        }
        writeOutput(reply, taskXml(task));
        return true;
    }
    if (request.operation == QLatin1String("/change") && request.enable != request.disable) {
        if (found != platform::win32::Success) {
            fail(reply, 1, missing);
        } else if (task.needsElevation && !isElevated()) {
            fail(reply, 1, QStringLiteral("ERROR: Access is denied.\r\n"));
        } else if (!tasks.setEnabled(request.taskName, request.enable)) {
            fail(reply, 1, tasks.readable() ? kNotFound : kCorrupt);
        } else {
            writeOutput(reply, QStringLiteral("SUCCESS: The parameters of scheduled task \"%1\" have been changed.\r\n").arg(request.taskName));
        }
        return true;
    }
    return false;
}

} // namespace standin
