#include "playbook/TweakDocument.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QJsonObject>
#include <QTest>

using PlaybookTestSupport::describe;
using PlaybookTestSupport::keyMap;

// The reader of tweak documents: which items become which actions, what is counted as not built,
// and what is passed over.
class TestTweakDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documents_data();
    void documents();
    void malformedItemsAreExplained_data();
    void malformedItemsAreExplained();
    void unquoteScalar_data();
    void unquoteScalar();
    void topLevelValue_data();
    void topLevelValue();
    void applicability_data();
    void applicability();

private:
    std::unique_ptr<TestMachine> m_machine;
};

void TestTweakDocument::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

namespace {

const QString kPath = QStringLiteral("qol/example.yml");

QString lines(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

} // namespace

void TestTweakDocument::documents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("unsupported");

    const QStringList block{
        "---",
        "title: Example",
        "actions:",
        "  # a comment",
        "  - !registryValue:",
        "    path: 'HKCU\\Control Panel\\Desktop'",
        "    value: 'MenuShowDelay'",
        "    data: '0'",
        "    type: REG_SZ",
        "",
        "  - !registryValue: {path: 'HKLM/SOFTWARE/X', value: 'Y', data: '0x10'}",
    };
    const QStringList blockResult{"reg|HKCU\\Control Panel\\Desktop|MenuShowDelay|set=0:String", "reg|HKLM\\SOFTWARE\\X|Y|set=16:DWord"};
    QTest::newRow("LF") << lines(block) << blockResult << 0;
    QTest::newRow("CR LF") << block.join(QStringLiteral("\r\n")) << blockResult << 0;
    QTest::newRow("CR") << block.join(QLatin1Char('\r')) << blockResult << 0;

    // Unsupported tag words take no index; items refused or unsupported by their own keys do.
    QTest::newRow("item index and count") << lines({
        "actions:",
        "  - !registryValue: {path: 'HKCU\\A', value: 'a', data: '1'}",
        "  - !taskKill: {name: 'explorer'}",
        "  - !powerShell: {command: 'Get-Thing', exeDir: true}",
        "  - !appx: {name: 'x', operation: 'uninstall'}",
        "  - !registryValue: {path: 'HKCU\\B', value: 'b', data: '2'}",
        "  - !cmd: {command: 'echo 1', revert: 'echo 0'}",
        "  - !powerShell: {command: 'Set-Thing'}",
    }) << QStringList{"reg|HKCU\\A|a|set=1:DWord", "reg|HKCU\\B|b|set=2:DWord", "cmd|qol/example.yml#3:cmd=echo 1",
                      "cmd|qol/example.yml#4:ps=Set-Thing"}
       << 3;
    QTest::newRow("unsupported tag for another processor is not counted") << lines({
        "  - !file: {path: '%windir%\\AtlasDesktop\\7. Security\\Mitigations\\Fault Tolerant Heap', cpuArch: 'Arm64'}",
    }) << QStringList() << 0;
    QTest::newRow("install option") << lines({
        "  - !run: {exe: 'powercfg.exe', args: '/hibernate off', option: '!disable-power-saving'}",
    }) << QStringList() << 1;
    QTest::newRow("runas currentUser, not currentUserElevated") << lines({
        "  - !cmd: {command: 'echo a', runas: 'CurrentUser'}",
        "  - !cmd: {command: 'echo b', runas: 'currentUserElevated'}",
    }) << QStringList{"cmd|qol/example.yml#1:cmd=echo b"} << 1;
    QTest::newRow("unknown tag is refused and takes an index") << lines({
        "  - !frobnicate: {path: 'x'}",
        "  - !cmd: {command: 'echo'}",
    }) << QStringList{"cmd|qol/example.yml#1:cmd=echo"} << 1;

