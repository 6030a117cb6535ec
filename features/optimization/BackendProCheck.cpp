// The PRO check: a read-only health check of the PC in six steps. It starts the program's own
// probes, waits until each has finished or two minutes have passed, and condenses what they left
// into one report.

#include "features/core/Backend.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "features/core/StatsController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kProStepCount = 6;
constexpr qint64 kStatsWaitMs = 3000;
constexpr qint64 kProbeSettleMs = 600;
constexpr qint64 kCheckTimeoutMs = 120000;

int percent(double fraction)
{
    return int(std::lround(fraction * 100.0));
}

} // namespace

void Backend::startProOptimization()
{
    if (m_proOptimizing)
        return;
    trackEvent(QStringLiteral("pro_mode_started"), QString());
    m_proOptimizing = true;
    m_proTaskStatus.clear();
    for (int step = 0; step < kProStepCount; ++step)
        m_proTaskStatus.insert(QString::number(step), QStringLiteral("working"));
    m_proCheckClock.start();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();

    sampleStats();
    refreshCleanSizes();
    refreshSystemProtection();
    scanDiskHealth();
    refreshRestorePoints();
    refreshPlaybookStatuses();
    m_proStepTimer->start(500);
}

void Backend::onProOptStep()
{
    if (!m_proOptimizing) {
        m_proStepTimer->stop();
        return;
    }
    const qint64 elapsed = m_proCheckClock.elapsed();
    // Probes that were busy before the check began need a moment to show that they run again.
    const bool settled = elapsed > kProbeSettleMs;
    const bool ready[kProStepCount] = {
        m_stats->cpuSampleValid || elapsed > kStatsWaitMs,
        settled && !m_cleaningScanning,
        settled && !m_systemProtectionWatcher && m_systemProtectionState != QLatin1String("checking"),
        settled && !m_scanningDisks,
        settled && !m_restorePointsRefreshing,
        settled && !m_playbookStatusWatcher,
    };
    bool allReady = true;
    for (int step = 0; step < kProStepCount; ++step) {
        allReady = allReady && ready[step];
        const QString key = QString::number(step);
        if (ready[step] && m_proTaskStatus.value(key).toString() == QLatin1String("working")) {
            m_proTaskStatus.insert(key, QStringLiteral("done"));
            emit proOptStep(step, QStringLiteral("done"));
            emit proTaskStatusChanged();
        }
    }
    if (!allReady && elapsed <= kCheckTimeoutMs)
        return;

    QStringList timedOut;
    for (int step = 0; step < kProStepCount; ++step) {
        if (ready[step])
            continue;
        timedOut.append(QString::number(step));
        m_proTaskStatus.insert(QString::number(step), QStringLiteral("timeout"));
    }
    m_proStepTimer->stop();
    m_proOptimizing = false;

    QVariantMap report{
        {QStringLiteral("generatedAt"), platform::clock().currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {QStringLiteral("timedOut"), timedOut},
        {QStringLiteral("protection"), m_systemProtectionState},
        {QStringLiteral("tweaksApplied"), int(m_completedTweakIds.size())},
        {QStringLiteral("tweaksTotal"), int(m_playbookTweaks.size())},
        {QStringLiteral("undoAvailable"), m_canUndo},
    };
    if (m_stats->cpuSampleValid) {
        report.insert(QStringLiteral("cpuPercent"), percent(m_stats->cpuUsage));
        report.insert(QStringLiteral("ramPercent"), percent(m_stats->ramUsage));
        report.insert(QStringLiteral("healthPercent"), percent(m_stats->systemHealth));
    }
    if (ready[1] && !m_cleanSizes.isEmpty())
        report.insert(QStringLiteral("reclaimableMb"), int(std::lround(cleanSelectionMb(m_cleanSizes.keys()))));
    if (ready[3]) {
        const auto warned = std::count_if(m_diskHealthData.cbegin(), m_diskHealthData.cend(), [](const QVariant &disk) {
            const QString smart = disk.toMap().value(QStringLiteral("smart")).toString();
            return smart == QLatin1String("Warning") || smart == QLatin1String("Bad");
        });
        report.insert(QStringLiteral("disks"), int(m_diskHealthData.size()));
        report.insert(QStringLiteral("diskWarnings"), int(warned));
    }
    if (ready[4]) {
        const auto hard = std::count_if(m_restorePoints.cbegin(), m_restorePoints.cend(), [](const QVariant &point) {
            return point.toMap().value(QStringLiteral("type")).toString() == QLatin1String("hard");
        });
        report.insert(QStringLiteral("restorePoints"), int(m_restorePoints.size()));
        report.insert(QStringLiteral("windowsRestorePoints"), int(hard));
        report.insert(QStringLiteral("windowsPointsListed"), isAdmin());
    }
    const auto notApplied = std::count_if(m_playbookTweaks.cbegin(), m_playbookTweaks.cend(), [](const QVariant &tweak) {
        return tweak.toMap().value(QStringLiteral("status")).toString() == QLatin1String("default");
    });
    report.insert(QStringLiteral("tweaksNotApplied"), int(notApplied));

    m_proReport = report;
    settings().setValue(QStringLiteral("proReport"), QJsonDocument(QJsonObject::fromVariantMap(report)).toJson(QJsonDocument::Compact));
    emit proReportChanged();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();
    m_lastNotification = QStringLiteral("pro_done");
    emit notificationReady(m_lastNotification, timedOut.isEmpty() ? QStringLiteral("success") : QStringLiteral("warning"));
}

void Backend::cancelProOptimization()
{
    if (!m_proOptimizing)
        return;
    m_proStepTimer->stop();
    m_proOptimizing = false;
    m_proTaskStatus.clear();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();
    m_lastNotification = QStringLiteral("pro_cancelled");
    emit notificationReady(m_lastNotification, QStringLiteral("warning"));
}
