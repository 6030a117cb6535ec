#include "features/leftovers/LeftoverRequests.h"
#include "features/leftovers/RecycleBinRoom.h"
#include "platform/Registry.h"
#include "tests/support/TestMachine.h"

#include <QTest>

#include <limits>

using SteamLeftovers::Entry;

// The service's decisions on a clean request, its small helpers, and the Recycle Bin's room.
class TestLeftoverRequests : public QObject
{
    Q_OBJECT

private slots:
    void cleanRequests_data();
    void cleanRequests();
    void selection();
    void progressTolerance();
    void explorerAndStore();
    void recycleBinRoom_data();
    void recycleBinRoom();
    void recycleBinRoomOfAFullVolume_data();
    void recycleBinRoomOfAFullVolume();
    void recycleBinSettingsFromRegistry();
};

void TestLeftoverRequests::cleanRequests_data()
{
    QTest::addColumn<bool>("worker");
    QTest::addColumn<bool>("otherWork");
    QTest::addColumn<bool>("game");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("steam");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("kept");

    QTest::newRow("accepted") << false << false << false << 2 << false << false << false << "" << false;
    QTest::newRow("scan running") << true << false << false << 2 << false << false << false << "busy" << true;
    QTest::newRow("other work") << false << true << true << 2 << false << false << true << "busy" << true;
    QTest::newRow("game before Steam") << false << false << true << 2 << false << false << true << "gameRunning" << true;
    QTest::newRow("nothing selected") << false << false << false << 0 << false << false << true << "nothing" << false;
    QTest::newRow("folder unconfirmed") << false << false << false << 1 << true << false << true << "confirmFolders"
                                        << false;
    QTest::newRow("folder confirmed, Steam running") << false << false << false << 1 << true << true << true
                                                     << "steamRunning" << true;
    QTest::newRow("folder confirmed") << false << false << false << 1 << true << true << false << "" << false;
}

void TestLeftoverRequests::cleanRequests()
{
    QFETCH(bool, worker);
    QFETCH(bool, otherWork);
    QFETCH(bool, game);
    QFETCH(int, selected);
    QFETCH(bool, folder);
    QFETCH(bool, confirmed);
    QFETCH(bool, steam);
    QFETCH(QString, code);
    QFETCH(bool, kept);

    const QString answer = judgeCleanRequest({worker, otherWork, game, selected, folder, confirmed, steam});
    QCOMPARE(answer, code);
    const QVariantMap result = cleanRefusalResult(answer);
    QCOMPARE(!result.isEmpty(), kept);
    if (kept)
        QCOMPARE(result, (QVariantMap{{"state", "refused"}, {"code", code}}));
}

void TestLeftoverRequests::selection()
{
    Entry a;
    a.path = QStringLiteral("C:/S/steamapps/shadercache/1");
    Entry b;
    b.path = QStringLiteral("C:/S/steamapps/shadercache/2");
    const QList<Entry> chosen = selectCleanEntries({a, b}, {b.path, a.path, b.path, "c:/s/steamapps/shadercache/1", "x"});
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen[0].path, a.path);
    QVERIFY(selectCleanEntries({a, b}, {}).isEmpty());
    QCOMPARE(steamProcessNames(), (QStringList{"steam.exe", "steamwebhelper.exe"}));
}

void TestLeftoverRequests::progressTolerance()
{
    QVERIFY(progressUnchanged(0.0, 0.0));
    QVERIFY(progressUnchanged(0.5, 0.5 + 1e-13));
    QVERIFY(!progressUnchanged(0.5, 0.5 + 1e-10));
    QVERIFY(!progressUnchanged(0.0, 0.25));
}

void TestLeftoverRequests::explorerAndStore()
{
    Entry folder;
    folder.path = QStringLiteral("D:/Games/steamapps/common/Old Game");
    QCOMPARE(explorerArguments(folder), QStringLiteral("\"D:\\Games\\steamapps\\common\\Old Game\""));
    Entry file;
    file.path = QStringLiteral("D:/Games/steamapps/workshop/appworkshop_440.acf");
    file.isFile = true;
    QCOMPARE(explorerArguments(file), QStringLiteral("/select,\"D:\\Games\\steamapps\\workshop\\appworkshop_440.acf\""));
    Entry quoted;
    quoted.path = QStringLiteral("D:/a\" /e,\"C:/Windows/steamapps/common/x");
    QVERIFY(explorerArguments(quoted).isEmpty());

    QVERIFY(!storePageUrl(0).isValid());
    QVERIFY(!storePageUrl(-5).isValid());
    QCOMPARE(storePageUrl(440).path(), QStringLiteral("/app/440"));
    QCOMPARE(storePageUrl(440).scheme(), QStringLiteral("https"));
}

