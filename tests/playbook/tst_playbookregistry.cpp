#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PlaybookSnapshot.h"
#include "playbook/ActionBuilder.h"
#include "platform/Win32Error.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QTest>

using namespace platform;
using PlaybookTestSupport::thrownBy;

// The engine's registry primitives on the simulated registry: path grammar, value kinds and
// their text form, and setting, deleting and restoring values.
class TestPlaybookRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void parsePath_data();
    void parsePath();
    void valueText_data();
    void valueText();
    void valuesEqual_data();
    void valuesEqual();
    void kindFromName();
    void everyKindRoundTrips_data();
    void everyKindRoundTrips();
    void restoreWithoutRecordedValue();
    void deleteTolerance();
    void writeFailures();
    void wow64PathsAreExplicit();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

PlaybookAction valueAction(const QString &path, const QString &name, int kind, const QByteArray &data)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::RegistryValue;
    action.path = path;
    action.valueName = name;
    action.valueType = kind;
    action.data = data;
    return action;
}

RegValue readBack(const QString &subKey, const QString &name, long *error = nullptr)
{
    RegValue value;
    const long e = readRegistryValue(RegHive::LocalMachine, subKey, name, &value);
    if (error)
        *error = e;
    return value;
}

} // namespace

void TestPlaybookRegistry::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestPlaybookRegistry::init()
{
    m_machine->setElevated(true);
    m_machine->sim().faults().clear();
}

void TestPlaybookRegistry::parsePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("hive"); // -1: fails
    QTest::addColumn<QString>("subKeyOrError");
    QTest::newRow("slashes, lower case") << "hklm/Software/X" << int(RegHive::LocalMachine) << "Software\\X";
    QTest::newRow("long name") << "HKEY_USERS\\.DEFAULT\\Y" << int(RegHive::Users) << ".DEFAULT\\Y";
    QTest::newRow("current config") << "HKCC\\System" << int(RegHive::CurrentConfig) << "System";
    QTest::newRow("hive root") << "HKLM\\" << int(RegHive::LocalMachine) << "";
    QTest::newRow("no backslash") << "HKLM" << -1 << "Invalid registry path: HKLM";
    QTest::newRow("leading backslash") << "\\Software" << -1 << "Invalid registry path: \\Software";
    QTest::newRow("empty") << "" << -1 << "Invalid registry path: ";
    QTest::newRow("unknown hive") << "hkxx\\Y" << -1 << "Unknown registry hive: HKXX";
    QTest::newRow("blank in hive name") << "HKLM \\Y" << -1 << "Unknown registry hive: HKLM ";
}

void TestPlaybookRegistry::parsePath()
{
    QFETCH(QString, path);
    QFETCH(int, hive);
    QFETCH(QString, subKeyOrError);
    RegHive parsedHive = RegHive::ClassesRoot;
    QString subKey;
    QString error;
    const bool ok = parseRegistryPath(path, &parsedHive, &subKey, &error);
    QCOMPARE(ok, hive >= 0);
    if (ok) {
        QCOMPARE(int(parsedHive), hive);
        QCOMPARE(subKey, subKeyOrError);
    } else {
        QCOMPARE(error, subKeyOrError);
    }

    // Keys are created and deleted only below a hive, never the hive itself.
    const bool keyOk = parseRegistryKeyPath(path, nullptr, nullptr, &error);
    QCOMPARE(keyOk, ok && !subKey.isEmpty());
    if (ok && subKey.isEmpty())
        QCOMPARE(error, QStringLiteral("Refusing to change a whole registry hive: %1").arg(path));
}

