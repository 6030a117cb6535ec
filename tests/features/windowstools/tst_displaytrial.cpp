// The displays and the refresh-rate trial on the simulated machine: the inventory's verdicts, a
// trial kept, reverted or left to run out, its refusals, the journal on disk at each step, the
// restore of a kept rate, and the recovery at the next start, also after the program was killed
// during a trial.

#include "features/core/Backend.h"
#include "features/windowstools/DisplayJournal.h"
#include "features/windowstools/WindowsTools.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using platform::sim::SimGraphics;

class TestDisplayTrial : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inventory_data();
    void inventory();
    void journalFiles_data();
    void journalFiles();
    void journalWrittenReadsBack_data();
    void journalWrittenReadsBack();
    void trialKeptThenRestored();
    void trialReverted();
    void trialRunsOut();
    void refusals_data();
    void refusals();
    void driverFailures();
    void displayChangedDuringTrial();
    void restoreAfterRateChangedElsewhere();
    void startupRecovery_data();
    void startupRecovery();
    void killDuringTrialIsRevertedAtNextStart();
    void unreadableJournalsAtStart_data();
    void unreadableJournalsAtStart();
    void unreadableJournalsDuringTheRun();
    void lostRestoreRateIsTold();
    void toldAsTheUserKnowsIt();

private:
    SimGraphics &graphics() { return m_machine->sim().simGraphics(); }
    SimGraphics::Display display1();

    // What the tools report of their files, as the facade would tell it.
    StateFileReporter reporter()
    {
        return [this](const StateFileProblem &problem) { m_problems.append(problem); };
    }

    std::unique_ptr<TestMachine> m_machine;
    QList<StateFileProblem> m_problems;
    bool m_game = false;
    bool m_otherWork = false;
};

