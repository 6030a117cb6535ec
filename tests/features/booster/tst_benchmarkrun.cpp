#include "features/booster/BenchmarkReportFolder.h"
#include "features/booster/BenchmarkRun.h"
#include "features/booster/WinSatReport.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <mutex>

using Outcome = platform::sim::SimAssessment::Outcome;

// The system benchmark: the step text from the tool's output, the scores of its report (a damaged
// one gives those before the damage, and says so), how each way a run of the machine's winsat.exe
// ends is judged, and the private folder the report goes to.
class TestBenchmarkRun : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void scores_data();
    void scores();
    void results_data();
    void results();
    void runs_data();
    void runs();
    void hangingToolIsKilledAtTheTimeout();
    void toolPrintingWithoutEndIsStopped();
    void reportFolderIsFreshAndPrivate();
    void reportMustBeARegularFile();
};

void TestBenchmarkRun::steps_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("step without its arguments") << "> Assessing CPU Performance '-cpu -encryption'\r\n" << QString()
                                                << QStringList{"Assessing CPU Performance"};
    QTest::newRow("run times and other lines ignored") << "Windows System Performance Rating Tool\r\n> Run Time 00:00:07.59\r\n"
                                                       << QString() << QStringList{};
    QTest::newRow("starting with an apostrophe keeps all") << ">  'quoted' step\n" << QString() << QStringList{"'quoted' step"};
    QTest::newRow("the same step twice changes once") << "> Running: Feature Enumeration ''\r\n> Running: Feature Enumeration ''\r\n"
                                                      << QString() << QStringList{"Running: Feature Enumeration"};
    QTest::newRow("the current step is no change") << "> Assessing Memory Performance\n" << "Assessing Memory Performance" << QStringList{};
    QTest::newRow("long step cut to 90") << "> " + QString(120, QLatin1Char('s')) << QString() << QStringList{QString(90, QLatin1Char('s'))};
    QTest::newRow("several in one batch") << "> A\r\n\r\n> B 'x'\n> A" << QString() << QStringList{"A", "B", "A"};
}

void TestBenchmarkRun::steps()
{
    QFETCH(QString, output);
    QFETCH(QString, current);
    QFETCH(QStringList, steps);
    QCOMPARE(benchmarkSteps(output, current), steps);
}

void TestBenchmarkRun::scores_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QVariantMap>("scores");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QStringList>("outside"); // keys of the scores off the scale
    QTest::newRow("two scores only") << QByteArray("<WinSAT><WinSPR><SystemScore>5.9</SystemScore><DiskScore> 8.1 </DiskScore></WinSPR></WinSAT>")
                                     << QVariantMap{{"systemScore", 5.9}, {"diskScore", 8.1}} << false << QStringList{};
    QTest::newRow("texts that are no number are named")
        << QByteArray("<W><CpuScore>Infinity</CpuScore><MemoryScore>7.2</MemoryScore><GraphicsScore>1e999</GraphicsScore>"
                      "<GamingScore>abc</GamingScore><DiskScore>0x10</DiskScore><SystemScore/></W>")
        << QVariantMap{{"memoryScore", 7.2}} << false << QStringList{"cpuScore", "graphicsScore", "gamingScore", "diskScore", "systemScore"};
    QTest::newRow("first occurrence wins") << QByteArray("<W><GamingScore>9.1</GamingScore><X><GamingScore>1.0</GamingScore></X></W>")
                                           << QVariantMap{{"gamingScore", 9.1}} << false << QStringList{};
    QTest::newRow("names are case-sensitive") << QByteArray("<W><systemscore>5</systemscore></W>") << QVariantMap{} << false << QStringList{};
    QTest::newRow("malformed: the scores before the fault, not the one it cuts")
        << QByteArray("<WinSAT><WinSPR><SystemScore>8.1</SystemScore><CpuScore>8.1</Cpu") << QVariantMap{{"systemScore", 8.1}} << true
        << QStringList{};
    QTest::newRow("a score with child elements is malformed")
        << QByteArray("<W><MemoryScore>7</MemoryScore><CpuScore><x/></CpuScore><DiskScore>6</DiskScore></W>")
        << QVariantMap{{"memoryScore", 7.0}} << true << QStringList{};
    QTest::newRow("not XML at all") << QByteArray("\xff\xfe junk") << QVariantMap{} << true << QStringList{};
    QTest::newRow("the ends of the scale are scores") << QByteArray("<W><CpuScore>1.0</CpuScore><DiskScore>9.9</DiskScore></W>")
                                                      << QVariantMap{{"cpuScore", 1.0}, {"diskScore", 9.9}} << false << QStringList{};
    QTest::newRow("numbers off the scale")
        << QByteArray("<W><CpuScore>1e308</CpuScore><MemoryScore>-5.0</MemoryScore><GraphicsScore>99.9</GraphicsScore>"
                      "<GamingScore>nan</GamingScore><DiskScore>inf</DiskScore><SystemScore>0.99</SystemScore></W>")
        << QVariantMap{} << false
        << QStringList{"cpuScore", "memoryScore", "graphicsScore", "gamingScore", "diskScore", "systemScore"};
    QTest::newRow("a first occurrence off the scale keeps a later one out")
        << QByteArray("<W><CpuScore>10</CpuScore><CpuScore>7.5</CpuScore><DiskScore>6.1</DiskScore></W>")
        << QVariantMap{{"diskScore", 6.1}} << false << QStringList{"cpuScore"};
}

