#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/CleanScanQueue.h"
#include "features/cleaning/CleanSizeScan.h"
#include "features/cleaning/DeleteTree.h"
#include "features/cleaning/GpuDriverFingerprint.h"
#include "features/cleaning/RecycleBinMover.h"
#include "features/cleaning/ShaderResetSuggestion.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

constexpr qint64 kSeedBytes = 64 * 1024;
constexpr double kSeedMb = double(kSeedBytes) / 1048576.0;

void writeFile(const QString &path, qint64 size = kSeedBytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

// Locations that name a single file rather than a folder.
bool isFileLocation(const QString &path)
{
    static const QStringList names{QStringLiteral("IconCache.db"), QStringLiteral("ConsoleHost_history.txt"), QStringLiteral("History"),
                                   QStringLiteral("History-journal"), QStringLiteral("Cookies"), QStringLiteral("Cookies-journal"),
                                   QStringLiteral("cookies.sqlite"), QStringLiteral("cookies.sqlite-wal"), QStringLiteral("cookies.sqlite-shm"),
                                   QStringLiteral("sessionstore.jsonlz4"), QStringLiteral("MSIEXEC1.tmp"), QStringLiteral("driver-install.log")};
    return names.contains(QFileInfo(path).fileName());
}

} // namespace

class TestCleanSizeScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyLocationOnASeededMachine();
    void withoutElevation();
    void selectionSizes();
    void cancelledScan();
    void deniedRoots();
    void scanQueue();
    void fingerprint_data();
    void fingerprint();
    void shaderSuggestion();

private:
    // A file in every location of every item (one per folder), old enough for every age rule.
    QStringList seedEveryLocation();

    std::unique_ptr<TestMachine> m_machine;
};

void TestCleanSizeScan::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    // Files are created now; the machine's clock is 60 days on, so every age rule lets them go.
    m_machine->sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch() + qint64(60) * 86400000, 1000);
}

void TestCleanSizeScan::cleanup()
{
    m_machine.reset();
}

QStringList TestCleanSizeScan::seedEveryLocation()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString roaming = qEnvironmentVariable("APPDATA");
    for (const char *browser : {"/Google/Chrome/User Data/Default", "/Microsoft/Edge/User Data/Default", "/BraveSoftware/Brave-Browser/User Data/Default"})
        QDir().mkpath(local + QLatin1String(browser));
    QDir().mkpath(roaming + QStringLiteral("/Mozilla/Firefox/Profiles/x.default"));
    QDir().mkpath(local + QStringLiteral("/Mozilla/Firefox/Profiles/x.default"));
    QDir().mkpath(local + QStringLiteral("/EpicGamesLauncher/Saved/webcache_1"));
    QDir().mkpath(QDir::tempPath() + QStringLiteral("/SetupFiles"));
    writeFile(QDir::tempPath() + QStringLiteral("/MSIEXEC1.tmp"));
    writeFile(QDir::tempPath() + QStringLiteral("/driver-install.log"));

    QStringList seeded;
    for (const QString &item : cleanCatalogueTable().keys()) {
        for (const CleanLocation &location : cleanLocationsFor(item)) {
            QString file = location.path;
            if (!isFileLocation(location.path)) {
                QString name = location.patterns.isEmpty() ? QStringLiteral("*.bin") : location.patterns.first();
                name.replace(QLatin1Char('*'), QStringLiteral("seed"));
                file += QLatin1Char('/') + name;
            }
            if (!QFileInfo::exists(file))
                writeFile(file);
            if (!seeded.contains(file))
                seeded << file;
        }
    }
    return seeded;
}

void TestCleanSizeScan::everyLocationOnASeededMachine()
{
    const QStringList seeded = seedEveryLocation();
    QVERIFY(seeded.size() > 100);
    const QString binned = m_machine->root() + QStringLiteral("/C/Users/Player/Documents/old.txt");
    writeFile(binned, 3 * 1048576);
    QVERIFY(sendToRecycleBin(binned));
    writeFile(qEnvironmentVariable("USERPROFILE") + QStringLiteral("/Downloads/old.zip"), 2 * 1048576);

    const CleanScanResult scan = scanCleanSizes(true, nullptr);
    QVERIFY(!scan.cancelled);
    QCOMPARE(scan.gpuDriver, QStringLiteral("10de:32.0.15.6094"));
    for (auto item = cleanCatalogueTable().cbegin(); item != cleanCatalogueTable().cend(); ++item) {
        const QString &name = item.key();
        QVERIFY2(scan.sizes.contains(name), qPrintable(name));
        const double mb = scan.sizes.value(name).toDouble();
        if (item->action == QLatin1String("runHistory") || item->action == QLatin1String("dns") )
            QCOMPARE(mb, 0.0);
        else
            QVERIFY2(mb >= kSeedMb, qPrintable(name));
    }
    QCOMPARE(scan.sizes.value(QStringLiteral("Kosz")).toDouble(), 3.0);
    QCOMPARE(scan.sizes.value(QStringLiteral("Folder Pobrane")).toDouble(), 2.0);
    QCOMPARE(scan.sizes.value(QStringLiteral("Pamięć miniatur")).toDouble(), kSeedMb);
    // The Temp folder holds the seeds of three items; "Pliki tymczasowe" takes them all.
    QVERIFY(scan.sizes.value(QStringLiteral("Pliki tymczasowe")).toDouble() >= 4 * kSeedMb);

    // Every location cleaned with the same rules leaves none of the seeds.
    DeleteTreeOptions options;
    options.now = platform::clock().currentDateTimeUtc();
    for (const QString &item : cleanCatalogueTable().keys()) {
        for (const CleanLocation &location : cleanLocationsFor(item)) {
            options.patterns = location.patterns;
            options.minAgeDays = location.minAgeDays;
            options.recursive = location.recursive;
            const DeleteTreeResult result = deleteTree({location.path}, options, true);
            QVERIFY2(result.failed == 0, qPrintable(location.path));
        }
    }
    for (const QString &file : seeded)
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
}