namespace {

const QString kDisplay1 = QStringLiteral("\\\\.\\DISPLAY1");
const QString kDisplay2 = QStringLiteral("\\\\.\\DISPLAY2");

platform::DisplayDeviceMode mode(quint32 w, quint32 h, quint32 hz, bool interlaced = false)
{
    return SimGraphics::mode(w, h, hz, 32, interlaced);
}

QVariantMap rowOf(const WindowsTools &tools, const QString &device)
{
    for (const QVariant &row : tools.displays()) {
        if (row.toMap().value(QStringLiteral("device")).toString() == device)
            return row.toMap();
    }
    return {};
}

QJsonObject journalOf(const QString &device)
{
    QFile file(journalPath(device));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray journalBytes(const QString &device, int oldHz, int newHz, bool pending, const QString &monitor = QStringLiteral("PF27 Gaming"))
{
    return QJsonDocument(QJsonObject{{QStringLiteral("device"), device}, {QStringLiteral("monitor"), monitor}, {QStringLiteral("w"), 1920},
                                     {QStringLiteral("h"), 1080}, {QStringLiteral("bpp"), 32}, {QStringLiteral("oldHz"), oldHz},
                                     {QStringLiteral("newHz"), newHz}, {QStringLiteral("pending"), pending}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

void TestDisplayTrial::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_game = false;
    m_otherWork = false;
    m_problems.clear();
}

void TestDisplayTrial::cleanup()
{
    m_machine.reset();
}

SimGraphics::Display TestDisplayTrial::display1()
{
    return *graphics().display(kDisplay1);
}

void TestDisplayTrial::inventory_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("maxHz");
    QTest::addColumn<bool>("canImprove");
    QTest::addColumn<bool>("batteryInfo");

    QTest::newRow("a better rate at the same resolution only") << "165elsewhere" << "PF27 Gaming" << 60 << 144 << true << false;
    QTest::newRow("a gain under 10 Hz") << "best69" << "PF27 Gaming" << 60 << 69 << false << false;
    QTest::newRow("a gain of 10 Hz") << "best70" << "PF27 Gaming" << 60 << 70 << true << false;
    QTest::newRow("hardware default rate") << "hz1" << "PF27 Gaming" << 1 << 144 << false << false;
    QTest::newRow("only interlaced modes above") << "interlaced" << "PF27 Gaming" << 60 << 60 << false << false;
    QTest::newRow("laptop panel on battery") << "panelBattery" << "Built-in" << 60 << 165 << false << true;
    QTest::newRow("laptop panel on mains") << "panelMains" << "Built-in" << 60 << 165 << true << false;
    QTest::newRow("external monitor on battery") << "externalBattery" << "PF27 Gaming" << 60 << 144 << true << false;
    QTest::newRow("clone: the last monitor names it") << "clone" << "Second Screen" << 60 << 144 << true << false;
    QTest::newRow("no friendly name: the monitor's description") << "noFriendlyName" << "Generic PnP Monitor" << 60 << 144 << true << false;
    QTest::newRow("no monitor at all: the adapter") << "noMonitor" << "NVIDIA GeForce RTX 4060" << 60 << 144 << true << false;
    QTest::newRow("no display configuration") << "noDisplayConfig" << "Generic PnP Monitor" << 60 << 144 << true << false;
}

void TestDisplayTrial::inventory()
{
    QFETCH(QString, situation);
    SimGraphics::Display d = display1();
    if (situation == QLatin1String("165elsewhere"))
        d.modes = {mode(1920, 1080, 60), mode(1920, 1080, 120), mode(1920, 1080, 144), mode(2560, 1440, 165)};
    else if (situation == QLatin1String("best69"))
        d.modes = {mode(1920, 1080, 60), mode(1920, 1080, 69)};
    else if (situation == QLatin1String("best70"))
        d.modes = {mode(1920, 1080, 60), mode(1920, 1080, 70)};
    else if (situation == QLatin1String("hz1"))
        d.current = mode(1920, 1080, 1);
    else if (situation == QLatin1String("interlaced"))
        d.modes = {mode(1920, 1080, 60), mode(1920, 1080, 120, true)};
    else if (situation.startsWith(QLatin1String("panel"))) {
        d.monitors = {{QStringLiteral("Built-in"), QStringLiteral("Generic PnP Monitor"), platform::OutputTechnology::Internal}};
        d.modes.append(mode(1920, 1080, 165));
        m_machine->sim().simPower().setBattery(true);
        m_machine->sim().simPower().setOnBattery(situation == QLatin1String("panelBattery"));
    } else if (situation == QLatin1String("externalBattery")) {
        m_machine->sim().simPower().setBattery(true);
        m_machine->sim().simPower().setOnBattery(true);
    } else if (situation == QLatin1String("clone")) {
        d.monitors.append({QStringLiteral("Second Screen"), QStringLiteral("Generic PnP Monitor"), platform::OutputTechnology::Hdmi});
    } else if (situation == QLatin1String("noFriendlyName")) {
        d.monitors.first().friendlyName.clear();
    } else if (situation == QLatin1String("noMonitor")) {
        d.monitors.clear();
    } else if (situation == QLatin1String("noDisplayConfig")) {
        graphics().setDisplayConfigAvailable(false);
        d.monitors = {{QStringLiteral("Built-in"), QStringLiteral("Generic PnP Monitor"), platform::OutputTechnology::Internal}};
        m_machine->sim().simPower().setBattery(true);
        m_machine->sim().simPower().setOnBattery(true);
    }
    SimGraphics::Display disabled = d;
    disabled.device = kDisplay2;
    disabled.attached = false;
    disabled.primary = false;
    graphics().setDisplays({d, disabled});

    WindowsTools tools([] { return false; });
    QVERIFY(tools.displays().isEmpty());
    QSignalSpy changed(&tools, &WindowsTools::displaysChanged);
    tools.refreshDisplays();
    QCOMPARE(changed.size(), 1);
    // A source that is not attached to the desktop is no display.
    QCOMPARE(tools.displays().size(), 1);
    const QVariantMap row = tools.displays().first().toMap();
    QCOMPARE(row.value(QStringLiteral("device")).toString(), kDisplay1);
    QTEST(row.value(QStringLiteral("name")).toString(), "name");
    QTEST(row.value(QStringLiteral("hz")).toInt(), "hz");
    QTEST(row.value(QStringLiteral("maxHz")).toInt(), "maxHz");
    QTEST(row.value(QStringLiteral("canImprove")).toBool(), "canImprove");
    QTEST(row.value(QStringLiteral("batteryInfo")).toBool(), "batteryInfo");
    QCOMPARE(row.value(QStringLiteral("restoreHz")).toInt(), 0);
    QCOMPARE(row.value(QStringLiteral("primary")).toBool(), true);
    QCOMPARE(row.value(QStringLiteral("adapter")).toString(), QStringLiteral("NVIDIA GeForce RTX 4060"));
    // The inventory is read afresh, and announced, at every refresh.
    tools.refreshDisplays();
    QCOMPARE(changed.size(), 2);
}

void TestDisplayTrial::journalFiles_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("first") << "\\\\.\\DISPLAY1" << "display-journal-DISPLAY1.json";
    QTest::newRow("last") << "\\\\.\\DISPLAY999" << "display-journal-DISPLAY999.json";
    QTest::newRow("zero") << "\\\\.\\DISPLAY0" << "";
    QTest::newRow("leading zero") << "\\\\.\\DISPLAY01" << "";
    QTest::newRow("above 999") << "\\\\.\\DISPLAY1000" << "";
    QTest::newRow("sign") << "\\\\.\\DISPLAY+1" << "";
    QTest::newRow("letter case") << "\\\\.\\display1" << "";
    QTest::newRow("path escape") << "\\\\.\\DISPLAY1/../x" << "";
}

void TestDisplayTrial::journalFiles()
{
    QFETCH(QString, device);
    QTEST(journalFileName(device), "fileName");

    DisplayJournal read;
    QVERIFY(parseJournal(journalBytes(kDisplay1, 60, 144, true), &read));
    QCOMPARE(read.newHz, 144);
    DisplayJournal untouched;
    untouched.oldHz = 77;
    for (const QByteArray &bad : {journalBytes(kDisplay1, 1, 144, true), journalBytes(kDisplay1, 60, 1001, true), journalBytes(QStringLiteral("DISPLAY1"), 60, 144, true),
                                  QByteArray("{\"device\":\"\\\\\\\\.\\\\DISPLAY1\",\"h\":1080,\"bpp\":32,\"oldHz\":60,\"newHz\":144}"),
                                  QByteArray("{\"device\":\"\\\\\\\\.\\\\DISPLAY1\",\"w\":1920.5,\"h\":1080,\"bpp\":32,\"oldHz\":60,\"newHz\":144}"),
                                  QByteArray("{\"device\":"), QByteArray("[1,2]")}) {
        QVERIFY2(!parseJournal(bad, &untouched), bad.constData());
        QCOMPARE(untouched.oldHz, 77);
    }
    // Only the first 4096 bytes of a file are read.
    const QString path = journalPath(kDisplay1);
    StateFile keeper(path);
    writeFile(path, journalBytes(kDisplay1, 60, 144, true, QString(5000, QLatin1Char('m'))));
    QCOMPARE(readJournal(keeper, &untouched), StateFile::ReadStatus::Damaged);
    writeFile(path, journalBytes(kDisplay1, 60, 144, true) + QByteArray(6000, ' '));
    QCOMPARE(readJournal(keeper, &untouched), StateFile::ReadStatus::Read);
}

void TestDisplayTrial::journalWrittenReadsBack_data()
{
    QTest::addColumn<QString>("monitor");
    QTest::addColumn<bool>("written");

    QTest::newRow("usual name") << "PF27 Gaming" << true;
    QTest::newRow("long name that still fits") << QString(3900, QLatin1Char('m')) << true;
    QTest::newRow("name past what is read back") << QString(4100, QLatin1Char('m')) << false;
    // Each control character is written as a six-byte escape.
    QTest::newRow("control characters past what is read back") << QString(800, QChar(1)) << false;
}

void TestDisplayTrial::journalWrittenReadsBack()
{
    QFETCH(QString, monitor);
    QFETCH(bool, written);
    const QString path = journalPath(kDisplay1);
    const QByteArray before = journalBytes(kDisplay1, 60, 75, false);
    writeFile(path, before);
    const DisplayJournal record{kDisplay1, monitor, 1920, 1080, 32, 60, 144, true};
    QCOMPARE(writeJournal(path, record), written);
    DisplayJournal read;
    StateFile keeper(path);
    QCOMPARE(readJournal(keeper, &read), StateFile::ReadStatus::Read);
    if (written) {
        QCOMPARE(read.monitor, monitor);
        QCOMPARE(read.newHz, 144);
        QVERIFY(read.pending);
    } else {
        // Refused: the journal before stays whole, and the trial never starts without one.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestDisplayTrial::trialKeptThenRestored()
{
    WindowsTools tools([] { return false; });
    QSignalSpy countdown(&tools, &WindowsTools::refreshCountdownChanged);
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    tools.applyBestRefresh(kDisplay1, true);
    QCOMPARE(tools.statusCode(), QStringLiteral("display.confirm"));
    QCOMPARE(tools.statusKind(), QStringLiteral("progress"));
    QCOMPARE(tools.statusDetail(), QStringLiteral("144"));
    QVERIFY(tools.refreshPending());
    QCOMPARE(tools.refreshCountdown(), 15);
    QCOMPARE(countdown.size(), 1);
    QCOMPARE(tools.refreshTrial(), (QVariantMap{{QStringLiteral("device"), kDisplay1}, {QStringLiteral("name"), QStringLiteral("PF27 Gaming")},
                                                {QStringLiteral("oldHz"), 60}, {QStringLiteral("newHz"), 144}}));
    // The trial is on the display but not stored, and its journal is pending.
    QCOMPARE(display1().current.frequency, 144u);
    QCOMPARE(display1().saved->frequency, 60u);
    QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), true);

    tools.keepRefresh();
    QVERIFY(!tools.refreshPending());
    QCOMPARE(tools.refreshTrial(), QVariantMap());
    QCOMPARE(tools.statusCode(), QStringLiteral("display.kept"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.kept"), 144}));
    QCOMPARE(display1().saved->frequency, 144u);
    QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), false);
    QCOMPARE(rowOf(tools, kDisplay1).value(QStringLiteral("restoreHz")).toInt(), 60);
    // Nothing runs any more: keep and revert do nothing and say nothing.
    QSignalSpy changed(&tools, &WindowsTools::changed);
    tools.keepRefresh();
    tools.revertRefresh();
    QVERIFY(changed.isEmpty());

    tools.restoreRefresh(kDisplay1);
    QCOMPARE(tools.statusCode(), QStringLiteral("display.restored"));
    QCOMPARE(tools.statusDetail(), QStringLiteral("60"));
    QCOMPARE(display1().current.frequency, 60u);
    QCOMPARE(display1().saved->frequency, 60u);
    QVERIFY(!QFile::exists(journalPath(kDisplay1)));
    QCOMPARE(finished.size(), 1);
    tools.restoreRefresh(kDisplay1);
    QCOMPARE(tools.statusCode(), QStringLiteral("display.notFound"));
}

void TestDisplayTrial::trialReverted()
{
    // A kept journal of an earlier trial comes back when this one is undone.
    writeFile(journalPath(kDisplay1), journalBytes(kDisplay1, 50, 60, false));
    WindowsTools tools([] { return false; });
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    tools.applyBestRefresh(kDisplay1, true);
    QVERIFY(tools.refreshPending());
    tools.revertRefresh();
    QCOMPARE(tools.statusCode(), QStringLiteral("display.reverted"));
    QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.reverted"), 60}));
    QCOMPARE(display1().current.frequency, 60u);
    QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("oldHz")).toInt(), 50);
    QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), false);
}

