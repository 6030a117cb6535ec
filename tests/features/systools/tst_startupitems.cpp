#include "features/core/StartupApproved.h"
#include "features/systools/StartupItems.h"
#include "features/systools/StartupScanGate.h"
#include "features/systools/StartupToggle.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/ShellLinks.h"
#include "platform/SystemInfo.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace platform;

// The startup list as Task Manager shows it, the security-software test, one scan at a time with
// a single follow-up, and turning entries on and off through StartupApproved.
class TestStartupItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void collectsRunKeysAndFolders();
    void securitySoftware_data();
    void securitySoftware();
    void approvalValues_data();
    void approvalValues();
    void scanGateFoldsRequests();
    void turnsRegistryEntryOff();
    void protectedNeverWritten();
    void machineEntryWithoutElevation();
    void nothingToDo();
    void legacyFileRenamedBack();
    void ownEntryKeepsAutostart_data();
    void ownEntryKeepsAutostart();
    void vanishedEntry();

private:
    QVariantMap entry(const QString &name, const QString &location = QString());
    StartupToggleResult toggle(const QString &name, bool enable, bool elevated = false, const QString &location = QString());

    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kRun32 = QStringLiteral("Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run");
const QDateTime kNow = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

void setRun(RegHive hive, const QString &key, const QString &name, const RegValue &value)
{
    registry().createKey(hive, key, RegAccess::AllAccess);
    QCOMPARE(registry().setValue(hive, key, name, value), 0L);
}

QString startupFolder(KnownFolder folder)
{
    return systemInfo().knownFolder(folder);
}

void touch(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

void TestStartupItems::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true); // setting the machine up writes below HKLM
    setRun(RegHive::CurrentUser, kRun, QStringLiteral("Discord"), RegValue::fromString(QStringLiteral("\"C:\\Discord\\Update.exe\" --start\0\0")));
    setRun(RegHive::CurrentUser, kRun, QStringLiteral("Pacefire"), RegValue::fromString(QStringLiteral("C:\\Program Files\\Pacefire\\Pacefire.exe")));
    setRun(RegHive::CurrentUser, kRun, QString(), RegValue::fromString(QStringLiteral("default value")));
    setRun(RegHive::CurrentUser, kRun, QStringLiteral("Counter"), RegValue::fromDword(1));
    setRun(RegHive::CurrentUser, kRun, QStringLiteral("Blank"), RegValue::fromString(QStringLiteral("   ")));
    setRun(RegHive::LocalMachine, kRun, QStringLiteral("SecurityHealth"), RegValue::fromString(QStringLiteral("%windir%\\system32\\SecurityHealthSystray.exe"), RegType::ExpandSz));
    setRun(RegHive::LocalMachine, kRun, QStringLiteral("Steam"), RegValue::fromString(QStringLiteral("C:\\Steam\\steam.exe -silent")));
    setRun(RegHive::LocalMachine, kRun32, QStringLiteral("Steam"), RegValue::fromString(QStringLiteral("C:\\Steam32\\steam.exe")));
    QVERIFY(writeStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord"), QByteArray::fromHex("030000000000000000000000")));
    QVERIFY(writeStartupApproved(RegHive::LocalMachine, QStringLiteral("Run32"), QStringLiteral("Steam"), QByteArray::fromHex("06")));
    const QString user = startupFolder(KnownFolder::Startup);
    const QString common = startupFolder(KnownFolder::CommonStartup);
    QVERIFY(QDir().mkpath(user) && QDir().mkpath(common));
    QCOMPARE(shellLinks().create(user + QStringLiteral("/Spotify.lnk"), QStringLiteral("C:\\Spotify\\Spotify.exe")), 0L);
    touch(user + QStringLiteral("/Steam.lnk.PACEFIRE-DISABLED"));
    touch(user + QStringLiteral("/desktop.ini"));
    touch(user + QStringLiteral("/.pacefire-disabled"));
    touch(user + QStringLiteral("/.hidden.lnk"));
    QCOMPARE(shellLinks().create(common + QStringLiteral("/Avast.lnk"), QStringLiteral("C:\\Program Files\\Avast\\AvastUI.exe")), 0L);
    QVERIFY(writeStartupApproved(RegHive::CurrentUser, QStringLiteral("StartupFolder"), QStringLiteral("Spotify.lnk"),
                                 QByteArray::fromHex("070000000000000000000000")));
    m_machine->setElevated(false);
}

