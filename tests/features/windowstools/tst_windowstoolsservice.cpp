// The Windows tools service beyond its script and displays: the first start of a version and the
// pin tip, the status sentence in the user's language, the effective power mode from Windows'
// notification, the gaming settings, the links, the taskbar pin (its flow on its own and on the
// simulated taskbar), the Start-menu shortcut, and what the service waits for at exit.

#include "WindowsToolsTestSupport.h"

#include "features/windowstools/AutoPinFlow.h"
#include "features/windowstools/StartMenuShortcut.h"
#include "features/windowstools/WindowsTools.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/ShellLinks.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/TestMachine.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace WindowsToolsTest;
using platform::RegValue;

// Receives the links the service opens, instead of the desktop.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestWindowsToolsService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartOfAVersion();
    void settingsFollowTheProfile();
    void statusInTheUsersLanguage();
    void powerModeFollowsWindows();
    void powerModeWithoutNotifications_data();
    void powerModeWithoutNotifications();
    void gamingSettings_data();
    void gamingSettings();
    void links();
    void nvidiaAppFallsBackToItsDownloadPage();
    void pinFlow_data();
    void pinFlow();
    void pinProbes_data();
    void pinProbes();
    void pinRequests();
    void automaticPinOnce();
    void pinTipDismissedForGood();
    void startMenuShortcut();
    void exitKillsAReadOnlyAction();
    void exitWaitsForAChange();

private:
    std::unique_ptr<TestMachine> m_machine;
    LinkCatcher m_links;
};

namespace {

const QStringList kSchemes = {QStringLiteral("https"), QStringLiteral("ms-settings"), QStringLiteral("ms-windows-store"),
                              QStringLiteral("com.epicgames.launcher")};

QString commonShortcut()
{
    return platform::systemInfo().knownFolder(platform::KnownFolder::CommonStartMenuPrograms) + QStringLiteral("/Pacefire/Pacefire.lnk");
}

// Hooks of a pin flow that records what it did and answers as the row says.
struct FakePinWorld
{
    bool elevated = true;
    bool game = false;
    bool idle = true;
    bool autoTried = false;
    PinState probeAnswer = PinState::NotPinned;
    bool requestStarts = true;
    PinResult requestAnswer = PinResult::Done;
    int probes = 0;
    int requests = 0;
    // Windows answers a request later, never while it is being made.
    std::function<void(PinResult)> pending;
    int tips = 0;
    QStringList statuses;

    PinHooks hooks()
    {
        PinHooks h;
        h.elevatedSameUser = [this] { return elevated; };
        h.gameCheck = [this] { return game; };
        h.foregroundIdle = [this] { return idle; };
        h.autoTried = [this] { return autoTried; };
        h.markAutoTried = [this] { autoTried = true; };
        h.queryState = [this](std::function<void(PinState)> done) {
            ++probes;
            done(probeAnswer);
        };
        h.startRequest = [this](std::function<void(PinResult)> done) {
            ++requests;
            if (requestStarts)
                pending = done;
            return requestStarts;
        };
        h.showTip = [this] { ++tips; };
        h.reportStatus = [this](const QString &code, const QString &kind) { statuses << code + QLatin1Char('/') + kind; };
        h.notifyChanged = [] {};
        return h;
    }
};

} // namespace

void TestWindowsToolsService::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
}

void TestWindowsToolsService::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_links.opened.clear();
    for (const QString &scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, &m_links, "open");
}