void TestLeftoverRequests::recycleBinRoom_data()
{
    QTest::addColumn<qint64>("userPolicy");
    QTest::addColumn<qint64>("machinePolicy");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<qint64>("nuke");
    QTest::addColumn<qint64>("maxCapacity"); // -2: missing
    QTest::addColumn<qint64>("total");       // -1: the drive did not answer
    QTest::addColumn<quint64>("inBin");
    QTest::addColumn<bool>("available");
    QTest::addColumn<qint64>("room");

    const qint64 missing = -2;
    const qint64 terabyte = 1000000000000LL;
    const QString g = QStringLiteral("{guid}");
    QTest::newRow("5 % of the volume") << 0LL << 0LL << true << g << 0LL << missing << terabyte << quint64(0) << true
                                       << 49999249408LL;
    QTest::newRow("less what is in the bin") << 0LL << 0LL << true << g << 0LL << missing << terabyte
                                             << quint64(249408) << true << 49999000000LL;
    QTest::newRow("capacity of 0 falls back") << 0LL << 0LL << true << g << 0LL << 0LL << terabyte << quint64(0)
                                              << true << 49999249408LL;
    QTest::newRow("negative capacity falls back") << 0LL << 0LL << true << g << 0LL << -7LL << terabyte << quint64(0)
                                                  << true << 49999249408LL;
    QTest::newRow("capacity in MB") << 0LL << 0LL << true << g << 0LL << 100LL << terabyte << quint64(1) << true
                                    << 104857599LL;
    QTest::newRow("no GUID, capacity ignored") << 0LL << 0LL << true << "" << 1LL << 100LL << terabyte << quint64(0)
                                               << true << 49999249408LL;
    QTest::newRow("huge capacity clamped") << 0LL << 0LL << true << g << 0LL << std::numeric_limits<qint64>::max()
                                           << terabyte << quint64(0) << true
                                           << std::numeric_limits<qint64>::max() / 1048576 * 1048576;
    QTest::newRow("bin fuller than its size") << 0LL << 0LL << true << g << 0LL << 1LL << terabyte
                                              << quint64(5000000) << true << 0LL;
    QTest::newRow("bin bytes beyond the signed range") << 0LL << 0LL << true << g << 0LL << 1LL << terabyte
                                                       << std::numeric_limits<quint64>::max() << true << 0LL;
    QTest::newRow("size unknown") << 0LL << 0LL << true << g << 0LL << missing << -1LL << quint64(0) << true << -1LL;
    QTest::newRow("user policy") << 1LL << 0LL << true << g << 0LL << missing << terabyte << quint64(0) << false << -1LL;
    QTest::newRow("machine policy") << 0LL << 1LL << true << g << 0LL << missing << terabyte << quint64(0) << false
                                    << -1LL;
    QTest::newRow("policy of 2 is no policy") << 2LL << 2LL << true << g << 0LL << missing << terabyte << quint64(0)
                                              << true << 49999249408LL;
    QTest::newRow("removable or network drive") << 0LL << 0LL << false << g << 0LL << missing << terabyte
                                                << quint64(0) << false << -1LL;
    QTest::newRow("nuke on delete") << 0LL << 0LL << true << g << 1LL << missing << terabyte << quint64(0) << false
                                    << -1LL;
}

