#include "features/core/Backend.h"
#include "features/core/StartupApproved.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

// The start-with-Windows entry on the simulated registry.
class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void approvalMark_data();
    void approvalMark();
    void enableWritesQuotedPathOnce();
    void enableRepairsTheWindowsSwitch();
    void disableRemovesValueAndOldShortcut();
    void startupListFollowsTheSwitch();
    void registryFailures_data();
    void registryFailures();
    void startupSync_data();
    void startupSync();
};

namespace {

const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kFaultPrefix = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// The executable as Windows names it: the simulated machine has the program installed under
// Program Files, whatever folder of the host the test runs from.
QString expectedCommand()
{
    return QStringLiteral("\"C:\\Program Files\\Pacefire\\%1.exe\"").arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString runValue()
{
    RegValue value;
    if (registry().queryValue(RegHive::CurrentUser, kRunKey, QStringLiteral("Pacefire"), &value) != win32::Success)
        return {};
    return value.toString();
}

void setRunValue(const QString &command)
{
    QCOMPARE(registry().setValue(RegHive::CurrentUser, kRunKey, QStringLiteral("Pacefire"), RegValue::fromString(command)),
             win32::Success);
}

void markDisabledInWindows()
{
    QVERIFY(writeStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Pacefire"),
                                 QByteArray::fromHex("030000000000000000000000")));
}

QString oldShortcut()
{
    return systemInfo().knownFolder(KnownFolder::LocalAppData) + QStringLiteral("/Microsoft/Windows/Start Menu/Programs/Startup/Pacefire.lnk");
}

void failRegistry(TestMachine &machine, const QString &op)
{
    sim::Fault fault;
    fault.facility = QStringLiteral("registry");
    fault.op = op;
    fault.target = kFaultPrefix;
    fault.error = win32::AccessDenied;
    machine.sim().faults().add(fault);
}

} // namespace

void TestAutostart::approvalMark_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no value at all
    QTest::addColumn<bool>("disabled");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty value") << QByteArray("") << false;
    QTest::newRow("first byte 3") << QByteArray::fromHex("030000000000000000000000") << true;
    QTest::newRow("first byte 2") << QByteArray::fromHex("020000000000000000000000") << false;
}

void TestAutostart::approvalMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, disabled);
    TestMachine machine;
    if (!bytes.isNull())
        QVERIFY(writeStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Pacefire"), bytes));
    Backend backend;
    QCOMPARE(BackendTestAccess::autostartDisabledInWindows(backend), disabled);
}

void TestAutostart::enableWritesQuotedPathOnce()
{
    TestMachine machine;
    Backend backend;
    backend.setSetting(QStringLiteral("autostart"), true);
    QCOMPARE(runValue(), expectedCommand());
    QVERIFY(backend.settingsMap().value(QStringLiteral("autostart")).toBool());

    // The same value already there: nothing is written (a write would fail now).
    failRegistry(machine, QStringLiteral("setValue"));
    QVERIFY(BackendTestAccess::applyAutostart(backend, true, true));
    QVERIFY(backend.lastError().isEmpty());
}

void TestAutostart::enableRepairsTheWindowsSwitch()
{
    TestMachine machine;
    markDisabledInWindows();
    Backend backend;
    QVERIFY(BackendTestAccess::autostartDisabledInWindows(backend));
    backend.setSetting(QStringLiteral("autostart"), true);
    QCOMPARE(readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Pacefire")),
             QByteArray::fromHex("020000000000000000000000"));
    QVERIFY(!BackendTestAccess::autostartDisabledInWindows(backend));
    QCOMPARE(runValue(), expectedCommand());
}

// The program's own entry in the startup list shows what the switch did, without a rescan asked
// for by the user.
void TestAutostart::startupListFollowsTheSwitch()
{
    TestMachine machine;
    setRunValue(expectedCommand());
    markDisabledInWindows();
    Backend backend;
    const auto ownEntry = [&backend]() -> QVariantMap {
        for (const QVariant &item : backend.startupItems()) {
            if (item.toMap().value(QStringLiteral("name")) == QLatin1String("Pacefire"))
                return item.toMap();
        }
        return {};
    };
    backend.scanStartupItems();
    QTRY_VERIFY_WITH_TIMEOUT(!backend.scanningStartup() && !ownEntry().isEmpty(), kPatienceMs);
    QCOMPARE(ownEntry().value(QStringLiteral("enabled")).toBool(), false);

    QSignalSpy listed(&backend, &Backend::startupItemsChanged);
    backend.setSetting(QStringLiteral("autostart"), true);
    QTRY_VERIFY_WITH_TIMEOUT(ownEntry().value(QStringLiteral("enabled")).toBool(), kPatienceMs);
    QVERIFY(!listed.isEmpty());
    QCOMPARE(ownEntry().value(QStringLiteral("command")).toString(), expectedCommand());

    backend.setSetting(QStringLiteral("autostart"), false);
    QTRY_VERIFY_WITH_TIMEOUT(ownEntry().isEmpty(), kPatienceMs);
}

