// The before/after performance report of a selective optimization and its step log, with their
// files and their exports to the Desktop.

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"

#include "features/optimization/OptimizationController.h"
#include "features/core/JsonFile.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QBuffer>
#include <QTextStream>

#include <cmath>

namespace {

constexpr qint64 kFreshSampleMs = 59999;

// A figure of the slow probe, or an absent value when it is missing or older than a minute.
QVariant freshFigure(qint64 ageMs, double value)
{
    if (ageMs < 0 || ageMs > kFreshSampleMs)
        return QVariant();
    return value;
}

// The entry's time fields, taken now.
QVariantMap timedEntry()
{
    const QDateTime now = platform::clock().currentDateTime();
    return {{QStringLiteral("time"), now.toString(QStringLiteral("HH:mm:ss"))}, {QStringLiteral("at"), now.toString(Qt::ISODate)}};
}

// A file on the Desktop named by pattern with the local time of now ("yyyyMMdd_HHmmss").
QString desktopExportPath(const QString &pattern)
{
    const QString desktop = platform::systemInfo().knownFolder(platform::KnownFolder::Desktop);
    const QString stamp = platform::clock().currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return QDir(desktop).filePath(pattern.arg(stamp));
}

// "[time] name (id) - status", each part only when it has a text.
QString logLine(const QVariantMap &entry)
{
    QString at = entry.value(QStringLiteral("at")).toString();
    if (at.isEmpty())
        at = entry.value(QStringLiteral("time")).toString();
    QString line = QLatin1Char('[') + at + QStringLiteral("] ") + entry.value(QStringLiteral("name")).toString();
    const QString id = entry.value(QStringLiteral("id")).toString();
    if (!id.isEmpty())
        line += QStringLiteral(" (") + id + QLatin1Char(')');
    const QString status = entry.value(QStringLiteral("status")).toString();
    if (!status.isEmpty())
        line += QStringLiteral(" - ") + status;
    return line;
}

} // namespace

QVariantMap Backend::performanceSnapshot() const
{
    return {
        {QStringLiteral("capturedAt"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("cpuUsagePercent"), cpuUsage()},
        {QStringLiteral("ramUsagePercent"), ramUsage()},
        {QStringLiteral("systemHealthPercent"), int(std::lround(systemHealth() * 100.0))},
        {QStringLiteral("networkLatencyMs"), freshFigure(latencyAgeMs(), networkLatency())},
        {QStringLiteral("gpuTemperatureC"), freshFigure(gpuTempAgeMs(), gpuTemp())},
    };
}

void Backend::buildPerformanceReport()
{
    // The change signal of the new score follows with the run's end.
    rescoreSystemHealth();
    const QVariantMap after = performanceSnapshot();
    m_optimization->lastPerformanceReport = {
        {QStringLiteral("generatedAt"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("appVersion"), currentVersion()},
        {QStringLiteral("measurementNote"), QStringLiteral("System snapshots; not a guarantee of in-game FPS improvement.")},
        {QStringLiteral("before"), m_optimization->optimizationBaseline},
        {QStringLiteral("after"), after},
        {QStringLiteral("appliedTweakIds"), m_optimization->lastAppliedTweakIds},
    };
    emit performanceReportChanged();
    m_optimization->performanceReportFile.saveJson(QJsonDocument(QJsonObject::fromVariantMap(m_optimization->lastPerformanceReport)));
}

void Backend::appendOptimizationLogEntry(const QString &id, int index, int total, const QString &name, const QString &status)
{
    QVariantMap entry = timedEntry();
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("status"), status);
    entry.insert(QStringLiteral("completed"), index + 1);
    entry.insert(QStringLiteral("total"), total);
    m_optimization->optimizationLog.append(entry);
    m_optimization->optimizationLogChanged = true;
    emit optimizationLogChanged();
}

void Backend::appendOptimizationCancelEntry(int applied, int skipped)
{
    QVariantMap entry = timedEntry();
    entry.insert(QStringLiteral("name"), QStringLiteral("CANCELLED"));
    entry.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
    entry.insert(QStringLiteral("applied"), applied);
    entry.insert(QStringLiteral("skipped"), skipped);
    m_optimization->optimizationLog.append(entry);
    m_optimization->optimizationLogChanged = true;
    emit optimizationLogChanged();
}

void Backend::saveOptimizationLog()
{
    // Saved at exit too: a log that was not read (kept aside) is not replaced by an empty one
    // unless it changed meanwhile.
    // A failed save is told by the keeper; the next change is saved whole again in any case.
    m_optimization->optimizationLogFile.saveJson(QJsonDocument(QJsonArray::fromVariantList(m_optimization->optimizationLog)),
                                                 m_optimization->optimizationLogChanged ? StateFile::Save::Change : StateFile::Save::Routine);
    m_optimization->optimizationLogChanged = false;
}

void Backend::loadOptimizationLog()
{
    QJsonDocument document;
    if (m_optimization->optimizationLogFile.readJson(StateFile::JsonShape::Array, &document) != StateFile::ReadStatus::Read)
        return;
    m_optimization->optimizationLog = document.array().toVariantList();
    m_optimization->optimizationLogChanged = false;
    emit optimizationLogChanged();
}

void Backend::clearOptimizationLog()
{
    m_optimization->optimizationLog.clear();
    m_optimization->optimizationLogChanged = true;
    saveOptimizationLog();
    emit optimizationLogChanged();
}

void Backend::exportPerformanceReport()
{
    // Codes only: the window shell words them; lastNotification keeps what it was.
    if (m_optimization->lastPerformanceReport.isEmpty()) {
        emit notificationReady(QStringLiteral("performance_report_missing"), QStringLiteral("warning"));
        return;
    }
    const bool written = writeJsonFile(desktopExportPath(QStringLiteral("Pacefire_Performance_%1.json")),
                                       QJsonDocument(QJsonObject::fromVariantMap(m_optimization->lastPerformanceReport)));
    if (written)
        emit notificationReady(QStringLiteral("performance_report_exported"), QStringLiteral("success"));
    else
        emit notificationReady(QStringLiteral("performance_report_export_failed"), QStringLiteral("error"));
}

void Backend::exportOptimizationLog()
{
    if (m_optimization->optimizationLog.isEmpty()) {
        notifyUser(QStringLiteral("Dziennik optymalizacji jest pusty."), QStringLiteral("The optimization log is empty."),
                   QStringLiteral("warning"));
        return;
    }
    const auto failed = [this] {
        notifyUser(QStringLiteral("Nie udało się zapisać dziennika."), QStringLiteral("Failed to save the log."), QStringLiteral("error"));
    };
    // Made in memory as a text file is (line ends as the system writes them), then written whole.
    QBuffer text;
    text.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream out(&text);
    out << "Pacefire Optimization Log\n";
    out << "Exported: " << platform::clock().currentDateTime().toString(Qt::ISODate) << "\n\n";
    for (const QVariant &entry : std::as_const(m_optimization->optimizationLog))
        out << logLine(entry.toMap()) << '\n';
    out.flush();
    if (out.status() != QTextStream::Ok || !StateFileWriter::replaceNow(desktopExportPath(QStringLiteral("Pacefire_Log_%1.txt")), text.data())) {
        failed();
        return;
    }
    notifyUser(QStringLiteral("Dziennik zapisano na pulpicie."), QStringLiteral("The log was saved to the desktop."),
               QStringLiteral("success"));
}