void TestPlaybookRegistry::valueText_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using namespace RegistryValueKind;
    QTest::newRow("string, one NUL") << QByteArray("78000000") << int(String) << "x";
    QTest::newRow("string keeps a second NUL") << QByteArray("780000000000") << int(String) << QString::fromUtf16(u"x\0", 2);
    QTest::newRow("string without NUL, odd byte") << QByteArray("780079") << int(ExpandString) << "x";
    QTest::newRow("string of one byte") << QByteArray("78") << int(String) << "";
    QTest::newRow("dword of three bytes") << QByteArray("010203") << int(DWord) << "0";
    QTest::newRow("dword unsigned") << QByteArray("feffffff") << int(DWord) << "4294967294";
    QTest::newRow("qword") << QByteArray("ffffffffffffffff") << int(QWord) << "18446744073709551615";
    QTest::newRow("binary is Base64") << QByteArray("deadbeef") << int(Binary) << "3q2+7w==";
    QTest::newRow("multi stops at an empty string") << QByteArray("6100" "0000" "0000" "6200" "0000" "0000") << int(MultiString) << "a";
    QTest::newRow("multi items") << QByteArray("6100" "0000" "6200" "0000" "0000") << int(MultiString) << "a\nb";
    QTest::newRow("multi without terminator") << QByteArray("6100" "0000" "6200") << int(MultiString) << "a\nb";
    QTest::newRow("other kind is UTF-8") << QByteArray("c5bc") << 9 << "ż";
}

void TestPlaybookRegistry::valueText()
{
    QFETCH(QByteArray, hex);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(registryValueText(QByteArray::fromHex(hex), kind), text);
}

void TestPlaybookRegistry::valuesEqual_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<int>("kindA");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("kindB");
    QTest::addColumn<bool>("equal");
    using namespace RegistryValueKind;
    QTest::newRow("short dword equals empty dword") << QByteArray("010203") << int(DWord) << QByteArray() << int(DWord) << true;
    QTest::newRow("dword 5 equals qword 5") << QByteArray("05000000") << int(DWord) << QByteArray("0500000000000000") << int(QWord) << true;
    QTest::newRow("number against a string's bytes") << QByteArray("30000000") << int(String) << QByteArray("30000000") << int(DWord) << true;
    QTest::newRow("binary byte for byte") << QByteArray("0102") << int(Binary) << QByteArray("010200") << int(Binary) << false;
    QTest::newRow("string and expand string by text") << QByteArray("78000000") << int(String) << QByteArray("7800") << int(ExpandString) << true;
    QTest::newRow("letter case counts") << QByteArray("41000000") << int(String) << QByteArray("61000000") << int(String) << false;
}

void TestPlaybookRegistry::valuesEqual()
{
    QFETCH(QByteArray, a);
    QFETCH(int, kindA);
    QFETCH(QByteArray, b);
    QFETCH(int, kindB);
    QFETCH(bool, equal);
    QCOMPARE(registryValuesEqual(QByteArray::fromHex(a), kindA, QByteArray::fromHex(b), kindB), equal);
    QCOMPARE(registryValuesEqual(QByteArray::fromHex(b), kindB, QByteArray::fromHex(a), kindA), equal);
}

void TestPlaybookRegistry::kindFromName()
{
    QCOMPARE(registryValueKindFromName(QStringLiteral(" multistring ")), int(RegistryValueKind::MultiString));
    QCOMPARE(registryValueKindFromName(QStringLiteral("EXPANDSTRING")), int(RegistryValueKind::ExpandString));
    QCOMPARE(registryValueKindFromName(QStringLiteral("REG_SZ")), int(RegistryValueKind::DWord));
    QCOMPARE(registryValueKindFromName(QString()), int(RegistryValueKind::DWord));
    QCOMPARE(registryKindOfType(RegType::DwordBigEndian), int(RegistryValueKind::DWord));
    QCOMPARE(registryKindOfType(RegType::None), int(RegistryValueKind::DWord));
    QCOMPARE(registryTypeOfKind(9), RegType::Dword);
}