void TestBenchmarkRun::scores()
{
    QFETCH(QByteArray, report);
    QFETCH(QVariantMap, scores);
    QFETCH(bool, damaged);
    QFETCH(QStringList, outside);
    bool found = !damaged;
    QStringList unreadable{"stale"};
    QCOMPARE(readWinSatScores(report, &found, &unreadable), scores);
    QCOMPARE(found, damaged);
    QCOMPARE(unreadable, outside);
}

void TestBenchmarkRun::results_data()
{
    QTest::addColumn<bool>("runSucceeded");
    QTest::addColumn<QByteArray>("report"); // empty: a report far too large
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("outside");
    const QByteArray onScale("<W><SystemScore>5.9</SystemScore><CpuScore>7.1</CpuScore></W>");
    QTest::newRow("scores on the scale") << true << onScale << true << "" << QStringList{};
    QTest::newRow("one score off the scale") << true << QByteArray("<W><SystemScore>5.9</SystemScore><CpuScore>1e308</CpuScore></W>") << true
                                             << "" << QStringList{"cpuScore"};
    QTest::newRow("every score off the scale") << true << QByteArray("<W><CpuScore>inf</CpuScore><MemoryScore>-5</MemoryScore></W>")
                                               << false << "scoresOutsideScale" << QStringList{"cpuScore", "memoryScore"};
    QTest::newRow("no score at all") << true << QByteArray("<W/>") << false << "run" << QStringList{};
    QTest::newRow("the tool failed") << false << onScale << false << "run" << QStringList{};
    QTest::newRow("a report far too large") << true << QByteArray() << false << "reportTooLarge" << QStringList{};
    QTest::newRow("damaged before its first score") << true << QByteArray("<WinSAT><WinSPR><SystemScore>8.1</Syst") << false
                                                    << "reportDamaged" << QStringList{};
}

// The result says why a run shows no scores, as the user was told it; the scores off the scale
// are named.
void TestBenchmarkRun::results()
{
    QFETCH(bool, runSucceeded);
    QFETCH(QByteArray, report);
    QFETCH(bool, ok);
    QFETCH(QString, failure);
    QFETCH(QStringList, outside);
    TestMachine machine;
    BenchmarkReportFolder folder;
    const QString path = folder.prepare();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (report.isEmpty()) {
        QVERIFY(file.resize(kMaxWinSatReportBytes + 1));
    } else {
        file.write(report);
    }
    file.close();
    QList<StateFileProblem> problems;
    const QVariantMap results = benchmarkResults(runSucceeded, path, [&problems](const StateFileProblem &p) { problems.append(p); });
    QCOMPARE(results.value("ok").toBool(), ok);
    QCOMPARE(results.value("failure").toString(), failure);
    QCOMPARE(results.value("outsideScale").toStringList(), outside);
    for (const QString &key : outside)
        QVERIFY2(!results.contains(key), qPrintable(key));
    // The report refused unread, or damaged before its first score, is told as such and kept
    // aside: the card and the notice give the same cause.
    const bool tooLarge = failure == QLatin1String("reportTooLarge");
    const bool damaged = failure == QLatin1String("reportDamaged");
    QCOMPARE(problems.size(), tooLarge || damaged ? 1 : 0);
    if (!problems.isEmpty()) {
        QCOMPARE(problems.first().kind, tooLarge ? StateFileProblem::TooLarge : StateFileProblem::Damaged);
        QCOMPARE(QFileInfo(problems.first().keptAs).size(), tooLarge ? kMaxWinSatReportBytes + 1 : report.size());
    }
}