void TestStartupItems::cleanup()
{
    m_machine.reset();
}

QVariantMap TestStartupItems::entry(const QString &name, const QString &location)
{
    for (const QVariant &item : collectStartupItems()) {
        const QVariantMap map = item.toMap();
        if (map.value(QStringLiteral("name")) == name && (location.isEmpty() || map.value(QStringLiteral("location")) == location))
            return map;
    }
    return {};
}

StartupToggleResult TestStartupItems::toggle(const QString &name, bool enable, bool elevated, const QString &location)
{
    return applyStartupToggle({collectStartupItems(), entry(name, location).value(QStringLiteral("id")).toString(), enable, elevated, kNow});
}

void TestStartupItems::collectsRunKeysAndFolders()
{
    const QVariantList items = collectStartupItems();
    QStringList summary;
    for (const QVariant &item : items) {
        const QVariantMap e = item.toMap();
        summary << QStringLiteral("%1 %2 %3 on=%4 legacy=%5 admin=%6 protected=%7")
                       .arg(e.value(QStringLiteral("name")).toString(), e.value(QStringLiteral("location")).toString().section(QLatin1Char('\\'), -1),
                            e.value(QStringLiteral("approved")).toString())
                       .arg(e.value(QStringLiteral("enabled")).toString(), e.value(QStringLiteral("legacy")).toString(),
                            e.value(QStringLiteral("needsAdmin")).toString(), e.value(QStringLiteral("protected")).toString());
    }
    // Sorted by name without regard to case; the default value and the DWORD are not listed; the
    // two Steam values of HKLM are two entries; Steam's marked shortcut is off and legacy.
    summary.sort(Qt::CaseInsensitive);
    QCOMPARE(summary, (QStringList{
                          QStringLiteral("Avast StartUp StartupFolder on=true legacy=false admin=true protected=true"),
                          QStringLiteral("Blank Run Run on=true legacy=false admin=false protected=false"),
                          QStringLiteral("Discord Run Run on=false legacy=false admin=false protected=false"),
                          QStringLiteral("Pacefire Run Run on=true legacy=false admin=false protected=false"),
                          QStringLiteral("SecurityHealth Run Run on=true legacy=false admin=true protected=true"),
                          QStringLiteral("Spotify Startup StartupFolder on=false legacy=false admin=false protected=false"),
                          QStringLiteral("Steam Run (32-bit) Run32 on=true legacy=false admin=true protected=false"),
                          QStringLiteral("Steam Run Run on=true legacy=false admin=true protected=false"),
                          QStringLiteral("Steam Startup StartupFolder on=false legacy=true admin=false protected=false"),
                      }));
    const QVariantMap discord = entry(QStringLiteral("Discord"));
    QCOMPARE(discord.value(QStringLiteral("command")).toString(), QStringLiteral("\"C:\\Discord\\Update.exe\" --start"));
    QCOMPARE(discord.value(QStringLiteral("id")).toString(), QStringLiteral("registry\x1FHKCU\\Run\x1F" "Discord"));
    QCOMPARE(entry(QStringLiteral("Blank")).value(QStringLiteral("command")).toString(), QString());
    QCOMPARE(entry(QStringLiteral("SecurityHealth")).value(QStringLiteral("command")).toString(),
             QStringLiteral("%windir%\\system32\\SecurityHealthSystray.exe"));
    const QVariantMap legacy = entry(QStringLiteral("Steam"), QStringLiteral("C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
    QCOMPARE(legacy.value(QStringLiteral("valueName")).toString(), QStringLiteral("Steam.lnk"));
    QVERIFY(legacy.value(QStringLiteral("path")).toString().endsWith(QLatin1String("/Steam.lnk.PACEFIRE-DISABLED")));
    QVERIFY(legacy.value(QStringLiteral("id")).toString().endsWith(QLatin1String(".PACEFIRE-DISABLED")));
    QCOMPARE(entry(QStringLiteral("Spotify")).value(QStringLiteral("command")).toString(),
             QStringLiteral("C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\Spotify.lnk"));
}

// Only a binary switch of at most 64 bytes is Windows' switch; bit 0 of its first byte says off.
void TestStartupItems::approvalValues_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("enabled");
    const QByteArray off = QByteArray::fromHex("030000000000000000000000");
    QTest::newRow("12 bytes, state 3: off") << RegType::Binary << off << false;
    QTest::newRow("state 6: on") << RegType::Binary << QByteArray::fromHex("06") << true;
    QTest::newRow("state 7: off") << RegType::Binary << QByteArray::fromHex("07") << false;
    QTest::newRow("empty: on") << RegType::Binary << QByteArray() << true;
    QTest::newRow("64 bytes starting 03: off") << RegType::Binary << (off + QByteArray(52, '\0')) << false;
    QTest::newRow("100 bytes starting 03: no switch, on") << RegType::Binary << (off + QByteArray(88, '\0')) << true;
    QTest::newRow("a DWORD of 3: no switch, on") << RegType::Dword << RegValue::fromDword(3).data << true;
    QTest::newRow("text starting 03: no switch, on") << RegType::Sz << RegValue::fromString(QStringLiteral("\x03")).data << true;
}

void TestStartupItems::approvalValues()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
    RegValue value;
    value.type = type;
    value.data = data;
    QCOMPARE(registry().setValue(RegHive::CurrentUser, key, QStringLiteral("Discord"), value), 0L);
    QFETCH(bool, enabled);
    QCOMPARE(entry(QStringLiteral("Discord")).value(QStringLiteral("enabled")).toBool(), enabled);
}

