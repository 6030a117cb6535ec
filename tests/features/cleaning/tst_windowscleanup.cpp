#include "features/cleaning/WindowsCleanup.h"
#include "features/cleaning/CleanupHandlerCatalogue.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Volumes.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

using namespace platform;

// The Disk Cleanup service on a simulated machine whose handlers are scripted call by call:
// every scan and purge outcome, the refusals, cancels, handlers that hang, and the service
// going away while its threads still post. The threads only touch what they own, so the tests
// also hold under ThreadSanitizer.
class TestWindowsCleanup : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void registryVariants();
    void collapsedIsSaved();
    void scanOutcomes();
    void scanWithoutElevation();
    void progressFollowsTheJobs();
    void purgeOutcomes();
    void purgeBadInput();
    void refusals();
    void cancelScans();
    void cancelPurge();
    void cancelGrace_data();
    void cancelGrace();
    void purgeProgressWithoutATotal();
    void updatesOfAnEarlierRun();
    void reportsThatArriveTogether();
    void hungScanHandlerRunsOnlyOnce();
    void hungPurgeHandler();
    void destroyedWhileThreadsPost();
    void destroyedWithAHungPurge();
    void threadsThatDoNotStart();
    void formatBytes_data();
    void formatBytes();
    void selectionBytes();
};

namespace {

const QString kVolumeCaches = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches");
constexpr qint64 kTerabyte = 1099511627776;
constexpr qint64 kFreeAtStart = 107374182400;

// The machine's handlers, by their registry key.
class Handlers
{
public:
    explicit Handlers(TestMachine &machine)
        : m_machine(machine)
    {
    }