void TestPlaybookRegistry::everyKindRoundTrips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // Whether the document data conversion (which trims, and splits multi-strings at "\0") would
    // have changed the value: the stored text must come back exactly all the same.
    QTest::addColumn<bool>("documentConversionDiffers");
    using namespace RegistryValueKind;
    QTest::newRow("string") << int(String) << RegValue::fromString(QStringLiteral("400")).data << false;
    QTest::newRow("string with blanks") << int(String) << RegValue::fromString(QStringLiteral("  padded ")).data << true;
    QTest::newRow("string with a backslash zero") << int(String) << RegValue::fromString(QStringLiteral("D:\\0ld games")).data << false;
    QTest::newRow("empty string") << int(String) << RegValue::fromString(QString()).data << false;
    QTest::newRow("expand string") << int(ExpandString) << RegValue::fromString(QStringLiteral("%SystemRoot%\\x ")).data << true;
    QTest::newRow("binary") << int(Binary) << QByteArray::fromHex("00ff10203040") << false;
    QTest::newRow("empty binary") << int(Binary) << QByteArray() << false;
    QTest::newRow("dword max") << int(DWord) << RegValue::fromDword(0xFFFFFFFFu).data << false;
    QTest::newRow("qword max") << int(QWord) << RegValue::fromQword(~quint64(0)).data << false;
    QTest::newRow("multi-string") << int(MultiString) << RegValue::fromMultiString({QStringLiteral("a"), QStringLiteral("b c")}).data << false;
    QTest::newRow("multi-string with backslash zero and blanks")
        << int(MultiString) << RegValue::fromMultiString({QStringLiteral("C:\\0ld"), QStringLiteral(" x ")}).data << true;
}

void TestPlaybookRegistry::everyKindRoundTrips()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, documentConversionDiffers);
    const QString subKey = QStringLiteral("SOFTWARE\\Pacefire Test");
    const PlaybookAction action = valueAction(QStringLiteral("HKLM\\") + subKey, QStringLiteral("Value"), kind, bytes);

    applyRegistryValue(action);
    RegValue stored = readBack(subKey, QStringLiteral("Value"));
    QCOMPARE(stored.type, registryTypeOfKind(kind));
    QCOMPARE(stored.data, bytes);

    // What a snapshot keeps of it, and the bytes it stands for.
    const int readKind = registryKindOfType(stored.type);
    QCOMPARE(readKind, kind);
    const QString text = registryValueText(stored.data, readKind);
    QCOMPARE(storedValueBytes(text, kind), bytes);
    QCOMPARE(registryDataFromText(text, kind) != bytes, documentConversionDiffers);

    // Something else is written over it; restoring puts back the recorded value exactly.
    applyRegistryValue(valueAction(action.path, action.valueName, RegistryValueKind::String, RegValue::fromString(QStringLiteral("changed")).data));
    PlaybookSnapshot snapshot;
    snapshot.hasOriginalValue = true;
    snapshot.originalValue = text;
    snapshot.originalKind = registryValueKindName(readKind);
    restoreRegistryValue(action, snapshot);
    stored = readBack(subKey, QStringLiteral("Value"));
    QCOMPARE(stored.type, registryTypeOfKind(kind));
    QCOMPARE(stored.data, bytes);
}

void TestPlaybookRegistry::restoreWithoutRecordedValue()
{
    const PlaybookAction action = valueAction(QStringLiteral("HKLM\\SOFTWARE\\T"), QString(), RegistryValueKind::QWord,
                                              RegValue::fromQword(7).data);
    applyRegistryValue(action);
    long error = -1;
    QCOMPARE(readBack(QStringLiteral("SOFTWARE\\T"), QString(), &error).toQword(), quint64(7)); // the default value
    QCOMPARE(error, win32::Success);

    // A snapshot without a kind name restores with the action's own kind.
    PlaybookSnapshot noKind;
    noKind.hasOriginalValue = true;
    noKind.originalValue = QStringLiteral("42");
    restoreRegistryValue(action, noKind);
    const RegValue restored = readBack(QStringLiteral("SOFTWARE\\T"), QString());
    QCOMPARE(restored.type, RegType::Qword);
    QCOMPARE(restored.toQword(), quint64(42));

    // The value did not exist before: restoring deletes it.
    restoreRegistryValue(action, PlaybookSnapshot());
    readBack(QStringLiteral("SOFTWARE\\T"), QString(), &error);
    QCOMPARE(error, win32::FileNotFound);
}