void TestBenchmarkRun::runs_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<bool>("onBattery");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("scoreCount");
    QTest::newRow("complete") << int(Outcome::Complete) << true << false << true << 6;
    QTest::newRow("exit code 1") << int(Outcome::Fails) << true << false << false << 0;
    QTest::newRow("exit 0 without a report") << int(Outcome::NoReport) << true << false << false << 0;
    QTest::newRow("a report that breaks off: the scores before") << int(Outcome::Malformed) << true << false << true << 5;
    QTest::newRow("report older than the run") << int(Outcome::StaleReport) << true << false << false << 0;
    QTest::newRow("not elevated") << int(Outcome::Complete) << false << false << false << 0;
    QTest::newRow("on battery power") << int(Outcome::Complete) << true << true << false << 0;
}

void TestBenchmarkRun::runs()
{
    QFETCH(int, outcome);
    QFETCH(bool, elevated);
    QFETCH(bool, onBattery);
    QFETCH(bool, ok);
    QFETCH(int, scoreCount);
    TestMachine machine;
    machine.setSessionElevated(elevated);
    machine.sim().assessment().setOutcome(Outcome(outcome));
    machine.sim().simPower().setBattery(onBattery);
    machine.sim().simPower().setOnBattery(onBattery);
    BenchmarkReportFolder folder;
    const QString report = folder.prepare();
    QVERIFY(!report.isEmpty());

    BenchmarkRun run(report, QDateTime::currentDateTimeUtc());
    // Told on the thread that reads the report.
    std::mutex told;
    QList<StateFileProblem> problems;
    QList<QThread *> readers;
    run.setStateFileReporter([&](const StateFileProblem &problem) {
        const std::lock_guard lock(told);
        problems.append(problem);
        readers.append(QThread::currentThread());
    });
    QSignalSpy steps(&run, &BenchmarkRun::stepChanged);
    QSignalSpy finished(&run, &BenchmarkRun::finished);
    run.start();
    QVERIFY(finished.wait(kPatienceMs));
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    const QVariantMap results = finished.first().first().toMap();
    QCOMPARE(results.value("done").toBool(), true);
    QCOMPARE(results.value("ok").toBool(), ok);
    QCOMPARE(results.value("scoreCount").toInt(), scoreCount);
    QCOMPARE(results.value("reportPath").toString(), report);
    if (ok) {
        QCOMPARE(results.value("diskScore").toDouble(), 8.95);
        QCOMPARE(results.contains("systemScore"), scoreCount == 6);
        if (scoreCount == 6)
            QCOMPARE(results.value("systemScore").toDouble(), 8.1);
        QVERIFY(steps.size() >= 4);
        QCOMPARE(steps.first().first().toString(), QStringLiteral("Running: Feature Enumeration"));
    }
    const std::lock_guard lock(told);
    // A report that breaks off is told, and kept whole beside the one the page opens. It was read
    // off the thread the run belongs to: a report of megabytes would hold the window.
    if (outcome == int(Outcome::Malformed)) {
        QCOMPARE(problems.size(), 1);
        QVERIFY(readers.first() != QThread::currentThread());
        QCOMPARE(problems.first().kind, StateFileProblem::PartlyDamaged);
        QCOMPARE(problems.first().path, report);
        QVERIFY(QFile::exists(report));
        QCOMPARE(QFileInfo(problems.first().keptAs).size(), QFileInfo(report).size());
    } else {
        QVERIFY(problems.isEmpty());
    }
    QVERIFY(run.step().isEmpty());
}

