#include "platform/HostProcesses.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/TestMachine.h"
#include "features/input/InputTools.h"
#include "features/input/SettingsStore.h"
#include "tests/qml/FakeInStep.h"
#include "tests/qml/FakeInputTools.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>

// The mouse polling-rate test on the simulated desktop's raw-input streams, stamped by the
// machine's clock (held by the tests that measure rates), and the stored reaction-test results.
class TestInputTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idleMapBeforeAnyTest();
    void measuresTheMouseThatMovedLast();
    void backgroundReportsAreDropped();
    void virtualMovementIsCountedNotTimed();
    void stopsWhenIdle();
    void startAndStopTwice();
    void failedStarts_data();
    void failedStarts();
    void reactionResults();
    void storedReactionValues_data();
    void storedReactionValues();
    // The QML tests' stand-in offers every member of the service, with the same types.
    void fakeInStep() { verifyFakeInStep(InputTools::staticMetaObject, FakeInputTools::staticMetaObject); }

private:
    platform::sim::SimDesktop &desktop() { return m_machine->sim().simDesktop(); }
    // Puts a window of this process, or of another one, in front.
    void bringToFront(bool ours);
    QVariant test(const char *key) const { return m_tools->mouseTest().value(QString::fromLatin1(key)); }
    // Moves the held clock on by ms, stepMs at a time, each step once the raw-input thread has
    // read every report that fell due: a report is stamped at its own time however late a loaded
    // machine runs that thread. False when the thread stopped reading.
    bool moveHeldClock(qint64 ms, qint64 stepMs);

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<InputTools> m_tools;
};

namespace {
constexpr int kWait = 15000;
constexpr quint64 kMouseA = 0x10A1;
constexpr quint64 kMouseB = 0x20B2;
} // namespace

void TestInputTools::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    bringToFront(true);
    m_tools = std::make_unique<InputTools>();
}

void TestInputTools::cleanup()
{
    m_tools.reset();
    if (m_machine) {
        // The worker's window and its raw-input registration went with the test.
        QVERIFY(desktop().messageWindowClasses().isEmpty());
        QCOMPARE(desktop().rawInputTarget(), platform::WindowHandle(0));
    }
    m_machine.reset();
}

void TestInputTools::bringToFront(bool ours)
{
    const quint32 pid = ours ? platform::HostProcesses::currentProcessId()
                             : m_machine->sim().simProcesses().startProcess(QStringLiteral("C:\\Games\\arena.exe"));
    desktop().setForegroundWindow(desktop().addWindow({0, pid, true, false, {0, 0, 1280, 720}, 0, false, QStringLiteral("Window"), 0}));
}

bool TestInputTools::moveHeldClock(qint64 ms, qint64 stepMs)
{
    platform::sim::SimClock &clock = m_machine->sim().simClock();
    const QDeadlineTimer deadline(kWait * 4);
    for (qint64 moved = 0;; moved += stepMs) {
        while (desktop().rawReportsUnread() > 0) {
            if (deadline.hasExpired())
                return false;
            QThread::usleep(100);
        }
        if (moved >= ms)
            return true;
        clock.advance(stepMs);
        desktop().clockMoved();
    }
}

void TestInputTools::idleMapBeforeAnyTest()
{
    const QStringList keys{"running", "live", "liveRate", "moving", "average", "peak", "jitter", "rate",
                           "samples", "ready", "progress", "background", "virtualReports", "stopReason"};
    QCOMPARE(m_tools->mouseTest().size(), keys.size());
    for (const QString &key : keys)
        QVERIFY2(m_tools->mouseTest().contains(key), qPrintable(key));
    QVERIFY(!m_tools->mouseTestRunning());
    QCOMPARE(test("running").toBool(), false);
    QCOMPARE(test("samples").toInt(), 0);
    QCOMPARE(test("stopReason").toString(), QString());
    QCOMPARE(m_tools->reactionBestMs(), -1.0);
    QVERIFY(m_tools->nowMs() > 0);
}