void TestStartupItems::securitySoftware_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("expected");
    QTest::newRow("quoted, any folder") << "Defender UI" << "\"D:\\Odd Place\\MSASCuiL.exe\" -hide" << true;
    QTest::newRow("name securityhealth") << "securityhealth" << "C:\\anything.exe" << true;
    QTest::newRow("unquoted ends at the first .exe") << "X" << "C:\\Tools\\egui.exe.bak --x" << true;
    QTest::newRow("unquoted without .exe ends at the blank") << "X" << "C:\\Program Files\\Tool\\run.cmd /q" << false;
    QTest::newRow("Windows Defender folder") << "X" << "C:\\Program Files\\Windows Defender\\thing.exe" << true;
    QTest::newRow("forward slashes") << "X" << "C:/Program Files/Avast/AvastUI.exe" << true;
    QTest::newRow("ordinary program") << "Steam" << "\"C:\\Steam\\steam.exe\" -silent" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestStartupItems::securitySoftware()
{
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(bool, expected);
    QCOMPARE(isSecuritySoftwareEntry(name, command), expected);
}

void TestStartupItems::scanGateFoldsRequests()
{
    StartupScanGate gate;
    QVERIFY(gate.request());
    QVERIFY(gate.isRunning());
    // Three requests during a scan make one follow-up.
    QVERIFY(!gate.request());
    QVERIFY(!gate.request());
    QVERIFY(!gate.request());
    QCOMPARE(gate.finish(), StartupScanGate::Finish::Rescan);
    QVERIFY(gate.isRunning());
    QCOMPARE(gate.finish(), StartupScanGate::Finish::Publish);
    QVERIFY(!gate.isRunning());
    QVERIFY(gate.request());
    QCOMPARE(gate.finish(), StartupScanGate::Finish::Publish);
}