void TestBenchmarkRun::hangingToolIsKilledAtTheTimeout()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    machine.sim().assessment().setOutcome(Outcome::Hangs);
    BenchmarkReportFolder folder;
    BenchmarkRun run(folder.prepare(), QDateTime::currentDateTimeUtc());
    run.setTimeoutMs(1500);
    QSignalSpy steps(&run, &BenchmarkRun::stepChanged);
    QSignalSpy finished(&run, &BenchmarkRun::finished);
    run.start();
    QVERIFY(finished.wait(kPatienceMs));
    // The steps it printed before it hung were shown; the kill is a failure.
    QVERIFY(!steps.isEmpty());
    QCOMPARE(finished.first().first().toMap().value("ok").toBool(), false);
}

// A tool that prints without end is stopped once it has printed more than any run does, long
// before its time-out; the run fails as a killed one.
void TestBenchmarkRun::toolPrintingWithoutEndIsStopped()
{
    TestMachine machine;
    machine.setSessionElevated(true);
    platform::sim::CommandResponse flood;
    flood.program = QStringLiteral("winsat.exe");
    flood.match = QStringLiteral("formal");
    flood.output = QStringLiteral("> Assessing CPU Performance\r\n");
    flood.endless = true;
    machine.sim().commands().add(flood);
    BenchmarkReportFolder folder;
    BenchmarkRun run(folder.prepare(), QDateTime::currentDateTimeUtc());
    QSignalSpy steps(&run, &BenchmarkRun::stepChanged);
    QSignalSpy finished(&run, &BenchmarkRun::finished);
    run.start();
    QVERIFY(finished.wait(kPatienceMs));
    const QVariantMap results = finished.first().first().toMap();
    QCOMPARE(results.value("ok").toBool(), false);
    QCOMPARE(results.value("failure").toString(), QStringLiteral("run"));
    // What it printed within the limit was read as it came.
    QVERIFY(!steps.isEmpty());
}

void TestBenchmarkRun::reportFolderIsFreshAndPrivate()
{
    TestMachine machine;
    BenchmarkReportFolder folder;
    const QString first = folder.prepare();
    const QFileInfo firstFolder(QFileInfo(first).path());
    QVERIFY(firstFolder.isDir());
    QCOMPARE(firstFolder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QVERIFY(QFileInfo(first).fileName() == QLatin1String("PacefireWinSat.xml"));
    QVERIFY(first.startsWith(QDir::tempPath()));
    QFile(first).open(QIODevice::WriteOnly);

    // The next run: another folder, the last one gone with its report.
    const QString second = folder.prepare();
    QVERIFY(second != first);
    QVERIFY(!QFileInfo::exists(firstFolder.filePath()));
    QCOMPARE(folder.reportPath(), second);
}

void TestBenchmarkRun::reportMustBeARegularFile()
{
    TestMachine machine;
    BenchmarkReportFolder folder;
    const QString report = folder.prepare();
    QVERIFY(!isRegularReportFile(report));
    // A link planted in the report's place is no report, even to a real file.
    const QString elsewhere = QDir(QDir::tempPath()).filePath(QStringLiteral("elsewhere.xml"));
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("<W><SystemScore>9.9</SystemScore></W>");
    target.close();
    QVERIFY(QFile::link(elsewhere, report));
    QVERIFY(!isRegularReportFile(report));
    QVERIFY(!benchmarkResults(true, report).value("ok").toBool());
    QVERIFY(QFile::remove(report));
    QVERIFY(QDir().mkdir(report));
    QVERIFY(!isRegularReportFile(report));
    QVERIFY(QDir().rmdir(report));
    QVERIFY(QFile::copy(elsewhere, report));
    QVERIFY(isRegularReportFile(report));
    QCOMPARE(benchmarkResults(true, report).value("scoreCount").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestBenchmarkRun)
#include "tst_benchmarkrun.moc"