void TestCleanSizeScan::withoutElevation()
{
    seedEveryLocation();
    const CleanScanResult scan = scanCleanSizes(false, nullptr);
    // Every location needs elevation: no size, no locations.
    QVERIFY(!scan.sizes.contains(QStringLiteral("Windows Update")));
    QVERIFY(scan.itemLocations.value(QStringLiteral("Windows Update")).isEmpty());
    QVERIFY(!scan.sizes.contains(QStringLiteral("Cache Delivery Optimization")));
    // One location of two needs it: only the other is measured (two log files in Temp).
    QCOMPARE(scan.itemLocations.value(QStringLiteral("Pliki dziennika")).size(), 1);
    QCOMPARE(scan.sizes.value(QStringLiteral("Pliki dziennika")).toDouble(), 2 * kSeedMb);
    QCOMPARE(scanCleanSizes(true, nullptr).itemLocations.value(QStringLiteral("Pliki dziennika")).size(), 2);
}

void TestCleanSizeScan::selectionSizes()
{
    seedEveryLocation();
    const QString binned = m_machine->root() + QStringLiteral("/C/Users/Player/Documents/old.txt");
    writeFile(binned, 3 * 1048576);
    QVERIFY(sendToRecycleBin(binned));
    writeFile(qEnvironmentVariable("USERPROFILE") + QStringLiteral("/Downloads/old.zip"), 2 * 1048576);

    QCOMPARE(cleanSelectionMb({QStringLiteral("Kosz")}, {}, {}), 0.0); // before the first scan
    const CleanScanResult scan = scanCleanSizes(true, nullptr);
    const auto mb = [&](const QStringList &names) { return cleanSelectionMb(names, scan.itemLocations, scan.locationSizes); };
    const auto trashMb = [&](const QStringList &names) { return cleanSelectionTrashMb(names, scan.itemLocations, scan.locationSizes); };
    QCOMPARE(mb({QStringLiteral("Folder Pobrane")}), 0.0);
    QCOMPARE(trashMb({QStringLiteral("Folder Pobrane")}), 2.0);
    QCOMPARE(mb({QStringLiteral("Kosz")}), 3.0);
    QCOMPARE(trashMb({QStringLiteral("Kosz")}), 0.0);
    const double browsers = scan.sizes.value(QStringLiteral("Cache przeglądarek")).toDouble();
    QVERIFY(scan.sizes.value(QStringLiteral("Cache Chrome")).toDouble() > 0);
    QCOMPARE(mb({QStringLiteral("Cache przeglądarek"), QStringLiteral("Cache Chrome")}), browsers);
    QCOMPARE(mb({QStringLiteral("Kosz"), QStringLiteral("Kosz")}), 3.0);
    QCOMPARE(mb({QStringLiteral("Cache DNS"), QStringLiteral("Historia URL uruchomień"), QStringLiteral("unknown")}), 0.0);
}

void TestCleanSizeScan::cancelledScan()
{
    std::atomic<bool> cancel{true};
    const CleanScanResult scan = scanCleanSizes(true, &cancel);
    QVERIFY(scan.cancelled);
    QVERIFY(scan.gpuDriver.isEmpty());
}

void TestCleanSizeScan::deniedRoots()
{
    const QString wer = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Microsoft/Windows/WER");
    writeFile(wer + QStringLiteral("/report.wer"));
    platform::sim::Fault fault;
    fault.facility = QStringLiteral("file");
    fault.op = QStringLiteral("open");
    fault.target = wer;
    fault.error = 5;
    m_machine->sim().faults().add(fault);
    const CleanScanResult scan = scanCleanSizes(false, nullptr);
    // The only location it may measure was refused: no size, but the location is kept.
    QVERIFY(!scan.sizes.contains(QStringLiteral("Raporty błędów")));
    QCOMPARE(scan.itemLocations.value(QStringLiteral("Raporty błędów")).size(), 1);
}