void TestWindowsToolsService::cleanup()
{
    for (const QString &scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
    m_machine.reset();
}

void TestWindowsToolsService::firstStartOfAVersion()
{
    {
        WindowsTools tools([] { return false; });
        QVERIFY(tools.afterInstall());
        QVERIFY(tools.pinTipVisible());
        QCOMPARE(tools.pinState(), QStringLiteral("unknown"));
        QCOMPARE(tools.powerMode(), QStringLiteral("unknown"));
        QCOMPARE(tools.status(), QString());
        QVERIFY(tools.gaming().isEmpty());
    }
    QCOMPARE(SettingsFile(toolsSettingsFilePath()).value(QStringLiteral("windowsTools/introVersion")).toString(),
             QCoreApplication::applicationVersion());
    {
        WindowsTools tools([] { return false; });
        QVERIFY(!tools.afterInstall());
        QVERIFY(!tools.pinTipVisible());
    }
    // A new version counts as installed again; a tip dismissed for good stays away.
    SettingsFile(toolsSettingsFilePath()).setValue(QStringLiteral("windowsTools/introVersion"), QStringLiteral("1.0.9"));
    SettingsFile(toolsSettingsFilePath()).setValue(QStringLiteral("windowsTools/pinTipDismissed"), true);
    WindowsTools tools([] { return false; });
    QVERIFY(tools.afterInstall());
    QVERIFY(!tools.pinTipVisible());
}

void TestWindowsToolsService::settingsFollowTheProfile()
{
    QCOMPARE(toolsAppDataDir(), qEnvironmentVariable("APPDATA") + QStringLiteral("/Pacefire"));
    const QByteArray appData = qgetenv("APPDATA");
    qunsetenv("APPDATA");
    QCOMPARE(toolsSettingsFilePath(), QDir::homePath() + QStringLiteral("/AppData/Roaming/Pacefire/settings.ini"));
    qputenv("APPDATA", appData);
}

void TestWindowsToolsService::statusInTheUsersLanguage()
{
    WindowsTools tools([] { return true; });
    tools.run(QStringLiteral("extensions"), true);
    QCOMPARE(tools.status(), QStringLiteral("Najpierw zakończ grę lub inne trwające zadanie Pacefire."));
    SettingsFile(toolsSettingsFilePath()).setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    QCOMPARE(tools.status(), QStringLiteral("Finish the game or the other Pacefire task first."));
}

void TestWindowsToolsService::powerModeFollowsWindows()
{
    WindowsTools tools([] { return false; });
    QSignalSpy changed(&tools, &WindowsTools::powerModeChanged);
    // Windows tells the mode in force right after the registration.
    QTRY_COMPARE_WITH_TIMEOUT(tools.powerMode(), QStringLiteral("balanced"), 10000);
    const QStringList names = {QStringLiteral("batterySaver"), QStringLiteral("betterBattery"), QStringLiteral("balanced"),
                               QStringLiteral("highPerformance"), QStringLiteral("maxPerformance"), QStringLiteral("gameMode"),
                               QStringLiteral("mixedReality")};
    for (int mode = 0; mode < names.size(); ++mode) {
        m_machine->sim().simPower().reportEffectivePowerMode(mode);
        QTRY_COMPARE_WITH_TIMEOUT(tools.powerMode(), names.at(mode), 10000);
    }
    m_machine->sim().simPower().reportEffectivePowerMode(7);
    QTRY_COMPARE_WITH_TIMEOUT(tools.powerMode(), QStringLiteral("unknown"), 10000);
    m_machine->sim().simPower().reportEffectivePowerMode(3);
    QTRY_COMPARE_WITH_TIMEOUT(tools.powerMode(), QStringLiteral("highPerformance"), 10000);
    // The same mode reported again changes nothing.
    const qsizetype emitted = changed.size();
    m_machine->sim().simPower().reportEffectivePowerMode(3);
    m_machine->sim().simPower().reportEffectivePowerMode(-1);
    QTRY_COMPARE_WITH_TIMEOUT(tools.powerMode(), QStringLiteral("unknown"), 10000);
    QCOMPARE(changed.size(), emitted + 1);
}

void TestWindowsToolsService::powerModeWithoutNotifications_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("mode");

    QTest::newRow("older Windows: version 1 only") << "v1" << "highPerformance";
    QTest::newRow("no entry points") << "missing" << "unknown";
    QTest::newRow("registration refused") << "refused" << "unknown";
}