void TestDisplayTrial::trialRunsOut()
{
    WindowsTools tools([] { return false; });
    QSignalSpy countdown(&tools, &WindowsTools::refreshCountdownChanged);
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    QList<int> seen;
    connect(&tools, &WindowsTools::refreshCountdownChanged, this, [&] { seen << tools.refreshCountdown(); });
    tools.applyBestRefresh(kDisplay1, true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 40000);
    QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.reverted"), 60}));
    QList<int> expected;
    for (int s = 15; s >= 1; --s)
        expected << s;
    QCOMPARE(seen, expected);
    QCOMPARE(display1().current.frequency, 60u);
    QVERIFY(!QFile::exists(journalPath(kDisplay1)));
}

void TestDisplayTrial::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("detail");

    QTest::newRow("not confirmed, trial running") << "trial" << kDisplay1 << false << "confirm" << "";
    QTest::newRow("not confirmed, unknown display") << "" << QStringLiteral("\\\\.\\DISPLAY9") << false << "confirm" << "";
    QTest::newRow("a trial runs") << "trial" << kDisplay1 << true << "display.pending" << "";
    QTest::newRow("a game is in front") << "game" << kDisplay1 << true << "gameActive" << "";
    QTest::newRow("other work") << "otherWork" << kDisplay1 << true << "otherWork" << "";
    QTest::newRow("no such display") << "" << QStringLiteral("\\\\.\\DISPLAY9") << true << "display.notFound" << "";
    QTest::newRow("a number with a leading zero") << "" << QStringLiteral("\\\\.\\DISPLAY01") << true << "display.notFound" << "";
    QTest::newRow("already at its best") << "atBest" << kDisplay1 << true << "display.alreadyMax" << "144";
    QTest::newRow("9 Hz below its best") << "nineBelow" << kDisplay1 << true << "display.alreadyMax" << "135";
    QTest::newRow("journal cannot be written") << "noJournal" << kDisplay1 << true << "display.journalFailed" << "";
}