    QTest::newRow("comma inside quotes") << lines({"  - !registryValue: {path: 'HKCU\\X', value: 'a,b', data: \"1\"}"})
                                         << QStringList{"reg|HKCU\\X|a,b|set=1:DWord"} << 0;
    QTest::newRow("comma inside brackets splits") << lines({"  - !registryValue: {path: 'HKCU\\X', value: v, data: [7, 8]}"})
                                                  << QStringList{"reg|HKCU\\X|v|set=0:DWord"} << 0;
    QTest::newRow("brace in trailing comment joins the body") << lines({"  - !registryValue: {path: 'HKCU\\X', value: v, data: 1} # }"})
                                                              << QStringList{"reg|HKCU\\X|v|set=0:DWord"} << 0;
    QTest::newRow("flow map over two lines is ignored") << lines({
        "  - !registryValue: {path: 'HKCU\\X', value: v,",
        "      data: 1}",
    }) << QStringList() << 0;
    QTest::newRow("empty value name is the default value") << lines({
        "  - !registryValue:",
        "    path: HKCU\\X",
        "    value: ''",
        "    data: x # plain comment",
        "    type: REG_SZ",
    }) << QStringList{"reg|HKCU\\X||set=x:String"} << 0;
    QTest::newRow("second key wins") << lines({
        "  - !registryValue:",
        "    path: HKCU\\First",
        "    path: HKCU\\Second",
        "    value: v",
        "    operation: Delete",
    }) << QStringList{"reg|HKCU\\Second|v|del"} << 0;
    QTest::newRow("folded and literal scalars") << lines({
        "  - !powerShell:",
        "    command: >-",
        "      Get-Thing",
        "        -Name x",
        "",
        "      Next",
        "    revertCommand: |",
        "      a",
        "        b",
        "  - !cmd:",
        "    command: |",
        "      first",
        "        second",
        "",
        "    statusCommand: ok",
    }) << QStringList{"cmd|qol/example.yml#0:ps=Get-Thing -Name x\nNext", "cmd|qol/example.yml#1:cmd=first\n  second"} << 0;
    QTest::newRow("scalar ends at a line no deeper than its key") << lines({
        "  - !cmd:",
        "    command: |",
        "      echo 1",
        "    revert: echo 0",
        "    statusCommand: check",
    }) << QStringList{"cmd|qol/example.yml#0:cmd=echo 1"} << 0;
    QTest::newRow("comment at the dash column ends the item") << lines({
        "  - !registryValue:",
        "    path: HKCU\\X",
        "  # the rest belongs to no item",
        "    value: v",
        "    data: 1",
    }) << QStringList() << 1;
    QTest::newRow("item for another build") << lines({
        "  - !registryValue: {path: 'HKCU\\Old', value: v, data: 1, builds: [ '<22000' ]}",
        "  - !registryValue: {path: 'HKCU\\New', value: v, data: 1, builds: [ '>=22000' ]}",
    }) << QStringList{"reg|HKCU\\New|v|set=1:DWord"} << 0;
}

void TestTweakDocument::documents()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, unsupported);
    int count = -1;
    const QList<PlaybookAction> actions = readTweakActions(text, kPath, &count);
    QCOMPARE(describe(actions), expected);
    QCOMPARE(count, unsupported);
}

void TestTweakDocument::malformedItemsAreExplained_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("flow map over two lines") << lines({"actions:", "  - !registryValue: {path: 'HKCU\\X',", "      data: 1}"})
                                             << "line 2 looks like an action item but is not one";
    QTest::newRow("tag with a digit") << lines({"  - !registry2: {path: x}"}) << "line 1 looks like an action item but is not one";
    QTest::newRow("refused item") << lines({"  - !registryKey: {path: 'HKCU\\X', operation: rename}"})
                                  << "item 0 (!registryKey) not built: unknown operation \"rename\"";
    QTest::newRow("whole hive") << lines({"  - !registryKey: {path: 'HKLM\\', operation: delete}"})
                                << "item 0 (!registryKey) not built: the path names a whole registry hive";
    QTest::newRow("value without data") << lines({"  - !registryValue: {path: 'HKCU\\X', value: v}"})
                                        << "item 0 (!registryValue) not built: a value to set needs \"data\"";
}

void TestTweakDocument::malformedItemsAreExplained()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    int count = 0;
    QStringList problems;
    QVERIFY(readTweakActions(text, kPath, &count, &problems).isEmpty());
    QCOMPARE(problems, QStringList{problem});
}

void TestTweakDocument::unquoteScalar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("doubled single quote") << "'it''s'" << "it's";
    QTest::newRow("empty single-quoted") << "''" << "";
    QTest::newRow("quoted then comment") << "'a b' # note" << "a b";
    QTest::newRow("single quote left open") << "'a''b" << "a''b";
    QTest::newRow("no escapes in single quotes") << "'a\\tb'" << "a\\tb";
    QTest::newRow("double-quoted escapes") << "\"a\\tb\\nc\\\"d\\\\\"" << "a\tb\nc\"d\\";
    QTest::newRow("double quote left open keeps escapes") << "\"a\\tb" << "a\\tb";
    QTest::newRow("plain with comment") << "  value   # note" << "value";
    QTest::newRow("hash without blank stays") << "a#b" << "a#b";
    QTest::newRow("single character quote") << "'" << "'";
}

void TestTweakDocument::unquoteScalar()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::unquoteScalar(text), expected);
}