void TestCleanSizeScan::scanQueue()
{
    using Request = CleanScanQueue::Request;
    using Finish = CleanScanQueue::Finish;
    CleanScanQueue queue;
    QCOMPARE(queue.request(), Request::Started);
    QVERIFY(queue.scanning());
    QVERIFY(queue.start());
    // A second start while the scan runs changes nothing.
    QVERIFY(!queue.start());
    QVERIFY(!queue.rescanWanted());
    // Three requests: exactly one more scan.
    QCOMPARE(queue.request(), Request::Queued);
    QCOMPARE(queue.request(), Request::Queued);
    QCOMPARE(queue.request(), Request::Queued);
    QCOMPARE(queue.finished(false), Finish::StartAgain);
    QVERIFY(queue.scanning());
    QVERIFY(queue.start());
    QCOMPARE(queue.finished(false), Finish::Ended);
    QVERIFY(!queue.scanning());

    // Shutting down drops the pending scan.
    QCOMPARE(queue.request(), Request::Started);
    QVERIFY(queue.start());
    QCOMPARE(queue.request(), Request::Queued);
    QCOMPARE(queue.finished(true), Finish::Ended);
    QVERIFY(!queue.scanning());
    QVERIFY(!queue.rescanWanted());
}

void TestCleanSizeScan::fingerprint_data()
{
    QTest::addColumn<QJsonArray>("adapters");
    QTest::addColumn<QString>("expected");
    const auto adapter = [](int vendor, const char *version, bool software = false) {
        QJsonObject o{{QStringLiteral("vendorId"), vendor}, {QStringLiteral("software"), software}};
        if (version)
            o.insert(QStringLiteral("driverVersion"), QLatin1String(version));
        return o;
    };
    QTest::newRow("two cards, sorted") << QJsonArray{adapter(0x10de, "32.0.15.6094"), adapter(0x1002, "31.0.24033.1003")}
                                       << QStringLiteral("1002:31.0.24033.1003;10de:32.0.15.6094");
    QTest::newRow("small vendor id padded") << QJsonArray{adapter(0x8f, "1.2.3.4")} << QStringLiteral("008f:1.2.3.4");
    QTest::newRow("same vendor and driver once") << QJsonArray{adapter(0x10de, "32.0.15.6094"), adapter(0x10de, "32.0.15.6094")}
                                                 << QStringLiteral("10de:32.0.15.6094");
    QTest::newRow("software and silent adapters left out")
        << QJsonArray{adapter(0x1414, "10.0.1.2", true), adapter(0x8086, nullptr), adapter(0x10de, "32.0.15.6094")}
        << QStringLiteral("10de:32.0.15.6094");
    QTest::newRow("no adapter") << QJsonArray{} << QString();
}

void TestCleanSizeScan::fingerprint()
{
    QFETCH(QJsonArray, adapters);
    QFETCH(QString, expected);
    QList<platform::sim::SimGraphics::Adapter> list;
    for (const QJsonValue &value : adapters) {
        const QJsonObject o = value.toObject();
        platform::sim::SimGraphics::Adapter adapter;
        adapter.desc.vendorId = quint32(o.value(QStringLiteral("vendorId")).toInt());
        adapter.desc.software = o.value(QStringLiteral("software")).toBool();
        adapter.driverVersion = o.value(QStringLiteral("driverVersion")).toString();
        list.append(adapter);
    }
    m_machine->sim().simGraphics().setAdapters(list);
    QCOMPARE(gpuDriverFingerprint(), expected);
}

void TestCleanSizeScan::shaderSuggestion()
{
    // First completed scan: the driver found is taken as seen, nothing suggested.
    ShaderResetSuggestion s;
    QVERIFY(!s.scanCompleted(QStringLiteral("10de:1.0.0.1")));
    QVERIFY(!s.suggested());
    QVERIFY(s.takeSeenChanged());
    QCOMPARE(s.seen(), QStringLiteral("10de:1.0.0.1"));
    // An empty fingerprint changes nothing.
    QVERIFY(!s.scanCompleted(QString()));
    // A new driver: suggested once, the same again emits nothing.
    QVERIFY(s.scanCompleted(QStringLiteral("10de:2.0.0.1")));
    QVERIFY(s.suggested());
    QVERIFY(!s.scanCompleted(QStringLiteral("10de:2.0.0.1")));
    QVERIFY(!s.takeSeenChanged());
    // Dismissed: the new driver is seen, the next scan with it suggests nothing.
    QVERIFY(s.dismiss());
    QVERIFY(s.takeSeenChanged());
    QCOMPARE(s.seen(), QStringLiteral("10de:2.0.0.1"));
    QVERIFY(!s.scanCompleted(QStringLiteral("10de:2.0.0.1")));
    // Back to the seen driver clears a suggestion.
    ShaderResetSuggestion restarted(QStringLiteral("10de:2.0.0.1"));
    QVERIFY(restarted.scanCompleted(QStringLiteral("10de:3.0.0.1")));
    QVERIFY(restarted.scanCompleted(QStringLiteral("10de:2.0.0.1")));
    QVERIFY(!restarted.suggested());
    // Dismissed before any fingerprint was kept: only the flag goes.
    ShaderResetSuggestion fresh(QStringLiteral("10de:2.0.0.1"));
    QVERIFY(!fresh.dismiss());
    QVERIFY(!fresh.takeSeenChanged());
}

QTEST_GUILESS_MAIN(TestCleanSizeScan)
#include "tst_cleansizescan.moc"