void TestDisplayTrial::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, device);
    QFETCH(bool, confirmed);
    if (situation == QLatin1String("atBest")) {
        graphics().setModes(kDisplay1, mode(1920, 1080, 144), mode(1920, 1080, 144));
    } else if (situation == QLatin1String("nineBelow")) {
        SimGraphics::Display d = display1();
        d.current = mode(1920, 1080, 135);
        d.modes.append(d.current);
        graphics().setDisplays({d});
    } else if (situation == QLatin1String("noJournal")) {
        // A file where the journal's folder should be: nothing can be written there. (A folder
        // in the journal's own place would be damage, kept aside before the trial.)
        const QString folder = QFileInfo(journalPath(kDisplay1)).path();
        QVERIFY(QDir(folder).removeRecursively());
        writeFile(folder, "not a folder");
    }
    WindowsTools tools([this] { return m_otherWork; });
    tools.setGameActiveCheck([this] { return m_game; });
    if (situation == QLatin1String("trial")) {
        tools.applyBestRefresh(kDisplay1, true);
        QVERIFY(tools.refreshPending());
    }
    m_game = situation == QLatin1String("game");
    m_otherWork = situation == QLatin1String("otherWork");
    tools.applyBestRefresh(device, confirmed);
    QTEST(tools.statusCode(), "code");
    QTEST(tools.statusDetail(), "detail");
    QCOMPARE(tools.statusAction(), QStringLiteral("display"));
    QCOMPARE(tools.refreshPending(), situation == QLatin1String("trial"));
    if (situation != QLatin1String("trial"))
        QCOMPARE(display1().current.frequency, situation == QLatin1String("atBest") ? 144u : situation == QLatin1String("nineBelow") ? 135u : 60u);
    tools.revertRefresh();
}