void TestWindowsToolsService::powerModeWithoutNotifications()
{
    QFETCH(QString, situation);
    platform::sim::SimPower &power = m_machine->sim().simPower();
    power.reportEffectivePowerMode(3);
    if (situation == QLatin1String("v1"))
        power.setEffectivePowerModeMaxVersion(1);
    else if (situation == QLatin1String("missing"))
        power.setMissingFunctions({QStringLiteral("PowerRegisterForEffectivePowerModeNotifications")});
    else
        m_machine->sim().faults().add({QStringLiteral("power"), QStringLiteral("registerEffectivePowerMode"), QString(), -2147467259, 0, 0, {}, {}, -1});
    WindowsTools tools([] { return false; });
    QFETCH(QString, mode);
    QTRY_COMPARE_WITH_TIMEOUT(tools.powerMode(), mode, 10000);
    QTest::qWait(200);
    QCOMPARE(tools.powerMode(), mode);
}

void TestWindowsToolsService::gamingSettings_data()
{
    QTest::addColumn<QStringList>("values"); // "hive|key|name|dword or =text"
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("gameMode");
    QTest::addColumn<QString>("bgRecording");
    QTest::addColumn<QString>("windowed");
    QTest::addColumn<QString>("vrr");
    QTest::addColumn<QString>("hags");

    const QString gameBar = QStringLiteral("HKCU|Software\\Microsoft\\GameBar|");
    const QString dvr = QStringLiteral("HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR|");
    const QString prefs = QStringLiteral("HKCU|Software\\Microsoft\\DirectX\\UserGpuPreferences|DirectXUserGlobalSettings|=");
    const QString hags = QStringLiteral("HKLM|SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers|HwSchMode|");
    QTest::newRow("fresh Windows") << QStringList() << 22631 << "on" << "off" << "default" << "default" << "default";
    QTest::newRow("game mode not allowed") << QStringList{gameBar + QStringLiteral("AllowAutoGameMode|0")} << 22631 << "off" << "off"
                                           << "default" << "default" << "default";
    QTest::newRow("background recording on") << QStringList{dvr + QStringLiteral("HistoricalCaptureEnabled|1")} << 22631 << "on" << "on"
                                              << "default" << "default" << "default";
    QTest::newRow("captures off") << QStringList{dvr + QStringLiteral("HistoricalCaptureEnabled|1"), dvr + QStringLiteral("AppCaptureEnabled|0")}
                                  << 22631 << "on" << "off" << "default" << "default" << "default";
    QTest::newRow("policy wins") << QStringList{dvr + QStringLiteral("HistoricalCaptureEnabled|1"),
                                                QStringLiteral("HKLM|SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR|AllowGameDVR|0")}
                                 << 22631 << "on" << "policyOff" << "default" << "default" << "default";
    QTest::newRow("build 22000 has no windowed switches") << QStringList{prefs + QStringLiteral("SwapEffectUpgradeEnable=1;")} << 22000 << "on"
                                                          << "off" << "unsupported" << "unsupported" << "default";
    QTest::newRow("only the variable refresh switch") << QStringList{prefs + QStringLiteral("VRROptimizeEnable=1;")} << 22621 << "on" << "off"
                                                      << "default" << "on" << "default";
    QTest::newRow("token in another case with blanks") << QStringList{prefs + QStringLiteral(" swapeffectupgradeenable = 0 ;")} << 22631 << "on"
                                                       << "off" << "off" << "default" << "default";
    QTest::newRow("hardware scheduling on") << QStringList{hags + QStringLiteral("2")} << 22631 << "on" << "off" << "default" << "default" << "on";
    QTest::newRow("hardware scheduling off") << QStringList{hags + QStringLiteral("1")} << 22631 << "on" << "off" << "default" << "default"
                                             << "off";
}

