#pragma once

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// Reaches Backend's task flags, so that tests can put it in the states the gates and the checks
// read without running the work behind each flag.
class BackendTestAccess
{
public:
    static bool *flag(Backend &b, const QString &name)
    {
        static const QHash<QString, bool Backend::*> flags = {
            {QStringLiteral("isOptimizing"), &Backend::m_isOptimizing},
            {QStringLiteral("optimizationStep"), &Backend::m_optimizationStepInFlight},
            {QStringLiteral("optimizationPreflight"), &Backend::m_optimizationPreflight},
            {QStringLiteral("undoWorking"), &Backend::m_undoWorking},
            {QStringLiteral("advancedOptimizing"), &Backend::m_advancedOptimizing},
            {QStringLiteral("advancedPreflight"), &Backend::m_advancedPreflight},
            {QStringLiteral("advancedStep"), &Backend::m_advancedStepInFlight},
            {QStringLiteral("restoreWorking"), &Backend::m_restoreWorking},
            {QStringLiteral("cleanWorking"), &Backend::m_cleanWorking},
            {QStringLiteral("repairRunning"), &Backend::m_repairRunning},
            {QStringLiteral("boostingRam"), &Backend::m_boostingRam},
            {QStringLiteral("powerPlanBusy"), &Backend::m_powerPlanBusy},
            {QStringLiteral("quickOptimizing"), &Backend::m_quickOptimizing},
            {QStringLiteral("proOptimizing"), &Backend::m_proOptimizing},
            {QStringLiteral("benchmarkRunning"), &Backend::m_benchmarkRunning},
            {QStringLiteral("cleanConfirmPending"), &Backend::m_cleanConfirmPending},
        };
        const auto it = flags.constFind(name);
        return it == flags.cend() ? nullptr : &(b.*(*it));
    }
    static void setLanguage(Backend &b, const QString &language) { b.m_appLanguage = language; }
    static void updateSystemChangeRunning(Backend &b) { b.updateSystemChangeRunning(); }

    // The timer slots and start-up single-shots, run when the test says so.
    static void schedulerTick(Backend &b) { b.schedulerTick(); }
    static void syncAutostartAtStart(Backend &b) { b.syncAutostartAtStart(); }
    static bool applyAutostart(Backend &b, bool enable, bool approve) { return b.applyAutostart(enable, approve); }
    static bool autostartDisabledInWindows(const Backend &b) { return b.autostartDisabledInWindows(); }

    // The queued usage events as "event:item".
    static QStringList queuedUsageEvents(Backend &b)
    {
        QStringList events;
        const QJsonArray queue = QJsonDocument::fromJson(b.settings().value(QStringLiteral("analyticsQueue")).toByteArray()).array();
        for (const QJsonValue &e : queue)
            events << e[QStringLiteral("event")].toString() + QLatin1Char(':') + e[QStringLiteral("item")].toString();
        return events;
    }

    // The lines of the audit log, or of one of its older generations (suffix ".1"…).
    static QStringList auditLogLines(const QString &suffix = {})
    {
        QFile file(QDir(appDataDir()).filePath(QStringLiteral("audit.log") + suffix));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
