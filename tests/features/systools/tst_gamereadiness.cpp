#include "features/systools/GameReadiness.h"
#include "platform/Registry.h"
#include "tests/support/TestMachine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace platform;

// The game readiness check as one table of machine states, and the machine's part of its inputs
// read from the simulated Windows.
class TestGameReadiness : public QObject
{
    Q_OBJECT

private slots:
    void evaluates_data();
    void evaluates();
    void waitsForItsInputs();
    void readsTheMachine();
};

namespace {

constexpr qint64 kGiB = 1073741824LL;

SystemPowerStatus mains()
{
    return {};
}

SystemPowerStatus laptop(bool onBattery)
{
    SystemPowerStatus s;
    s.batteryFlag = 1;
    s.acLineStatus = onBattery ? 0 : 1;
    return s;
}

DisplayInfo panel(const QString &name, int hz, int bestHz, bool internal)
{
    DisplayInfo d;
    d.device = QStringLiteral("\\\\.\\DISPLAY1");
    d.name = name;
    d.internalPanel = internal;
    d.current = {1920, 1080, 32, hz, false};
    d.best = {1920, 1080, 32, bestHz, false};
    return d;
}

// A gaming PC with nothing to report, to which each row changes one thing.
ReadinessInputs healthy()
{
    ReadinessInputs in;
    in.cpuSampleValid = true;
    in.cpuUsage = 0.2;
    in.ramTotalGb = 32;
    in.ramUsage = 0.4;
    in.gpuTempFresh = true;
    in.gpuTemp = 60;
    in.latencyFresh = true;
    in.networkLatency = 20;
    in.powerStatus = mains();
    in.activePowerScheme = QUuid(QStringLiteral("{381b4222-f694-41f0-9685-ff5bb260df2e}"));
    in.displays = {panel(QStringLiteral("PF27"), 144, 144, false)};
    in.volumes = {{QStringLiteral("C:\\"), 1000 * kGiB, 500 * kGiB}};
    in.diskHealth = {QVariantMap{{QStringLiteral("name"), QStringLiteral("SSD")}, {QStringLiteral("smart"), QStringLiteral("Good")}}};
    return in;
}

QString rowText(const QVariantMap &row)
{
    QString text = row.value(QStringLiteral("id")).toString() + QLatin1Char('/') + row.value(QStringLiteral("severity")).toString();
    const QStringList args = row.value(QStringLiteral("args")).toStringList();
    if (!args.isEmpty())
        text += QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    const QString action = row.value(QStringLiteral("action")).toString();
    if (!action.isEmpty())
        text += QLatin1Char('>') + action;
    return text;
}

using Change = std::function<void(ReadinessInputs &)>;

} // namespace