    QString classId(const QString &key)
    {
        RegValue value;
        registry().queryValue(RegHive::LocalMachine, kVolumeCaches + QLatin1Char('\\') + key, QString(), &value);
        return value.toString();
    }
    // Only these keys stay registered.
    void keepOnly(const QStringList &keys)
    {
        m_machine.setElevated(true);
        QStringList names;
        registry().enumSubKeys(RegHive::LocalMachine, kVolumeCaches, &names);
        for (const QString &name : std::as_const(names)) {
            if (!keys.contains(name))
                registry().deleteTree(RegHive::LocalMachine, kVolumeCaches + QLatin1Char('\\') + name);
        }
    }
    void setDefaultValue(const QString &key, const QString &value)
    {
        m_machine.setElevated(true);
        const QString path = kVolumeCaches + QLatin1Char('\\') + key;
        registry().createKey(RegHive::LocalMachine, path, RegAccess::AllAccess);
        registry().setValue(RegHive::LocalMachine, path, QString(), RegValue::fromString(value));
    }
    void script(const QString &key, QJsonObject entry)
    {
        entry.insert(QStringLiteral("name"), key);
        m_machine.sim().simDiskCleanup().setHandler(classId(key), entry);
    }
    QStringList calls(const QString &key) { return m_machine.sim().simDiskCleanup().calls(classId(key)); }
    int count(const QString &key, const char *call) { return int(calls(key).count(QLatin1String(call))); }
    QJsonValue bytes(const QString &key) { return m_machine.sim().simDiskCleanup().handler(classId(key)).value(QStringLiteral("bytes")); }
    void release(const QString &key) { m_machine.sim().simDiskCleanup().releaseHang(classId(key)); }

private:
    TestMachine &m_machine;
};

QVariantMap itemOf(const QVariantList &items, const QString &id)
{
    for (const QVariant &item : items) {
        if (item.toMap().value(QStringLiteral("id")).toString() == id)
            return item.toMap();
    }
    return {};
}

QVariantMap itemOf(const WindowsCleanup &service, const QString &id)
{
    return itemOf(service.items(), id);
}

QString stateOf(const WindowsCleanup &service, const QString &id)
{
    return itemOf(service, id).value(QStringLiteral("state")).toString();
}

qint64 bytesOf(const WindowsCleanup &service, const QString &id)
{
    return qint64(itemOf(service, id).value(QStringLiteral("bytes")).toDouble());
}

QStringList idsOf(const WindowsCleanup &service)
{
    QStringList ids;
    for (const QVariant &item : service.items())
        ids.append(item.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

qint64 freeBytes()
{
    qint64 total = 0;
    qint64 free = 0;
    volumes().diskSpace(QStringLiteral("C:\\"), &total, &free);
    return free;
}

// A step that takes long, reporting progress often, so that it answers a cancel at once.
QJsonObject slowStep(int ms = 60000)
{
    return {{QStringLiteral("delayMs"), ms}, {QStringLiteral("steps"), ms / 5}};
}

QJsonObject hangStep()
{
    return {{QStringLiteral("hang"), true}};
}

QJsonObject result(const char *code)
{
    return {{QStringLiteral("result"), QLatin1String(code)}};
}

[[nodiscard]] bool scanToEnd(WindowsCleanup &service)
{
    return service.scan() && QTest::qWaitFor([&] { return !service.busy(); }, kPatienceMs);
}

// A start of threads that, while `holdNext` is set, keeps the next body in `held` instead of
// starting it (and says it started, or not, as `saysStarted`); every other body starts.
std::function<bool(std::function<void()>)> holdingStart(std::shared_ptr<std::function<void()>> held,
                                                        std::shared_ptr<std::atomic<bool>> holdNext, bool saysStarted)
{
    return [held, holdNext, saysStarted](std::function<void()> body) {
        if (!holdNext->exchange(false))
            return WindowsCleanupConfig::startDetachedThread(std::move(body));
        *held = std::move(body);
        return saysStarted;
    };
}

// The items as they were when the purge ended, before the scan that follows it changes them.
struct PurgeWatch
{
    explicit PurgeWatch(WindowsCleanup &service)
    {
        QObject::connect(&service, &WindowsCleanup::purgeFinished, &service, [this, &service] {
            items = service.items();
            phase = service.phase();
            ++finished;
        });
    }
    QVariantList items;
    QString phase;
    int finished = 0;
};

} // namespace

void TestWindowsCleanup::construction()
{
    TestMachine machine;
    SettingsFile(windowsCleanupSettingsPath()).setValue(QStringLiteral("windowsCleanup/collapsed"), true);
    machine.setElevated(false);
    WindowsCleanup service;
    QStringList expected;
    for (const KnownHandler &handler : knownHandlers())
        expected.append(handler.id);
    // Every known handler is registered on a fresh Windows; the covered ones are not offered.
    QCOMPARE(idsOf(service), expected);
    const QVariantMap first = itemOf(service, QStringLiteral("previousInstallations"));
    QCOMPARE(first.value("key").toString(), QStringLiteral("Previous Installations"));
    QCOMPARE(first.value("icon").toString(), QStringLiteral("restore"));
    QCOMPARE(first.value("risk").toString(), QStringLiteral("danger"));
    QCOMPARE(first.value("defaultChecked").toBool(), false);
    QCOMPARE(first.value("state").toString(), QStringLiteral("pending"));
    QCOMPARE(first.value("lastScanState").toString(), QString());
    for (const char *key : {"bytes", "freedBytes", "reportedBytes", "fraction"})
        QCOMPARE(first.value(key).toDouble(), -1.0);
    QCOMPARE(itemOf(service, QStringLiteral("feedbackHub")).value("risk").toString(), QStringLiteral("safe"));
    QCOMPARE(itemOf(service, QStringLiteral("feedbackHub")).value("defaultChecked").toBool(), true);
    QCOMPARE(itemOf(service, QStringLiteral("languagePack")).value("risk").toString(), QStringLiteral("caution"));
    QCOMPARE(service.volume(), QStringLiteral("C:"));
    QCOMPARE(service.elevated(), false);
    QCOMPARE(service.collapsed(), true);
    QCOMPARE(service.phase(), QStringLiteral("idle"));
    QVERIFY(!service.busy() && !service.scanning() && !service.purging() && !service.purgeAlive() && !service.scanned());
    QCOMPARE(service.lastResult(), QVariantMap());
    QCOMPARE(service.purgeBlocker(), QString());
}

void TestWindowsCleanup::registryVariants()
{
    TestMachine machine;
    Handlers handlers(machine);
    const QString languagePack = handlers.classId(QStringLiteral("Language Pack"));
    handlers.keepOnly({QStringLiteral("Old ChkDsk Files"), QStringLiteral("Setup Log Files"), QStringLiteral("Temporary Files")});
    // Another letter case than the table's, and a key whose default value is empty.
    handlers.setDefaultValue(QStringLiteral("language pack"), languagePack);
    handlers.setDefaultValue(QStringLiteral("Setup Log Files"), QString());
    {
        WindowsCleanup service;
        QCOMPARE(idsOf(service), (QStringList{QStringLiteral("chkdsk"), QStringLiteral("languagePack")}));
        QCOMPARE(itemOf(service, QStringLiteral("languagePack")).value("key").toString(), QStringLiteral("Language Pack"));
        QCOMPARE(service.elevated(), true);
    }
    // A subkey name longer than the name buffer ends the listing where it stands.
    handlers.setDefaultValue(QStringLiteral("A").repeated(300), languagePack);
    {
        WindowsCleanup service;
        QCOMPARE(idsOf(service), QStringList());
        QVERIFY(!service.scan());
        QCOMPARE(service.statusCode(), QStringLiteral("noHandlers"));
        QVERIFY(!service.purge({QStringLiteral("chkdsk")}, true));
        QCOMPARE(service.statusCode(), QStringLiteral("unknownItem"));
    }
}

void TestWindowsCleanup::collapsedIsSaved()
{
    TestMachine machine;
    WindowsCleanup service;
    QCOMPARE(service.collapsed(), false);
    QSignalSpy changed(&service, &WindowsCleanup::collapsedChanged);
    service.setCollapsed(true);
    service.setCollapsed(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(SettingsFile(windowsCleanupSettingsPath()).value("windowsCleanup/collapsed").toString(), QStringLiteral("true"));
    QCOMPARE(WindowsCleanup().collapsed(), true);
    // A value that is not a boolean reads as unfolded.
    SettingsFile(windowsCleanupSettingsPath()).setValue("windowsCleanup/collapsed", QStringLiteral("maybe"));
    QCOMPARE(WindowsCleanup().collapsed(), false);
}

void TestWindowsCleanup::scanOutcomes()
{
    TestMachine machine;
    Handlers handlers(machine);
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), kTerabyte, kFreeAtStart);
    const auto script = [&](const char *key, const QJsonObject &entry) { handlers.script(QLatin1String(key), entry); };
    script("Previous Installations", {{"bytes", 0}, {"initialize", result("S_FALSE")}});
    script("Temporary Setup Files", {{"bytes", 1000}});
    script("Upgrade Discarded Files", {{"bytes", 1000}, {"getSpaceUsed", result("E_ACCESSDENIED")}});
    script("Windows ESD installation files", {{"bytes", 1000}, {"initialize", result("E_FAIL")}});
    script("Device Driver Packages", {{"bytes", "unknown"}});
    script("System error memory dump files", {{"bytes", "9223372036854775808"}});
    script("Windows Upgrade Log Files", {{"bytes", -5}});
    // Larger than the whole volume: the handler's own error.
    script("Old ChkDsk Files", {{"bytes", kTerabyte + 1}});
    script("Language Pack", {{"bytes", 500}, {"interface2", false}});
    script("Feedback Hub Archive log files", {{"bytes", 700}, {"initialize", result("E_ABORT")}});
    script("Diagnostic Data Viewer database files", {{"bytes", 0}});
    script("RetailDemo Offline Content", {{"bytes", 900}, {"getSpaceUsed", result("E_FAIL")}});
    // A default value that is no class id, and a class id nobody registered.
    handlers.setDefaultValue(QStringLiteral("Setup Log Files"), QStringLiteral("not a class id"));
    handlers.setDefaultValue(QStringLiteral("Windows Reset Log Files"), QStringLiteral("{0a7f7c52-4c4e-4d8b-9d3e-2f1c5b6a7e80}"));

    WindowsCleanup service;
    QVERIFY(service.elevated());
    QVERIFY(scanToEnd(service));
    const QHash<QString, QPair<QString, qint64>> expected = {
        {"previousInstallations", {"empty", -1}}, {"tempSetup", {"ready", 1000}},   {"upgradeDiscarded", {"needsAdmin", -1}},
        {"esdFiles", {"failed", -1}},             {"driverPackages", {"unknown", -1}}, {"memoryDump", {"failed", -1}},
        {"upgradeLogs", {"failed", -1}},          {"setupLogs", {"failed", -1}},     {"resetLogs", {"failed", -1}},
        {"chkdsk", {"failed", -1}},               {"languagePack", {"ready", 500}},  {"feedbackHub", {"empty", -1}},
        {"diagnosticData", {"empty", 0}},         {"retailDemo", {"failed", -1}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariantMap item = itemOf(service, it.key());
        // The id goes with the state, so that a failure names the handler.
        QCOMPARE(it.key() + QLatin1Char(' ') + item.value("state").toString(), it.key() + QLatin1Char(' ') + it.value().first);
        QCOMPARE(qint64(item.value("bytes").toDouble()), it.value().second);
        QCOMPARE(item.value("lastScanState").toString(), it.value().first);
    }
    QCOMPARE(service.phase(), QStringLiteral("scanned"));
    QVERIFY(service.scanned());
    QCOMPARE(service.statusCode(), QString());
    QCOMPARE(service.progress(), 1.0);
    QCOMPARE(service.currentId(), QString());
    // IEmptyVolumeCache2 when the handler has it; every handler let go; nothing purged.
    QCOMPARE(handlers.calls(QStringLiteral("Language Pack")).first(), QStringLiteral("Initialize"));
    QCOMPARE(handlers.calls(QStringLiteral("Temporary Setup Files")),
             (QStringList{"InitializeEx", "GetSpaceUsed", "Deactivate", "Release"}));
    QCOMPARE(handlers.calls(QStringLiteral("Windows ESD installation files")), (QStringList{"InitializeEx", "Deactivate", "Release"}));
    QCOMPARE(handlers.count(QStringLiteral("Device Driver Packages"), "Purge"), 0);
    QCOMPARE(service.selectionBytes({"tempSetup", "languagePack", "driverPackages", "memoryDump", "chkdsk"}), 1500.0);
}

void TestWindowsCleanup::scanWithoutElevation()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files"), QStringLiteral("Language Pack")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 0}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 4096}, {"needsAdmin", true}});
    handlers.script(QStringLiteral("Language Pack"), {{"bytes", 4096}});
    machine.setElevated(false);
    WindowsCleanup service;
    QVERIFY(scanToEnd(service));
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("needsAdmin"));
    QCOMPARE(bytesOf(service, "setupLogs"), 0);
    QCOMPARE(stateOf(service, "chkdsk"), QStringLiteral("needsAdmin"));
    QCOMPARE(bytesOf(service, "chkdsk"), -1);
    QCOMPARE(stateOf(service, "languagePack"), QStringLiteral("ready"));
    // Purging needs an administrator whatever was found.
    QVERIFY(!service.purge({QStringLiteral("languagePack")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("needsAdmin"));
}

void TestWindowsCleanup::progressFollowsTheJobs()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files"), QStringLiteral("Language Pack")});
    WindowsCleanup service;
    QList<double> progress;
    QStringList current;
    connect(&service, &WindowsCleanup::progressChanged, this, [&] {
        progress.append(service.progress());
        current.append(service.currentId());
    });
    QVERIFY(scanToEnd(service));
    QCOMPARE(progress, (QList<double>{0.0, 0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    QCOMPARE(current, (QStringList{"", "setupLogs", "chkdsk", "languagePack", ""}));
}

void TestWindowsCleanup::purgeOutcomes()
{
    TestMachine machine;
    Handlers handlers(machine);
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), kTerabyte, kFreeAtStart);
    handlers.keepOnly({QStringLiteral("Temporary Setup Files"), QStringLiteral("System error memory dump files"),
                       QStringLiteral("Windows Upgrade Log Files"), QStringLiteral("Setup Log Files"),
                       QStringLiteral("Old ChkDsk Files"), QStringLiteral("Previous Installations")});
    handlers.script(QStringLiteral("Temporary Setup Files"), {{"bytes", 1000000}, {"purge", QJsonObject{{"steps", 4}}}});
    handlers.script(QStringLiteral("System error memory dump files"), {{"bytes", 2000000}, {"purge", result("E_FAIL")}});
    // Found something at the scan, nothing left when the purge looks again.
    handlers.script(QStringLiteral("Windows Upgrade Log Files"),
                    {{"bytes", 3000}, {"initialize", QJsonArray{QJsonObject(), result("S_FALSE")}}});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 5000}, {"purge", result("E_ABORT")}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 6000}, {"getSpaceUsed", QJsonArray{QJsonObject(), result("E_ACCESSDENIED")}}});
    handlers.script(QStringLiteral("Previous Installations"), {{"bytes", 0}});

    WindowsCleanup service;
    QVERIFY(scanToEnd(service));
    PurgeWatch watch(service);
    QSignalSpy finished(&service, &WindowsCleanup::purgeFinished);
    const QStringList ids = {"tempSetup", "memoryDump", "upgradeLogs", "setupLogs", "chkdsk", "tempSetup", "previousInstallations"};
    QVERIFY(service.purge(ids, true));
    QCOMPARE(service.phase(), QStringLiteral("purging"));
    QVERIFY(service.purgeAlive());
    QCOMPARE(service.runIds(), (QStringList{"tempSetup", "memoryDump", "upgradeLogs", "setupLogs", "chkdsk"}));
    QCOMPARE(service.lastResult(), QVariantMap());
    // The sizes of a running purge stay visible.
    QCOMPARE(service.selectionBytes(service.runIds()), 1000000.0 + 2000000 + 3000 + 5000 + 6000);
    QTRY_COMPARE_WITH_TIMEOUT(watch.finished, 1, kPatienceMs);

    QCOMPARE(itemOf(watch.items, "tempSetup").value("state").toString(), QStringLiteral("purged"));
    QCOMPARE(itemOf(watch.items, "tempSetup").value("freedBytes").toDouble(), 1000000.0);
    QCOMPARE(itemOf(watch.items, "tempSetup").value("reportedBytes").toDouble(), 1000000.0);
    QCOMPARE(itemOf(watch.items, "memoryDump").value("state").toString(), QStringLiteral("purgeFailed"));
    QCOMPARE(itemOf(watch.items, "memoryDump").value("freedBytes").toDouble(), 0.0);
    QCOMPARE(itemOf(watch.items, "memoryDump").value("reportedBytes").toDouble(), -1.0);
    QCOMPARE(itemOf(watch.items, "upgradeLogs").value("state").toString(), QStringLiteral("nothing"));
    // Never reached its purge step: no figures.
    QCOMPARE(itemOf(watch.items, "upgradeLogs").value("freedBytes").toDouble(), -1.0);
    QCOMPARE(itemOf(watch.items, "setupLogs").value("state").toString(), QStringLiteral("purgeFailed"));
    QCOMPARE(itemOf(watch.items, "chkdsk").value("state").toString(), QStringLiteral("purgeFailed"));
    QCOMPARE(itemOf(watch.items, "previousInstallations").value("state").toString(), QStringLiteral("empty"));

    const QVariantMap result = service.lastResult();
    QCOMPARE(result.value("purged").toInt(), 1);
    QCOMPARE(result.value("failed").toInt(), 3);
    QCOMPARE(result.value("nothing").toInt(), 1);
    QCOMPARE(result.value("items").toList().size(), 5);
    QCOMPARE(result.value("measuredBytes").toDouble(), 1000000.0);
    QCOMPARE(result.value("reportedBytes").toDouble(), 1000000.0);
    QCOMPARE(result.value("wasCancelled").toBool(), false);
    QCOMPARE(result.value("stillRunning").toBool(), false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(handlers.count(QStringLiteral("Temporary Setup Files"), "Purge"), 1);
    QCOMPARE(handlers.count(QStringLiteral("Windows Upgrade Log Files"), "Purge"), 0);
    QCOMPARE(handlers.count(QStringLiteral("Previous Installations"), "Purge"), 0);
    QCOMPARE(freeBytes(), kFreeAtStart + 1000000);
    QCOMPARE(handlers.bytes(QStringLiteral("Temporary Setup Files")).toInteger(), 0);

    // The purge is followed by a scan that finds the freed handler empty.
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Temporary Setup Files"), "GetSpaceUsed"), 3, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.phase(), QStringLiteral("scanned"), kPatienceMs);
    QCOMPARE(stateOf(service, "tempSetup"), QStringLiteral("empty"));
    QCOMPARE(service.lastResult(), result);
}

