// The script runner: one whitelisted action at a time in a hidden PowerShell process that
// receives the script on its standard input.

#include "features/windowstools/WindowsTools.h"

#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "features/quick/ElevatedAsOtherUser.h"
#include "features/windowstools/ToolScript.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/Machine.h"
#include "platform/ProcessOutput.h"
#include "platform/SystemInfo.h"
#include "platform/WindowsProgram.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

#include <utility>

void WindowsTools::scan()
{
    run(QStringLiteral("scan"), false);
}

bool WindowsTools::run(const QString &action, bool confirmed)
{
    if (!isToolAction(action))
        return false;
    if (isReadOnlyToolAction(action))
        return m_process ? false : start(action);

    const auto refuse = [&](const char *code) {
        setStatus(QLatin1String(code), QString(), QStringLiteral("error"), action);
        return false;
    };
    if (m_process)
        return refuse("busy");
    if (m_otherWork())
        return refuse("otherWork");
    if (!confirmed)
        return refuse("confirm");
    if (action == QLatin1String("components")) {
        if (!platform::systemInfo().isElevated())
            return refuse("needsAdmin");
    } else if (elevatedAsOtherUser()) {
        // The script writes to the current user's hive, which would be the other account's.
        return refuse("otherUser");
    }
    return start(action);
}

void WindowsTools::setWatchdogLimits(int scanMs, int driverCheckMs)
{
    m_scanTimeoutMs = scanMs;
    m_driverCheckTimeoutMs = driverCheckMs;
}

bool WindowsTools::start(const QString &action)
{
    keepUnreadableBackupsAside();
    bool loaded = false;
    const QByteArray script = toolScriptBytes(&loaded);
    if (!loaded) {
        setStatus(QStringLiteral("loadFailed"), QString(), QStringLiteral("error"), action);
        return false;
    }
    const QStringList arguments = {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-EncodedCommand"),
                                   encodePowerShellCommand(toolScriptBootstrap(action))};

    auto *process = new QProcess(this);
    // A changing action is never stopped by the runner, also not for what it prints: it ends with
    // its own answer, which past the cap is told as too large to read.
    platform::ProcessOutput *output = platform::ProcessOutput::attach(
        *process, kScriptOutputLimit,
        isReadOnlyToolAction(action) ? platform::ProcessOutput::PastCap::StopChild : platform::ProcessOutput::PastCap::DropRest);
    m_process = process;
    m_action = action;
    m_timedOut = false;
    m_statusCode = QStringLiteral("running");
    m_statusKind = QStringLiteral("progress");
    m_statusDetail.clear();
    m_statusAction = action;
    m_statusItems.clear();

    connect(process, &QProcess::finished, this, [this, process, output, action] { onScriptFinished(process, output, action, false); });
    connect(process, &QProcess::errorOccurred, this, [this, process, output, action](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onScriptFinished(process, output, action, true);
    });
    // The script host comes from the system folder the system reports, not from an environment
    // variable a caller may have set: the process may run elevated. On Windows the process is
    // created without a console window.
    platform::WindowsProgram::setUp(*process, powerShellPath(), arguments);
    process->start(QIODevice::ReadWrite);

    if (m_process == process && process->state() != QProcess::NotRunning) {
        process->write(script);
        process->closeWriteChannel();
    }
    const int timeoutMs = action == QLatin1String("scan") ? m_scanTimeoutMs : action == QLatin1String("driverCheck") ? m_driverCheckTimeoutMs : 0;
    if (timeoutMs > 0 && m_process == process) {
        QTimer::singleShot(timeoutMs, Qt::CoarseTimer, process, [this, process] {
            if (process->state() == QProcess::NotRunning)
                return;
            m_timedOut = true;
            process->kill();
        });
    }
    emit changed();
    return m_process == process;
}

void WindowsTools::onScriptFinished(QProcess *process, platform::ProcessOutput *output, const QString &action, bool startFailed)
{
    if (process != m_process)
        return;
    ScriptRun run;
    run.action = action;
    run.output = output->standardOutput();
    run.errorOutput = output->standardError();
    run.outputCut = output->passedCap();
    run.startFailed = startFailed;
    run.startError = startFailed ? process->errorString() : QString();
    run.timedOut = m_timedOut;
    m_process = nullptr;
    process->deleteLater();

    const ScriptOutcome outcome = interpretScriptRun(run, m_inventory);
    m_statusAction = action;
    m_statusCode = outcome.code;
    m_statusDetail = outcome.detail;
    m_statusKind = outcome.kind;
    m_statusItems = outcome.items;
    m_inventory = outcome.inventory;
    keepDamagedBackupsAside(outcome.code, outcome.detail, outcome.items);
    // The folder, not the answer, says which backups exist: an answer may be missing or stale.
    m_inventory.insert(QStringLiteral("backups"), listToolBackups());
    emit changed();
    if (!isReadOnlyToolAction(action))
        refreshGaming();
}

void WindowsTools::keepDamagedBackupsAside(const QString &code, const QString &detail, const QVariantList &items)
{
    const QString damaged = QStringLiteral("undo.damaged");
    QStringList ids;
    if (code == damaged)
        ids.append(detail);
    for (const QVariant &item : items) {
        const QVariantMap row = item.toMap();
        if (row.value(QStringLiteral("code")).toString() == damaged)
            ids.append(row.value(QStringLiteral("id")).toString());
    }
    for (const QString &id : std::as_const(ids)) {
        const QString path = toolBackupPath(id);
        if (path.isEmpty() || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()))
            continue;
        // Kept under a name no undo lists, so that the next one does not meet it again.
        StateFile file(path);
        file.setReporter(m_stateFileReporter);
        file.setDamaged(QStringLiteral("the undo could not read it"));
    }
}

void WindowsTools::keepUnreadableBackupsAside()
{
    if (std::exchange(m_backupsChecked, true))
        return;
    bool keptAside = false;
    for (const QVariant &id : listToolBackups()) {
        const QString path = toolBackupPath(id.toString());
        if (path.isEmpty())
            continue;
        StateFile file(path, kToolBackupMaxBytes);
        file.setReporter(m_stateFileReporter);
        QByteArray bytes;
        const StateFile::ReadStatus status = file.read(&bytes);
        if (status == StateFile::ReadStatus::Absent)
            continue;
        if (status == StateFile::ReadStatus::Read) {
            // The script reads its backups as Windows PowerShell writes them, after a byte-order mark.
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            // A backup without what the undo reads is as damaged to the script as one that is
            // no JSON at all.
            QJsonDocument document;
            QString problem;
            if (StateFile::parseJson(bytes, StateFile::JsonShape::Object, &document, &problem)
                && StateFile::holdsMembers(document.object(), toolBackupMembers(document.object()), &problem)) {
                continue;
            }
            file.setDamaged(problem);
        }
        keptAside = true;
    }
    if (!keptAside)
        return;
    m_inventory.insert(QStringLiteral("backups"), listToolBackups());
    emit changed();
}