void TestStartupItems::turnsRegistryEntryOff()
{
    RegValue before;
    QCOMPARE(registry().queryValue(RegHive::CurrentUser, kRun, QStringLiteral("Blank"), &before), 0L);
    const StartupToggleResult result = toggle(QStringLiteral("Blank"), false);
    QCOMPARE(result.kind, StartupToggleResult::Kind::Applied);
    QVERIFY(result.ok);
    QVERIFY(result.rescan);
    QCOMPARE(result.messageType, QStringLiteral("success"));
    QCOMPARE(result.messageEn, QStringLiteral("\"Blank\" will no longer start with Windows. You can undo this here or in Task Manager."));
    QCOMPARE(result.auditText, QStringLiteral("startup disable: Blank (HKCU\\Run, Blank)"));
    QVERIFY(!result.autostart);
    const QByteArray bytes = readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Blank"));
    QCOMPARE(bytes.size(), 12);
    QCOMPARE(quint8(bytes[0]), quint8(0x03));
    QCOMPARE(bytes.mid(1, 3), QByteArray(3, '\0'));
    QCOMPARE(qFromLittleEndian<quint64>(bytes.constData() + 4), quint64(fileTimeOf(kNow)));
    // The Run value itself stays as it was.
    RegValue after;
    QCOMPARE(registry().queryValue(RegHive::CurrentUser, kRun, QStringLiteral("Blank"), &after), 0L);
    QCOMPARE(after, before);
    QVERIFY(!entry(QStringLiteral("Blank")).value(QStringLiteral("enabled")).toBool());
    // On again: 0x02 and zeros.
    QVERIFY(toggle(QStringLiteral("Blank"), true).ok);
    QCOMPARE(readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Blank")), QByteArray::fromHex("020000000000000000000000"));
}

void TestStartupItems::protectedNeverWritten()
{
    // Security software stays on, elevated or not, and its approval value is never created.
    for (const bool elevated : {false, true}) {
        m_machine->setElevated(elevated);
        const StartupToggleResult result = toggle(QStringLiteral("SecurityHealth"), false, elevated);
        QCOMPARE(result.kind, StartupToggleResult::Kind::ProtectedRefused);
        QVERIFY(!result.rescan);
        QVERIFY(result.auditText.isEmpty());
        QCOMPARE(result.messageType, QStringLiteral("warning"));
        QCOMPARE(result.messagePl, QStringLiteral("„SecurityHealth” to oprogramowanie zabezpieczające. Pacefire nie wyłącza go z autostartu."));
        QVERIFY(readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("SecurityHealth")).isEmpty());
        QCOMPARE(toggle(QStringLiteral("Avast"), false, elevated).kind, StartupToggleResult::Kind::ProtectedRefused);
        QVERIFY(readStartupApproved(RegHive::LocalMachine, QStringLiteral("StartupFolder"), QStringLiteral("Avast.lnk")).isEmpty());
    }
    // Turning a protected entry on that is off is allowed.
    m_machine->setElevated(true);
    QVERIFY(writeStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("SecurityHealth"), QByteArray::fromHex("03")));
    QVERIFY(toggle(QStringLiteral("SecurityHealth"), true, true).ok);
}

void TestStartupItems::machineEntryWithoutElevation()
{
    const StartupToggleResult result = toggle(QStringLiteral("Steam"), false, false, QStringLiteral("HKLM\\Run"));
    QCOMPARE(result.kind, StartupToggleResult::Kind::AdminRequired);
    QVERIFY(!result.rescan);
    QVERIFY(result.auditText.isEmpty());
    QVERIFY(result.messagePl.isEmpty());
    QVERIFY(readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("Steam")).isEmpty());
    // Elevated, the same entry goes off.
    m_machine->setElevated(true);
    QVERIFY(toggle(QStringLiteral("Steam"), false, true, QStringLiteral("HKLM\\Run")).ok);
    QCOMPARE(quint8(readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("Steam"))[0]), quint8(0x03));
}

