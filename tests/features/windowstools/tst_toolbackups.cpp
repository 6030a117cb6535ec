// The script's actions, backups and undo on the simulated machine, as one table: each row sets the
// machine up, runs actions in order (the user may change a value between two of them), checks the
// code and kind each one leaves, and then what is on the machine and in the backup folder.

#include "WindowsToolsTestSupport.h"

#include "features/windowstools/WindowsTools.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVariantList>

#include <functional>

#include <sys/stat.h>

using namespace WindowsToolsTest;
using platform::RegValue;

namespace {

const QString kAdvanced = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
const QString kGameBar = QStringLiteral("Software\\Microsoft\\GameBar");
const QString kGameDvr = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR");
const QString kGameStore = QStringLiteral("System\\GameConfigStore");
const QString kDxPrefs = QStringLiteral("Software\\Microsoft\\DirectX\\UserGpuPreferences");
const QString kClsid = QStringLiteral("Software\\Classes\\CLSID");
const QString kMenuRoot = kClsid + QStringLiteral("\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}");
const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kStartupRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");

platform::sim::SimMachine &sim()
{
    return dynamic_cast<platform::sim::SimMachine &>(platform::Machine::current());
}

struct Step
{
    Step(const QString &action, const QString &code, const QString &kind, std::function<void()> before = {},
         const QString &detail = QStringLiteral("*"))
        : action(action)
        , code(code)
        , kind(kind)
        , before(std::move(before))
        , detail(detail)
    {
    }

