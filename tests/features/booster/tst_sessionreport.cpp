// The game-session report: the normaliser every stored or new report passes, the report made of
// a session's measurements with its hints, and how a probe's result is folded into them.
#include "features/booster/BoostSessionStats.h"
#include "features/booster/GameSessionReport.h"

#include <QTest>

class TestSessionReport : public QObject
{
    Q_OBJECT

private slots:
    void normaliser_data();
    void normaliser();
    void normalisedReportsStayAsTheyAre();
    void backgroundAndHintsAreBounded();
    void averagesPeaksAndShares();
    void hints_data();
    void hints();
    void busiestBackgroundPrograms();
    void mergeCountsOnScreenSamples();
    void mergeCountsBackgroundTime();
};

void TestSessionReport::normaliser_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("fraction cut") << "cpuAvg" << QVariant(55.9) << qint64(55);
    QTest::newRow("above 100") << "cpuAvg" << QVariant(100.4) << qint64(-1);
    QTest::newRow("130 °C") << "tempPeak" << QVariant(130) << qint64(130);
    QTest::newRow("131 °C") << "tempPeak" << QVariant(131) << qint64(-1);
    QTest::newRow("number as text") << "seconds" << QVariant("12") << qint64(12);
    QTest::newRow("text that is no number") << "seconds" << QVariant("twelve") << qint64(-1);
    QTest::newRow("missing") << "startedMs" << QVariant() << qint64(-1);
    QTest::newRow("negative") << "samples" << QVariant(-3) << qint64(-1);
    QTest::newRow("not a number") << "gpuAvg" << QVariant(qQNaN()) << qint64(-1);
    QTest::newRow("a list") << "ramPeak" << QVariant(QVariantList{5}) << qint64(-1);
    QTest::newRow("largest start") << "startedMs" << QVariant(9000000000000000.0) << qint64(9000000000000000LL);
}

void TestSessionReport::normaliser()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(qint64, expected);
    QVariantMap raw{{"game", "Apex"}, {"unknown", 5}};
    if (value.isValid())
        raw.insert(key, value);
    const QVariantMap report = buildGameSessionReport(raw);
    QCOMPARE(report.size(), 16);
    QCOMPARE(report.value(key).toLongLong(), expected);
    QVERIFY(!report.contains("unknown"));
}

void TestSessionReport::normalisedReportsStayAsTheyAre()
{
    QCOMPARE(buildGameSessionReport({{"game", "   \t"}}), QVariantMap());
    QCOMPARE(buildGameSessionReport({}), QVariantMap());
    const QString longName = QString(195, 'x') + QStringLiteral("     ") + QString(50, 'y');
    QCOMPARE(buildGameSessionReport({{"game", longName}}).value("game").toString(), QString(195, 'x'));
    const QVariantMap report = buildGameSessionReport({{"game", "  Apex  "},
                                                       {"seconds", 61.5},
                                                       {"background", QVariantList{QVariantMap{{"exe", "chrome"}, {"cpu", 12.3}}}},
                                                       {"hints", QStringList{"ramFull"}}});
    QCOMPARE(report.value("game").toString(), QStringLiteral("Apex"));
    QCOMPARE(buildGameSessionReport(report), report);
}

void TestSessionReport::backgroundAndHintsAreBounded()
{
    QVariantList background;
    background.append(QVariantMap{{"exe", "a"}, {"cpu", 101}});
    background.append(QVariantMap{{"exe", ""}, {"cpu", 5}});
    background.append(QVariantMap{{"exe", "b"}, {"cpu", "x"}});
    for (const char *name : {"c", "d", "e", "f", "g"})
        background.append(QVariantMap{{"exe", name}, {"cpu", 1.5}});
    background.append(QVariantMap{{"exe", QString(300, 'z')}, {"cpu", 1}});
    const QVariantMap report = buildGameSessionReport(
        {{"game", "Apex"}, {"background", background}, {"hints", QVariantList{"ramFull", "gpuLimited", "ramFull", "turbo", 5}}});
    QStringList kept;
    for (const QVariant &entry : report.value("background").toList())
        kept.append(entry.toMap().value("exe").toString());
    QCOMPARE(kept, (QStringList{"c", "d", "e"}));
    QCOMPARE(report.value("hints").toStringList(), (QStringList{"ramFull", "gpuLimited"}));
    const QVariantMap longExe = buildGameSessionReport({{"game", "Apex"}, {"background", QVariantList{QVariantMap{{"exe", QString(300, 'z')}, {"cpu", 1}}}}});
    QCOMPARE(longExe.value("background").toList().first().toMap().value("exe").toString().size(), 260);
}