void TestAutostart::disableRemovesValueAndOldShortcut()
{
    TestMachine machine;
    QVERIFY(QDir().mkpath(QFileInfo(oldShortcut()).path()));
    QFile shortcut(oldShortcut());
    QVERIFY(shortcut.open(QIODevice::WriteOnly));
    shortcut.close();
    Backend backend;

    // No value yet: switching off succeeds and still clears the old shortcut.
    backend.setSetting(QStringLiteral("autostart"), false);
    QVERIFY(!QFile::exists(oldShortcut()));
    QVERIFY(!backend.settingsMap().value(QStringLiteral("autostart")).toBool());

    setRunValue(QStringLiteral("\"C:\\Old\\Pacefire.exe\""));
    backend.setSetting(QStringLiteral("autostart"), false);
    QVERIFY(runValue().isEmpty());
    QVERIFY(backend.lastError().isEmpty());
}

void TestAutostart::registryFailures_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("polish");
    QTest::newRow("adding") << true << "setValue" << "Could not add Pacefire to Windows startup."
                            << "Nie udało się dodać Pacefire do autostartu Windows.";
    QTest::newRow("removing") << false << "deleteValue" << "Could not remove Pacefire from Windows startup."
                              << "Nie udało się usunąć Pacefire z autostartu Windows.";
    // A value that cannot even be read may still be there: not reported as removed.
    QTest::newRow("removing, unreadable") << false << "queryValue" << "Could not remove Pacefire from Windows startup."
                                          << "Nie udało się usunąć Pacefire z autostartu Windows.";
}

void TestAutostart::registryFailures()
{
    QFETCH(bool, enable);
    QFETCH(QString, op);
    QFETCH(QString, english);
    QFETCH(QString, polish);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("pl")}) {
        TestMachine machine;
        Backend backend;
        BackendTestAccess::setLanguage(backend, language);
        backend.settings().setValue(QStringLiteral("autostart"), !enable);
        if (!enable)
            setRunValue(expectedCommand());
        failRegistry(machine, op);
        QSignalSpy errorChanged(&backend, &Backend::lastErrorChanged);
        QSignalSpy posted(&backend, &Backend::notificationReady);

        backend.setSetting(QStringLiteral("autostart"), enable);
        const QString expected = language == QLatin1String("en") ? english : polish;
        QCOMPARE(backend.lastError(), expected);
        QCOMPARE(errorChanged.count(), 1);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.first().at(0).toString(), expected);
        QCOMPARE(posted.first().at(1).toString(), QStringLiteral("error"));
        // The switch keeps its old value.
        QCOMPARE(backend.settingsMap().value(QStringLiteral("autostart")).toBool(), !enable);
    }
}

void TestAutostart::startupSync_data()
{
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<bool>("disabledInWindows");
    QTest::addColumn<bool>("autostartAfter");
    QTest::addColumn<bool>("rewritten"); // the stale Run value became the current path

    QTest::newRow("on: moved executable is rewritten") << true << false << true << true;
    QTest::newRow("on, disabled in Windows: the switch follows") << true << true << false << false;
    QTest::newRow("off: nothing happens") << false << false << false << false;
}

void TestAutostart::startupSync()
{
    QFETCH(bool, autostart);
    QFETCH(bool, disabledInWindows);
    QFETCH(bool, autostartAfter);
    QFETCH(bool, rewritten);
    TestMachine machine;
    const QString stale = QStringLiteral("\"C:\\Moved\\Pacefire.exe\"");
    setRunValue(stale);
    if (disabledInWindows)
        markDisabledInWindows();
    Backend backend;
    backend.settings().setValue(QStringLiteral("autostart"), autostart);
    QSignalSpy settingsChanged(&backend, &Backend::settingsChanged);

    BackendTestAccess::syncAutostartAtStart(backend);
    QCOMPARE(backend.settingsMap().value(QStringLiteral("autostart")).toBool(), autostartAfter);
    QCOMPARE(runValue(), rewritten ? expectedCommand() : stale);
    QCOMPARE(settingsChanged.count(), autostart && disabledInWindows ? 1 : 0);
    // The start-up sync never repairs Windows' own switch.
    QCOMPARE(BackendTestAccess::autostartDisabledInWindows(backend), disabledInWindows);
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