void TestWindowsToolsService::gamingSettings()
{
    QFETCH(QStringList, values);
    QFETCH(int, build);
    setMachineValue(QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), QStringLiteral("CurrentBuildNumber"),
                    RegValue::fromString(QString::number(build)));
    for (const QString &value : values) {
        const QStringList parts = value.split(QLatin1Char('|'));
        const RegValue data = parts.at(3).startsWith(QLatin1Char('=')) ? RegValue::fromString(parts.at(3).mid(1)) : RegValue::fromDword(parts.at(3).toUInt());
        if (parts.at(0) == QLatin1String("HKCU"))
            setUserValue(parts.at(1), parts.at(2), data);
        else
            setMachineValue(parts.at(1), parts.at(2), data);
    }
    WindowsTools tools([] { return false; });
    QSignalSpy changed(&tools, &WindowsTools::gamingChanged);
    tools.refreshGaming();
    tools.refreshGaming();
    QCOMPARE(changed.size(), 1);
    const QVariantMap gaming = tools.gaming();
    QCOMPARE(gaming.size(), 6);
    QCOMPARE(gaming.value(QStringLiteral("build")).toInt(), build);
    QTEST(gaming.value(QStringLiteral("gameMode")).toString(), "gameMode");
    QTEST(gaming.value(QStringLiteral("bgRecording")).toString(), "bgRecording");
    QTEST(gaming.value(QStringLiteral("windowed")).toString(), "windowed");
    QTEST(gaming.value(QStringLiteral("vrr")).toString(), "vrr");
    QTEST(gaming.value(QStringLiteral("hags")).toString(), "hags");
}

void TestWindowsToolsService::links()
{
    WindowsTools tools([] { return true; });
    QSignalSpy changed(&tools, &WindowsTools::changed);
    // Opening a page changes nothing, so nothing that runs holds it back.
    tools.open(QStringLiteral("gameMode"));
    tools.open(QStringLiteral("nvidiaDrivers"));
    tools.open(QStringLiteral("xboxInstall"));
    QCOMPARE(m_links.opened, (QList<QUrl>{QUrl(QStringLiteral("ms-settings:gaming-gamemode")), QUrl(QStringLiteral("https://www.nvidia.com/en-us/drivers/")),
                                          QUrl(QStringLiteral("ms-windows-store://pdp/?ProductId=9MV0B5HZVK9Z"))}));
    QVERIFY(changed.isEmpty());
    QCOMPARE(tools.statusCode(), QString());
    // Names are exact; anything else opens nothing and says nothing.
    tools.open(QStringLiteral("GameMode"));
    tools.open(QString());
    tools.open(QStringLiteral("https://example.org"));
    QCOMPARE(m_links.opened.size(), 3);
    QVERIFY(changed.isEmpty());
    // A launcher that is not installed: nothing takes its link.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("openUrl")));
    tools.open(QStringLiteral("steam"));
    QCOMPARE(tools.statusCode(), QStringLiteral("openFailed"));
    QCOMPARE(tools.statusDetail(), QStringLiteral("steam"));
    QCOMPARE(tools.statusKind(), QStringLiteral("error"));
    QCOMPARE(tools.statusAction(), QStringLiteral("open"));
}