void TestSessionReport::averagesPeaksAndShares()
{
    BoostSessionStats s;
    s.samples = 12;
    s.cpuSum = 125;
    s.cpuCount = 2; // 62.5 → 63, half away from zero
    s.cpuPeak = 70;
    s.ramSum = 100;
    s.ramCount = 3; // 33.3 → 33
    s.ramPeak = 40;
    s.tempSum = 0;
    s.tempCount = 0;
    s.reasonSamples = 3;
    s.thermalSamples = 1; // 33.3 → 33
    s.powerSamples = 2; // 66.7 → 67
    const QVariantMap report = buildGameSessionReport(sessionReportFromStats(s, "Apex", 1700000000000, 30999, 8));
    QCOMPARE(report.value("cpuAvg").toLongLong(), 63);
    QCOMPARE(report.value("cpuPeak").toLongLong(), 70);
    QCOMPARE(report.value("ramAvg").toLongLong(), 33);
    QCOMPARE(report.value("gpuAvg").toLongLong(), -1);
    QCOMPARE(report.value("gpuPeak").toLongLong(), -1);
    QCOMPARE(report.value("tempAvg").toLongLong(), -1);
    QCOMPARE(report.value("thermalPercent").toLongLong(), 33);
    QCOMPARE(report.value("powerPercent").toLongLong(), 67);
    QCOMPARE(report.value("seconds").toLongLong(), 30);
    QCOMPARE(report.value("samples").toLongLong(), 12);
    QCOMPARE(report.value("startedMs").toLongLong(), 1700000000000LL);

    // A session whose game was never on screen.
    const QVariantMap empty = buildGameSessionReport(sessionReportFromStats(BoostSessionStats{}, "Apex", 1, 40000, 8));
    QCOMPARE(empty.value("samples").toLongLong(), 0);
    QCOMPARE(empty.value("cpuAvg").toLongLong(), -1);
    QCOMPARE(empty.value("thermalPercent").toLongLong(), -1);
    QCOMPARE(empty.value("background").toList(), QVariantList());
    QCOMPARE(empty.value("hints").toStringList(), QStringList{"noData"});
}

void TestSessionReport::hints_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("five of ten GPU readings at 90 %") << "gpu 5/10" << QStringList{"gpuLimited"};
    QTest::newRow("four of ten") << "gpu 4/10" << QStringList{};
    QTest::newRow("CPU-bound in half the paired samples") << "cpu 5/10" << QStringList{"cpuLikely"};
    QTest::newRow("one thermal of ten (10 %)") << "thermal 1/10" << QStringList{};
    QTest::newRow("two thermal of forty (5 %)") << "thermal 2/40" << QStringList{"thermalThrottle"};
    QTest::newRow("two thermal of fifty (4 %)") << "thermal 2/50" << QStringList{};
    QTest::newRow("power in a quarter") << "power 10/40" << QStringList{"powerLimit"};
    QTest::newRow("memory full in a quarter") << "ram 3/12" << QStringList{"ramFull"};
    QTest::newRow("nine samples: no data") << "few" << QStringList{"noData"};
}

void TestSessionReport::hints()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, expected);
    BoostSessionStats s;
    s.samples = 40;
    s.cpuCount = 40;
    s.cpuSum = 40 * 30;
    const QStringList words = scenario.split(' ');
    const QStringList parts = words.value(1).split('/');
    const int part = parts.value(0).toInt();
    const int whole = parts.value(1).toInt();
    if (words.first() == "gpu") {
        s.gpuCount = whole;
        s.gpuHighSamples = part;
    } else if (words.first() == "cpu") {
        s.pairedSamples = whole;
        s.cpuBoundSamples = part;
    } else if (words.first() == "thermal") {
        s.reasonSamples = whole;
        s.thermalSamples = part;
    } else if (words.first() == "power") {
        s.reasonSamples = whole;
        s.powerSamples = part;
    } else if (words.first() == "ram") {
        s.ramCount = whole;
        s.ramHighSamples = part;
    } else {
        s.samples = 9;
        s.gpuCount = 9;
        s.gpuHighSamples = 9;
    }
    QCOMPARE(sessionReportFromStats(s, "Apex", 1, 40000, 8).value("hints").toStringList(), expected);
}

void TestSessionReport::busiestBackgroundPrograms()
{
    BoostSessionStats s;
    s.samples = 20;
    s.cpuCount = 20;
    s.backgroundWallMs = 10000; // 10 s on 4 processors: 400 000 000 units of 100 ns
    s.backgroundCpu = {{"zeta", 40000000},   {"alpha", 40000000}, {"hog", 10000000000LL},
                       {"quiet", 0},        {"small", 4000000}};
    const QVariantMap report = buildGameSessionReport(sessionReportFromStats(s, "Apex", 1, 40000, 4));
    const QVariantList background = report.value("background").toList();
    QCOMPARE(background.size(), 3);
    QCOMPARE(background.at(0).toMap().value("exe").toString(), QStringLiteral("hog"));
    QCOMPARE(background.at(0).toMap().value("cpu").toDouble(), 100.0);
    // Equal shares in name order.
    QCOMPARE(background.at(1).toMap().value("exe").toString(), QStringLiteral("alpha"));
    QCOMPARE(background.at(1).toMap().value("cpu").toDouble(), 10.0);
    QCOMPARE(background.at(2).toMap().value("exe").toString(), QStringLiteral("zeta"));
    QVERIFY(report.value("hints").toStringList().contains("backgroundHog"));

    // The busiest at exactly 10.0 % adds the hint, at 9.99 % it does not.
    s.backgroundCpu = {{"alpha", 40000000}};
    QVERIFY(sessionReportFromStats(s, "Apex", 1, 40000, 4).value("hints").toStringList().contains("backgroundHog"));
    s.backgroundCpu = {{"alpha", 39960000}};
    QCOMPARE(sessionReportFromStats(s, "Apex", 1, 40000, 4).value("hints").toStringList(), QStringList());
    QCOMPARE(sessionReportFromStats(s, "Apex", 1, 40000, 4).value("background").toList().first().toMap().value("cpu").toDouble(), 10.0);
}

