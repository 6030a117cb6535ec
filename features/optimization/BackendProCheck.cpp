// The PRO check: a read-only health check of the PC in six steps. It starts the program's own
// probes, waits until each has finished or two minutes have passed, and condenses what they left
// into one report.

#include "features/core/Backend.h"

#include "features/optimization/OptimizationController.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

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
    if (m_optimization->proOptimizing)
        return;
    trackEvent(QStringLiteral("pro_mode_started"), QString());
    m_optimization->proOptimizing = true;
    m_optimization->proTaskStatus.clear();
    for (int step = 0; step < kProStepCount; ++step)
        m_optimization->proTaskStatus.insert(QString::number(step), QStringLiteral("working"));
    m_optimization->proCheckClock.start();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();

    sampleStats();
    refreshCleanSizes();
    refreshSystemProtection();
    scanDiskHealth();
    refreshRestorePoints();
    refreshPlaybookStatuses();
    m_optimization->proStepTimer->start(500);
}

void Backend::onProOptStep()
{
    if (!m_optimization->proOptimizing) {
        m_optimization->proStepTimer->stop();
        return;
    }
    const qint64 elapsed = m_optimization->proCheckClock.elapsed();
    // Probes that were busy before the check began need a moment to show that they run again.
    const bool settled = elapsed > kProbeSettleMs;
    const bool ready[kProStepCount] = {
        cpuSampleValid() || elapsed > kStatsWaitMs,
        settled && !cleaningScanning(),
        settled && !systemProtectionProbing() && systemProtectionState() != QLatin1String("checking"),
        settled && !scanningDisks(),
        settled && !restorePointsRefreshing(),
        settled && !m_optimization->playbookStatusWatcher,
    };
    bool allReady = true;
    for (int step = 0; step < kProStepCount; ++step) {
        allReady = allReady && ready[step];
        const QString key = QString::number(step);
        if (ready[step] && m_optimization->proTaskStatus.value(key).toString() == QLatin1String("working")) {
            m_optimization->proTaskStatus.insert(key, QStringLiteral("done"));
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
        m_optimization->proTaskStatus.insert(QString::number(step), QStringLiteral("timeout"));
    }
    m_optimization->proStepTimer->stop();
    m_optimization->proOptimizing = false;

    QVariantMap report{
        {QStringLiteral("generatedAt"), platform::clock().currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {QStringLiteral("timedOut"), timedOut},
        {QStringLiteral("protection"), systemProtectionState()},
        {QStringLiteral("tweaksApplied"), int(m_optimization->completedTweakIds.size())},
        {QStringLiteral("tweaksTotal"), int(m_optimization->playbookTweaks.size())},
        {QStringLiteral("undoAvailable"), undoStored(UndoScope::Normal)},
    };
    if (cpuSampleValid()) {
        report.insert(QStringLiteral("cpuPercent"), percent(cpuUsage()));
        report.insert(QStringLiteral("ramPercent"), percent(ramUsage()));
        report.insert(QStringLiteral("healthPercent"), percent(systemHealth()));
    }
    if (ready[1] && !cleanSizes().isEmpty())
        report.insert(QStringLiteral("reclaimableMb"), int(std::lround(cleanSelectionMb(cleanSizes().keys()))));
    if (ready[3]) {
        const QVariantList disks = diskHealthData();
        const auto warned = std::count_if(disks.cbegin(), disks.cend(), [](const QVariant &disk) {
            const QString smart = disk.toMap().value(QStringLiteral("smart")).toString();
            return smart == QLatin1String("Warning") || smart == QLatin1String("Bad");
        });
        report.insert(QStringLiteral("disks"), int(disks.size()));
        report.insert(QStringLiteral("diskWarnings"), int(warned));
    }
    if (ready[4]) {
        const QVariantList points = restorePoints();
        const auto hard = std::count_if(points.cbegin(), points.cend(), [](const QVariant &point) {
            return point.toMap().value(QStringLiteral("type")).toString() == QLatin1String("hard");
        });
        report.insert(QStringLiteral("restorePoints"), int(points.size()));
        report.insert(QStringLiteral("windowsRestorePoints"), int(hard));
        report.insert(QStringLiteral("windowsPointsListed"), isAdmin());
    }
    const auto notApplied = std::count_if(m_optimization->playbookTweaks.cbegin(), m_optimization->playbookTweaks.cend(), [](const QVariant &tweak) {
        return tweak.toMap().value(QStringLiteral("status")).toString() == QLatin1String("default");
    });
    report.insert(QStringLiteral("tweaksNotApplied"), int(notApplied));

    m_optimization->proReport = report;
    settings().setValue(QStringLiteral("proReport"), QJsonDocument(QJsonObject::fromVariantMap(report)).toJson(QJsonDocument::Compact));
    emit proReportChanged();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();
    m_lastNotification = QStringLiteral("pro_done");
    emit notificationReady(m_lastNotification, timedOut.isEmpty() ? QStringLiteral("success") : QStringLiteral("warning"));
}

void Backend::cancelProOptimization()
{
    if (!m_optimization->proOptimizing)
        return;
    m_optimization->proStepTimer->stop();
    m_optimization->proOptimizing = false;
    m_optimization->proTaskStatus.clear();
    emit proOptimizingChanged();
    emit proTaskStatusChanged();
    m_lastNotification = QStringLiteral("pro_cancelled");
    emit notificationReady(m_lastNotification, QStringLiteral("warning"));
}