void TestWindowsToolsService::nvidiaAppFallsBackToItsDownloadPage()
{
    const QUrl download(QStringLiteral("https://www.nvidia.com/en-us/software/nvidia-app/"));
    WindowsTools tools([] { return false; });
    tools.open(QStringLiteral("nvidiaApp"));
    QCOMPARE(m_links.opened, QList<QUrl>{download});

    const QString app = m_machine->local(QStringLiteral("C:\\Program Files\\NVIDIA Corporation\\NVIDIA App\\CEF\\NVIDIA App.exe"));
    QVERIFY(QDir().mkpath(QFileInfo(app).path()));
    QFile(app).open(QIODevice::WriteOnly);
    m_machine->sim().cmdlets().setProductVersion(QStringLiteral("C:\\Program Files\\NVIDIA Corporation\\NVIDIA App\\CEF\\NVIDIA App.exe"),
                                                 QStringLiteral("11.0.1.163"));
    QVERIFY(runToEnd(tools, QStringLiteral("scan")));
    QCOMPARE(tools.inventory().value(QStringLiteral("nvidiaAppPath")).toString(),
             QStringLiteral("C:\\Program Files\\NVIDIA Corporation\\NVIDIA App\\CEF\\NVIDIA App.exe"));
    QCOMPARE(tools.inventory().value(QStringLiteral("nvidiaAppVersion")).toString(), QStringLiteral("11.0.1.163"));
    // A file that does not start, and then no file at all: the download page instead.
    tools.open(QStringLiteral("nvidiaApp"));
    QFile::remove(app);
    tools.open(QStringLiteral("nvidiaApp"));
    QCOMPARE(m_links.opened, (QList<QUrl>{download, download, download}));
}

void TestWindowsToolsService::pinFlow_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("settled"); // what the first autoPin call returns
    QTest::addColumn<int>("probes");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("tips");

    QTest::newRow("not elevated: done at once") << "notElevated" << true << 0 << QStringList() << 0;
    QTest::newRow("tried before") << "tried" << true << 0 << QStringList() << 0;
    QTest::newRow("a game in front waits") << "game" << false << 0 << QStringList() << 0;
    QTest::newRow("window not in front waits") << "notIdle" << false << 0 << QStringList() << 0;
    QTest::newRow("offered and pinned") << "" << true << 1 << QStringList{QStringLiteral("pin.asking/progress"), QStringLiteral("pin.done/ok")} << 0;
    QTest::newRow("declined") << "declined" << true << 1 << QStringList{QStringLiteral("pin.asking/progress"), QStringLiteral("pin.denied/info")} << 1;
    QTest::newRow("no answer") << "noAnswer" << true << 1 << QStringList{QStringLiteral("pin.asking/progress"), QStringLiteral("pin.noAnswer/info")} << 1;
    QTest::newRow("request does not start") << "noStart" << true << 1 << QStringList{QStringLiteral("pin.failed/error")} << 1;
    QTest::newRow("unavailable: the tip") << "unavailable" << true << 1 << QStringList() << 1;
    QTest::newRow("already pinned") << "pinned" << true << 1 << QStringList() << 0;
}

void TestWindowsToolsService::pinFlow()
{
    QFETCH(QString, situation);
    FakePinWorld world;
    world.elevated = situation != QLatin1String("notElevated");
    world.autoTried = situation == QLatin1String("tried");
    world.game = situation == QLatin1String("game");
    world.idle = situation != QLatin1String("notIdle");
    world.requestStarts = situation != QLatin1String("noStart");
    world.requestAnswer = situation == QLatin1String("declined") ? PinResult::Denied
                          : situation == QLatin1String("noAnswer") ? PinResult::NoAnswer : PinResult::Done;
    world.probeAnswer = situation == QLatin1String("unavailable") ? PinState::Unavailable
                        : situation == QLatin1String("pinned") ? PinState::Pinned : PinState::NotPinned;
    AutoPinFlow flow;
    flow.hooks = world.hooks();
    QTEST(flow.autoPin(), "settled");
    if (world.pending)
        std::exchange(world.pending, nullptr)(world.requestAnswer);
    QTEST(world.probes, "probes");
    QTEST(world.statuses, "statuses");
    QTEST(world.tips, "tips");
    QVERIFY(!flow.busy);
    if (situation == QLatin1String("game")) {
        world.game = false;
        QVERIFY(flow.autoPin());
        QCOMPARE(world.requests, 1);
        std::exchange(world.pending, nullptr)(world.requestAnswer);
    }
    // Remembered for good once a request started or the program was found pinned.
    QCOMPARE(world.autoTried, world.requests > 0 && world.requestStarts ? true : situation == QLatin1String("pinned") || situation == QLatin1String("tried"));
    // Once settled, no further call probes again.
    if (flow.autoSettled) {
        const int probes = world.probes;
        QVERIFY(flow.autoPin());
        QCOMPARE(world.probes, probes);
    }
    // The user's button asks again whatever the automatic pin did.
    world.probeAnswer = PinState::Pinned;
    world.statuses.clear();
    flow.probe([&flow] { flow.click(); });
    QCOMPARE(world.statuses, QStringList{QStringLiteral("pin.already/info")});
    world.probeAnswer = PinState::Unavailable;
    world.statuses.clear();
    flow.probe([&flow] { flow.click(); });
    QCOMPARE(world.statuses, QStringList{QStringLiteral("pin.unavailable/info")});
}