void TestGameReadiness::evaluates_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("counts"); // ok/total

    QTest::newRow("all good") << Change([](ReadinessInputs &) {}) << "ok/success" << "9/9";
    QTest::newRow("cpu 0.849 passes") << Change([](ReadinessInputs &in) { in.cpuUsage = 0.849; }) << "ok/success" << "9/9";
    QTest::newRow("cpu 0.85") << Change([](ReadinessInputs &in) { in.cpuUsage = 0.85; }) << "cpu/warning(85)" << "8/9";
    QTest::newRow("no cpu sample") << Change([](ReadinessInputs &in) { in.cpuSampleValid = false; in.cpuUsage = 1; }) << "ok/success" << "8/8";
    QTest::newRow("ram 0.9") << Change([](ReadinessInputs &in) { in.ramUsage = 0.9; }) << "ram/warning(90)" << "8/9";
    QTest::newRow("gpu 79 passes") << Change([](ReadinessInputs &in) { in.gpuTemp = 79.4; }) << "ok/success" << "9/9";
    QTest::newRow("gpu 80 warns") << Change([](ReadinessInputs &in) { in.gpuTemp = 80; }) << "gpu/warning(80)" << "8/9";
    QTest::newRow("gpu 88 first, before an earlier warning")
        << Change([](ReadinessInputs &in) { in.gpuTemp = 88; in.cpuUsage = 0.9; }) << "gpu/danger(88) cpu/warning(90)" << "7/9";
    QTest::newRow("stale gpu and latency not counted")
        << Change([](ReadinessInputs &in) { in.gpuTempFresh = false; in.gpuTemp = 99; in.latencyFresh = false; }) << "ok/success" << "7/7";
    QTest::newRow("latency 70 passes, 71 warns") << Change([](ReadinessInputs &in) { in.networkLatency = 70.6; }) << "net/warning(71)" << "8/9";
    QTest::newRow("laptop on battery: no power-mode check, panel info")
        << Change([](ReadinessInputs &in) {
               in.powerStatus = laptop(true);
               in.displays = {panel(QStringLiteral("Built-in"), 60, 144, true)};
           })
        << "battery/warning refreshBattery/info(Built-in,60,144)" << "8/9";
    QTest::newRow("laptop on battery, external display")
        << Change([](ReadinessInputs &in) {
               in.powerStatus = laptop(true);
               in.displays = {panel(QStringLiteral("External"), 60, 144, false)};
           })
        << "battery/warning refresh/warning(External,60,144)>windowsGaming" << "7/9";
    QTest::newRow("laptop on mains") << Change([](ReadinessInputs &in) { in.powerStatus = laptop(false); }) << "ok/success" << "10/10";
    QTest::newRow("power status unknown") << Change([](ReadinessInputs &in) { in.powerStatus.reset(); }) << "ok/success" << "8/8";
    QTest::newRow("energy saver") << Change([](ReadinessInputs &in) { in.powerStatus->systemStatusFlag = 1; })
                                  << "energySaver/warning>windowsGaming" << "8/9";
    QTest::newRow("efficiency overlay in braces")
        << Change([](ReadinessInputs &in) { in.acPowerOverlay = QStringLiteral(" {961CC777-2547-4F9D-8174-7D86181B8A7A} "); })
        << "efficiency/warning>windowsGaming" << "8/9";
    QTest::newRow("power saver plan")
        << Change([](ReadinessInputs &in) { in.activePowerScheme = QUuid(QStringLiteral("{a1841308-3334-4df9-a47b-6c7e2f1fbbc4}")); })
        << "powerSaver/warning>power" << "8/9";
    QTest::newRow("no active plan") << Change([](ReadinessInputs &in) { in.activePowerScheme.reset(); }) << "ok/success" << "8/8";
    QTest::newRow("69 Hz headroom of 9 is fine") << Change([](ReadinessInputs &in) { in.displays = {panel(QString(), 60, 69, false)}; })
                                                << "ok/success" << "9/9";
    QTest::newRow("70 Hz by device name")
        << Change([](ReadinessInputs &in) { in.displays = {panel(QString(), 60, 70, false)}; })
        << "refresh/warning(\\\\.\\DISPLAY1,60,70)>windowsGaming" << "8/9";
    QTest::newRow("no displays") << Change([](ReadinessInputs &in) { in.displays.clear(); }) << "ok/success" << "8/8";
    QTest::newRow("95 % full with 60 GiB free is fine")
        << Change([](ReadinessInputs &in) { in.volumes = {{QStringLiteral("C:\\"), 1200 * kGiB, 60 * kGiB}}; }) << "ok/success" << "9/9";
    QTest::newRow("91 % full with 49.9 GiB free")
        << Change([](ReadinessInputs &in) { in.volumes = {{QStringLiteral("D:\\"), 555 * kGiB, qint64(49.9 * kGiB)}}; })
        << "disk/warning(D:\\,49.9)>cleaning" << "8/9";
    QTest::newRow("volume with a broken size not measured")
        << Change([](ReadinessInputs &in) { in.volumes = {{QStringLiteral("E:\\"), 10, 20}, {QStringLiteral("F:\\"), 0, 0}}; })
        << "ok/success" << "8/8";
    QTest::newRow("disk warning and bad")
        << Change([](ReadinessInputs &in) {
               in.diskHealth = {QVariantMap{{QStringLiteral("name"), QStringLiteral("HDD")}, {QStringLiteral("smart"), QStringLiteral("Warning")}},
                                QVariantMap{{QStringLiteral("name"), QStringLiteral("Old")}, {QStringLiteral("smart"), QStringLiteral("Bad")}}};
           })
        << "diskHealth/danger(Old) diskHealth/warning(HDD)" << "8/9";
    QTest::newRow("disk health all unknown not counted")
        << Change([](ReadinessInputs &in) {
               in.diskHealth = {QVariantMap{{QStringLiteral("name"), QStringLiteral("X")}, {QStringLiteral("smart"), QStringLiteral("Unknown")}},
                                QVariantMap{{QStringLiteral("name"), QStringLiteral("Y")}}};
           })
        << "ok/success" << "8/8";
    QTest::newRow("nothing measurable at all")
        << Change([](ReadinessInputs &in) { in = ReadinessInputs(); }) << "ok/success" << "0/0";
    QTest::newRow("information rows after ok")
        << Change([](ReadinessInputs &in) {
               in.gameModeOff = true;
               in.processNames = {QStringLiteral("explorer"), QStringLiteral("discord"), QStringLiteral("rtss"), QStringLiteral("discord"),
                                  QStringLiteral("steamwebhelper")};
               in.shaderCacheMb = 1536;
               for (int i = 0; i < 12; ++i)
                   in.startupItems << QVariantMap{{QStringLiteral("enabled"), true}};
               in.startupItems << QVariantMap{{QStringLiteral("enabled"), false}};
           })
        << "ok/success gameMode/info>windowsGaming overlays/info(discord.exe, rtss.exe, steamwebhelper.exe) shader/info(1.5)>cleaning startup/info(12)"
        << "9/9";
    QTest::newRow("11 startup items, 1024 MB of shaders: no rows")
        << Change([](ReadinessInputs &in) {
               in.shaderCacheMb = 1024;
               for (int i = 0; i < 11; ++i)
                   in.startupItems << QVariantMap{{QStringLiteral("enabled"), true}};
           })
        << "ok/success" << "9/9";
}