void TestWindowsCleanup::purgeBadInput()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Temporary Setup Files"), QStringLiteral("Previous Installations")});
    handlers.script(QStringLiteral("Temporary Setup Files"), {{"bytes", 1000}});
    handlers.script(QStringLiteral("Previous Installations"), {{"bytes", 0}});
    WindowsCleanup service;
    QVERIFY(scanToEnd(service));
    struct Case
    {
        QStringList ids;
        bool confirmed;
        const char *code;
    };
    const QList<Case> cases = {
        {{"tempSetup", "noSuchHandler"}, true, "unknownItem"},
        {{"", "tempSetup"}, true, "unknownItem"},
        {{}, true, "nothingSelected"},
        {{"previousInstallations"}, true, "nothingSelected"},
        {{"tempSetup"}, false, "confirm"},
    };
    for (const Case &c : cases) {
        QVERIFY(!service.purge(c.ids, c.confirmed));
        QCOMPARE(service.statusCode(), QLatin1String(c.code));
    }
    QVERIFY(!service.purge({QStringLiteral("tempSetup")}));
    QCOMPARE(service.statusCode(), QStringLiteral("confirm"));
    QCOMPARE(handlers.count(QStringLiteral("Temporary Setup Files"), "Purge"), 0);
    QCOMPARE(service.phase(), QStringLiteral("scanned"));
    QCOMPARE(stateOf(service, "tempSetup"), QStringLiteral("ready"));
}

