#include "platform/DiskCleanupHandlers.h"
#include "platform/Machine.h"
#include "platform/Volumes.h"
#include "tests/support/TestMachine.h"

#include <QJsonArray>
#include <QTest>

using namespace platform;

// The simulated machine's Disk Cleanup handlers as the program's threads meet them: the COM
// answers, the scripted steps, the callback's abort, the freed space, and the record of a class
// created twice at once, which the service's tests rely on.
class TestSimDiskCleanup : public QObject
{
    Q_OBJECT

private slots:
    void comAnswers();
    void stepsAndProgress();
    void purgeFreesSpace();
    void secondInstanceIsRecorded();
};

namespace {

const QString kClass = QStringLiteral("{8E2B3C4D-1A2B-4C3D-9E8F-0A1B2C3D4E5F}");

// Answers every report, aborting from the given report on (0: never).
class Callback final : public VolumeCacheCallback
{
public:
    explicit Callback(int abortAt = 0)
        : m_abortAt(abortAt)
    {
    }
    HResult scanProgress(quint64 spaceUsed, quint32) override
    {
        reports.append(spaceUsed);
        return answer();
    }
    HResult purgeProgress(quint64 spaceFreed, quint64 spaceToFree, quint32) override
    {
        reports.append(spaceFreed);
        toFree = spaceToFree;
        return answer();
    }
    QList<quint64> reports;
    quint64 toFree = 0;

private:
    HResult answer() { return m_abortAt > 0 && reports.size() >= m_abortAt ? hresult::Abort : hresult::Ok; }
    int m_abortAt;
};

qint64 freeBytes()
{
    qint64 total = 0;
    qint64 free = 0;
    volumes().diskSpace(QStringLiteral("C:\\"), &total, &free);
    return free;
}

} // namespace

void TestSimDiskCleanup::comAnswers()
{
    TestMachine machine;
    DiskCleanupHandlers &com = diskCleanupHandlers();
    QCOMPARE(com.initializeThread(), hresult::Ok);
    QCOMPARE(com.initializeThread(), hresult::False);
    com.uninitializeThread();
    com.uninitializeThread();
    sim::Fault fault;
    fault.facility = QStringLiteral("com");
    fault.op = QStringLiteral("CoInitializeEx");
    fault.error = hresult::ChangedMode;
    fault.times = 1;
    machine.sim().faults().add(fault);
    QCOMPARE(com.initializeThread(), hresult::ChangedMode);

    std::unique_ptr<VolumeCacheHandler> handler;
    QCOMPARE(com.createHandler(QStringLiteral("Old ChkDsk Files"), &handler), hresult::InvalidClassString);
    QCOMPARE(com.createHandler(kClass.mid(1, 36), &handler), hresult::InvalidClassString);
    QCOMPARE(com.createHandler(kClass, &handler), hresult::ClassNotRegistered);
    QVERIFY(!handler);
    machine.sim().simDiskCleanup().setHandler(kClass, {{"bytes", 10}});
    // Class ids are compared without regard to letter case.
    QCOMPARE(com.createHandler(kClass.toLower(), &handler), hresult::Ok);
    QVERIFY(handler && handler->hasInitializeEx());
}

