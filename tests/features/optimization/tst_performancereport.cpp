#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/StatsTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The before/after report of a run and its step log: their figures, their files and their exports
// to the Desktop.
class TestPerformanceReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void snapshotFigures_data();
    void snapshotFigures();
    void reportOfARun();
    void logEntries();
    void logFile();
    void exportReport();
    void exportLog();
    void exportsFailOnAnUnwritableDesktop();

private:
    QString desktop() const { return platform::systemInfo().knownFolder(platform::KnownFolder::Desktop); }

    std::unique_ptr<TestMachine> m_machine;
    const QDateTime m_now{QDate(2025, 3, 4), QTime(13, 14, 15), Qt::UTC};
};

namespace {

QByteArray fileBytes(const QString &path)
{
    // The file as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestPerformanceReport::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->sim().simClock().setManual(m_now.toMSecsSinceEpoch(), 5000000);
}

void TestPerformanceReport::snapshotFigures_data()
{
    QTest::addColumn<qint64>("sampleAgeMs");
    QTest::addColumn<bool>("sampled");
    QTest::newRow("fresh") << qint64(59999) << true;
    QTest::newRow("a minute old") << qint64(60000) << false;
}

void TestPerformanceReport::snapshotFigures()
{
    QFETCH(qint64, sampleAgeMs);
    QFETCH(bool, sampled);
    Backend backend;
    *BackendTestAccess::figure(backend, "cpuUsage") = 0.42;
    *BackendTestAccess::figure(backend, "ramUsage") = 0.61;
    *BackendTestAccess::figure(backend, "networkLatency") = 23.5;
    *BackendTestAccess::figure(backend, "gpuTemp") = 64.0;
    *BackendTestAccess::flag(backend, "latencyAvailable") = true;
    *BackendTestAccess::flag(backend, "gpuTempAvailable") = true;
    StatsTestAccess::setSystemHealth(backend, 0.875);
    StatsTestAccess::restartSlowFigureClocks(backend);
    m_machine->sim().simClock().advance(sampleAgeMs);

    const QVariantMap snapshot = BackendTestAccess::performanceSnapshot(backend);
    QCOMPARE(snapshot.size(), 6);
    QCOMPARE(snapshot.value("capturedAt").toString(), m_now.addMSecs(sampleAgeMs).toString(Qt::ISODate));
    QCOMPARE(snapshot.value("cpuUsagePercent").toDouble(), 0.42);
    QCOMPARE(snapshot.value("ramUsagePercent").toDouble(), 0.61);
    QCOMPARE(snapshot.value("systemHealthPercent").toInt(), 88); // 87.5 rounds up
    QCOMPARE(snapshot.value("networkLatencyMs").isValid(), sampled);
    QCOMPARE(snapshot.value("gpuTemperatureC").isValid(), sampled);
    if (sampled) {
        QCOMPARE(snapshot.value("networkLatencyMs").toDouble(), 23.5);
        QCOMPARE(snapshot.value("gpuTemperatureC").toDouble(), 64.0);
    }
    // Absent figures are written as null.
    const QJsonObject json = QJsonObject::fromVariantMap(snapshot);
    QCOMPARE(json.value("networkLatencyMs").isNull(), !sampled);
}

void TestPerformanceReport::reportOfARun()
{
    Backend backend;
    QSignalSpy reported(&backend, &Backend::performanceReportChanged);
    const QVariantMap before{{"capturedAt", "2025-03-04T13:00:00Z"}, {"cpuUsagePercent", 0.9}};
    OptimizationTestAccess::optimizationBaseline(backend) = before;
    OptimizationTestAccess::lastAppliedTweakIds(backend) = QStringList{"a.one", "a.two"};
    *BackendTestAccess::figure(backend, "cpuUsage") = 0.2;
    *BackendTestAccess::flag(backend, "cpuSampleValid") = true;
    *BackendTestAccess::figure(backend, "ramTotalGb") = 16.0;
    *BackendTestAccess::figure(backend, "ramUsage") = 0.5;

    BackendTestAccess::buildPerformanceReport(backend);

    QCOMPARE(reported.size(), 1);
    const QVariantMap report = backend.lastPerformanceReport();
    QCOMPARE(report.value("generatedAt").toString(), QStringLiteral("2025-03-04T13:14:15Z"));
    QCOMPARE(report.value("schemaVersion").toInt(), 1);
    QCOMPARE(report.value("appVersion").toString(), QStringLiteral("1.1.0"));
    QCOMPARE(report.value("measurementNote").toString(), QStringLiteral("System snapshots; not a guarantee of in-game FPS improvement."));
    QCOMPARE(report.value("before").toMap(), before);
    QCOMPARE(report.value("appliedTweakIds").toStringList(), (QStringList{"a.one", "a.two"}));
    const QVariantMap after = report.value("after").toMap();
    QCOMPARE(after.value("cpuUsagePercent").toDouble(), 0.2);
    // The health score is taken afresh for the "after" figures: CPU 0.8 and RAM 0.5 free.
    QCOMPARE(after.value("systemHealthPercent").toInt(), 65);
    QCOMPARE(backend.systemHealth(), 0.65);

    const QJsonObject stored = QJsonDocument::fromJson(fileBytes(performanceReportPath())).object();
    QCOMPARE(stored.toVariantMap(), QJsonObject::fromVariantMap(report).toVariantMap());
}

void TestPerformanceReport::logEntries()
{
    Backend backend;
    QSignalSpy changed(&backend, &Backend::optimizationLogChanged);
    for (int i = 0; i < 3; ++i)
        BackendTestAccess::appendOptimizationLogEntry(backend, QStringLiteral("t.%1").arg(i), i, 3, QStringLiteral("Tweak %1").arg(i),
                                                      i == 1 ? QStringLiteral("error") : QStringLiteral("done"));
    BackendTestAccess::appendOptimizationCancelEntry(backend, 2, 3);
    QCOMPARE(changed.size(), 4);
    const QVariantList log = backend.optimizationLog();
    QCOMPARE(log.size(), 4);
    const QString localTime = m_now.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    const QString localAt = m_now.toLocalTime().toString(Qt::ISODate);
    QCOMPARE(log.at(1).toMap(), (QVariantMap{{"name", "Tweak 1"}, {"id", "t.1"}, {"time", localTime}, {"at", localAt},
                                             {"status", "error"}, {"completed", 2}, {"total", 3}}));
    QCOMPARE(log.at(2).toMap().value("completed").toInt(), 3);
    QCOMPARE(log.at(3).toMap(), (QVariantMap{{"name", "CANCELLED"}, {"time", localTime}, {"at", localAt}, {"status", "cancelled"},
                                             {"applied", 2}, {"skipped", 3}}));
    // Appending does not write the file.
    QVERIFY(!QFile::exists(optimizationLogPath()));
}

void TestPerformanceReport::logFile()
{
    Backend backend;
    BackendTestAccess::appendOptimizationLogEntry(backend, "t.0", 0, 1, "Tweak", "done");
    backend.saveOptimizationLog();
    QCOMPARE(QJsonDocument::fromJson(fileBytes(optimizationLogPath())).array().size(), 1);

    Backend restarted;
    QSignalSpy changed(&restarted, &Backend::optimizationLogChanged);
    restarted.loadOptimizationLog();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(restarted.optimizationLog(), backend.optimizationLog());

    // An object instead of an array leaves the log as it is.
    QFile file(optimizationLogPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"name\": \"x\"}");
    file.close();
    restarted.loadOptimizationLog();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(restarted.optimizationLog().size(), 1);

    restarted.clearOptimizationLog();
    QCOMPARE(changed.size(), 2);
    QVERIFY(restarted.optimizationLog().isEmpty());
    QCOMPARE(QJsonDocument::fromJson(fileBytes(optimizationLogPath())).array(), QJsonArray());
    // An empty array empties the log and says so.
    backend.loadOptimizationLog();
    QVERIFY(backend.optimizationLog().isEmpty());
}

void TestPerformanceReport::exportReport()
{
    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.exportPerformanceReport();
    QCOMPARE(posted.takeFirst(), (QVariantList{"performance_report_missing", "warning"}));
    QVERIFY(QDir(desktop()).isEmpty());

    BackendTestAccess::buildPerformanceReport(backend);
    backend.exportPerformanceReport();
    backend.exportPerformanceReport(); // the same second: the first file is replaced
    QCOMPARE(posted.size(), 2);
    QCOMPARE(posted.first(), (QVariantList{"performance_report_exported", "success"}));
    QCOMPARE(backend.lastNotification(), QString());
    const QString name = QStringLiteral("Pacefire_Performance_%1.json").arg(m_now.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QCOMPARE(QDir(desktop()).entryList(QDir::Files), QStringList{name});
    QCOMPARE(QJsonDocument::fromJson(fileBytes(QDir(desktop()).filePath(name))).object().toVariantMap(),
             QJsonObject::fromVariantMap(backend.lastPerformanceReport()).toVariantMap());
}

void TestPerformanceReport::exportLog()
{
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.exportOptimizationLog();
    QCOMPARE(posted.takeFirst(), (QVariantList{"The optimization log is empty.", "warning"}));

    BackendTestAccess::appendOptimizationLogEntry(backend, "t.0", 0, 2, "First", "done");
    BackendTestAccess::appendOptimizationCancelEntry(backend, 1, 1);
    QVariantList log = backend.optimizationLog();
    log.append(QVariantMap{{"name", "Bare"}, {"time", "09:08:07"}, {"at", ""}});
    QJsonDocument document(QJsonArray::fromVariantList(log));
    QFile file(optimizationLogPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document.toJson());
    file.close();
    backend.loadOptimizationLog();

    backend.exportOptimizationLog();
    QCOMPARE(posted.takeFirst(), (QVariantList{"The log was saved to the desktop.", "success"}));
    const QString local = m_now.toLocalTime().toString(Qt::ISODate);
    const QString path = QDir(desktop()).filePath(
        QStringLiteral("Pacefire_Log_%1.txt").arg(m_now.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    const QByteArray text = fileBytes(path);
    QVERIFY(!text.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(text).split(QLatin1Char('\n')),
             (QStringList{"Pacefire Optimization Log", "Exported: " + local, "", "[" + local + "] First (t.0) - done",
                          "[" + local + "] CANCELLED - cancelled", "[09:08:07] Bare", ""}));
}

void TestPerformanceReport::exportsFailOnAnUnwritableDesktop()
{
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    BackendTestAccess::buildPerformanceReport(backend);
    BackendTestAccess::appendOptimizationLogEntry(backend, "t.0", 0, 1, "First", "done");
    // A file where the Desktop folder should be.
    QVERIFY(QDir(desktop()).removeRecursively());
    QFile blocker(desktop());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSignalSpy posted(&backend, &Backend::notificationReady);
    backend.exportPerformanceReport();
    backend.exportOptimizationLog();
    QCOMPARE(posted.size(), 2);
    QCOMPARE(posted.at(0), (QVariantList{"performance_report_export_failed", "error"}));
    QCOMPARE(posted.at(1), (QVariantList{"Failed to save the log.", "error"}));
}

QTEST_GUILESS_MAIN(TestPerformanceReport)
#include "tst_performancereport.moc"