void TestSessionReport::mergeCountsOnScreenSamples()
{
    BoostSessionStats s;
    const auto probe = [](bool onScreen, int cpu, int ram, int gpu, int temp, qint64 reasons = -1) {
        InsightProbeResult r;
        r.gameOnScreen = onScreen;
        r.cpuPercent = cpu;
        r.memoryLoadPercent = ram;
        r.gpuPercent = gpu;
        r.gpuTemperature = temp;
        r.clockReasonsValid = reasons >= 0;
        r.clockReasons = reasons >= 0 ? quint64(reasons) : 0;
        return r;
    };
    mergeInsightResult(s, probe(false, 90, 95, 99, 80, 0x60), 1, "game", 0);
    QCOMPARE(s.samples, 0);
    mergeInsightResult(s, probe(true, 75, 92, 60, 70, 0x20), 1, "game", 0); // CPU-bound, thermal, memory full
    mergeInsightResult(s, probe(true, 40, 50, 95, -1, 0x04), 1, "game", 0); // GPU busy, power
    mergeInsightResult(s, probe(true, -1, -1, 85, 66), 1, "game", 0); // GPU only
    mergeInsightResult(s, probe(true, 30, -1, -1, 60, 0x84), 1, "game", 0); // no GPU reading
    QCOMPARE(s.samples, 4);
    QCOMPARE(s.cpuCount, 3);
    QCOMPARE(s.cpuSum, 145);
    QCOMPARE(s.cpuPeak, 75);
    QCOMPARE(s.ramCount, 2);
    QCOMPARE(s.gpuCount, 3);
    QCOMPARE(s.gpuPeak, 95);
    QCOMPARE(s.tempCount, 3);
    QCOMPARE(s.tempPeak, 70);
    QCOMPARE(s.gpuHighSamples, 1);
    QCOMPARE(s.pairedSamples, 2);
    QCOMPARE(s.cpuBoundSamples, 1);
    QCOMPARE(s.reasonSamples, 3);
    QCOMPARE(s.thermalSamples, 1);
    QCOMPARE(s.powerSamples, 2);
    QCOMPARE(s.ramHighSamples, 1);
}

void TestSessionReport::mergeCountsBackgroundTime()
{
    BoostSessionStats s;
    QVERIFY(snapshotDue(s, 0));
    const auto snapshot = [](bool onScreen, const QList<ProcessCpuSample> &processes) {
        InsightProbeResult r;
        r.gameOnScreen = onScreen;
        r.processesSampled = true;
        r.processes = processes;
        return r;
    };
    const quint32 game = 100;
    mergeInsightResult(s, snapshot(true, {{100, 4, "game", 1, 0}, {200, 4, "chrome", 2, 1000}, {201, 4, "chrome", 3, 500},
                                          {300, 100, "crashpad", 4, 0}, {400, 4, "dwm", 5, 0}, {500, 4, "updater", 6, 100}}),
                       game, "game", 1000);
    QCOMPARE(s.backgroundWallMs, 0);
    QVERIFY(!snapshotDue(s, 1000 + 14999));
    QVERIFY(snapshotDue(s, 1000 + 15000));
    // 15 s later: both chrome processes add up, the game's child and dwm do not count, and a
    // process whose id went to another one says nothing about the interval.
    mergeInsightResult(s, snapshot(true, {{100, 4, "game", 1, 9000}, {200, 4, "chrome", 2, 4000}, {201, 4, "chrome", 3, 1500},
                                          {300, 100, "crashpad", 4, 7000}, {400, 4, "dwm", 5, 9000}, {500, 4, "updater", 7, 9000},
                                          {600, 4, "game", 8, 9000}}),
                       game, "game", 16000);
    QCOMPARE(s.backgroundWallMs, 15000);
    QCOMPARE(s.backgroundCpu, (QHash<QString, qint64>{{"chrome", 4000}}));
    // A snapshot while the game is off screen only moves the baseline.
    mergeInsightResult(s, snapshot(false, {{200, 4, "chrome", 2, 90000}}), game, "game", 31000);
    QCOMPARE(s.backgroundWallMs, 15000);
    QCOMPARE(s.backgroundCpu.value("chrome"), 4000);
    QCOMPARE(s.snapshotTick, 31000);
    mergeInsightResult(s, snapshot(true, {{200, 4, "chrome", 2, 90500}}), game, "game", 46000);
    QCOMPARE(s.backgroundCpu.value("chrome"), 4500);
    QCOMPARE(s.backgroundWallMs, 30000);
}

QTEST_GUILESS_MAIN(TestSessionReport)
#include "tst_sessionreport.moc"