void TestGameReadiness::evaluates()
{
    QFETCH(Change, change);
    QFETCH(QString, rows);
    QFETCH(QString, counts);
    ReadinessInputs in = healthy();
    change(in);
    const ReadinessResult result = evaluateGameReadiness(in);
    QStringList texts;
    for (const QVariant &r : result.rows)
        texts << rowText(r.toMap());
    QCOMPARE(texts.join(QLatin1Char(' ')), rows);
    QCOMPARE(QStringLiteral("%1/%2").arg(result.checksOk).arg(result.checksTotal), counts);
    for (const QVariant &r : result.rows) {
        const QVariantMap row = r.toMap();
        QCOMPARE(row.size(), 7);
        QCOMPARE(row.value(QStringLiteral("titleKey")).toString(), QStringLiteral("gh.") + row.value(QStringLiteral("id")).toString());
        QCOMPARE(row.value(QStringLiteral("detailKey")).toString(), row.value(QStringLiteral("titleKey")).toString() + QLatin1Char('D'));
    }
}

void TestGameReadiness::waitsForItsInputs()
{
    QVERIFY(readinessStillWaiting(true, false, false, 0));
    QVERIFY(readinessStillWaiting(false, true, false, 49999));
    QVERIFY(readinessStillWaiting(false, false, true, 200));
    QVERIFY(!readinessStillWaiting(false, false, false, 200));
    QVERIFY(!readinessStillWaiting(true, true, true, 50000));
}

void TestGameReadiness::readsTheMachine()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    machine.setElevated(true);
    auto &sim = machine.sim();
    sim.simPower().setActiveSchemeDirect(QUuid(QStringLiteral("{a1841308-3334-4df9-a47b-6c7e2f1fbbc4}")));
    sim.simPower().setEnergySaver(true);
    registry().createKey(RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\GameBar"), RegAccess::AllAccess);
    registry().setValue(RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\GameBar"), QStringLiteral("AutoGameModeEnabled"), RegValue::fromDword(0));
    sim.simVolumes().setDiskSpace(QLatin1Char('C'), 500 * kGiB, 10 * kGiB);
    // Windows' drive, a game on the same drive, and a path on no drive of the machine.
    ReadinessInputs in;
    readReadinessMachineState({sim.root() + QStringLiteral("/C/"), QStringLiteral("C:\\Games\\game.exe"), QStringLiteral("Q:\\x.exe")}, &in);
    QVERIFY(in.powerStatus.has_value());
    QCOMPARE(in.powerStatus->systemStatusFlag, quint8(1));
    QCOMPARE(in.activePowerScheme, std::optional<QUuid>(QUuid(QStringLiteral("{a1841308-3334-4df9-a47b-6c7e2f1fbbc4}"))));
    QVERIFY(in.gameModeOff);
    QCOMPARE(in.displays.size(), 1);
    QCOMPARE(in.volumes.size(), 1);
    QCOMPARE(in.volumes.first().root, QStringLiteral("C:\\"));
    const ReadinessResult result = evaluateGameReadiness(in);
    QStringList texts;
    for (const QVariant &r : result.rows)
        texts << rowText(r.toMap());
    QCOMPARE(texts.join(QLatin1Char(' ')), QStringLiteral("energySaver/warning>windowsGaming powerSaver/warning>power "
                                                          "refresh/warning(PF27 Gaming,60,144)>windowsGaming disk/warning(C:\\,10.0)>cleaning "
                                                          "gameMode/info>windowsGaming"));
}

QTEST_GUILESS_MAIN(TestGameReadiness)
#include "tst_gamereadiness.moc"
