#include "features/core/Backend.h"
#include "features/restore/SystemProtectionProbe.h"
#include "platform/Win32Error.h"
#include "tests/support/RestoreTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QSignalSpy>
#include <QTest>

using namespace platform;
using namespace RestoreTestSupport;

// System Protection of the system drive: the probe's reading of the registry and the volume
// name, one probe at a time, and turning protection on, judged by what the probe finds after.
class TestSystemProtection : public QObject
{
    Q_OBJECT

private slots:
    void probe_data();
    void probe();
    void refreshesCoalesce();
    void enable_data();
    void enable();
};

namespace {

const QString kSppClients = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SPP\\Clients");
const QString kClient = QStringLiteral("{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}");
const QString kPolicyKey = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore");
const QString kGuid = QStringLiteral("{1b2c3d4e-0000-4000-8000-00000000abcd}");

} // namespace

void TestSystemProtection::probe_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("state");
    QTest::newRow("fresh machine") << "" << "C:/" << "on";
    QTest::newRow("root with a backslash") << "" << "C:\\" << "on";
    QTest::newRow("policy DisableSR 1 wins") << "policy=1" << "C:/" << "off";
    QTest::newRow("policy DisableSR 0 is ignored") << "policy=0" << "C:/" << "on";
    QTest::newRow("policy stored as text is ignored") << "policy=text" << "C:/" << "on";
    QTest::newRow("volume listed in other letter case") << "list=\\\\?\\VOLUME{1B2C3D4E-0000-4000-8000-00000000ABCD}\\:(C%3A)" << "C:/"
                                                        << "on";
    QTest::newRow("other volumes only") << "list=\\\\?\\Volume{99999999-0000-4000-8000-000000000000}\\:(D%3A)" << "C:/" << "off";
    QTest::newRow("no list value") << "no value" << "C:/" << "off";
    QTest::newRow("no SPP\\Clients key") << "no key" << "C:/" << "off";
    QTest::newRow("list of another type, interval 0") << "text list;interval=0" << "C:/" << "off";
    QTest::newRow("list of another type, interval 1") << "text list;interval=1" << "C:/" << "on";
    QTest::newRow("list of another type, no interval") << "text list;no interval" << "C:/" << "unknown";
    QTest::newRow("key refused, interval 1") << "key refused;interval=1" << "C:/" << "on";
    QTest::newRow("volume name unreadable") << "no volume;interval=1" << "C:/" << "unknown";
}

void TestSystemProtection::probe()
{
    QFETCH(QString, setup);
    QFETCH(QString, root);
    QFETCH(QString, state);
    TestMachine machine;
    machine.setElevated(true);
    machine.sim().simVolumes().setVolume(QLatin1Char('C'), kGuid);
    Registry &reg = registry();
    QCOMPARE(reg.setValue(RegHive::LocalMachine, kSppClients, kClient,
                          RegValue::fromMultiString({QStringLiteral("\\\\?\\Volume%1\\:(C%3A)").arg(kGuid)})),
             win32::Success);
    for (const QString &step : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("policy="))) {
            reg.createKey(RegHive::LocalMachine, kPolicyKey, RegAccess::Write);
            const QString v = step.mid(7);
            reg.setValue(RegHive::LocalMachine, kPolicyKey, QStringLiteral("DisableSR"),
                         v == QLatin1String("text") ? RegValue::fromString(QStringLiteral("1")) : RegValue::fromDword(v.toUInt()));
        } else if (step.startsWith(QLatin1String("list="))) {
            reg.setValue(RegHive::LocalMachine, kSppClients, kClient, RegValue::fromMultiString({QStringLiteral("first"), step.mid(5)}));
        } else if (step == QLatin1String("no value")) {
            QCOMPARE(reg.deleteValue(RegHive::LocalMachine, kSppClients, kClient), win32::Success);
        } else if (step == QLatin1String("no key")) {
            QCOMPARE(reg.deleteTree(RegHive::LocalMachine, kSppClients), win32::Success);
        } else if (step == QLatin1String("text list")) {
            reg.setValue(RegHive::LocalMachine, kSppClients, kClient, RegValue::fromString(kGuid));
        } else if (step.startsWith(QLatin1String("interval="))) {
            QCOMPARE(setDword(RegHive::LocalMachine, kSystemRestoreKey, QStringLiteral("RPSessionInterval"), step.mid(9).toUInt()), win32::Success);
        } else if (step == QLatin1String("no interval")) {
            QCOMPARE(reg.deleteValue(RegHive::LocalMachine, kSystemRestoreKey, QStringLiteral("RPSessionInterval")), win32::Success);
        } else if (step == QLatin1String("key refused")) {
            machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("registry"), QStringLiteral("openKey"), win32::AccessDenied,
                                                                  QStringLiteral("HKLM\\") + kSppClients));
        } else if (step == QLatin1String("no volume")) {
            machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("volume"), QStringLiteral("GetVolumeNameForVolumeMountPoint"),
                                                                  win32::NotReady));
        }
    }
    machine.setElevated(false);
    QCOMPARE(readSystemProtectionState(root), state);
}