void TestDisplayTrial::driverFailures()
{
    platform::sim::SimFaults &faults = m_machine->sim().faults();
    {
        faults.add({QStringLiteral("graphics"), QStringLiteral("test"), kDisplay1, platform::DisplayChange::BadMode, 0, 0, {}, {}, 1});
        WindowsTools tools([] { return false; });
        tools.applyBestRefresh(kDisplay1, true);
        QCOMPARE(tools.statusCode(), QStringLiteral("display.rejected"));
        QCOMPARE(tools.statusDetail(), QStringLiteral("144"));
        QVERIFY(!QFile::exists(journalPath(kDisplay1)));
    }
    {
        // The switch fails after the journal was written: the earlier kept journal is back.
        writeFile(journalPath(kDisplay1), journalBytes(kDisplay1, 50, 60, false));
        faults.add({QStringLiteral("graphics"), QStringLiteral("temporary"), kDisplay1, platform::DisplayChange::Failed, 0, 0, {}, {}, 1});
        WindowsTools tools([] { return false; });
        tools.applyBestRefresh(kDisplay1, true);
        QCOMPARE(tools.statusCode(), QStringLiteral("display.failed"));
        QVERIFY(!tools.refreshPending());
        QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("oldHz")).toInt(), 50);
        QCOMPARE(display1().current.frequency, 60u);
        QFile::remove(journalPath(kDisplay1));
    }
    {
        // Windows does not store the kept rate: it lasts until the next restart.
        faults.add({QStringLiteral("graphics"), QStringLiteral("persistent"), kDisplay1, platform::DisplayChange::NotUpdated, 0, 0, {}, {}, 1});
        WindowsTools tools([] { return false; });
        QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
        tools.applyBestRefresh(kDisplay1, true);
        tools.keepRefresh();
        QCOMPARE(tools.statusCode(), QStringLiteral("display.keepFailed"));
        QCOMPARE(tools.statusKind(), QStringLiteral("error"));
        QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.keepFailed"), 144}));
        QCOMPARE(display1().current.frequency, 144u);
        QCOMPARE(display1().saved->frequency, 60u);
        QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), false);
    }
    {
        // A revert Windows refuses leaves the pending journal for the next start.
        graphics().setModes(kDisplay1, mode(1920, 1080, 60), mode(1920, 1080, 60));
        QFile::remove(journalPath(kDisplay1));
        WindowsTools tools([] { return false; });
        tools.applyBestRefresh(kDisplay1, true);
        faults.add({QStringLiteral("graphics"), QStringLiteral("temporary"), kDisplay1, platform::DisplayChange::Failed, 0, 0, {}, {}, 1});
        tools.revertRefresh();
        QCOMPARE(tools.statusCode(), QStringLiteral("display.revertFailed"));
        QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), true);
    }
}