void TestWindowsCleanup::refusals()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Temporary Setup Files"), QStringLiteral("Setup Log Files")});
    handlers.script(QStringLiteral("Temporary Setup Files"), {{"bytes", 1000}});
    handlers.script(QStringLiteral("Setup Log Files"),
                    {{"bytes", 1000}, {"getSpaceUsed", QJsonArray{QJsonObject(), QJsonObject(), QJsonObject(), slowStep()}}});
    WindowsCleanup service;
    QString blocker;
    service.setBlockerCheck([&] { return blocker; });

    QVERIFY(!service.purge({QStringLiteral("tempSetup")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("notScanned"));
    blocker = QStringLiteral("game");
    QVERIFY(!service.scan());
    QCOMPARE(service.statusCode(), QStringLiteral("game"));
    QCOMPARE(service.purgeBlocker(), QStringLiteral("game"));
    // Other work stops a purge, not a scan.
    for (const char *other : {"cleaning", "windowsTools", "systemChange"}) {
        blocker = QLatin1String(other);
        QVERIFY(scanToEnd(service));
        QVERIFY(!service.purge({QStringLiteral("setupLogs"), QStringLiteral("tempSetup")}, true));
        QCOMPARE(service.statusCode(), QLatin1String(other));
        // The blocker's reason comes before an empty selection.
        QVERIFY(!service.purge({}, true));
        QCOMPARE(service.statusCode(), QLatin1String(other));
    }

    // A second scan: the slow handler keeps it running.
    blocker.clear();
    QSignalSpy state(&service, &WindowsCleanup::stateChanged);
    QVERIFY(service.scan());
    QVERIFY(service.busy());
    state.clear();
    QVERIFY(!service.purge({QStringLiteral("tempSetup"), QStringLiteral("nothingLikeIt")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("unknownItem"));
    QVERIFY(!service.purge({QStringLiteral("tempSetup")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("busy"));
    QVERIFY(!service.scan());
    QCOMPARE(service.statusCode(), QStringLiteral("busy"));
    QCOMPARE(state.count(), 2);
    service.cancel();
    service.cancel();
    QCOMPARE(state.count(), 3);
    QVERIFY(service.cancelling());
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    QCOMPARE(service.cancelling(), false);
    state.clear();
    service.cancel();
    QCOMPARE(state.count(), 0);

    // The scan that follows a purge is refused like any other: a game that starts as the purge
    // ends leaves the items as the purge left them.
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}});
    QVERIFY(scanToEnd(service));
    connect(&service, &WindowsCleanup::purgeFinished, this, [&] { blocker = QStringLiteral("game"); });
    const int measured = handlers.count(QStringLiteral("Temporary Setup Files"), "GetSpaceUsed");
    QVERIFY(service.purge({QStringLiteral("tempSetup")}, true));
    QTRY_COMPARE_WITH_TIMEOUT(service.statusCode(), QStringLiteral("game"), kPatienceMs);
    QCOMPARE(service.phase(), QStringLiteral("purged"));
    QCOMPARE(stateOf(service, "tempSetup"), QStringLiteral("purged"));
    QCOMPARE(itemOf(service, "tempSetup").value("lastScanState").toString(), QStringLiteral("ready"));
    QCOMPARE(service.lastResult().value("purged").toInt(), 1);
    // Only the purge asked the handler again.
    QCOMPARE(handlers.count(QStringLiteral("Temporary Setup Files"), "GetSpaceUsed"), measured + 1);
}

void TestWindowsCleanup::cancelScans()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Temporary Setup Files"), QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}, {"getSpaceUsed", QJsonArray{slowStep(), QJsonObject(), slowStep()}}});
    WindowsCleanup service;

    QVERIFY(service.scan());
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(service, "setupLogs"), QStringLiteral("scanning"), kPatienceMs);
    // The item reads "scanning" before its handler is even created: the cancel waits until the
    // handler is inside its slow GetSpaceUsed, or that step would be left to the next scan.
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Setup Log Files"), "GetSpaceUsed"), 1, kPatienceMs);
    service.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    QCOMPARE(service.phase(), QStringLiteral("idle"));
    QCOMPARE(service.scanned(), false);
    QCOMPARE(service.statusCode(), QStringLiteral("scanCancelled"));
    QCOMPARE(stateOf(service, "tempSetup"), QStringLiteral("empty"));
    // The handler answered its callback's abort; the next one was never asked.
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("cancelled"));
    QCOMPARE(stateOf(service, "chkdsk"), QStringLiteral("cancelled"));
    QCOMPARE(handlers.calls(QStringLiteral("Old ChkDsk Files")), QStringList());

    QVERIFY(scanToEnd(service));
    QCOMPARE(service.phase(), QStringLiteral("scanned"));
    QCOMPARE(service.statusCode(), QString());
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("ready"));

    QVERIFY(service.scan());
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Setup Log Files"), "GetSpaceUsed"), 3, kPatienceMs);
    service.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    QCOMPARE(service.phase(), QStringLiteral("scanned"));
    QCOMPARE(service.scanned(), true);
    QCOMPARE(service.statusCode(), QStringLiteral("scanCancelled"));
}