void TestWindowsToolsService::pinProbes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("state");

    QTest::newRow("pinning possible") << "" << "notPinned";
    QTest::newRow("no taskbar manager") << "noManager" << "unavailable";
    QTest::newRow("feature value set") << "limitedAccess" << "unavailable";
    QTest::newRow("feature value zero") << "limitedAccessZero" << "notPinned";
    QTest::newRow("shortcut only in the user's folder") << "userShortcut" << "notPinned";
    QTest::newRow("no shortcut") << "noShortcut" << "unavailable";
    QTest::newRow("pinned though pinning is not allowed") << "pinnedNotAllowed" << "pinned";
    QTest::newRow("the query never answers") << "never" << "unavailable";
    QTest::newRow("the query fails") << "error" << "unavailable";
}

void TestWindowsToolsService::pinProbes()
{
    QFETCH(QString, situation);
    platform::sim::SimTaskbarManager &taskbar = m_machine->sim().simTaskbar();
    const QString featureKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModel\\LimitedAccessFeatures\\com.microsoft.windows.taskbar.pin");
    if (situation == QLatin1String("noManager"))
        taskbar.setManager(false);
    else if (situation == QLatin1String("limitedAccess"))
        setMachineValue(featureKey, pinFeatureToken(), RegValue::fromDword(1));
    else if (situation == QLatin1String("limitedAccessZero"))
        setMachineValue(featureKey, pinFeatureToken(), RegValue::fromDword(0));
    else if (situation == QLatin1String("userShortcut") || situation == QLatin1String("noShortcut")) {
        QVERIFY(QFile::remove(commonShortcut()));
        if (situation == QLatin1String("userShortcut")) {
            platform::shellLinks().create(platform::systemInfo().knownFolder(platform::KnownFolder::StartMenuPrograms) + QStringLiteral("/Pacefire/Pacefire.lnk"),
                                          QStringLiteral("C:\\Program Files\\Pacefire\\Pacefire.exe"));
        }
    } else if (situation == QLatin1String("pinnedNotAllowed")) {
        taskbar.setSupport(true, false);
        taskbar.setPinned(true);
    } else if (situation == QLatin1String("never") || situation == QLatin1String("error")) {
        taskbar.setQueryAnswer(situation);
    }
    WindowsTools tools([] { return false; });
    tools.setPinPollLimit({10, 5});
    QSignalSpy changed(&tools, &WindowsTools::changed);
    tools.refreshPinState();
    QFETCH(QString, state);
    QTRY_COMPARE_WITH_TIMEOUT(tools.pinState(), state, 10000);
    QVERIFY(!tools.pinBusy());
    QVERIFY(changed.size() >= 2);
    const bool autoTried = SettingsFile(toolsSettingsFilePath()).value(QStringLiteral("windowsTools/pinAutoTried")).toBool();
    QCOMPARE(autoTried, state == QLatin1String("pinned"));
    if (state == QLatin1String("pinned"))
        QVERIFY(!tools.pinTipVisible());
}