void TestPlaybookRegistry::deleteTolerance()
{
    Registry &reg = m_machine->sim().registry();
    // Neither a missing key nor a missing value is a failure.
    deleteRegistryValue(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Missing"), QStringLiteral("t"), QStringLiteral("v"));
    deleteRegistryValue(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft"), QStringLiteral("t"), QStringLiteral("v"));

    PlaybookAction remove = valueAction(QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem"),
                                        QStringLiteral("LongPathsEnabled"), RegistryValueKind::DWord, {});
    remove.deleteValue = true;
    // Without elevation the key opens for reading only: an absent value needs no deleting, a
    // present one cannot be deleted.
    m_machine->setElevated(false);
    PlaybookAction absent = remove;
    absent.valueName = QStringLiteral("NotThere");
    applyRegistryValue(absent);
    QCOMPARE(thrownBy([&] { applyRegistryValue(remove); }),
             QStringLiteral("Cannot open registry key to delete HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem\\LongPathsEnabled (error 5)"));

    m_machine->setElevated(true);
    sim::Fault fault;
    fault.facility = QStringLiteral("registry");
    fault.op = QStringLiteral("deleteValue");
    fault.error = 1018;
    fault.times = 1;
    m_machine->sim().faults().add(fault);
    QCOMPARE(thrownBy([&] { applyRegistryValue(remove); }),
             QStringLiteral("Cannot delete registry value HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem\\LongPathsEnabled (error 1018)"));
    applyRegistryValue(remove);
    QCOMPARE(reg.queryValue(RegHive::LocalMachine, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\FileSystem"),
                            QStringLiteral("LongPathsEnabled"), nullptr),
             win32::FileNotFound);
}

void TestPlaybookRegistry::writeFailures()
{
    const PlaybookAction action = valueAction(QStringLiteral("HKLM\\SOFTWARE\\New"), QStringLiteral("v"), RegistryValueKind::DWord,
                                              RegValue::fromDword(1).data);
    m_machine->setElevated(false);
    QCOMPARE(thrownBy([&] { applyRegistryValue(action); }), QStringLiteral("Unable to open or create registry key: HKLM\\SOFTWARE\\New (error 5)"));
    PlaybookSnapshot snapshot;
    snapshot.hasOriginalValue = true;
    snapshot.originalValue = QStringLiteral("0");
    QCOMPARE(thrownBy([&] { restoreRegistryValue(action, snapshot); }), QStringLiteral("Cannot open registry key HKLM\\SOFTWARE\\New (error 5)"));

    m_machine->setElevated(true);
    sim::Fault fault;
    fault.facility = QStringLiteral("registry");
    fault.op = QStringLiteral("setValue");
    fault.target = QStringLiteral("HKLM\\SOFTWARE\\New\\v");
    fault.error = 1016;
    m_machine->sim().faults().add(fault);
    QCOMPARE(thrownBy([&] { applyRegistryValue(action); }), QStringLiteral("Failed to set registry value: HKLM\\SOFTWARE\\New\\v (error 1016)"));
    QCOMPARE(thrownBy([&] { restoreRegistryValue(action, snapshot); }), QStringLiteral("Cannot restore registry value HKLM\\SOFTWARE\\New\\v (error 1016)"));

    PlaybookAction badHive = action;
    badHive.path = QStringLiteral("HKXX\\Y");
    QCOMPARE(thrownBy([&] { applyRegistryValue(badHive); }), QStringLiteral("Unknown registry hive: HKXX"));
}

void TestPlaybookRegistry::wow64PathsAreExplicit()
{
    applyRegistryValue(valueAction(QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\Vendor"), QStringLiteral("v"), RegistryValueKind::DWord,
                                   RegValue::fromDword(3).data));
    RegValue value;
    QCOMPARE(m_machine->sim().registry().queryValue(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Vendor"), QStringLiteral("v"), &value,
                                                    RegView::Wow64_32),
             win32::Success);
    QCOMPARE(value.toDword(), 3u);
    // The native view is untouched.
    QCOMPARE(readRegistryValue(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Vendor"), QStringLiteral("v"), nullptr), win32::FileNotFound);
}

QTEST_GUILESS_MAIN(TestPlaybookRegistry)
#include "tst_playbookregistry.moc"