void TestDisplayTrial::displayChangedDuringTrial()
{
    WindowsTools tools([] { return false; });
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    tools.applyBestRefresh(kDisplay1, true);
    // The monitor is unplugged.
    graphics().setDisplays({});
    tools.keepRefresh();
    QCOMPARE(tools.statusCode(), QStringLiteral("display.changed"));
    QCOMPARE(tools.statusKind(), QStringLiteral("info"));
    QCOMPARE(tools.statusDetail(), QString());
    QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.changed"), 0}));
    QVERIFY(!QFile::exists(journalPath(kDisplay1)));
}

void TestDisplayTrial::restoreAfterRateChangedElsewhere()
{
    WindowsTools tools([] { return false; });
    tools.applyBestRefresh(kDisplay1, true);
    tools.keepRefresh();
    // The user picks 120 Hz in the Windows settings.
    SimGraphics::Display d = display1();
    d.modes.append(mode(1920, 1080, 120));
    d.current = mode(1920, 1080, 120);
    d.saved = d.current;
    graphics().setDisplays({d});
    tools.refreshDisplays();
    QCOMPARE(rowOf(tools, kDisplay1).value(QStringLiteral("restoreHz")).toInt(), 0);
    tools.restoreRefresh(kDisplay1);
    QCOMPARE(tools.statusCode(), QStringLiteral("display.changed"));
    QCOMPARE(tools.statusDetail(), QString());
    QVERIFY(QFile::exists(journalPath(kDisplay1)));
    QCOMPARE(display1().current.frequency, 120u);
}

void TestDisplayTrial::startupRecovery_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("code"); // refreshFinished's code, empty for none
    QTest::addColumn<int>("currentHz");
    QTest::addColumn<QString>("journal"); // what is left: "none", "kept", "pending", "legacy"

    QTest::newRow("ended during a trial") << "inTrial" << "display.revertedAtStartup" << 60 << "none";
    QTest::newRow("the revert is refused") << "revertRefused" << "display.revertFailed" << 144 << "pending";
    QTest::newRow("kept, journal not rewritten") << "storedByWindows" << "" << 144 << "kept";
    QTest::newRow("monitor gone") << "monitorGone" << "" << 60 << "none";
    QTest::newRow("rate changed by other means") << "changedElsewhere" << "" << 120 << "none";
    QTest::newRow("a file not named after its display: kept aside") << "misnamed" << "" << 144 << "aside";
    QTest::newRow("legacy journal becomes the display's") << "legacy" << "" << 60 << "kept";
    QTest::newRow("legacy journal beside a display's") << "legacyBeside" << "" << 60 << "kept";
    QTest::newRow("legacy journal unreadable") << "legacyBroken" << "" << 60 << "none";
}