void TestWindowsToolsService::pinRequests()
{
    platform::sim::SimTaskbarManager &taskbar = m_machine->sim().simTaskbar();
    {
        WindowsTools tools([] { return false; });
        tools.setPinPollLimit({10, 500});
        tools.requestPin();
        QVERIFY(tools.pinBusy());
        // A second press while Windows asks changes nothing.
        tools.requestPin();
        QTRY_COMPARE_WITH_TIMEOUT(tools.statusCode(), QStringLiteral("pin.done"), 10000);
        QCOMPARE(tools.pinState(), QStringLiteral("pinned"));
        QCOMPARE(taskbar.requestsShown(), 1);
        QVERIFY(taskbar.pinned());
        QVERIFY(SettingsFile(toolsSettingsFilePath()).value(QStringLiteral("windowsTools/pinAutoTried")).toBool());
        tools.requestPin();
        QTRY_COMPARE_WITH_TIMEOUT(tools.statusCode(), QStringLiteral("pin.already"), 10000);
    }
    {
        taskbar.setPinned(false);
        taskbar.setRequestAnswer(QStringLiteral("decline"), 50);
        SettingsFile(toolsSettingsFilePath()).setValue(QStringLiteral("windowsTools/introVersion"), QCoreApplication::applicationVersion());
        WindowsTools tools([] { return false; });
        tools.setPinPollLimit({10, 500});
        QVERIFY(!tools.pinTipVisible());
        tools.requestPin();
        QTRY_COMPARE_WITH_TIMEOUT(tools.statusCode(), QStringLiteral("pin.denied"), 10000);
        QCOMPARE(tools.statusKind(), QStringLiteral("info"));
        // The tip tells how to pin by hand.
        QVERIFY(tools.pinTipVisible());
    }
    {
        taskbar.setManager(false);
        WindowsTools tools([] { return false; });
        tools.requestPin();
        QCOMPARE(tools.statusCode(), QStringLiteral("pin.unavailable"));
    }
    {
        taskbar.setManager(true);
        platform::sim::CommandResponse slow;
        slow.program = QStringLiteral("powershell.exe");
        slow.match = QStringLiteral("\\$Action='extensions'");
        slow.output = QStringLiteral("{\"ok\":true,\"code\":\"extensions.done\"}");
        slow.delayMs = 800;
        m_machine->sim().commands().add(slow);
        WindowsTools tools([] { return false; });
        QVERIFY(tools.run(QStringLiteral("extensions"), true));
        tools.requestPin();
        QCOMPARE(tools.statusCode(), QStringLiteral("busy"));
        QCOMPARE(tools.statusAction(), QStringLiteral("pin"));
        QVERIFY(waitIdle(tools));
    }
    {
        m_machine->setSessionElevated(true);
        shellUnderOtherAccount(*m_machine);
        WindowsTools tools([] { return false; });
        tools.requestPin();
        QCOMPARE(tools.statusCode(), QStringLiteral("otherUser"));
        QVERIFY(!tools.pinBusy());
        QCOMPARE(tools.pinState(), QStringLiteral("unknown"));
    }
}