void TestSystemProtection::refreshesCoalesce()
{
    TestMachine machine;
    // Each probe takes a moment: the volume query waits before it answers.
    sim::Fault slow = PlaybookTestSupport::fault(QStringLiteral("volume"), QStringLiteral("GetVolumeNameForVolumeMountPoint"), 0);
    slow.hangMs = 300;
    machine.sim().faults().add(slow);
    Backend backend;
    QCOMPARE(backend.systemProtectionState(), QStringLiteral("unknown"));
    QSignalSpy changed(&backend, &Backend::systemProtectionStateChanged);
    QStringList states;
    connect(&backend, &Backend::systemProtectionStateChanged, this, [&] { states.append(backend.systemProtectionState()); });

    backend.refreshSystemProtection();
    QCOMPARE(backend.systemProtectionState(), QStringLiteral("checking"));
    backend.refreshSystemProtection();
    backend.refreshSystemProtection();
    backend.refreshSystemProtection();
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreTestAccess::systemProtectionProbing(backend), kPatienceMs);
    // One more probe after the first, and "checking" throughout: two emissions in all.
    QCOMPARE(states, QStringList({QStringLiteral("checking"), QStringLiteral("on")}));
}

void TestSystemProtection::enable_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("state");
    QTest::newRow("turned on") << "" << "protection_enabled" << "on";
    // The script prints its confirmation in every case below; the probe after it tells.
    QTest::newRow("policy turns System Restore off") << "policy" << "protection_enable_failed" << "off";
    QTest::newRow("Windows refuses") << "refused" << "protection_enable_failed" << "off";
}

void TestSystemProtection::enable()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, code);
    QFETCH(QString, state);
    TestMachine machine;
    machine.setSessionElevated(true);
    QCOMPARE(machine.sim().restorePoints().disableProtection(QLatin1Char('C')), win32::Success);
    if (obstacle == QLatin1String("policy"))
        QCOMPARE(setDword(RegHive::LocalMachine, kPolicyKey, QStringLiteral("DisableSR"), 1), win32::Success);
    if (obstacle == QLatin1String("refused"))
        machine.sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("systemrestore"), QStringLiteral("enable"), win32::AccessDenied));
    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);

    backend.enableSystemProtection();
    QVERIFY(posted.wait(kPatienceMs));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first(), QVariantList({code, code == QLatin1String("protection_enabled") ? QStringLiteral("success") : QStringLiteral("error")}));
    QCOMPARE(backend.lastNotification(), code);
    QCOMPARE(backend.systemProtectionState(), state);

    // Without elevation nothing runs; the interface offers the restart as administrator.
    machine.setSessionElevated(false);
    QSignalSpy admin(&backend, &Backend::adminRequired);
    posted.clear();
    backend.enableSystemProtection();
    QCOMPARE(admin.count(), 1);
    QCOMPARE(admin.first().first().toString(), QStringLiteral("enableSystemProtection"));
    QVERIFY(!RestoreTestAccess::systemProtectionProbing(backend));
    QCOMPARE(posted.count(), 0);
}

QTEST_GUILESS_MAIN(TestSystemProtection)
#include "tst_systemprotection.moc"
