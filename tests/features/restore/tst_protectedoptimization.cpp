#include "features/core/Backend.h"
#include "playbook/SoftRestore.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/RestoreTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using namespace RestoreTestSupport;

// A selective optimization protected end to end on the simulated machine: the point made
// before the first change, the point listed, the machine taken back to it, and the run that
// changes nothing when no point can be made.
class TestProtectedOptimization : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowsRestorePointBeforeAMachineChange();
    void softRestoreFileBeforeAUserChange();
    void noPointNoChange();

private:
    // Starts the optimization page's run of ids and waits until it has ended.
    void optimize(const QString &id);
    // The entry of the list (refreshed) whose type is type.
    QVariantMap listed(const QString &type);

    RestoreTestSupport::Fixture m_fixture;
};

namespace {

const QString kUserTweak = QStringLiteral("qol.user-values");
const QString kMachineTweak = QStringLiteral("performance.machine-value");

} // namespace

void TestProtectedOptimization::init()
{
    QVERIFY(m_fixture.setUp());
    m_fixture.machine->setSessionElevated(true);
}

void TestProtectedOptimization::cleanup()
{
    m_fixture.tearDown();
}

void TestProtectedOptimization::optimize(const QString &id)
{
    m_fixture.backend->startOptimizationChecked({id});
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.backend->systemChangeRunning(), kPatienceMs);
}

QVariantMap TestProtectedOptimization::listed(const QString &type)
{
    QSignalSpy changed(m_fixture.backend.get(), &Backend::restorePointsChanged);
    m_fixture.backend->refreshRestorePoints();
    if (!changed.wait(kPatienceMs))
        return {};
    for (const QVariant &entry : m_fixture.backend->restorePoints()) {
        if (entry.toMap().value(QStringLiteral("type")).toString() == type)
            return entry.toMap();
    }
    return {};
}

void TestProtectedOptimization::windowsRestorePointBeforeAMachineChange()
{
    // A point of an hour ago: Windows would make no new one under its usual interval.
    m_fixture.machine->sim().restorePoints().addPoint(QStringLiteral("Windows Update"), QDateTime::currentDateTimeUtc().addSecs(-3600));
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    optimize(kMachineTweak);
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 1);
    QVERIFY(posted.contains(QVariantList({QStringLiteral("hard_restore_created"), QStringLiteral("success")})));
    QVERIFY(posted.contains(QVariantList({QStringLiteral("optimization_done"), QStringLiteral("success")})));
    const auto points = m_fixture.machine->sim().restorePoints().points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.last().description, QStringLiteral("Pacefire optimization preflight"));
    // Windows' interval is its own again.
    QCOMPARE(dword(RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue), -1);

    const QVariantMap point = listed(QStringLiteral("hard"));
    QCOMPARE(point.value(QStringLiteral("name")).toString(), QStringLiteral("Pacefire optimization preflight"));
    QCOMPARE(point.value(QStringLiteral("seq")).toInt(), points.last().sequence);
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    m_fixture.backend->restoreToPointByKey(point.value(QStringLiteral("key")).toString());
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(m_fixture.backend->lastNotification(), QStringLiteral("hard_restore_started"));
    // Windows goes back to the point when the machine restarts.
    QCOMPARE(m_fixture.machine->sim().restart(), points.last().sequence);
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 0);
}

void TestProtectedOptimization::softRestoreFileBeforeAUserChange()
{
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    optimize(kUserTweak);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("a")), 1);
    QVERIFY(posted.contains(QVariantList({QStringLiteral("soft_restore_created"), QStringLiteral("success")})));
    // The user's values need no Windows restore point.
    QVERIFY(m_fixture.machine->sim().restorePoints().points().isEmpty());

    const QVariantMap point = listed(QStringLiteral("soft"));
    QCOMPARE(point.value(QStringLiteral("name")).toString(), QStringLiteral("Pacefire before optimization"));
    QVERIFY(QFileInfo(point.value(QStringLiteral("path")).toString()).fileName().endsWith(QLatin1String("-Pacefire before optimization.json")));
    QSignalSpy finished(m_fixture.backend.get(), &Backend::restorePointFinished);
    m_fixture.backend->restoreToPointByKey(point.value(QStringLiteral("key")).toString());
    QVERIFY(finished.wait(kPatienceMs));
    QCOMPARE(m_fixture.backend->lastNotification(), QStringLiteral("soft_restore_applied"));
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("a")), 0);
    QCOMPARE(dword(RegHive::CurrentUser, kUserKey, QStringLiteral("b")), 0);

    m_fixture.backend->deleteRestorePointByKey(point.value(QStringLiteral("key")).toString());
    QVERIFY(!QFileInfo::exists(point.value(QStringLiteral("path")).toString()));
}

void TestProtectedOptimization::noPointNoChange()
{
    QCOMPARE(m_fixture.machine->sim().restorePoints().disableProtection(QLatin1Char('C')), win32::Success);
    QSignalSpy posted(m_fixture.backend.get(), &Backend::notificationReady);
    optimize(kMachineTweak);
    QVERIFY(posted.contains(QVariantList({QStringLiteral("Nothing was changed: Windows did not create a restore point. Turn on System "
                                                         "Protection for the system drive and try again."),
                                          QStringLiteral("error")})));
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 0);
    QVERIFY(!m_fixture.backend->engine().snapshotCount(*m_fixture.backend->engine().findTweak(kMachineTweak)));

    // With System Protection turned on the same run goes through.
    m_fixture.backend->enableSystemProtection();
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.backend->systemProtectionState(), QStringLiteral("on"), kPatienceMs);
    optimize(kMachineTweak);
    QCOMPARE(dword(RegHive::LocalMachine, kMachineKey, QStringLiteral("m")), 1);
    QCOMPARE(m_fixture.machine->sim().restorePoints().points().size(), 1);
}

QTEST_GUILESS_MAIN(TestProtectedOptimization)
#include "tst_protectedoptimization.moc"
#include "playbook/PlaybookEngine.h"