void TestInputTools::measuresTheMouseThatMovedLast()
{
    platform::sim::SimClock &clock = m_machine->sim().simClock();
    clock.setManual(1700000000000, 5000000);
    QSignalSpy changed(m_tools.get(), &InputTools::mouseTestChanged);
    m_tools->startMouseTest();
    QVERIFY(m_tools->mouseTestRunning());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(desktop().messageWindowClasses(), QStringList{QStringLiteral("PacefireRawInputProbe")});
    QVERIFY(desktop().rawInputTarget() != 0);

    // A 500 Hz mouse for a second and a half.
    desktop().addRawMouseStream(kMouseA, 500, 750);
    QVERIFY(moveHeldClock(1500, 2));
    QTRY_VERIFY_WITH_TIMEOUT(test("moving").toBool(), kWait);
    QCOMPARE(test("liveRate").toInt(), 500);
    QTRY_VERIFY_WITH_TIMEOUT(test("ready").toBool(), kWait);
    // Still for longer than a moving mouse's reports are ever apart.
    clock.advance(200);
    QTRY_COMPARE_WITH_TIMEOUT(test("moving").toBool(), false, kWait);
    QCOMPARE(test("rate").toInt(), 500);
    QVERIFY2(qAbs(test("average").toDouble() - 500) < 100, qPrintable(test("average").toString()));
    QCOMPARE(test("progress").toDouble(), 1.0);
    const int firstMouse = test("samples").toInt();
    QVERIFY(firstMouse > 600);

    // A second mouse at 1000 Hz takes over the map with its own history.
    desktop().addRawMouseStream(kMouseB, 1000, 400);
    QVERIFY(moveHeldClock(400, 1));
    QTRY_VERIFY_WITH_TIMEOUT(test("samples").toInt() > 0 && test("samples").toInt() < firstMouse, kWait);
    QCOMPARE(test("ready").toBool(), false);
    QVERIFY(test("progress").toDouble() < 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(test("liveRate").toInt(), 1000, kWait);

    m_tools->stopMouseTest();
    QVERIFY(!m_tools->mouseTestRunning());
    QCOMPARE(test("running").toBool(), false);
    QCOMPARE(test("stopReason").toString(), QString());
    QCOMPARE(test("live").toDouble(), 0.0);
    QVERIFY(test("samples").toInt() > 0); // the last statistics stay
    const int emitted = changed.count();
    m_tools->stopMouseTest();
    QCOMPARE(changed.count(), emitted);
    clock.setReal();
}

void TestInputTools::backgroundReportsAreDropped()
{
    bringToFront(false);
    m_tools->startMouseTest();
    QTRY_VERIFY_WITH_TIMEOUT(test("background").toBool(), kWait);
    desktop().addRawMouseStream(kMouseA, 1000, 300);
    QTest::qWait(600);
    QCOMPARE(test("samples").toInt(), 0);
    // Back in front: the first batch is still dropped, later ones count.
    bringToFront(true);
    QTRY_COMPARE_WITH_TIMEOUT(test("background").toBool(), false, kWait);
    desktop().addRawMouseStream(kMouseA, 1000, 400);
    QTRY_VERIFY_WITH_TIMEOUT(test("samples").toInt() > 0, kWait);
    QVERIFY(test("samples").toInt() <= 400);
}

void TestInputTools::virtualMovementIsCountedNotTimed()
{
    m_tools->startMouseTest();
    desktop().addRawMouseStream(0, 500, 100); // no device: remote desktop
    desktop().addRawMouseStream(kMouseA, 500, 100, 1, 0, platform::RawMouseMoveAbsolute); // a tablet
    desktop().sendRawMouse({kMouseA, 0, 0, 0}); // a button alone is no movement
    QTRY_COMPARE_WITH_TIMEOUT(test("virtualReports").toULongLong(), 200ULL, kWait);
    QCOMPARE(test("samples").toInt(), 0);
}

void TestInputTools::stopsWhenIdle()
{
    platform::sim::SimClock &clock = m_machine->sim().simClock();
    clock.setManual(1700000000000, 5000000);
    m_tools->startMouseTest();
    // Two reports at the same moment of the held clock, recorded at once.
    desktop().sendRawMouse({kMouseA, 0, 3, 1});
    desktop().sendRawMouse({kMouseA, 0, 3, 1});
    QTRY_COMPARE_WITH_TIMEOUT(test("samples").toInt(), 2, kWait);
    clock.advance(29000);
    QTest::qWait(600);
    QVERIFY(m_tools->mouseTestRunning());
    clock.advance(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tools->mouseTestRunning(), kWait);
    QCOMPARE(test("stopReason").toString(), QStringLiteral("idle"));
    clock.setReal();
}

void TestInputTools::startAndStopTwice()
{
    QSignalSpy changed(m_tools.get(), &InputTools::mouseTestChanged);
    m_tools->startMouseTest();
    m_tools->startMouseTest();
    QCOMPARE(changed.count(), 1);
    m_tools->stopMouseTest();
    m_tools->startMouseTest();
    QVERIFY(m_tools->mouseTestRunning());
    QCOMPARE(test("samples").toInt(), 0);
}

void TestInputTools::failedStarts_data()
{
    QTest::addColumn<QString>("facility");
    QTest::addColumn<QString>("op");
    QTest::newRow("the system refuses the thread") << "process" << "startThread";
    QTest::newRow("no message window") << "desktop" << "createWindow";
    QTest::newRow("raw input refused") << "desktop" << "registerRawInput";
}

void TestInputTools::failedStarts()
{
    QFETCH(QString, facility);
    QFETCH(QString, op);
    m_machine->sim().faults().add({facility, op, QString(), 5, 0, 0, {}, {}, 1});
    QSignalSpy changed(m_tools.get(), &InputTools::mouseTestChanged);
    m_tools->startMouseTest();
    QVERIFY(!m_tools->mouseTestRunning());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(test("running").toBool(), false);
    QCOMPARE(test("stopReason").toString(), QStringLiteral("failed"));
    QVERIFY(desktop().messageWindowClasses().isEmpty());
    m_tools->startMouseTest();
    QVERIFY(m_tools->mouseTestRunning());
    QCOMPARE(test("stopReason").toString(), QString());
}

void TestInputTools::reactionResults()
{
    QSignalSpy changed(m_tools.get(), &InputTools::reactionChanged);
    m_tools->saveReactionResult(250.04, 200.06);
    m_tools->saveReactionResult(240, 210);
    QCOMPARE(m_tools->reactionBestMs(), 200.1);
    QCOMPARE(m_tools->reactionLastAverageMs(), 240.0);
    m_tools->saveReactionResult(0, 200);
    m_tools->saveReactionResult(250, 60000.1);
    m_tools->saveReactionResult(std::nan(""), 100);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(InputTools().reactionBestMs(), 200.1);

    m_tools->resetReactionResults();
    QCOMPARE(changed.count(), 3);
    QCOMPARE(m_tools->reactionBestMs(), -1.0);
    QCOMPARE(m_tools->reactionLastAverageMs(), -1.0);
    const SettingsFile settings(settingsStorePath());
    QVERIFY(!settings.contains(QStringLiteral("playerTools/reactionBestMs")));
    QVERIFY(!settings.contains(QStringLiteral("playerTools/reactionLastAverageMs")));
}

void TestInputTools::storedReactionValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("read");
    QTest::newRow("a result") << QVariant(187.3) << 187.3;
    QTest::newRow("text") << QVariant(QStringLiteral("fast")) << -1.0;
    QTest::newRow("zero") << QVariant(0) << -1.0;
    QTest::newRow("above a minute") << QVariant(60000.5) << -1.0;
}

void TestInputTools::storedReactionValues()
{
    QFETCH(QVariant, stored);
    SettingsFile(settingsStorePath()).setValue(QStringLiteral("playerTools/reactionBestMs"), stored);
    QTEST(InputTools().reactionBestMs(), "read");
}

QTEST_GUILESS_MAIN(TestInputTools)
#include "tst_inputtools.moc"
