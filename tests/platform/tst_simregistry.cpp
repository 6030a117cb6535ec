#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

class TestSimRegistry : public QObject
{
    Q_OBJECT

private slots:
    void valueKindsRoundTrip_data();
    void valueKindsRoundTrip();
    void missingKeysAndValues();
    void localMachineNeedsElevation();
    void viewsAreKeptApart();
    void currentUserIsTheUsersHive();
    void deleteKeyAndTree();
    void enumerationOrder();
    void survivesReopen();
    void twoWritersKeepBothChanges();
    void lockOfADeadWriterIsTakenOver_data();
    void lockOfADeadWriterIsTakenOver();
    void faultsFireAsToldThenStop();
    void machineGoneLeavesTheEnvironmentAsItWas();
};

void TestSimRegistry::valueKindsRoundTrip_data()
{
    QTest::addColumn<RegValue>("value");
    QTest::newRow("REG_SZ") << RegValue::fromString(QStringLiteral("Zażółć gęślą jaźń"));
    QTest::newRow("REG_SZ without terminator") << RegValue{RegType::Sz, QByteArray("a\0b", 3)};
    QTest::newRow("REG_EXPAND_SZ") << RegValue::fromString(QStringLiteral("%SystemRoot%\\x"), RegType::ExpandSz);
    QTest::newRow("REG_BINARY with NULs") << RegValue::fromBinary(QByteArray("\x00\x01\xff\x00", 4));
    QTest::newRow("REG_BINARY empty") << RegValue::fromBinary(QByteArray());
    QTest::newRow("REG_DWORD max") << RegValue::fromDword(0xffffffffu);
    QTest::newRow("REG_DWORD 3 bytes") << RegValue{RegType::Dword, QByteArray("\x01\x02\x03", 3)};
    QTest::newRow("REG_DWORD_BIG_ENDIAN") << RegValue{RegType::DwordBigEndian, QByteArray("\x00\x00\x01\x00", 4)};
    QTest::newRow("REG_QWORD") << RegValue::fromQword(0x0123456789abcdefULL);
    QTest::newRow("REG_MULTI_SZ") << RegValue::fromMultiString({QStringLiteral("a"), QStringLiteral("żb")});
    QTest::newRow("REG_MULTI_SZ empty") << RegValue::fromMultiString({});
    QTest::newRow("REG_NONE") << RegValue{RegType::None, QByteArray("raw", 3)};
    QTest::newRow("REG_LINK") << RegValue{RegType::Link, QByteArray("\x41\x00", 2)};
    QTest::newRow("REG_RESOURCE_LIST") << RegValue{RegType::ResourceList, QByteArray(16, '\x7f')};
    QTest::newRow("REG_FULL_RESOURCE_DESCRIPTOR") << RegValue{RegType::FullResourceDescriptor, QByteArray(8, '\x01')};
    QTest::newRow("REG_RESOURCE_REQUIREMENTS_LIST") << RegValue{RegType::ResourceRequirementsList, QByteArray(4, '\x02')};
}

void TestSimRegistry::valueKindsRoundTrip()
{
    QFETCH(RegValue, value);
    TestMachine machine;
    QVERIFY(machine.isValid());
    Registry &reg = machine.sim().registry();
    const QString key = QStringLiteral("Software\\Pacefire Test");
    QCOMPARE(reg.createKey(RegHive::CurrentUser, key, RegAccess::AllAccess), win32::Success);
    QCOMPARE(reg.setValue(RegHive::CurrentUser, key, QStringLiteral("V"), value), win32::Success);

    // Read back through a second machine object on the same folder: the bytes on disk are exact.
    QString error;
    auto again = sim::SimMachine::open(machine.root(), QString(), {}, &error);
    QVERIFY2(again, qPrintable(error));
    RegValue read;
    QCOMPARE(again->registry().queryValue(RegHive::CurrentUser, key, QStringLiteral("v"), &read), win32::Success);
    QCOMPARE(read.type, value.type);
    QCOMPARE(read.data, value.data);
}

