#include "playbook/ActionBuilder.h"
#include "playbook/PlaybookTweak.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QTest>

using PlaybookTestSupport::describe;
using PlaybookTestSupport::keyMap;

// Tagged document items into typed actions: keys read, defaults, refusals, and the conversion of
// registry data text into the bytes the registry stores.
class TestActionBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void build_data();
    void build();
    void commandFields();
    void registryData_data();
    void registryData();
    void recordsAndNames();

private:
    std::unique_ptr<TestMachine> m_machine;
};

void TestActionBuilder::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestActionBuilder::build_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("value: slashes, no type") << "registryValue" << QStringList{"path= HKLM/Software/X ", "value=v", "data=0x10"}
                                             << "reg|HKLM\\Software\\X|v|set=16:DWord";
    QTest::newRow("value: tag in any case") << "REGISTRYVALUE" << QStringList{"path=HKCU\\X", "value=v", "data=1", "type=sz"}
                                            << "reg|HKCU\\X|v|set=1:String";
    QTest::newRow("value: unknown type is DWord") << "registryValue" << QStringList{"path=HKCU\\X", "value=v", "data=7", "type=REG_NONE"}
                                                  << "reg|HKCU\\X|v|set=7:DWord";
    QTest::newRow("value: Delete needs no data") << "registryValue" << QStringList{"path=HKCU\\X", "value=v", "operation=Delete"}
                                                 << "reg|HKCU\\X|v|del";
    QTest::newRow("value: set needs data") << "registryValue" << QStringList{"path=HKCU\\X", "value=v"} << "";
    QTest::newRow("value: empty data is allowed") << "registryValue" << QStringList{"path=HKCU\\X", "value=v", "data=", "type=REG_BINARY"}
                                                  << "reg|HKCU\\X|v|set=:Binary";
    QTest::newRow("value: blank path") << "registryValue" << QStringList{"path=  ", "data=1"} << "";

    QTest::newRow("key: deleted by default") << "registryKey" << QStringList{"path=HKCU\\X"} << "regkey|HKCU\\X|del";
    QTest::newRow("key: Create") << "registryKey" << QStringList{"path=HKCU\\X", "operation= Create "} << "regkey|HKCU\\X|set";
    QTest::newRow("key: add") << "registryKey" << QStringList{"path=HKCU\\X", "operation=add"} << "regkey|HKCU\\X|set";
    QTest::newRow("key: rename") << "registryKey" << QStringList{"path=HKCU\\X", "operation=rename"} << "";
    QTest::newRow("key: a whole hive") << "registryKey" << QStringList{"path=HKLM\\"} << "";
    QTest::newRow("key: a whole hive, doubled slash") << "registryKey" << QStringList{"path=HKEY_CURRENT_USER//", "operation=create"} << "";

    QTest::newRow("service: stop disables") << "service" << QStringList{"name=DiagTrack", "operation=stop"} << "svc|DiagTrack=4";
    QTest::newRow("service: startup wins") << "service" << QStringList{"name=DiagTrack", "startup=3", "operation=change"} << "svc|DiagTrack=3";
    QTest::newRow("service: startup out of range is kept") << "service" << QStringList{"name=X", "startup=5"} << "svc|X=5";
    QTest::newRow("service: change without startup") << "service" << QStringList{"name=X", "operation=change"} << "";
    QTest::newRow("service: no name") << "service" << QStringList{"operation=disable"} << "";

    QTest::newRow("task: backslash added") << "scheduledTask" << QStringList{"path=Microsoft\\Windows\\X"} << "task|\\Microsoft\\Windows\\X=disable";
    QTest::newRow("task: Enable") << "scheduledTask" << QStringList{"path=\\X", "operation=Enable"} << "task|\\X=enable";
    QTest::newRow("task: other words disable") << "scheduledTask" << QStringList{"path=\\X", "operation=start"} << "task|\\X=disable";

    QTest::newRow("cmd") << "cmd" << QStringList{"command=echo 1"} << "cmd|qol/example.yml#4:cmd=echo 1";
    QTest::newRow("cmd: outside folder in lower case") << "cmd" << QStringList{"command=call C:\\atlasmodules\\x.cmd"} << "";
    QTest::newRow("cmd: script in the current folder") << "cmd" << QStringList{"command=.\\script.cmd"} << "";
    QTest::newRow("powershell") << "powerShell" << QStringList{"command=Get-Thing"} << "cmd|qol/example.yml#4:ps=Get-Thing";
    QTest::newRow("powershell: triple quotes") << "powerShell" << QStringList{"command=Write \"\"\"x\"\"\""} << "";
    QTest::newRow("powershell: triple quotes in revert") << "powerShell" << QStringList{"command=x", "revert=\"\"\""} << "";
    QTest::newRow("powershell: outside files") << "powershell" << QStringList{"command=& $env:windir\\AtlasDesktop\\x.ps1"} << "";

    QTest::newRow("run: bare name") << "run" << QStringList{"exe=sc"} << "cmd|qol/example.yml#4:run=\"C:\\Windows\\System32\\sc.exe\"";
    QTest::newRow("run: quoted, with args") << "run" << QStringList{"exe=\"DISM.exe\"", "args=/Online  /x "}
                                            << "cmd|qol/example.yml#4:run=\"C:\\Windows\\System32\\DISM.exe\" /Online  /x ";
    QTest::newRow("run: in wbem") << "run" << QStringList{"exe=winmgmt.exe"} << "cmd|qol/example.yml#4:run=\"C:\\Windows\\System32\\wbem\\winmgmt.exe\"";
    QTest::newRow("run: blank args") << "run" << QStringList{"exe=sc.exe", "args=  "} << "cmd|qol/example.yml#4:run=\"C:\\Windows\\System32\\sc.exe\"";
    QTest::newRow("run: with a folder") << "run" << QStringList{"exe=System32\\sc.exe"} << "";
    QTest::newRow("run: with a drive") << "run" << QStringList{"exe=C:sc.exe"} << "";
    QTest::newRow("run: not an exe") << "run" << QStringList{"exe=setup.bat"} << "";
    QTest::newRow("run: not in the system folder") << "run" << QStringList{"exe=notepad++"} << "";
    QTest::newRow("run: outside files in args") << "run" << QStringList{"exe=sc", "args=C:\\AtlasDesktop\\x"} << "";

    QTest::newRow("unknown tag") << "taskKill" << QStringList{"name=explorer"} << "";
}

