#include "features/systools/RepairSession.h"

#include "features/systools/RepairActions.h"
#include "features/systools/SystemRepair.h"

RepairSession::Start RepairSession::startSystemRepair(bool applyRepairs, bool elevated)
{
    Start start;
    start.trackEvent = applyRepairs;
    if (m_running)
        return start;
    if (!elevated) {
        start.adminRequired = true;
        return start;
    }
    m_running = true;
    m_action.clear();
    m_backupFolder.clear();
    m_results.clear();
    start.started = true;
    start.script = systemRepairScript(applyRepairs);
    start.timeoutMs = kSystemRepairTimeoutMs;
    return start;
}

RepairSession::Start RepairSession::startRepairAction(const QString &action, bool elevated, const QString &appData,
                                                      const QDateTime &localNow)
{
    Start start;
    if (m_running)
        return start;
    if (!elevated) {
        start.adminRequired = true;
        return start;
    }
    if (repairActionName(action).isEmpty())
        return start;
    QString backup;
    if (action == QLatin1String("registryDefaults")) {
        backup = createRepairBackupFolder(appData, localNow);
        if (backup.isEmpty()) {
            // Without a backup nothing is deleted: the action ends here with its reason.
            m_results.prepend(repairActionRow(action, QStringLiteral("No backup folder could be created."), QString()));
            start.resultsChanged = true;
            return start;
        }
    }
    m_running = true;
    m_action = action;
    m_backupFolder = backup;
    start.started = true;
    start.script = repairActionScript(action, backup);
    start.timeoutMs = kRepairActionTimeoutMs;
    return start;
}

void RepairSession::finishSystemRepair(const QString &output, const QString &errorText)
{
    m_results = parseSystemRepairOutput(output, errorText);
    m_running = false;
}

void RepairSession::finishRepairAction(const QString &errorText)
{
    m_results.prepend(repairActionRow(m_action, errorText, m_backupFolder));
    m_running = false;
    m_action.clear();
    m_backupFolder.clear();
}
