#include "platform/sim/HostHardware.h"

#include <QTest>

#include <sys/sysinfo.h>
#include <unistd.h>

using platform::sim::HostHardware;

// The host's memory and processor as a new simulated machine takes them: the reader over /proc
// texts of several shapes, and over this computer's own /proc against what the kernel tells
// through other calls.
class TestHostHardware : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void readsThisComputer();
};

void TestHostHardware::parses_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<quint64>("memory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("logical");
    QTest::addColumn<int>("mhz");

    const QByteArray meminfo = "MemTotal:       32768000 kB\nMemFree:         1000 kB\nMemAvailable:   20000000 kB\n";
    QByteArray twoSockets;
    for (int socket = 0; socket < 2; ++socket) {
        for (int core = 0; core < 2; ++core) {
            for (int thread = 0; thread < 2; ++thread) {
                twoSockets += "processor\t: " + QByteArray::number(socket * 4 + core * 2 + thread)
                    + "\nmodel name\t: Intel(R) Xeon(R)   Gold 6130 CPU @ 2.10GHz\ncpu MHz\t\t: "
                    + (socket == 1 && core == 1 ? "3700.250" : "2100.000") + "\nphysical id\t: " + QByteArray::number(socket)
                    + "\ncore id\t\t: " + QByteArray::number(core) + "\ncpu cores\t: 2\n\n";
            }
        }
    }
    QTest::newRow("two packages, two threads a core") << meminfo << twoSockets << quint64(32768000) * 1024
                                                      << "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz" << 4 << 8 << 3700;
    QTest::newRow("no core ids: cores per package")
        << meminfo << QByteArray("processor : 0\nmodel name : AMD Ryzen 5 5600X\ncpu cores : 6\ncpu MHz : 3700\n\nprocessor : 1\n")
        << quint64(32768000) * 1024 << "AMD Ryzen 5 5600X" << 6 << 2 << 3700;
    // An ARM host names no model and no clock: those stay the machine's own.
    QTest::newRow("no model name, no clock") << QByteArray("MemTotal: 4000 kB\n")
                                             << QByteArray("processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\nBogoMIPS\t: 48.00\n")
                                             << quint64(4000) * 1024 << "" << 0 << 2 << 0;
    QTest::newRow("nothing readable") << QByteArray() << QByteArray() << quint64(0) << "" << 0 << 0 << 0;
    QTest::newRow("a total in another unit or no number") << QByteArray("MemTotal: 12 MB\n") << QByteArray("processor: x\n") << quint64(0)
                                                          << "" << 0 << 1 << 0;
    QTest::newRow("a clock that is no number") << QByteArray("MemTotal: lots kB\n") << QByteArray("processor: 0\ncpu MHz: nan\n")
                                               << quint64(0) << "" << 0 << 1 << 0;
}

void TestHostHardware::parses()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(QByteArray, cpuinfo);
    const HostHardware host = platform::sim::parseHostHardware(meminfo, cpuinfo);
    QTEST(host.memoryBytes, "memory");
    QTEST(host.processorName, "name");
    QTEST(host.cores, "cores");
    QTEST(host.logicalProcessors, "logical");
    QTEST(host.maxClockMhz, "mhz");
}

void TestHostHardware::readsThisComputer()
{
    const HostHardware host = platform::sim::readHostHardware();
    struct sysinfo info {};
    QCOMPARE(::sysinfo(&info), 0);
    QCOMPARE(host.memoryBytes, quint64(info.totalram) * info.mem_unit);
    QCOMPARE(host.logicalProcessors, int(::sysconf(_SC_NPROCESSORS_ONLN)));
    QVERIFY(host.cores >= 1 && host.cores <= host.logicalProcessors);
}

QTEST_GUILESS_MAIN(TestHostHardware)
#include "tst_hosthardware.moc"