void TestActionBuilder::build()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    bool ok = true;
    QString refusal;
    const PlaybookAction action = buildPlaybookAction(tag, keyMap(keys), QStringLiteral("qol/example.yml"), 4, &ok, &refusal);
    QCOMPARE(ok, !expected.isEmpty());
    if (ok)
        QCOMPARE(describe(action), expected);
    else
        QVERIFY2(!refusal.isEmpty(), "a refusal says why");
}

void TestActionBuilder::commandFields()
{
    bool ok = false;
    // An explicit revertCommand wins over revert, also when it is empty.
    PlaybookAction a = buildPlaybookAction(QStringLiteral("cmd"), keyMap({"command=x", "revertCommand=", "revert=undo", "statusCommand=check",
                                                                          "ignoreErrors=Yes"}),
                                           QStringLiteral("a.yml"), 0, &ok);
    QVERIFY(ok);
    QCOMPARE(a.revertCommand, QString());
    QCOMPARE(a.statusCommand, QStringLiteral("check"));
    QVERIFY(a.ignoreErrors);
    QVERIFY(!a.powerShell);

    a = buildPlaybookAction(QStringLiteral("powerShell"), keyMap({"command=  x ", "revert=undo"}), QStringLiteral("a.yml"), 0, &ok);
    QVERIFY(ok);
    QCOMPARE(a.command, QStringLiteral("  x ")); // not trimmed
    QCOMPARE(a.revertCommand, QStringLiteral("undo"));
    QVERIFY(a.powerShell);
    QVERIFY(!a.ignoreErrors);

    // The sample catalogue's reserved-storage item.
    a = buildPlaybookAction(QStringLiteral("run"), keyMap({"exe=DISM.exe", "args=/Online /Set-ReservedStorageState /State:Disabled",
                                                          "revertCommand=DISM.exe /Online /Set-ReservedStorageState /State:Enabled",
                                                          "weight=30", "ignoreErrors=true"}),
                            QStringLiteral("debloat/disable-reserved-storage.yml"), 0, &ok);
    QVERIFY(ok);
    QCOMPARE(a.commandId, QStringLiteral("debloat/disable-reserved-storage.yml#0:run"));
    QCOMPARE(a.revertCommand, QStringLiteral("DISM.exe /Online /Set-ReservedStorageState /State:Enabled"));
    QVERIFY(a.ignoreErrors);
}