void TestWindowsCleanup::cancelPurge()
{
    TestMachine machine;
    Handlers handlers(machine);
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), kTerabyte, kFreeAtStart);
    handlers.keepOnly({QStringLiteral("Temporary Setup Files"), QStringLiteral("Setup Log Files")});
    handlers.script(QStringLiteral("Temporary Setup Files"), {{"bytes", 1200000}, {"purge", slowStep()}});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}});
    WindowsCleanup service;
    QVERIFY(scanToEnd(service));
    PurgeWatch watch(service);
    QVERIFY(service.purge({QStringLiteral("tempSetup"), QStringLiteral("setupLogs")}, true));
    // Progress of a purge: the part freed of what the handler means to free.
    QTRY_VERIFY_WITH_TIMEOUT(itemOf(service, "tempSetup").value("fraction").toDouble() > 0, kPatienceMs);
    QVERIFY(itemOf(service, "tempSetup").value("fraction").toDouble() <= 1.0);
    service.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(watch.finished, 1, kPatienceMs);
    QCOMPARE(itemOf(watch.items, "tempSetup").value("state").toString(), QStringLiteral("purgeCancelled"));
    QCOMPARE(itemOf(watch.items, "setupLogs").value("state").toString(), QStringLiteral("purgeCancelled"));
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "Purge"), 0);
    QCOMPARE(watch.phase, QStringLiteral("purged"));
    const QVariantMap result = service.lastResult();
    QCOMPARE(result.value("cancelled").toInt(), 2);
    QCOMPARE(result.value("wasCancelled").toBool(), true);
    // What the handler freed before it stopped is measured, and no more.
    const double measured = result.value("measuredBytes").toDouble();
    QVERIFY(measured > 0 && measured < 1200000);
    QCOMPARE(double(freeBytes() - kFreeAtStart), measured);
    QTRY_COMPARE_WITH_TIMEOUT(service.phase(), QStringLiteral("scanned"), kPatienceMs);
}