void TestSimRegistry::missingKeysAndValues()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    RegValue v;
    QCOMPARE(reg.queryValue(RegHive::CurrentUser, QStringLiteral("Software\\Nope"), QStringLiteral("x"), &v), win32::FileNotFound);
    QCOMPARE(reg.openKey(RegHive::CurrentUser, QStringLiteral("Software\\Nope"), RegAccess::Read), win32::FileNotFound);
    QCOMPARE(reg.setValue(RegHive::CurrentUser, QStringLiteral("Software\\Nope"), QStringLiteral("x"), RegValue::fromDword(1)),
             win32::FileNotFound);
    QCOMPARE(reg.deleteValue(RegHive::CurrentUser, QStringLiteral("Software"), QStringLiteral("x")), win32::FileNotFound);
    QCOMPARE(reg.deleteTree(RegHive::CurrentUser, QStringLiteral("Software\\Nope")), win32::FileNotFound);
    // The default value of a key has the empty name.
    QCOMPARE(reg.setValue(RegHive::CurrentUser, QStringLiteral("Software"), QString(), RegValue::fromString(QStringLiteral("d"))),
             win32::Success);
    QCOMPARE(reg.queryValue(RegHive::CurrentUser, QStringLiteral("Software"), QString(), &v), win32::Success);
    QCOMPARE(v.toString(), QStringLiteral("d"));
}

void TestSimRegistry::localMachineNeedsElevation()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    const QString key = QStringLiteral("SOFTWARE\\Pacefire");
    machine.setElevated(false);
    QCOMPARE(reg.createKey(RegHive::LocalMachine, key, RegAccess::AllAccess), win32::AccessDenied);
    QCOMPARE(reg.openKey(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), RegAccess::Read),
             win32::Success);
    QCOMPARE(reg.openKey(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), RegAccess::SetValue),
             win32::AccessDenied);
    QCOMPARE(reg.createKey(RegHive::ClassesRoot, QStringLiteral(".pacefire"), RegAccess::AllAccess), win32::AccessDenied);
    QCOMPARE(reg.createKey(RegHive::Users, QStringLiteral(".DEFAULT\\Software\\X"), RegAccess::AllAccess), win32::AccessDenied);
    machine.setElevated(true);
    QCOMPARE(reg.createKey(RegHive::LocalMachine, key, RegAccess::AllAccess), win32::Success);
    QCOMPARE(reg.setValue(RegHive::LocalMachine, key, QStringLiteral("x"), RegValue::fromDword(1)), win32::Success);
}

void TestSimRegistry::viewsAreKeptApart()
{
    TestMachine machine;
    machine.setElevated(true);
    Registry &reg = machine.sim().registry();
    const QString key = QStringLiteral("SOFTWARE\\Vendor");
    QCOMPARE(reg.createKey(RegHive::LocalMachine, key, RegAccess::AllAccess, RegView::Wow64_32), win32::Success);
    QCOMPARE(reg.setValue(RegHive::LocalMachine, key, QStringLiteral("bits"), RegValue::fromDword(32), RegView::Wow64_32), win32::Success);
    RegValue v;
    QCOMPARE(reg.queryValue(RegHive::LocalMachine, key, QStringLiteral("bits"), &v), win32::FileNotFound);
    QCOMPARE(reg.queryValue(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\WOW6432Node\\Vendor"), QStringLiteral("bits"), &v),
             win32::Success);
    QCOMPARE(v.toDword(), 32u);
}

void TestSimRegistry::currentUserIsTheUsersHive()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    QCOMPARE(reg.createKey(RegHive::CurrentUser, QStringLiteral("Software\\A"), RegAccess::AllAccess), win32::Success);
    QCOMPARE(reg.setValue(RegHive::CurrentUser, QStringLiteral("Software\\A"), QStringLiteral("x"), RegValue::fromDword(7)),
             win32::Success);
    RegValue v;
    const QString sid = machine.sim().system().userSid();
    QCOMPARE(reg.queryValue(RegHive::Users, sid + QStringLiteral("\\SOFTWARE\\a"), QStringLiteral("X"), &v), win32::Success);
    QCOMPARE(v.toDword(), 7u);
}