void TestDisplayTrial::startupRecovery()
{
    QFETCH(QString, situation);
    SimGraphics::Display d = display1();
    d.modes.append(mode(1920, 1080, 120));
    const QString own = journalPath(kDisplay1);
    const QString legacy = legacyJournalPath();
    if (situation == QLatin1String("inTrial") || situation == QLatin1String("revertRefused") || situation == QLatin1String("misnamed")) {
        d.current = mode(1920, 1080, 144);
        writeFile(situation == QLatin1String("misnamed") ? journalPath(kDisplay2) : own, journalBytes(kDisplay1, 60, 144, true));
        if (situation == QLatin1String("revertRefused"))
            m_machine->sim().faults().add({QStringLiteral("graphics"), QStringLiteral("temporary"), kDisplay1, platform::DisplayChange::Failed, 0, 0, {}, {}, 1});
    } else if (situation == QLatin1String("storedByWindows")) {
        d.current = mode(1920, 1080, 144);
        d.saved = d.current;
        writeFile(own, journalBytes(kDisplay1, 60, 144, true));
    } else if (situation == QLatin1String("monitorGone")) {
        writeFile(journalPath(kDisplay2), journalBytes(kDisplay2, 60, 144, true));
    } else if (situation == QLatin1String("changedElsewhere")) {
        d.current = mode(1920, 1080, 120);
        writeFile(own, journalBytes(kDisplay1, 60, 144, true));
    } else if (situation == QLatin1String("legacy")) {
        writeFile(legacy, journalBytes(kDisplay1, 50, 60, false));
    } else if (situation == QLatin1String("legacyBeside")) {
        writeFile(own, journalBytes(kDisplay1, 50, 60, false));
        writeFile(legacy, journalBytes(kDisplay1, 40, 60, false));
    } else if (situation == QLatin1String("legacyBroken")) {
        writeFile(legacy, "{\"device\": 3}");
    }
    graphics().setDisplays({d});

    WindowsTools tools([] { return false; });
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    QFETCH(QString, code);
    // The recovery runs once the event loop turns.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(legacy), 10000);
    QTest::qWait(0);
    if (code.isEmpty()) {
        QVERIFY(finished.isEmpty());
    } else {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), (QList<QVariant>{code, 60}));
        QCOMPARE(tools.statusCode(), code);
        QCOMPARE(tools.statusDetail(), QStringLiteral("60"));
    }
    QTEST(int(display1().current.frequency), "currentHz");
    QFETCH(QString, journal);
    if (journal == QLatin1String("none")) {
        QVERIFY(!QFile::exists(own));
        QVERIFY(!QFile::exists(journalPath(kDisplay2)));
    } else if (journal == QLatin1String("aside")) {
        QVERIFY(!QFile::exists(journalPath(kDisplay2)));
        QVERIFY(QFile::exists(journalPath(kDisplay2) + QStringLiteral(".bad")));
    } else {
        QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), journal == QLatin1String("pending"));
        if (situation.startsWith(QLatin1String("legacy")))
            QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("oldHz")).toInt(), 50);
    }
}

void TestDisplayTrial::killDuringTrialIsRevertedAtNextStart()
{
    QProcess helper;
    helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/display_trial_helper"), {m_machine->root()});
    QVERIFY(helper.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(helper.canReadLine(), 30000);
    QCOMPARE(helper.readLine().trimmed(), QByteArray("trial"));
    ::kill(pid_t(helper.processId()), SIGKILL);
    QVERIFY(helper.waitForFinished(10000));
    // Windows keeps the trial's rate after the program is gone; the journal says it was a trial.
    QCOMPARE(display1().current.frequency, 144u);
    QCOMPARE(journalOf(kDisplay1).value(QStringLiteral("pending")).toBool(), true);

    WindowsTools tools([] { return false; });
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.revertedAtStartup"), 60}));
    QCOMPARE(display1().current.frequency, 60u);
    QCOMPARE(display1().saved->frequency, 60u);
    QVERIFY(!QFile::exists(journalPath(kDisplay1)));
}

void TestDisplayTrial::unreadableJournalsAtStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("pending");
    for (const bool pending : {true, false}) {
        const char *trial = pending ? "unconfirmed trial" : "kept trial";
        for (const char *damage : {"cut at half", "random bytes", "emptied", "wrong shape", "another display's", "a folder", "far longer than a journal"})
            QTest::addRow("%s, %s", trial, damage) << QString::fromLatin1(damage) << pending;
    }
}

// A journal that cannot be read is kept aside and told, never left to lie: a display that still
// runs a rate Windows did not store (an unconfirmed trial) goes back to the stored one; a kept
// trial's display stays as it is.
void TestDisplayTrial::unreadableJournalsAtStart()
{
    QFETCH(QString, damage);
    QFETCH(bool, pending);
    SimGraphics::Display d = display1();
    d.current = mode(1920, 1080, 144);
    if (!pending)
        d.saved = d.current;
    graphics().setDisplays({d});
    const QString path = journalPath(kDisplay1);
    const QByteArray sound = journalBytes(kDisplay1, 60, 144, pending);
    QByteArray bytes;
    if (damage == QLatin1String("cut at half")) {
        bytes = sound.left(sound.size() / 2);
    } else if (damage == QLatin1String("random bytes")) {
        bytes = QByteArray::fromHex("8f03c1ee7a00ff12d4");
    } else if (damage == QLatin1String("wrong shape")) {
        bytes = "[1,2]";
    } else if (damage == QLatin1String("another display's")) {
        bytes = journalBytes(kDisplay2, 60, 144, pending);
    } else if (damage == QLatin1String("far longer than a journal")) {
        bytes = QByteArray(20000, 'x');
    }
    if (damage == QLatin1String("a folder"))
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    else
        writeFile(path, bytes);

    WindowsTools tools([] { return false; });
    tools.setStateFileReporter(reporter());
    QSignalSpy finished(&tools, &WindowsTools::refreshFinished);
    // The recovery runs once the event loop turns.
    QTRY_COMPARE_WITH_TIMEOUT(m_problems.size(), 1, 10000);
    QCOMPARE(m_problems.first().kind, StateFileProblem::Damaged);
    QCOMPARE(m_problems.first().path, path);
    QCOMPARE(m_problems.first().keptAs, path + QStringLiteral(".bad"));
    QVERIFY(!QFileInfo::exists(path));
    if (damage == QLatin1String("a folder")) {
        QVERIFY(QFileInfo(path + QStringLiteral(".bad")).isDir());
    } else {
        QFile kept(path + QStringLiteral(".bad"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }
    if (pending) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("display.revertedAtStartup"), 60}));
        QCOMPARE(display1().current.frequency, 60u);
        QCOMPARE(display1().saved->frequency, 60u);
    } else {
        QVERIFY(finished.isEmpty());
        QCOMPARE(display1().current.frequency, 144u);
    }
    tools.refreshDisplays();
    QCOMPARE(rowOf(tools, kDisplay1).value(QStringLiteral("restoreHz")).toInt(), 0);
    QCOMPARE(m_problems.size(), 1);
}