void TestActionBuilder::registryData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("hex");
    using namespace RegistryValueKind;
    QTest::newRow("dword hex") << "0x10" << int(DWord) << QByteArray("10000000");
    QTest::newRow("dword hex, capital X") << "0X1f" << int(DWord) << QByteArray("1f000000");
    QTest::newRow("dword hex too large") << "0x1FFFFFFFF" << int(DWord) << QByteArray("00000000");
    QTest::newRow("dword hex not hex") << "0x+1" << int(DWord) << QByteArray("00000000");
    QTest::newRow("dword 2^32") << "4294967296" << int(DWord) << QByteArray("00000000");
    QTest::newRow("dword max") << " 4294967295 " << int(DWord) << QByteArray("ffffffff");
    QTest::newRow("dword -2") << "-2" << int(DWord) << QByteArray("feffffff");
    QTest::newRow("dword below int32") << "-2147483649" << int(DWord) << QByteArray("00000000");
    QTest::newRow("dword words") << "on" << int(DWord) << QByteArray("00000000");
    QTest::newRow("qword hex") << "0x1FFFFFFFF" << int(QWord) << QByteArray("ffffffff01000000");
    QTest::newRow("qword -1") << "-1" << int(QWord) << QByteArray("ffffffffffffffff");
    QTest::newRow("qword max") << "18446744073709551615" << int(QWord) << QByteArray("ffffffffffffffff");
    QTest::newRow("qword words") << "x" << int(QWord) << QByteArray("0000000000000000");
    QTest::newRow("binary hex with blanks and hyphens") << "de ad-be ef" << int(Binary) << QByteArray("deadbeef");
    QTest::newRow("binary odd length is Base64") << "abc" << int(Binary) << QByteArray("69b7");
    QTest::newRow("binary neither is UTF-8") << "!!" << int(Binary) << QByteArray("2121");
    QTest::newRow("binary empty") << "" << int(Binary) << QByteArray("");
    QTest::newRow("string trimmed") << "  x  " << int(String) << QByteArray("78000000");
    QTest::newRow("expand string empty") << "" << int(ExpandString) << QByteArray("0000");
    QTest::newRow("multi at backslash zero") << "a\\0b" << int(MultiString) << QByteArray("6100000062000000" "0000");
    QTest::newRow("multi at line feed, empty kept") << "a\n\nb" << int(MultiString) << QByteArray("61000000" "0000" "62000000" "0000");
    QTest::newRow("multi empty") << "" << int(MultiString) << QByteArray("00000000");
    QTest::newRow("other kind is UTF-8") << " ż " << 9 << QByteArray("c5bc");
}

void TestActionBuilder::registryData()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QByteArray, hex);
    QCOMPARE(registryDataFromText(text, kind).toHex(), hex);
}

void TestActionBuilder::recordsAndNames()
{
    const PlaybookAction fresh;
    QCOMPARE(fresh.valueType, qint32(RegistryValueKind::DWord));
    QCOMPARE(fresh.serviceStartType, 4);
    QCOMPARE(PlaybookTweak().category, qint32(PlaybookCategory::Misc));

    QCOMPARE(categoryName(7), QStringLiteral("scheduledtasks"));
    for (int outside : {13, -1, 99})
        QCOMPARE(categoryName(outside), QStringLiteral("misc"));
    QCOMPARE(categoryLabel(11), QStringLiteral("Quality of Life"));
    QCOMPARE(riskName(5), QStringLiteral("safe"));
    QCOMPARE(tweakStatusName(0), QStringLiteral("default"));
    QCOMPARE(tweakStatusName(3), QStringLiteral("unknown"));
    QCOMPARE(tweakStatusName(-5), QStringLiteral("unknown"));
    QCOMPARE(actionKindName(5), QStringLiteral("PowerSetting"));
    QCOMPARE(actionKindName(6), QStringLiteral("Unknown"));

    for (const char *yes : {"true", " YES ", "1"})
        QVERIFY(parseFlag(QLatin1String(yes)));
    for (const char *no : {"", "false", "2", "on"})
        QVERIFY(!parseFlag(QLatin1String(no)));
}

QTEST_GUILESS_MAIN(TestActionBuilder)
#include "tst_actionbuilder.moc"