void TestWindowsToolsService::automaticPinOnce()
{
    m_machine->setSessionElevated(true);
    WindowsTools tools([] { return false; });
    tools.setPinPollLimit({10, 500});
    // The program's window is not in front: ask again later.
    QVERIFY(!tools.autoPinIfElevated());
    platform::WindowInfo window;
    window.processId = platform::HostProcesses::currentProcessId();
    window.visible = true;
    m_machine->sim().simDesktop().setForegroundWindow(m_machine->sim().simDesktop().addWindow(window));
    tools.autoPinIfElevated();
    QTRY_VERIFY_WITH_TIMEOUT(tools.autoPinIfElevated(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(tools.pinState(), QStringLiteral("pinned"), 10000);
    QCOMPARE(m_machine->sim().simTaskbar().requestsShown(), 1);

    // Tried once for good: a later elevated run does not ask again.
    m_machine->sim().simTaskbar().setPinned(false);
    WindowsTools later([] { return false; });
    QVERIFY(later.autoPinIfElevated());
    QCOMPARE(m_machine->sim().simTaskbar().requestsShown(), 1);
}

void TestWindowsToolsService::pinTipDismissedForGood()
{
    WindowsTools tools([] { return false; });
    QVERIFY(tools.pinTipVisible());
    QSignalSpy changed(&tools, &WindowsTools::changed);
    tools.dismissPinTip();
    QVERIFY(!tools.pinTipVisible());
    QCOMPARE(changed.size(), 1);
    tools.dismissPinTip();
    QCOMPARE(changed.size(), 1);
    // A declined request later does not bring it back.
    m_machine->sim().simTaskbar().setRequestAnswer(QStringLiteral("decline"));
    tools.setPinPollLimit({10, 500});
    tools.requestPin();
    QTRY_COMPARE_WITH_TIMEOUT(tools.statusCode(), QStringLiteral("pin.denied"), 10000);
    QVERIFY(!tools.pinTipVisible());
}

void TestWindowsToolsService::startMenuShortcut()
{
    QString id;
    QCOMPARE(platform::shellLinks().appUserModelId(commonShortcut(), &id), 0L);
    QCOMPARE(id, QString());
    QVERIFY(registerStartMenuShortcut());
    QCOMPARE(platform::shellLinks().appUserModelId(commonShortcut(), &id), 0L);
    QCOMPARE(id, appUserModelId());
    // Again: the stamped shortcut loads and is stamped the same.
    QVERIFY(registerStartMenuShortcut());
    // A shortcut that cannot be opened for writing or saved, then none at all: never created.
    m_machine->sim().faults().add({QStringLiteral("shelllink"), QStringLiteral("load"), QString(), -2147024891, 0, 0, {}, {}, 1});
    QVERIFY(!registerStartMenuShortcut());
    m_machine->sim().faults().add({QStringLiteral("shelllink"), QStringLiteral("save"), QString(), -2147024891, 0, 0, {}, {}, 1});
    QVERIFY(!registerStartMenuShortcut());
    QVERIFY(QFile::remove(commonShortcut()));
    QVERIFY(!registerStartMenuShortcut());
    QVERIFY(!QFile::exists(commonShortcut()));
}

void TestWindowsToolsService::exitKillsAReadOnlyAction()
{
    platform::sim::CommandResponse hang;
    hang.program = QStringLiteral("powershell.exe");
    hang.match = QStringLiteral("\\$Action='scan'");
    hang.hang = true;
    m_machine->sim().commands().add(hang);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("WindowsTools")));
    auto tools = std::make_unique<WindowsTools>([] { return false; });
    tools->scan();
    QVERIFY(tools->busy());
    QElapsedTimer clock;
    clock.start();
    tools.reset();
    QVERIFY(clock.elapsed() < 3500);
}

void TestWindowsToolsService::exitWaitsForAChange()
{
    // The change waits at its registry write; exit waits for it rather than killing it half-way.
    m_machine->sim().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"),
                                   QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\HideFileExt"), 0,
                                   1500, 0, {}, {}, 1});
    QTest::ignoreMessage(QtWarningMsg, "WindowsTools: waiting up to 120 s for 'extensions' before exit");
    auto tools = std::make_unique<WindowsTools>([] { return false; });
    QVERIFY(tools->run(QStringLiteral("extensions"), true));
    QVERIFY(tools->mutating());
    tools.reset();
    QCOMPARE(userValue(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced"), QStringLiteral("HideFileExt"))->toDword(), 0u);
    QVERIFY(QFile::exists(toolBackupFolder() + QStringLiteral("/extensions.json")));
}

QTEST_MAIN(TestWindowsToolsService)
#include "tst_windowstoolsservice.moc"