// The journal read while the program runs (the list, a restore, a new trial) follows the same
// rule: kept aside and told once, and a new trial never silently writes over it.
void TestDisplayTrial::unreadableJournalsDuringTheRun()
{
    WindowsTools tools([] { return false; });
    tools.setStateFileReporter(reporter());
    QTest::qWait(0); // the start-up recovery found nothing
    const QString path = journalPath(kDisplay1);
    const QString aside = path + QStringLiteral(".bad");
    for (const QString &step : {QStringLiteral("list"), QStringLiteral("restore"), QStringLiteral("trial")}) {
        m_problems.clear();
        QFile::remove(aside);
        writeFile(path, "{\"device\":\"\\\\\\\\.\\\\DISPLAY1\",\"w\":19");
        if (step == QLatin1String("list")) {
            tools.refreshDisplays();
        } else if (step == QLatin1String("restore")) {
            tools.restoreRefresh(kDisplay1);
            QCOMPARE(tools.statusCode(), QStringLiteral("display.notFound"));
        } else {
            tools.applyBestRefresh(kDisplay1, true);
            QCOMPARE(tools.statusCode(), QStringLiteral("display.confirm"));
            tools.revertRefresh();
            QVERIFY(!QFile::exists(path));
        }
        QCOMPARE(m_problems.size(), 1);
        QCOMPARE(m_problems.first().keptAs, aside);
        QVERIFY2(QFile::exists(aside), qPrintable(step));
        tools.refreshDisplays();
        QCOMPARE(m_problems.size(), 1);
    }
}

// A kept trial whose journal cannot be written any more loses the rate it could bring back:
// the user is told.
void TestDisplayTrial::lostRestoreRateIsTold()
{
    WindowsTools tools([] { return false; });
    tools.setStateFileReporter(reporter());
    tools.applyBestRefresh(kDisplay1, true);
    const QString path = journalPath(kDisplay1);
    const QString folder = QFileInfo(path).path();
    QVERIFY(QDir(folder).removeRecursively());
    writeFile(folder, "not a folder");
    tools.keepRefresh();
    QCOMPARE(tools.statusCode(), QStringLiteral("display.kept"));
    QCOMPARE(m_problems.size(), 1);
    QCOMPARE(m_problems.first().kind, StateFileProblem::SaveFailed);
    QCOMPARE(m_problems.first().path, path);
}

// Through the facade, as the program tells it: the file, what it is, what its loss means and
// where it was kept.
void TestDisplayTrial::toldAsTheUserKnowsIt()
{
    writeFile(journalPath(kDisplay1), "{\"device\":");
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    WindowsTools tools([] { return false; });
    tools.setStateFileReporter(backend.stateFileReporter());
    QTRY_VERIFY_WITH_TIMEOUT(!posted.isEmpty(), 10000);
    const QString message = posted.first().first().toString();
    for (const char *part : {"display-journal-DISPLAY1.json (display refresh-rate record)", "can no longer restore an earlier refresh rate",
                             "display-journal-DISPLAY1.json.bad"})
        QVERIFY2(message.contains(QLatin1String(part)), qPrintable(message));
    QCOMPARE(posted.first().last().toString(), QStringLiteral("warning"));
}

QTEST_MAIN(TestDisplayTrial)
#include "tst_displaytrial.moc"