void TestTweakDocument::topLevelValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("present");
    QTest::newRow("plain") << "title: Hello # c\ndescription: x" << "title" << "Hello" << true;
    QTest::newRow("key letter case") << "Title: 'Quoted'" << "title" << "Quoted" << true;
    QTest::newRow("empty value takes the next line") << "title:\ndescription: Text" << "title" << "description: Text" << true;
    QTest::newRow("indented is not top level") << "actions:\n  title: inner" << "title" << QString() << false;
    QTest::newRow("absent") << "description: x" << "builds" << QString() << false;
    QTest::newRow("first of two") << "builds: [ '>=1' ]\nbuilds: x" << "builds" << "[ '>=1' ]" << true;
}

void TestTweakDocument::topLevelValue()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, present);
    const QString value = ::topLevelValue(text, key);
    QCOMPARE(value, expected);
    QCOMPARE(!value.isNull(), present);
}

void TestTweakDocument::applicability_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("expected");
    const int yes = int(Applicability::Applicable);
    const int unsupported = int(Applicability::Unsupported);
    const int no = int(Applicability::NotApplicable);
    QTest::newRow("no keys") << 22631 << "x64" << QStringList() << yes;
    QTest::newRow(">=22000 on 22000") << 22000 << "x64" << QStringList{"builds=[ '>=22000' ]"} << yes;
    QTest::newRow(">=22000 on 19045") << 19045 << "x64" << QStringList{"builds=[ '>=22000' ]"} << no;
    QTest::newRow(">22000 on 22000") << 22000 << "x64" << QStringList{"builds=[ '>22000' ]"} << no;
    QTest::newRow("<22000 on 19045") << 19045 << "x64" << QStringList{"builds=[ '<22000' ]"} << yes;
    QTest::newRow("two constraints, both hold") << 22631 << "x64" << QStringList{"builds=[ '>=22000', '<26100' ]"} << yes;
    QTest::newRow("two constraints, one fails") << 26100 << "x64" << QStringList{"builds=[ '>=22000', '<26100' ]"} << no;
    QTest::newRow("bare number, != and =") << 22631 << "x64" << QStringList{"builds=22631, '!=1', '=22631'"} << yes;
    QTest::newRow("empty list") << 22631 << "x64" << QStringList{"builds=[]"} << no;
    QTest::newRow("not a constraint") << 22631 << "x64" << QStringList{"builds=[ 'win11' ]"} << no;
    QTest::newRow("too large a number counts as 0") << 22631 << "x64" << QStringList{"builds=[ '>=99999999999' ]"} << yes;
    QTest::newRow("cpuArch X64 on x64") << 22631 << "x64" << QStringList{"cpuArch=X64"} << yes;
    QTest::newRow("cpuArch Arm64 on x64") << 22631 << "x64" << QStringList{"cpuArch=Arm64"} << no;
    QTest::newRow("cpuArch Arm64 on arm64") << 22631 << "arm64" << QStringList{"cpuArch=Arm64"} << yes;
    QTest::newRow("x86_64 is x64") << 22631 << "x86_64" << QStringList{"cpuArch=x64"} << yes;
    QTest::newRow("build decides before option") << 19045 << "x64" << QStringList{"builds=[ '>=22000' ]", "option=x"} << no;
    QTest::newRow("option") << 22631 << "x64" << QStringList{"option=!x"} << unsupported;
    QTest::newRow("blank option") << 22631 << "x64" << QStringList{"option=  "} << yes;
    QTest::newRow("exeDir yes") << 22631 << "x64" << QStringList{"exeDir= Yes"} << unsupported;
    QTest::newRow("exeDir 1") << 22631 << "x64" << QStringList{"exeDir=1"} << unsupported;
    QTest::newRow("exeDir false") << 22631 << "x64" << QStringList{"exeDir=false"} << yes;
    QTest::newRow("runas CURRENTUSER") << 22631 << "x64" << QStringList{"runas=CURRENTUSER"} << unsupported;
    QTest::newRow("runas currentUserElevated") << 22631 << "x64" << QStringList{"runas=currentUserElevated"} << yes;
}

void TestTweakDocument::applicability()
{
    QFETCH(int, build);
    QFETCH(QString, architecture);
    QFETCH(QStringList, keys);
    QFETCH(int, expected);
    QVERIFY(m_machine->sim().updateMachineFile([&](QJsonObject &m) {
        QJsonObject windows = m.value(QStringLiteral("windows")).toObject();
        windows.insert(QStringLiteral("build"), build);
        m.insert(QStringLiteral("windows"), windows);
        m.insert(QStringLiteral("architecture"), architecture);
        return true;
    }));
    QCOMPARE(int(itemApplicability(keyMap(keys))), expected);
}

QTEST_GUILESS_MAIN(TestTweakDocument)
#include "tst_tweakdocument.moc"