void TestSimRegistry::deleteKeyAndTree()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    QCOMPARE(reg.createKey(RegHive::CurrentUser, QStringLiteral("Software\\T\\Child"), RegAccess::AllAccess), win32::Success);
    QCOMPARE(reg.deleteKey(RegHive::CurrentUser, QStringLiteral("Software\\T")), win32::AccessDenied);
    QCOMPARE(reg.deleteTree(RegHive::CurrentUser, QStringLiteral("Software\\T")), win32::Success);
    QCOMPARE(reg.openKey(RegHive::CurrentUser, QStringLiteral("Software\\T"), RegAccess::Read), win32::FileNotFound);
    QCOMPARE(reg.openKey(RegHive::CurrentUser, QStringLiteral("Software"), RegAccess::Read), win32::Success);
}

void TestSimRegistry::enumerationOrder()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    const QString key = QStringLiteral("Software\\Order");
    for (const char *child : {"beta", "Alpha", "gamma"})
        reg.createKey(RegHive::CurrentUser, key + QLatin1Char('\\') + QLatin1String(child), RegAccess::AllAccess);
    for (const char *name : {"z", "a", "m"})
        reg.setValue(RegHive::CurrentUser, key, QLatin1String(name), RegValue::fromDword(1));
    QStringList keys;
    QCOMPARE(reg.enumSubKeys(RegHive::CurrentUser, key, &keys), win32::Success);
    QCOMPARE(keys, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    QList<RegValueEntry> values;
    QCOMPARE(reg.enumValues(RegHive::CurrentUser, key, &values), win32::Success);
    QStringList names;
    for (const auto &v : values)
        names << v.name;
    QCOMPARE(names, (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
}

void TestSimRegistry::survivesReopen()
{
    QString root;
    QTemporaryDir dir;
    {
        QString error;
        auto machine = sim::SimMachine::open(dir.path(), QString(), {}, &error);
        QVERIFY(machine);
        machine->registry().createKey(RegHive::CurrentUser, QStringLiteral("Software\\Keep"), RegAccess::AllAccess);
        machine->registry().setValue(RegHive::CurrentUser, QStringLiteral("Software\\Keep"), QStringLiteral("v"),
                                     RegValue::fromString(QStringLiteral("kept")));
    }
    QString error;
    auto reopened = sim::SimMachine::open(dir.path(), QString(), {}, &error);
    QVERIFY(reopened);
    RegValue v;
    QCOMPARE(reopened->registry().queryValue(RegHive::CurrentUser, QStringLiteral("Software\\Keep"), QStringLiteral("v"), &v),
             win32::Success);
    QCOMPARE(v.toString(), QStringLiteral("kept"));
    // The default machine is not set up again over an existing one.
    QCOMPARE(reopened->system().windowsVersion().build, 22631u);
}

void TestSimRegistry::twoWritersKeepBothChanges()
{
    // Two writers with their own cached copies (as two processes have): each change is made on
    // the freshest content, so neither overwrites the other's values.
    TestMachine machine;
    Registry &here = machine.sim().registry();
    here.createKey(RegHive::CurrentUser, QStringLiteral("Software\\Shared"), RegAccess::AllAccess);

    QString error;
    auto second = sim::SimMachine::open(machine.root(), QString(), {}, &error);
    QVERIFY(second);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(here.setValue(RegHive::CurrentUser, QStringLiteral("Software\\Shared"), QStringLiteral("a%1").arg(i),
                               RegValue::fromDword(quint32(i))),
                 win32::Success);
        QCOMPARE(second->registry().setValue(RegHive::CurrentUser, QStringLiteral("Software\\Shared"), QStringLiteral("b%1").arg(i),
                                             RegValue::fromDword(quint32(i))),
                 win32::Success);
    }
    QList<RegValueEntry> values;
    QCOMPARE(here.enumValues(RegHive::CurrentUser, QStringLiteral("Software\\Shared"), &values), win32::Success);
    QCOMPARE(values.size(), 40);
}

void TestSimRegistry::lockOfADeadWriterIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("holderKilled");
    // A writer killed between creating its lock file and writing into it.
    QTest::newRow("empty lock file") << QByteArray() << false;
    QTest::newRow("lock file naming a dead process") << QByteArrayLiteral("999999999\npacefire\nGAMING-PC\n") << false;
    // A writer killed while it held the lock.
    QTest::newRow("holder killed") << QByteArray() << true;
}