void TestWindowsCleanup::cancelGrace_data()
{
    QTest::addColumn<QJsonValue>("found");
    QTest::addColumn<qint64>("shown");
    QTest::newRow("a size the volume can hold") << QJsonValue(4000) << qint64(4000);
    // Sizes that are no value are never shown, not even while the handler works.
    QTest::newRow("beyond the volume") << QJsonValue(2 * kTerabyte) << qint64(-1);
    QTest::newRow("negative") << QJsonValue(-5) << qint64(-1);
    QTest::newRow("all ones") << QJsonValue("unknown") << qint64(-1);
}

void TestWindowsCleanup::cancelGrace()
{
    QFETCH(QJsonValue, found);
    QFETCH(qint64, shown);
    TestMachine machine;
    Handlers handlers(machine);
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), kTerabyte, kFreeAtStart);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files")});
    // Reports what it found, then stays in its call and never hears the abort.
    handlers.script(QStringLiteral("Setup Log Files"),
                    {{"bytes", found}, {"getSpaceUsed", QJsonObject{{"steps", 1}, {"hangAfterProgress", true}}}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 2000}});
    // The scan time-out stays far beyond the test's patience: only the grace can end the wait.
    WindowsCleanupConfig config;
    config.waitSlice = std::chrono::milliseconds(1);
    config.pollInterval = std::chrono::milliseconds(1);
    config.cancelGrace = std::chrono::milliseconds(50);
    // Let go of the hung call however the test ends, so that its thread ends with it.
    auto release = qScopeGuard([&] { handlers.release(QStringLiteral("Setup Log Files")); });
    WindowsCleanup service(config);
    QList<qint64> seen;
    connect(&service, &WindowsCleanup::itemsChanged, this, [&] {
        if (stateOf(service, "setupLogs") == QLatin1String("scanning"))
            seen.append(bytesOf(service, "setupLogs"));
    });

    QVERIFY(service.scan());
    QTRY_VERIFY_WITH_TIMEOUT(handlers.calls(QStringLiteral("Setup Log Files")).contains(QStringLiteral("Hang")), kPatienceMs);
    if (shown >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(bytesOf(service, "setupLogs"), shown, kPatienceMs);
    service.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    // The worker polls the hung handler's figure while it waits, the cancel included: it showed
    // only a size the volume can hold.
    for (const qint64 bytes : std::as_const(seen))
        QVERIFY2(bytes == -1 || bytes == shown, qPrintable(QString::number(bytes)));
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("cancelled"));
    QCOMPARE(bytesOf(service, "setupLogs"), -1);
    QCOMPARE(itemOf(service, "setupLogs").value("lastScanState").toString(), QStringLiteral("cancelled"));
    QCOMPARE(stateOf(service, "chkdsk"), QStringLiteral("cancelled"));
    QCOMPARE(handlers.calls(QStringLiteral("Old ChkDsk Files")), QStringList());
    QCOMPARE(service.phase(), QStringLiteral("idle"));
    QCOMPARE(service.statusCode(), QStringLiteral("scanCancelled"));
    // A scan handler given up blocks nothing.
    QVERIFY(!service.purgeAlive());

    release.dismiss();
    handlers.release(QStringLiteral("Setup Log Files"));
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Setup Log Files"), "Release"), 1, kPatienceMs);
}

void TestWindowsCleanup::purgeProgressWithoutATotal()
{
    // A handler that tells what it freed so far but not how much it means to free.
    for (const QJsonValue &toFree : {QJsonValue(0), QJsonValue("unknown")}) {
        TestMachine machine;
        Handlers handlers(machine);
        machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), kTerabyte, kFreeAtStart);
        handlers.keepOnly({QStringLiteral("Temporary Setup Files")});
        handlers.script(QStringLiteral("Temporary Setup Files"), {{"bytes", 1200000}, {"toFree", toFree}, {"purge", slowStep()}});
        WindowsCleanup service;
        QVERIFY(scanToEnd(service));
        QVERIFY(service.purge({QStringLiteral("tempSetup")}, true));
        QTRY_VERIFY_WITH_TIMEOUT(stateOf(service, "tempSetup") == QLatin1String("purging")
                                     && itemOf(service, "tempSetup").value("reportedBytes").toDouble() > 0,
                                 kPatienceMs);
        QCOMPARE(itemOf(service, "tempSetup").value("fraction").toDouble(), -1.0);
        service.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!service.busy() && service.phase() == QLatin1String("scanned"), kPatienceMs);
    }
}

void TestWindowsCleanup::updatesOfAnEarlierRun()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}});
    // Messages of a run reach the service after a later run started only from a worker that
    // outlives its run: here the purge's worker is told it did not start, held, and let go
    // once the next run is over.
    auto held = std::make_shared<std::function<void()>>();
    auto holdNext = std::make_shared<std::atomic<bool>>(false);
    WindowsCleanupConfig config;
    config.startThread = holdingStart(held, holdNext, false);
    WindowsCleanup service(config);
    QVERIFY(scanToEnd(service));
    holdNext->store(true);
    QVERIFY(service.purge({QStringLiteral("setupLogs")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("startFailed"));
    QVERIFY(*held);
    QVERIFY(scanToEnd(service));
    const QVariantList items = service.items();
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("ready"));

    QSignalSpy itemsChanged(&service, &WindowsCleanup::itemsChanged);
    QSignalSpy stateChanged(&service, &WindowsCleanup::stateChanged);
    QSignalSpy progressChanged(&service, &WindowsCleanup::progressChanged);
    QSignalSpy purgeFinished(&service, &WindowsCleanup::purgeFinished);
    // Taken out of `held`: the body keeps a copy of the configuration, whose start function keeps
    // `held`, and that cycle would keep the service's shared record alive for ever.
    std::thread late(std::exchange(*held, {}));
    late.join();
    // The late purge did its work on the machine and posted all of it; the service drops it.
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "Purge"), 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(itemsChanged.count(), 0);
    QCOMPARE(stateChanged.count(), 0);
    QCOMPARE(progressChanged.count(), 0);
    QCOMPARE(purgeFinished.count(), 0);
    QCOMPARE(service.items(), items);
    QCOMPARE(service.phase(), QStringLiteral("scanned"));
    QCOMPARE(service.progress(), 1.0);
    QCOMPARE(service.lastResult(), QVariantMap());
}