void TestStartupItems::nothingToDo()
{
    // On without an approval value: rescan only.
    StartupToggleResult result = toggle(QStringLiteral("Blank"), true);
    QCOMPARE(result.kind, StartupToggleResult::Kind::NothingToDo);
    QVERIFY(result.rescan);
    QVERIFY(result.auditText.isEmpty() && result.messageEn.isEmpty());
    QVERIFY(readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Blank")).isEmpty());
    // Off while already off, and off for a legacy file.
    QCOMPARE(toggle(QStringLiteral("Discord"), false).kind, StartupToggleResult::Kind::NothingToDo);
    QCOMPARE(toggle(QStringLiteral("Steam"), false, false, QStringLiteral("C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup")).kind,
             StartupToggleResult::Kind::NothingToDo);
}

void TestStartupItems::legacyFileRenamedBack()
{
    const QString folder = startupFolder(KnownFolder::Startup);
    const QString location = QStringLiteral("C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
    // The marked file's id, taken before a live Steam.lnk joins the same folder under the same name.
    const QString legacyId = entry(QStringLiteral("Steam"), location).value(QStringLiteral("id")).toString();
    QVERIFY(entry(QStringLiteral("Steam"), location).value(QStringLiteral("legacy")).toBool());
    const auto enableLegacy = [&] { return applyStartupToggle({collectStartupItems(), legacyId, true, false, kNow}); };
    // The target name is taken: nothing changes, the user is told.
    touch(folder + QStringLiteral("/Steam.lnk"));
    StartupToggleResult result = enableLegacy();
    QCOMPARE(result.kind, StartupToggleResult::Kind::Applied);
    QVERIFY(!result.ok);
    QCOMPARE(result.messageType, QStringLiteral("error"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Steam.lnk.PACEFIRE-DISABLED")));
    QVERIFY(QFile::remove(folder + QStringLiteral("/Steam.lnk")));
    // Renamed back; an approval value that says off is switched on too.
    QVERIFY(writeStartupApproved(RegHive::CurrentUser, QStringLiteral("StartupFolder"), QStringLiteral("Steam.lnk"), QByteArray::fromHex("03")));
    result = enableLegacy();
    QVERIFY(result.ok);
    QVERIFY(QFile::exists(folder + QStringLiteral("/Steam.lnk")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Steam.lnk.PACEFIRE-DISABLED")));
    QCOMPARE(readStartupApproved(RegHive::CurrentUser, QStringLiteral("StartupFolder"), QStringLiteral("Steam.lnk")),
             QByteArray::fromHex("020000000000000000000000"));
    QVERIFY(entry(QStringLiteral("Steam"), location).value(QStringLiteral("enabled")).toBool());
}

void TestStartupItems::ownEntryKeepsAutostart_data()
{
    QTest::addColumn<RegHive>("hive");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("touchesSetting");
    QTest::newRow("own Run value") << RegHive::CurrentUser << "Pacefire" << true;
    QTest::newRow("own Run value in lower case") << RegHive::CurrentUser << "pacefire" << true;
    QTest::newRow("same name below HKLM") << RegHive::LocalMachine << "Pacefire" << false;
}

void TestStartupItems::ownEntryKeepsAutostart()
{
    QFETCH(RegHive, hive);
    QFETCH(QString, name);
    QFETCH(bool, touchesSetting);
    m_machine->setElevated(true);
    registry().deleteValue(RegHive::CurrentUser, kRun, QStringLiteral("Pacefire"));
    setRun(hive, kRun, name, RegValue::fromString(QStringLiteral("C:\\Program Files\\Pacefire\\Pacefire.exe")));
    const QString location = hive == RegHive::CurrentUser ? QStringLiteral("HKCU\\Run") : QStringLiteral("HKLM\\Run");
    const StartupToggleResult result = toggle(name, false, true, location);
    QVERIFY(result.ok);
    QCOMPARE(result.autostart.has_value(), touchesSetting);
    if (touchesSetting)
        QCOMPARE(*result.autostart, false);
}

void TestStartupItems::vanishedEntry()
{
    const QVariantList items = collectStartupItems();
    const QString id = entry(QStringLiteral("Blank")).value(QStringLiteral("id")).toString();
    QCOMPARE(registry().deleteValue(RegHive::CurrentUser, kRun, QStringLiteral("Blank")), 0L);
    for (const QString &which : {id, QStringLiteral("registry\x1FHKCU\\Run\x1Fnobody")}) {
        const StartupToggleResult result = applyStartupToggle({items, which, false, true, kNow});
        QCOMPARE(result.kind, StartupToggleResult::Kind::Missing);
        QVERIFY(result.rescan);
        QCOMPARE(result.messageEn, QStringLiteral("This startup entry no longer exists. The list was refreshed."));
        QVERIFY(readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Blank")).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestStartupItems)
#include "tst_startupitems.moc"