void TestLeftoverRequests::recycleBinRoom()
{
    QFETCH(qint64, userPolicy);
    QFETCH(qint64, machinePolicy);
    QFETCH(bool, fixed);
    QFETCH(QString, guid);
    QFETCH(qint64, nuke);
    QFETCH(qint64, maxCapacity);
    QFETCH(qint64, total);
    QFETCH(quint64, inBin);
    QFETCH(bool, available);
    QFETCH(qint64, room);

    RecycleBinFacts facts;
    facts.userNoRecycleFiles = userPolicy;
    facts.machineNoRecycleFiles = machinePolicy;
    facts.fixedVolume = fixed;
    facts.volumeGuid = guid;
    facts.nukeOnDelete = nuke;
    if (maxCapacity != -2)
        facts.maxCapacityMb = maxCapacity;
    if (total >= 0)
        facts.volumeTotalBytes = quint64(total);
    facts.bytesInBin = inBin;
    const RecycleBinRoom policy = computeRecycleBinRoom(facts);
    QCOMPARE(policy.available, available);
    QCOMPARE(policy.roomBytes, room);

    if (!available) {
        QCOMPARE(recycleRefusal(policy, 0), SteamLeftovers::Recycle::NoRecycleBin);
    } else if (room >= 0) {
        QVERIFY(!recycleRefusal(policy, room));
        QCOMPARE(recycleRefusal(policy, room + 1), SteamLeftovers::Recycle::TooBigForBin);
    } else {
        QVERIFY(!recycleRefusal(policy, std::numeric_limits<qint64>::max()));
    }
}

void TestLeftoverRequests::recycleBinRoomOfAFullVolume_data()
{
    QTest::addColumn<qint64>("free"); // -1: the drive did not say
    QTest::addColumn<bool>("full");
    QTest::newRow("free bytes unknown") << -1LL << false;
    QTest::newRow("nothing free") << 0LL << true;
    QTest::newRow("a byte short of a record") << kRecycleRecordRoomBytes - 1 << true;
    QTest::newRow("room for a record") << kRecycleRecordRoomBytes << false;
}

// A volume without room for the bin's record of an item is full, whatever the bin's own size,
// which stays as its rule gives it.
void TestLeftoverRequests::recycleBinRoomOfAFullVolume()
{
    QFETCH(qint64, free);
    QFETCH(bool, full);
    RecycleBinFacts facts;
    facts.fixedVolume = true;
    facts.volumeTotalBytes = 1000000000000ULL;
    if (free >= 0)
        facts.volumeFreeBytes = quint64(free);
    const RecycleBinRoom room = computeRecycleBinRoom(facts);
    QCOMPARE(room.volumeFull, full);
    QVERIFY(room.available);
    QCOMPARE(room.roomBytes, 49999249408LL);
    // A folder the bin's size refuses stays for the full disk on such a volume, and one it takes
    // is tried.
    QCOMPARE(recycleRefusal(room, room.roomBytes + 1), full ? SteamLeftovers::Recycle::DiskFull : SteamLeftovers::Recycle::TooBigForBin);
    QVERIFY(!recycleRefusal(room, room.roomBytes));
}

void TestLeftoverRequests::recycleBinSettingsFromRegistry()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    auto &registry = machine.sim().registry();
    machine.setElevated(true); // writes below HKEY_LOCAL_MACHINE
    using platform::RegHive;
    using platform::RegValue;
    const QString policies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    const QString volume =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\{1234-abcd}");
    registry.createKey(RegHive::LocalMachine, policies, platform::RegAccess::AllAccess);
    registry.setValue(RegHive::LocalMachine, policies, "NoRecycleFiles", RegValue::fromDword(1));
    registry.createKey(RegHive::CurrentUser, volume, platform::RegAccess::AllAccess);
    registry.setValue(RegHive::CurrentUser, volume, "MaxCapacity", RegValue::fromQword(0xFFFFFFFFFFFFFFFFULL));
    registry.setValue(RegHive::CurrentUser, volume, "NukeOnDelete", RegValue::fromString("0"));

    RecycleBinFacts facts;
    facts.volumeGuid = volumeGuidOf(QStringLiteral("\\\\?\\Volume{1234-abcd}\\"));
    QCOMPARE(facts.volumeGuid, QStringLiteral("{1234-abcd}"));
    readRecycleBinSettings(facts);
    QCOMPARE(facts.machineNoRecycleFiles, 1);
    QCOMPARE(facts.userNoRecycleFiles, 0);
    QCOMPARE(facts.nukeOnDelete, 0);
    QCOMPARE(facts.maxCapacityMb.value_or(0), -1); // a QWORD of all ones reads as -1: no usable size
    QVERIFY(volumeGuidOf(QStringLiteral("\\\\?\\Volume}x{\\")).isEmpty());
    QVERIFY(volumeGuidOf(QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestLeftoverRequests)
#include "tst_leftoverrequests.moc"