// A scan's reports that reach the GUI thread together are told to the window once, with what the
// last of them left, and before the run's end.
void TestWindowsCleanup::reportsThatArriveTogether()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files"), QStringLiteral("Language Pack")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 2000}});
    handlers.script(QStringLiteral("Language Pack"), {{"bytes", 4096}});
    // The worker runs to its end before the GUI thread takes in anything it posted; the threads
    // it starts for the handlers start as they do.
    auto held = std::make_shared<std::function<void()>>();
    WindowsCleanupConfig config;
    config.startThread = holdingStart(held, std::make_shared<std::atomic<bool>>(true), true);
    WindowsCleanup service(config);
    QVERIFY(service.scan());
    QVERIFY(*held);
    std::thread worker(std::exchange(*held, {}));
    worker.join();

    QSignalSpy itemsChanged(&service, &WindowsCleanup::itemsChanged);
    bool toldBeforeTheEnd = false;
    connect(&service, &WindowsCleanup::stateChanged, this, [&] {
        if (!service.busy())
            toldBeforeTheEnd = itemsChanged.count() > 0;
    });
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    QCoreApplication::sendPostedEvents();
    // Each of the three handlers reported its start and its size: six reports, one telling.
    QCOMPARE(itemsChanged.count(), 1);
    QVERIFY(toldBeforeTheEnd);
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("ready"));
    QCOMPARE(bytesOf(service, "setupLogs"), 1000);
    QCOMPARE(bytesOf(service, "chkdsk"), 2000);
    QCOMPARE(bytesOf(service, "languagePack"), 4096);
}

void TestWindowsCleanup::hungScanHandlerRunsOnlyOnce()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}, {"getSpaceUsed", hangStep()}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 2000}});
    // Long enough for the handler that answers, on a busy machine; the hung one costs it twice.
    WindowsCleanupConfig config;
    config.scanTimeout = std::chrono::milliseconds(8000);
    WindowsCleanup service(config);
    QString blocker;
    service.setBlockerCheck([&] { return blocker; });

    QVERIFY(scanToEnd(service));
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("timeout"));
    QCOMPARE(bytesOf(service, "setupLogs"), -1);
    QCOMPARE(stateOf(service, "chkdsk"), QStringLiteral("ready"));
    // A scan handler left behind changes nothing: it blocks no clean run and no purge.
    QVERIFY(!service.purgeAlive());
    QVERIFY(service.purge({QStringLiteral("chkdsk")}, true));
    QTRY_COMPARE_WITH_TIMEOUT(service.lastResult().value("purged").toInt(), 1, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy() && service.phase() == QLatin1String("scanned"), kPatienceMs);

    // The scan after the purge met the hung handler still inside its call: it waited for it
    // instead of starting it a second time.
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("timeout"));
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "InitializeEx"), 1);
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "Overlap"), 0);

    handlers.release(QStringLiteral("Setup Log Files"));
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Setup Log Files"), "Release"), 1, kPatienceMs);
    QVERIFY(scanToEnd(service));
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("ready"));
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "Overlap"), 0);
}

void TestWindowsCleanup::hungPurgeHandler()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files"), QStringLiteral("Language Pack")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}, {"purge", hangStep()}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 2000}});
    handlers.script(QStringLiteral("Language Pack"), {{"bytes", 3000}});
    WindowsCleanupConfig config;
    config.purgeTimeout = std::chrono::milliseconds(3000);
    WindowsCleanup service(config);
    QVERIFY(scanToEnd(service));
    PurgeWatch watch(service);
    QVERIFY(service.purge({QStringLiteral("setupLogs"), QStringLiteral("chkdsk")}, true));
    QTRY_COMPARE_WITH_TIMEOUT(watch.finished, 1, kPatienceMs);
    QCOMPARE(itemOf(watch.items, "setupLogs").value("state").toString(), QStringLiteral("purgeTimeout"));
    QCOMPARE(itemOf(watch.items, "chkdsk").value("state").toString(), QStringLiteral("purgeSkipped"));
    QCOMPARE(handlers.count(QStringLiteral("Old ChkDsk Files"), "Purge"), 0);
    const QVariantMap result = service.lastResult();
    QCOMPARE(result.value("timedOut").toInt(), 1);
    QCOMPARE(result.value("skipped").toInt(), 1);
    QCOMPARE(result.value("stillRunning").toBool(), true);
    QCOMPARE(watch.phase, QStringLiteral("purged"));
    QCOMPARE(service.phase(), QStringLiteral("purged"));
    // The handler still works in the background: the system counts as being changed.
    QVERIFY(service.purgeAlive());
    QVERIFY(!service.scan());
    QCOMPARE(service.statusCode(), QStringLiteral("previousStillRunning"));
    QVERIFY(!service.purge({QStringLiteral("languagePack")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("previousStillRunning"));

    QSignalSpy state(&service, &WindowsCleanup::stateChanged);
    handlers.release(QStringLiteral("Setup Log Files"));
    QTRY_VERIFY_WITH_TIMEOUT(!service.purgeAlive(), kPatienceMs);
    // The handler's thread ends before its end is posted to the service: the change signal
    // follows on the service's thread.
    QTRY_VERIFY_WITH_TIMEOUT(state.count() >= 1, kPatienceMs);
    // The scan that waited starts now.
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Old ChkDsk Files"), "GetSpaceUsed"), 2, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.phase(), QStringLiteral("scanned"), kPatienceMs);
    QCOMPARE(service.statusCode(), QString());
    // The handler finished its purge on its own.
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("empty"));
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "Overlap"), 0);
}