void TestSimDiskCleanup::stepsAndProgress()
{
    TestMachine machine;
    machine.setElevated(false);
    machine.sim().simDiskCleanup().setHandler(
        kClass, {{"bytes", 1000},
                 {"needsAdmin", true},
                 {"interface2", false},
                 {"getSpaceUsed", QJsonArray{QJsonObject{{"steps", 4}}, QJsonObject{{"steps", 1000}, {"delayMs", 60000}},
                                             QJsonObject{{"result", "E_FAIL"}}}}});
    std::unique_ptr<VolumeCacheHandler> handler;
    QCOMPARE(diskCleanupHandlers().createHandler(kClass, &handler), hresult::Ok);
    QVERIFY(!handler->hasInitializeEx());
    // A handler that needs an administrator does not look for one who is not.
    QCOMPARE(handler->initialize(QStringLiteral("C:\\"), 0), hresult::False);

    Callback all;
    quint64 size = 0;
    QCOMPARE(handler->getSpaceUsed(&size, &all), hresult::Ok);
    QCOMPARE(size, quint64(1000));
    QCOMPARE(all.reports, (QList<quint64>{250, 500, 750, 1000}));
    // The long step ends at the callback's first abort, without a size.
    Callback aborting(2);
    size = 7;
    QCOMPARE(handler->getSpaceUsed(&size, &aborting), hresult::Abort);
    QCOMPARE(size, quint64(7));
    QCOMPARE(aborting.reports.size(), 2);
    // The last step of the list holds for every later call.
    QCOMPARE(handler->getSpaceUsed(&size, &all), hresult::Fail);
    QCOMPARE(handler->getSpaceUsed(&size, &all), hresult::Fail);
    handler.reset();
    QCOMPARE(machine.sim().simDiskCleanup().calls(kClass),
             (QStringList{"Initialize", "GetSpaceUsed", "GetSpaceUsed", "GetSpaceUsed", "GetSpaceUsed", "Release"}));
}

void TestSimDiskCleanup::purgeFreesSpace()
{
    TestMachine machine;
    machine.sim().simVolumes().setDiskSpace(QLatin1Char('C'), 10000000, 1000000);
    machine.sim().simDiskCleanup().setHandler(kClass, {{"bytes", 400000}, {"purge", QJsonObject{{"steps", 4}}}});
    std::unique_ptr<VolumeCacheHandler> handler;
    QCOMPARE(diskCleanupHandlers().createHandler(kClass, &handler), hresult::Ok);
    QCOMPARE(handler->initializeEx(QStringLiteral("Old ChkDsk Files"), QStringLiteral("C:\\"), kVolumeCacheUserConsent), hresult::Ok);
    // Stopped at its third report: what it had freed by its second is gone, the rest stays.
    Callback aborting(3);
    QCOMPARE(handler->purge(kVolumeCacheAllOnes, &aborting), hresult::Abort);
    QCOMPARE(aborting.toFree, quint64(400000));
    QCOMPARE(freeBytes(), qint64(1200000));
    QCOMPARE(machine.sim().simDiskCleanup().handler(kClass).value("bytes").toInteger(), 200000);
    Callback all;
    QCOMPARE(handler->purge(kVolumeCacheAllOnes, &all), hresult::Ok);
    QCOMPARE(freeBytes(), qint64(1400000));
    QCOMPARE(machine.sim().simDiskCleanup().handler(kClass).value("bytes").toInteger(), 0);

    // Free space never passes the volume's size.
    machine.sim().simDiskCleanup().setHandler(kClass, {{"bytes", "18446744073709551614"}});
    QCOMPARE(handler->purge(kVolumeCacheAllOnes, &all), hresult::Ok);
    QCOMPARE(freeBytes(), qint64(10000000));
}

void TestSimDiskCleanup::secondInstanceIsRecorded()
{
    TestMachine machine;
    machine.sim().simDiskCleanup().setHandler(kClass, {{"bytes", 10}});
    std::unique_ptr<VolumeCacheHandler> first;
    std::unique_ptr<VolumeCacheHandler> second;
    QCOMPARE(diskCleanupHandlers().createHandler(kClass, &first), hresult::Ok);
    first.reset();
    QCOMPARE(diskCleanupHandlers().createHandler(kClass, &first), hresult::Ok);
    QVERIFY(!machine.sim().simDiskCleanup().calls(kClass).contains(QStringLiteral("Overlap")));
    QCOMPARE(diskCleanupHandlers().createHandler(kClass, &second), hresult::Ok);
    QVERIFY(machine.sim().simDiskCleanup().calls(kClass).contains(QStringLiteral("Overlap")));
}

QTEST_GUILESS_MAIN(TestSimDiskCleanup)
#include "tst_simdiskcleanup.moc"
