#pragma once

#include "features/core/Backend.h"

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
        };
        const auto it = flags.constFind(name);
        return it == flags.cend() ? nullptr : &(b.*(*it));
    }
    static void setLanguage(Backend &b, const QString &language) { b.m_appLanguage = language; }
    static void updateSystemChangeRunning(Backend &b) { b.updateSystemChangeRunning(); }
};