void TestWindowsCleanup::destroyedWhileThreadsPost()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}, {"getSpaceUsed", slowStep()}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 1000}, {"purge", slowStep()}});
    WindowsCleanupConfig config;
    config.pollInterval = std::chrono::milliseconds(1);
    config.waitSlice = std::chrono::milliseconds(1);

    // A scan: the service goes while the handler reports progress and the worker posts it.
    auto scanning = std::make_unique<WindowsCleanup>(config);
    QVERIFY(scanning->scan());
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(*scanning, "setupLogs") > 0, kPatienceMs);
    scanning.reset();
    // The destruction waited for the scan's threads: the handler heard the shutdown through its
    // callback and was let go before the service was gone.
    QCOMPARE(handlers.count(QStringLiteral("Setup Log Files"), "Release"), 1);

    // A purge: the destruction waits for the run, which the handler's abort ends.
    auto purging = std::make_unique<WindowsCleanup>(config);
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 0}});
    QVERIFY(scanToEnd(*purging));
    QVERIFY(purging->purge({QStringLiteral("chkdsk")}, true));
    QTRY_VERIFY_WITH_TIMEOUT(itemOf(*purging, "chkdsk").value("fraction").toDouble() > 0, kPatienceMs);
    purging.reset();
    QCOMPARE(handlers.count(QStringLiteral("Old ChkDsk Files"), "Release"), 2);
    // Whatever was still queued for the services reaches nobody.
    QCoreApplication::processEvents();
}

void TestWindowsCleanup::destroyedWithAHungPurge()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}, {"purge", hangStep()}});
    WindowsCleanupConfig config;
    config.shutdownWait = std::chrono::milliseconds(300);
    auto service = std::make_unique<WindowsCleanup>(config);
    QVERIFY(scanToEnd(*service));
    QVERIFY(service->purge({QStringLiteral("setupLogs")}, true));
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Setup Log Files"), "Purge"), 1, kPatienceMs);
    QTest::ignoreMessage(QtWarningMsg, "WindowsCleanup: a Disk Cleanup handler is still running at exit");
    service.reset();
    handlers.release(QStringLiteral("Setup Log Files"));
    QTRY_COMPARE_WITH_TIMEOUT(handlers.count(QStringLiteral("Setup Log Files"), "Release"), 2, kPatienceMs);
    QCoreApplication::processEvents();
}

void TestWindowsCleanup::threadsThatDoNotStart()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", 2000}});
    auto refuse = std::make_shared<std::atomic<int>>(0); // 1: every thread, 2: the first handler's
    auto starts = std::make_shared<std::atomic<int>>(0);
    WindowsCleanupConfig config;
    config.startThread = [refuse, starts](std::function<void()> body) {
        const int start = starts->fetch_add(1);
        if (refuse->load() == 1 || (refuse->load() == 2 && start == 1))
            return false;
        return WindowsCleanupConfig::startDetachedThread(std::move(body));
    };
    WindowsCleanup service(config);

    refuse->store(1);
    QVERIFY(service.scan());
    QCOMPARE(service.statusCode(), QStringLiteral("startFailed"));
    QCOMPARE(service.phase(), QStringLiteral("idle"));
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("failed"));

    // The worker starts; the first handler's thread does not.
    refuse->store(2);
    starts->store(0);
    QVERIFY(scanToEnd(service));
    QCOMPARE(stateOf(service, "setupLogs"), QStringLiteral("failed"));
    QCOMPARE(stateOf(service, "chkdsk"), QStringLiteral("ready"));
    QCOMPARE(handlers.calls(QStringLiteral("Setup Log Files")), QStringList());

    refuse->store(1);
    QVERIFY(service.purge({QStringLiteral("chkdsk")}, true));
    QCOMPARE(service.statusCode(), QStringLiteral("startFailed"));
    QCOMPARE(service.phase(), QStringLiteral("purged"));
    QCOMPARE(stateOf(service, "chkdsk"), QStringLiteral("purgeFailed"));
    QVERIFY(!service.purgeAlive());
}

void TestWindowsCleanup::formatBytes_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << -1.0 << "-";
    QTest::newRow("0") << 0.0 << "0 B";
    QTest::newRow("1023") << 1023.0 << "1023 B";
    QTest::newRow("1 KiB") << 1024.0 << "1 KB";
    QTest::newRow("1.5 KiB rounds up") << 1536.0 << "2 KB";
    QTest::newRow("5 MiB") << 5.0 * 1048576 << "5.0 MB";
    QTest::newRow("15.4 MiB") << 15.4 * 1048576 << "15 MB";
    QTest::newRow("3 GiB") << 3.0 * 1073741824 << "3.0 GB";
    QTest::newRow("5000 GiB") << 5000.0 * 1073741824 << "5000.0 GB";
}

void TestWindowsCleanup::formatBytes()
{
    QFETCH(double, bytes);
    QFETCH(QString, text);
    TestMachine machine;
    QCOMPARE(WindowsCleanup().formatBytes(bytes), text);
}

void TestWindowsCleanup::selectionBytes()
{
    TestMachine machine;
    Handlers handlers(machine);
    handlers.keepOnly({QStringLiteral("Setup Log Files"), QStringLiteral("Old ChkDsk Files"), QStringLiteral("Language Pack")});
    handlers.script(QStringLiteral("Setup Log Files"), {{"bytes", 1000}});
    handlers.script(QStringLiteral("Old ChkDsk Files"), {{"bytes", "unknown"}});
    handlers.script(QStringLiteral("Language Pack"), {{"bytes", 0}});
    WindowsCleanup service;
    QCOMPARE(service.selectionBytes({QStringLiteral("setupLogs")}), 0.0);
    QVERIFY(scanToEnd(service));
    QCOMPARE(service.selectionBytes({"setupLogs", "setupLogs", "chkdsk", "languagePack", "nothing"}), 1000.0);
}

QTEST_GUILESS_MAIN(TestWindowsCleanup)
#include "tst_windowscleanup.moc"