void TestSimRegistry::lockOfADeadWriterIsTakenOver()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, holderKilled);
    TestMachine machine;
    const QString lockPath = machine.root() + QStringLiteral("/registry.json.lock");
    QFile lockFile(lockPath);
    QVERIFY(lockFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(lockFile.write(content) == content.size());
    lockFile.close();

    if (holderKilled) {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const QByteArray name = QFile::encodeName(lockPath);
        const pid_t holder = ::fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            const char held = 1;
            if (::write(ready[1], &held, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        char held = 0;
        QCOMPARE(::read(ready[0], &held, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);
        ::kill(holder, SIGKILL);
        QCOMPARE(::waitpid(holder, nullptr, 0), holder);
    }

    // Taken over at once: a writer waits for a living holder only, and gives up after a while.
    QCOMPARE(machine.sim().registry().setValue(RegHive::CurrentUser, QStringLiteral("Software"), QStringLiteral("after"),
                                               RegValue::fromDword(1)),
             win32::Success);
}

void TestSimRegistry::faultsFireAsToldThenStop()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    reg.createKey(RegHive::CurrentUser, QStringLiteral("Software\\Locked"), RegAccess::AllAccess);
    sim::Fault fault;
    fault.facility = QStringLiteral("registry");
    fault.op = QStringLiteral("setValue");
    fault.target = QStringLiteral("HKCU\\Software\\Locked");
    fault.error = win32::AccessDenied;
    fault.times = 2;
    machine.sim().faults().add(fault);

    const auto write = [&](const QString &key) {
        return reg.setValue(RegHive::CurrentUser, key, QStringLiteral("v"), RegValue::fromDword(1));
    };
    QCOMPARE(write(QStringLiteral("Software\\Locked")), win32::AccessDenied);
    QCOMPARE(write(QStringLiteral("Software\\Locked")), win32::AccessDenied);
    QCOMPARE(write(QStringLiteral("Software\\Locked")), win32::Success);
    QCOMPARE(write(QStringLiteral("Software")), win32::Success);
}

void TestSimRegistry::machineGoneLeavesTheEnvironmentAsItWas()
{
    const QByteArray tempBefore = qgetenv("TMPDIR");
    const bool appDataSet = qEnvironmentVariableIsSet("APPDATA");
    const QString tempPath = QDir::tempPath();
    QString root;
    {
        TestMachine machine;
        root = machine.root();
        QVERIFY(qgetenv("TMPDIR").startsWith(QFile::encodeName(root)));
        QVERIFY(qEnvironmentVariableIsSet("APPDATA"));
    }
    QVERIFY(!QDir(root).exists());
    QCOMPARE(qgetenv("TMPDIR"), tempBefore);
    QCOMPARE(qEnvironmentVariableIsSet("APPDATA"), appDataSet);
    // Temporary folders go where they went before the machine, not to the file system's root.
    QCOMPARE(QDir::tempPath(), tempPath);
    QTemporaryDir next;
    QVERIFY(next.isValid());
    QVERIFY(next.path().startsWith(tempPath + QLatin1Char('/')));
}

QTEST_GUILESS_MAIN(TestSimRegistry)
#include "tst_simregistry.moc"