    QString action;
    QString code;
    QString kind;
    // What the user does just before the action.
    std::function<void()> before;
    QString detail; // "*": not checked
};

// DISM answers the component cleanup with this exit code.
void dismAnswers(TestMachine &machine, int exitCode)
{
    platform::sim::CommandResponse response;
    response.program = QStringLiteral("dism.exe");
    response.match = QStringLiteral("StartComponentCleanup");
    response.exitCode = exitCode;
    machine.sim().commands().add(response);
}

struct Case
{
    const char *name;
    std::function<void(TestMachine &)> setup;
    QList<Step> steps;
    std::function<void(const WindowsTools &)> check;
};

QString backup(const QString &id)
{
    return toolBackupFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
}

QJsonObject backupOf(const QString &id)
{
    QFile file(backup(id));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

bool hasValue(const QString &key, const QString &name)
{
    return userValue(key, name).has_value();
}

quint32 dword(const QString &key, const QString &name)
{
    return userValue(key, name).value_or(RegValue::fromDword(0xDEAD)).toDword();
}

QString text(const QString &key, const QString &name)
{
    return userValue(key, name).value_or(RegValue()).toString();
}

bool keyExists(const QString &key)
{
    return platform::registry().openKey(platform::RegHive::CurrentUser, key, platform::RegAccess::Read) == 0;
}

void setBuild(int build)
{
    setMachineValue(QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), QStringLiteral("CurrentBuildNumber"),
                    RegValue::fromString(QString::number(build)));
}

void installOneDrive(TestMachine &machine)
{
    setUserValue(kRunKey, QStringLiteral("OneDrive"),
                 RegValue::fromString(QStringLiteral("\"C:\\Users\\Player\\AppData\\Local\\Microsoft\\OneDrive\\OneDrive.exe\" /background")));
    const QString exe = machine.local(QStringLiteral("C:\\Users\\Player\\AppData\\Local\\Microsoft\\OneDrive\\OneDrive.exe"));
    QDir().mkpath(QFileInfo(exe).path());
    QFile file(exe);
    file.open(QIODevice::WriteOnly);
    machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Users\\Player\\AppData\\Local\\Microsoft\\OneDrive\\OneDrive.exe"));
}

bool processRuns(const QString &exe)
{
    QList<platform::ProcessSnapshotEntry> processes;
    platform::processes().snapshot(&processes);
    return std::any_of(processes.cbegin(), processes.cend(), [&](const auto &p) { return p.exeFile == exe; });
}

bool packageInstalled(const QString &name)
{
    const auto packages = sim().cmdlets().packages();
    return std::any_of(packages.cbegin(), packages.cend(), [&](const auto &p) { return p.name == name; });
}

// What the tools reported of their files in the current row.
QList<StateFileProblem> &problems()
{
    static QList<StateFileProblem> list;
    return list;
}

void writeBackup(const QString &id, const QByteArray &bytes)
{
    QFile file(backup(id));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void replaceBackupByFolder(const QString &id)
{
    QVERIFY(QFile::remove(backup(id)));
    QVERIFY(QDir().mkpath(backup(id) + QStringLiteral("/inside")));
}

// The one problem told of the row: the backup of id was damaged and is kept aside.
void damagedBackupKeptAside(const QString &id)
{
    QCOMPARE(problems().size(), 1);
    QCOMPARE(problems().first().kind, StateFileProblem::Damaged);
    QCOMPARE(problems().first().path, backup(id));
    QCOMPARE(problems().first().keptAs, backup(id) + QStringLiteral(".bad"));
    QVERIFY(!QFileInfo::exists(backup(id)));
    QVERIFY(QFileInfo::exists(backup(id) + QStringLiteral(".bad")));
}

const QList<Case> &cases()
{
    static const QList<Case> table = {
        {"a second run writes no second backup", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("extensions"), QStringLiteral("alreadySet"), QStringLiteral("info")}},
         [](const WindowsTools &tools) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 0u);
             const QJsonObject b = backupOf(QStringLiteral("extensions"));
             QCOMPARE(b.value(QStringLiteral("Old")).toInt(), 1);
             QCOMPARE(b.value(QStringLiteral("Kind")).toString(), QStringLiteral("DWord"));
             QCOMPARE(b.value(QStringLiteral("Path")).toString(), QStringLiteral("HKCU:\\") + kAdvanced);
             QCOMPARE(tools.inventory().value(QStringLiteral("backups")).toList(), QVariantList{QStringLiteral("extensions")});
             QCOMPARE(tools.inventory().value(QStringLiteral("state")).toMap().value(QStringLiteral("extensions")).toBool(), true);
         }},
        {"undo takes the value back", nullptr,
         {{QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeftUndo"), QStringLiteral("taskbarLeftUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &tools) {
             QVERIFY(!hasValue(kAdvanced, QStringLiteral("TaskbarAl")));
             QVERIFY(!QFile::exists(backup(QStringLiteral("taskbarLeft"))));
             QCOMPARE(tools.statusItems().size(), 1);
         }},
        {"undo after the user set it back by hand", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("extensionsUndo"), QStringLiteral("undo.alreadyOriginal"), QStringLiteral("info"),
           [] { setUserValue(kAdvanced, QStringLiteral("HideFileExt"), RegValue::fromDword(1)); }}},
         [](const WindowsTools &) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 1u);
             QVERIFY(!QFile::exists(backup(QStringLiteral("extensions"))));
         }},
        {"undo after a third value: conflict keeps the backup", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("extensionsUndo"), QStringLiteral("undo.conflict"), QStringLiteral("error"),
           [] { setUserValue(kAdvanced, QStringLiteral("HideFileExt"), RegValue::fromDword(7)); }, QStringLiteral("extensions")}},
         [](const WindowsTools &tools) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 7u);
             QVERIFY(QFile::exists(backup(QStringLiteral("extensions"))));
             QCOMPARE(tools.statusItems().first().toMap().value(QStringLiteral("code")).toString(), QStringLiteral("undo.conflict"));
         }},
        {"after a conflict, running again and undoing keeps the user's value", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("extensionsUndo"), QStringLiteral("undo.conflict"), QStringLiteral("error"),
           [] { setUserValue(kAdvanced, QStringLiteral("HideFileExt"), RegValue::fromDword(7)); }},
          {QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("extensionsUndo"), QStringLiteral("extensionsUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 7u);
             QVERIFY(!QFile::exists(backup(QStringLiteral("extensions"))));
         }},
        {"classic menu: undo removes the keys it created", [](TestMachine &) { platform::registry().createKey(platform::RegHive::CurrentUser, kClsid, platform::RegAccess::AllAccess); },
         {{QStringLiteral("classicMenu"), QStringLiteral("classicMenu.done"), QStringLiteral("ok")}},
         [](const WindowsTools &tools) {
             QCOMPARE(backupOf(QStringLiteral("classicMenu")).value(QStringLiteral("CreatedRoot")).toString(), QStringLiteral("HKCU:\\") + kMenuRoot);
             QVERIFY(hasValue(kMenuRoot + QStringLiteral("\\InprocServer32"), QString()));
             QCOMPARE(tools.inventory().value(QStringLiteral("state")).toMap().value(QStringLiteral("classicMenu")).toBool(), true);
         }},
        {"classic menu undone", [](TestMachine &) { platform::registry().createKey(platform::RegHive::CurrentUser, kClsid, platform::RegAccess::AllAccess); },
         {{QStringLiteral("classicMenu"), QStringLiteral("classicMenu.done"), QStringLiteral("ok")},
          {QStringLiteral("classicMenuUndo"), QStringLiteral("classicMenuUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) {
             QVERIFY(!keyExists(kMenuRoot));
             QVERIFY(keyExists(kClsid));
         }},
        {"an edited backup cannot redirect the undo", nullptr,
         {{QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeftUndo"), QStringLiteral("undo.mismatch"), QStringLiteral("error"),
           [] {
               QJsonObject b = backupOf(QStringLiteral("taskbarLeft"));
               b.insert(QStringLiteral("Path"), QStringLiteral("HKCU:\\Software\\Elsewhere"));
               QFile file(backup(QStringLiteral("taskbarLeft")));
               file.open(QIODevice::WriteOnly | QIODevice::Truncate);
               file.write(QJsonDocument(b).toJson());
           },
           QStringLiteral("taskbarLeft")}},
         [](const WindowsTools &) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("TaskbarAl")), 0u);
             QVERIFY(QFile::exists(backup(QStringLiteral("taskbarLeft"))));
             QVERIFY(!keyExists(QStringLiteral("Software\\Elsewhere")));
         }},
        {"a damaged backup is kept aside and told, the setting left as it is", nullptr,
         {{QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeftUndo"), QStringLiteral("undo.damaged"), QStringLiteral("error"),
           [] { writeBackup(QStringLiteral("taskbarLeft"), "{\"Path\": \"HKCU:\\\\Software"); }, QStringLiteral("taskbarLeft")}},
         [](const WindowsTools &tools) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("TaskbarAl")), 0u);
             damagedBackupKeptAside(QStringLiteral("taskbarLeft"));
             QFile kept(backup(QStringLiteral("taskbarLeft")) + QStringLiteral(".bad"));
             QVERIFY(kept.open(QIODevice::ReadOnly));
             QCOMPARE(kept.readAll(), QByteArray("{\"Path\": \"HKCU:\\\\Software"));
             QVERIFY(tools.inventory().value(QStringLiteral("backups")).toList().isEmpty());
         }},
        {"a backup of the wrong shape or far too large is damaged", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("undoAll"), QStringLiteral("undo.failed"), QStringLiteral("error"),
           [] {
               writeBackup(QStringLiteral("extensions"), "[1, 2]");
               writeBackup(QStringLiteral("taskbarLeft"), "{\"Path\":\"" + QByteArray(70000, 'x') + "\"}");
           }}},
         [](const WindowsTools &tools) {
             QCOMPARE(tools.statusItems().size(), 2);
             QCOMPARE(problems().size(), 2);
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 0u);
             QCOMPARE(dword(kAdvanced, QStringLiteral("TaskbarAl")), 0u);
         }},
        {"a backup without what its undo reads is damaged, not another setting's", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("windowedOn"), QStringLiteral("windowedOn.done"), QStringLiteral("ok")},
          {QStringLiteral("undoAll"), QStringLiteral("undo.failed"), QStringLiteral("error"),
           [] {
               writeBackup(QStringLiteral("taskbarLeft"), R"({"unexpected": true})");
               // Without it, the undo would take the value for one that was not there, and delete it.
               QJsonObject value = backupOf(QStringLiteral("extensions"));
               value.remove(QStringLiteral("Present"));
               writeBackup(QStringLiteral("extensions"), QJsonDocument(value).toJson());
               QJsonObject token = backupOf(QStringLiteral("windowed"));
               token.insert(QStringLiteral("TokenPresent"), QStringLiteral("yes"));
               writeBackup(QStringLiteral("windowed"), QJsonDocument(token).toJson());
           }}},
         [](const WindowsTools &tools) {
             QCOMPARE(tools.statusItems().size(), 3);
             for (const QVariant &item : tools.statusItems())
                 QCOMPARE(item.toMap().value(QStringLiteral("code")).toString(), QStringLiteral("undo.damaged"));
             QCOMPARE(problems().size(), 3);
             for (const char *id : {"extensions", "taskbarLeft", "windowed"})
                 QVERIFY(QFileInfo::exists(backup(QLatin1String(id)) + QStringLiteral(".bad")));
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 0u);
             QCOMPARE(dword(kAdvanced, QStringLiteral("TaskbarAl")), 0u);
             QVERIFY(tools.inventory().value(QStringLiteral("backups")).toList().isEmpty());
         }},
        {"undo all with a folder in a backup's place is no success", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("undoAll"), QStringLiteral("undo.partial"), QStringLiteral("error"),
           [] { replaceBackupByFolder(QStringLiteral("taskbarLeft")); }}},
         [](const WindowsTools &tools) {
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 1u);
             QCOMPARE(dword(kAdvanced, QStringLiteral("TaskbarAl")), 0u);
             QCOMPARE(tools.statusItems().size(), 2);
             damagedBackupKeptAside(QStringLiteral("taskbarLeft"));
             QVERIFY(QFileInfo(backup(QStringLiteral("taskbarLeft")) + QStringLiteral(".bad")).isDir());
         }},
        {"undo all where every undo fails says nothing was undone", nullptr,
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("undoAll"), QStringLiteral("undo.failed"), QStringLiteral("error"),
           [] {
               setUserValue(kAdvanced, QStringLiteral("HideFileExt"), RegValue::fromDword(5));
               setUserValue(kAdvanced, QStringLiteral("TaskbarAl"), RegValue::fromDword(5));
           }}},
         [](const WindowsTools &tools) {
             QCOMPARE(tools.statusItems().size(), 2);
             QVERIFY(QFile::exists(backup(QStringLiteral("extensions"))));
             QVERIFY(QFile::exists(backup(QStringLiteral("taskbarLeft"))));
             QVERIFY(problems().isEmpty());
         }},
        {"undo all with one conflict", [](TestMachine &) { setUserValue(kGameBar, QStringLiteral("AutoGameModeEnabled"), RegValue::fromDword(0)); },
         {{QStringLiteral("extensions"), QStringLiteral("extensions.done"), QStringLiteral("ok")},
          {QStringLiteral("taskbarLeft"), QStringLiteral("taskbarLeft.done"), QStringLiteral("ok")},
          {QStringLiteral("gameModeOn"), QStringLiteral("gameModeOn.done"), QStringLiteral("ok")},
          {QStringLiteral("undoAll"), QStringLiteral("undo.partial"), QStringLiteral("error"),
           [] { setUserValue(kAdvanced, QStringLiteral("HideFileExt"), RegValue::fromDword(5)); }}},
         [](const WindowsTools &tools) {
             QCOMPARE(tools.statusItems().size(), 3);
             QVERIFY(!hasValue(kAdvanced, QStringLiteral("TaskbarAl")));
             QCOMPARE(dword(kGameBar, QStringLiteral("AutoGameModeEnabled")), 0u);
             QCOMPARE(dword(kAdvanced, QStringLiteral("HideFileExt")), 5u);
             QCOMPARE(tools.inventory().value(QStringLiteral("backups")).toList(), QVariantList{QStringLiteral("extensions")});
         }},
        {"undo all without backups", nullptr, {{QStringLiteral("undoAll"), QStringLiteral("undo.noBackup"), QStringLiteral("error")}}, nullptr},
        {"token text written back exactly",
         [](TestMachine &) { setUserValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"), RegValue::fromString(QStringLiteral("VRROptimizeEnable=1; SwapEffectUpgradeEnable=0;  "))); },
         {{QStringLiteral("windowedOn"), QStringLiteral("windowedOn.done"), QStringLiteral("ok")},
          {QStringLiteral("windowedOn"), QStringLiteral("alreadySet"), QStringLiteral("info")},
          {QStringLiteral("windowedUndo"), QStringLiteral("windowedUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) {
             QCOMPARE(text(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings")), QStringLiteral("VRROptimizeEnable=1; SwapEffectUpgradeEnable=0;  "));
         }},
        {"token value that did not exist goes again", nullptr,
         {{QStringLiteral("windowedOn"), QStringLiteral("windowedOn.done"), QStringLiteral("ok")},
          {QStringLiteral("windowedUndo"), QStringLiteral("windowedUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) { QVERIFY(!hasValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"))); }},
        {"another token changed meanwhile",
         [](TestMachine &) { setUserValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"), RegValue::fromString(QStringLiteral("VRROptimizeEnable=1;"))); },
         {{QStringLiteral("windowedOn"), QStringLiteral("windowedOn.done"), QStringLiteral("ok")},
          {QStringLiteral("windowedUndo"), QStringLiteral("windowedUndo.done"), QStringLiteral("ok"),
           [] { setUserValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"), RegValue::fromString(QStringLiteral("VRROptimizeEnable=0;SwapEffectUpgradeEnable=1;"))); }}},
         [](const WindowsTools &) { QCOMPARE(text(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings")), QStringLiteral("VRROptimizeEnable=0;")); }},
        // A token without "=" has no value to give back: it returns bare, never as "Name=".
        {"a bare token comes back bare",
         [](TestMachine &) { setUserValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"), RegValue::fromString(QStringLiteral("SwapEffectUpgradeEnable; VRROptimizeEnable=1;"))); },
         {{QStringLiteral("windowedOn"), QStringLiteral("windowedOn.done"), QStringLiteral("ok")},
          {QStringLiteral("windowedUndo"), QStringLiteral("windowedUndo.done"), QStringLiteral("ok"),
           [] {
               QCOMPARE(text(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings")), QStringLiteral("SwapEffectUpgradeEnable=1;VRROptimizeEnable=1;"));
               QVERIFY(backupOf(QStringLiteral("windowed")).value(QStringLiteral("TokenOld")).isNull());
           }}},
         [](const WindowsTools &) {
             QCOMPARE(text(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings")), QStringLiteral("SwapEffectUpgradeEnable; VRROptimizeEnable=1;"));
         }},
        {"a bare token comes back bare beside a changed one",
         [](TestMachine &) { setUserValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"), RegValue::fromString(QStringLiteral("SwapEffectUpgradeEnable;VRROptimizeEnable=1;"))); },
         {{QStringLiteral("windowedOn"), QStringLiteral("windowedOn.done"), QStringLiteral("ok")},
          {QStringLiteral("windowedUndo"), QStringLiteral("windowedUndo.done"), QStringLiteral("ok"),
           [] { setUserValue(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings"), RegValue::fromString(QStringLiteral("SwapEffectUpgradeEnable=1;VRROptimizeEnable=0;"))); }}},
         [](const WindowsTools &) {
             QCOMPARE(text(kDxPrefs, QStringLiteral("DirectXUserGlobalSettings")), QStringLiteral("SwapEffectUpgradeEnable;VRROptimizeEnable=0;"));
         }},
        {"game bar missing: only the capture hooks",
         [](TestMachine &machine) {
             machine.sim().cmdlets().setPackages({});
             setUserValue(kGameDvr, QStringLiteral("AppCaptureEnabled"), RegValue::fromDword(1));
         },
         {{QStringLiteral("gamebarRemove"), QStringLiteral("gamebar.hooksOnly"), QStringLiteral("ok")}},
         [](const WindowsTools &tools) {
             QCOMPARE(dword(kGameStore, QStringLiteral("GameDVR_Enabled")), 0u);
             QCOMPARE(dword(kGameDvr, QStringLiteral("AppCaptureEnabled")), 0u);
             QCOMPARE(dword(kGameBar, QStringLiteral("UseNexusForGameBarEnabled")), 0u);
             QCOMPARE(tools.inventory().value(QStringLiteral("backups")).toList().size(), 3);
             QCOMPARE(tools.inventory().value(QStringLiteral("state")).toMap().value(QStringLiteral("captureHooks")).toBool(), false);
         }},
        {"capture hooks undone", nullptr,
         {{QStringLiteral("gamebarRemove"), QStringLiteral("gamebarRemove.done"), QStringLiteral("ok")},
          {QStringLiteral("gamebarHooksUndo"), QStringLiteral("gamebarHooksUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) {
             QCOMPARE(dword(kGameStore, QStringLiteral("GameDVR_Enabled")), 1u);
             QVERIFY(!hasValue(kGameBar, QStringLiteral("UseNexusForGameBarEnabled")));
             QVERIFY(!packageInstalled(QStringLiteral("Microsoft.XboxGamingOverlay")));
         }},
        {"game bar removed without touching the hooks", nullptr,
         {{QStringLiteral("gamebarRemoveOnly"), QStringLiteral("gamebarRemove.done"), QStringLiteral("ok")}},
         [](const WindowsTools &tools) {
             QVERIFY(!packageInstalled(QStringLiteral("Microsoft.XboxGamingOverlay")));
             QVERIFY(tools.inventory().value(QStringLiteral("backups")).toList().isEmpty());
         }},
        {"running game bar is not removed",
         [](TestMachine &machine) { machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files\\WindowsApps\\GameBar.exe")); },
         {{QStringLiteral("gamebarRemove"), QStringLiteral("app.running"), QStringLiteral("error"), nullptr, QStringLiteral("GameBar")}},
         [](const WindowsTools &) { QVERIFY(packageInstalled(QStringLiteral("Microsoft.XboxGamingOverlay"))); }},
        {"removal that leaves the package",
         [](TestMachine &machine) {
             machine.sim().faults().add({QStringLiteral("cmdlet"), QStringLiteral("Remove-AppxPackage"), QStringLiteral("Microsoft.GamingApp"), 0, 0, 0, {}, {}, -1});
         },
         {{QStringLiteral("xboxRemove"), QStringLiteral("app.removeFailed"), QStringLiteral("error")}}, nullptr},
        {"onedrive not installed", nullptr, {{QStringLiteral("onedriveOff"), QStringLiteral("onedrive.notInstalled"), QStringLiteral("info")}}, nullptr},
        {"onedrive start-up entry off and the client shut down", [](TestMachine &machine) { installOneDrive(machine); },
         {{QStringLiteral("onedriveOff"), QStringLiteral("onedriveOff.done"), QStringLiteral("ok")}},
         [](const WindowsTools &tools) {
             QCOMPARE(userValue(kStartupRun, QStringLiteral("OneDrive"))->data, QByteArray::fromHex("030000000000000000000000"));
             QVERIFY(!processRuns(QStringLiteral("OneDrive.exe")));
             const QVariantMap state = tools.inventory().value(QStringLiteral("state")).toMap();
             QCOMPARE(state.value(QStringLiteral("oneDriveAutostart")).toBool(), false);
             QCOMPARE(state.value(QStringLiteral("oneDriveInstalled")).toBool(), true);
         }},
        {"elevated: onedrive is not started from the user's folder",
         [](TestMachine &machine) {
             installOneDrive(machine);
             machine.setSessionElevated(true);
         },
         {{QStringLiteral("onedriveOff"), QStringLiteral("onedriveOff.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) { QVERIFY(processRuns(QStringLiteral("OneDrive.exe"))); }},
        {"classic menu needs Windows 11", [](TestMachine &) { setBuild(19045); },
         {{QStringLiteral("classicMenu"), QStringLiteral("win11Required"), QStringLiteral("error")}},
         [](const WindowsTools &) { QVERIFY(!keyExists(kMenuRoot)); }},
        {"windowed games need build 22621", [](TestMachine &) { setBuild(22000); },
         {{QStringLiteral("windowedOn"), QStringLiteral("buildRequired"), QStringLiteral("error")}}, nullptr},
        {"game mode values missing", nullptr, {{QStringLiteral("gameModeOn"), QStringLiteral("alreadySet"), QStringLiteral("info")}},
         [](const WindowsTools &tools) { QVERIFY(tools.inventory().value(QStringLiteral("backups")).toList().isEmpty()); }},
        {"background recording under a policy",
         [](TestMachine &) {
             setMachineValue(QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR"), QStringLiteral("AllowGameDVR"), RegValue::fromDword(0));
             setUserValue(kGameDvr, QStringLiteral("HistoricalCaptureEnabled"), RegValue::fromDword(1));
         },
         {{QStringLiteral("bgRecordOff"), QStringLiteral("policyManaged"), QStringLiteral("error")}},
         [](const WindowsTools &) { QCOMPARE(dword(kGameDvr, QStringLiteral("HistoricalCaptureEnabled")), 1u); }},
        {"background recording off and back",
         [](TestMachine &) { setUserValue(kGameDvr, QStringLiteral("HistoricalCaptureEnabled"), RegValue::fromDword(1)); },
         {{QStringLiteral("bgRecordOff"), QStringLiteral("bgRecordOff.done"), QStringLiteral("ok")},
          {QStringLiteral("bgRecordUndo"), QStringLiteral("bgRecordUndo.done"), QStringLiteral("ok")}},
         [](const WindowsTools &) { QCOMPARE(dword(kGameDvr, QStringLiteral("HistoricalCaptureEnabled")), 1u); }},
        {"component cleanup", [](TestMachine &machine) { machine.setSessionElevated(true); },
         {{QStringLiteral("components"), QStringLiteral("components.done"), QStringLiteral("ok")}}, nullptr},
        {"component cleanup wants a restart",
         [](TestMachine &machine) {
             machine.setSessionElevated(true);
             dismAnswers(machine, 3010);
         },
         {{QStringLiteral("components"), QStringLiteral("components.reboot"), QStringLiteral("ok")}}, nullptr},
        {"component cleanup fails",
         [](TestMachine &machine) {
             machine.setSessionElevated(true);
             dismAnswers(machine, 5);
         },
         {{QStringLiteral("components"), QStringLiteral("components.dismError"), QStringLiteral("error"), nullptr,
           QStringLiteral("5 C:\\Windows\\Logs\\DISM\\dism.log")}},
         nullptr},
        {"driver updates offered",
         [](TestMachine &machine) {
             machine.sim().cmdlets().setDriverSearch({2, {QStringLiteral("NVIDIA - Display - 32.0.15.6614"), QStringLiteral("Intel - System - 1.2")}});
         },
         {{QStringLiteral("driverCheck"), QStringLiteral("driver.wuOffers"), QStringLiteral("ok")}},
         [](const WindowsTools &tools) {
             QCOMPARE(tools.inventory().value(QStringLiteral("driverUpdates")).toList(), QVariantList{QStringLiteral("NVIDIA - Display - 32.0.15.6614")});
             QCOMPARE(tools.inventory().value(QStringLiteral("driverCheck")).toString(), QStringLiteral("driver.wuOffers"));
         }},
        {"driver search fails", [](TestMachine &machine) { machine.sim().cmdlets().setDriverSearch({4, {}}); },
         {{QStringLiteral("driverCheck"), QStringLiteral("driver.wuFailed"), QStringLiteral("error"), nullptr, QStringLiteral("4")}}, nullptr},
        {"no NVIDIA adapter",
         [](TestMachine &machine) {
             platform::sim::SimGraphics::Adapter amd;
             amd.desc.description = QStringLiteral("AMD Radeon RX 7800 XT");
             amd.desc.vendorId = 0x1002;
             machine.sim().simGraphics().setAdapters({amd});
         },
         {{QStringLiteral("driverCheck"), QStringLiteral("driver.noNvidia"), QStringLiteral("error")}}, nullptr},
    };
    return table;
}

} // namespace

class TestToolBackups : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void damagedBackupsAreToldAtTheStart_data();
    void damagedBackupsAreToldAtTheStart();
};

void TestToolBackups::outcomes_data()
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << int(i);
}

void TestToolBackups::outcomes()
{
    QFETCH(int, index);
    const Case &c = cases().at(index);
    TestMachine machine;
    QVERIFY(machine.isValid());
    if (c.setup)
        c.setup(machine);
    WindowsTools tools([] { return false; });
    problems().clear();
    tools.setStateFileReporter([](const StateFileProblem &problem) { problems().append(problem); });
    for (const Step &step : c.steps) {
        if (step.before)
            step.before();
        QVERIFY2(tools.run(step.action, true), qPrintable(step.action));
        QVERIFY(waitIdle(tools));
        QCOMPARE(tools.statusCode(), step.code);
        QCOMPARE(tools.statusKind(), step.kind);
        if (step.detail != QLatin1String("*"))
            QCOMPARE(tools.statusDetail(), step.detail);
    }
    if (c.check)
        c.check(tools);
}

void TestToolBackups::damagedBackupsAreToldAtTheStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("cut short") << "cut" << true;
    QTest::newRow("of the wrong shape") << "wrong shape" << true;
    QTest::newRow("far too large") << "far too large" << true;
    QTest::newRow("a folder in its place") << "folder" << true;
    QTest::newRow("a pipe in its place") << "pipe" << true;
    QTest::newRow("of another shape") << "another object" << true;
    QTest::newRow("without whether the value was there") << "without Present" << true;
    // As Windows PowerShell writes UTF-8: the script reads it.
    QTest::newRow("sound, after a byte-order mark") << "byte-order mark" << false;
}

// A backup the script could not read is told as the tools start, kept aside, and no longer
// listed; its undo, asked for later, leaves the setting as it is and tells nothing more.
void TestToolBackups::damagedBackupsAreToldAtTheStart()
{
    QFETCH(QString, damage);
    QFETCH(bool, damaged);
    TestMachine machine;
    QVERIFY(machine.isValid());
    const QString id = QStringLiteral("taskbarLeft");
    {
        WindowsTools first([] { return false; });
        QVERIFY(first.run(id, true));
        QVERIFY(waitIdle(first));
        QCOMPARE(first.statusCode(), QStringLiteral("taskbarLeft.done"));
    }
    const QByteArray sound = QJsonDocument(backupOf(id)).toJson();
    if (damage == QLatin1String("cut"))
        writeBackup(id, sound.left(sound.size() / 2));
    else if (damage == QLatin1String("wrong shape"))
        writeBackup(id, "[1, 2]");
    else if (damage == QLatin1String("far too large"))
        writeBackup(id, "{\"Path\":\"" + QByteArray(70000, 'x') + "\"}");
    else if (damage == QLatin1String("folder"))
        replaceBackupByFolder(id);
    else if (damage == QLatin1String("pipe"))
        QVERIFY(QFile::remove(backup(id)) && ::mkfifo(QFile::encodeName(backup(id)).constData(), 0600) == 0);
    else if (damage == QLatin1String("another object"))
        writeBackup(id, R"({"unexpected": true})");
    else if (damage == QLatin1String("without Present"))
        writeBackup(id, QByteArray(sound).replace("\"Present\"", "\"Presence\""));
    else
        writeBackup(id, "\xEF\xBB\xBF" + sound);

    problems().clear();
    WindowsTools tools([] { return false; });
    tools.setStateFileReporter([](const StateFileProblem &problem) { problems().append(problem); });
    if (damaged) {
        QTRY_COMPARE(problems().size(), 1);
        // Refused unread, when far too large.
        QCOMPARE(problems().first().kind, damage == QLatin1String("far too large") ? StateFileProblem::TooLarge : StateFileProblem::Damaged);
        QCOMPARE(problems().first().keptAs, backup(id) + QStringLiteral(".bad"));
        QVERIFY(!QFileInfo::exists(backup(id)));
        QVERIFY(QFileInfo::exists(backup(id) + QStringLiteral(".bad")));
        QVERIFY(tools.inventory().value(QStringLiteral("backups")).toList().isEmpty());
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(problems().size(), 0);
        QCOMPARE(tools.inventory().value(QStringLiteral("backups")).toList(), QVariantList{id});
    }

    QVERIFY(tools.run(id + QStringLiteral("Undo"), true));
    QVERIFY(waitIdle(tools));
    QCOMPARE(problems().size(), damaged ? 1 : 0);
    QCOMPARE(hasValue(kAdvanced, QStringLiteral("TaskbarAl")), damaged);
}

QTEST_GUILESS_MAIN(TestToolBackups)
#include "tst_toolbackups.moc"
