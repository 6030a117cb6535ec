#include "features/booster/KillList.h"
#include "features/booster/RamBoost.h"

#include <QTest>

// The kill list's rules and editor rows, and the RAM boost's choice of what to trim, its
// accounting and its message.
class TestKillListRamBoost : public QObject
{
    Q_OBJECT

private slots:
    void loadingAndAdding();
    void rows();
    void exclusions();
    void workerTrimsOnlyBackgroundApps();
    void notice_data();
    void notice();
};

namespace {

const QSet<QString> kAllowed = {"chrome", "firefox", "msedge", "brave", "opera", "spotify", "onedrive", "dropbox", "ccxprocess"};
const QSet<QString> kEfficiency = {"onedrive", "dropbox", "ccxprocess"};

QStringList rowNames(const QVariantList &rows)
{
    QStringList names;
    for (const QVariant &row : rows)
        names.append(row.toMap().value("name").toString());
    return names;
}

constexpr quint64 MiB = 1048576;

} // namespace

void TestKillListRamBoost::loadingAndAdding()
{
    // Stored names outside the set (or in another case) go; repeats stay.
    QCOMPARE(loadedKillList({"chrome", "notepad", "Spotify", "chrome"}, kAllowed), (QStringList{"chrome", "chrome"}));
    QCOMPARE(killListWithAdded({}, QStringLiteral("  Chrome.EXE "), kAllowed), std::optional<QStringList>(QStringList{"chrome"}));
    QCOMPARE(killListWithAdded({"spotify"}, QStringLiteral("notepad"), kAllowed), std::nullopt);
    QCOMPARE(killListWithAdded({"chrome"}, QStringLiteral("chrome"), kAllowed), std::nullopt);
    QCOMPARE(killListWithAdded({"CHROME"}, QStringLiteral("chrome"), kAllowed), std::nullopt);
}

void TestKillListRamBoost::rows()
{
    const QList<KillListProcess> processes = {
        {"chrome", 100 * MiB}, {"chrome", 50 * MiB}, {"spotify", 300 * MiB}, {"notepad", 900 * MiB},
        {"dropbox", std::nullopt}, // running, but its memory cannot be read
    };
    const QVariantList rows = killListRows(processes, {"Chrome"}, kAllowed, kEfficiency);
    QCOMPARE(rowNames(rows), (QStringList{"spotify", "chrome", "dropbox", "brave", "ccxprocess", "firefox", "msedge", "onedrive", "opera"}));
    QCOMPARE(rows.at(1).toMap(), (QVariantMap{{"name", "chrome"}, {"inList", true}, {"running", true}, {"ramMb", 150.0}, {"efficiency", false}}));
    QCOMPARE(rows.at(2).toMap().value("ramMb").toDouble(), 0.0);
    QVERIFY(rows.at(2).toMap().value("running").toBool());
    QVERIFY(rows.at(2).toMap().value("efficiency").toBool());

    // Equal memory keeps the alphabetical order; a running app with little memory comes before a
    // stopped one.
    const QVariantList tied = killListRows({{"opera", 10 * MiB}, {"brave", 10 * MiB}}, {}, kAllowed, kEfficiency);
    QCOMPARE(rowNames(tied).mid(0, 2), (QStringList{"brave", "opera"}));
    QVERIFY(killListRowBefore({{"running", true}, {"ramMb", 50}}, {{"running", false}, {"ramMb", 900}}));
    QVERIFY(!killListRowBefore({}, {}));
    // No snapshot: nine stopped rows.
    QCOMPARE(killListRows({}, {}, kAllowed, kEfficiency).size(), 9);
}

void TestKillListRamBoost::exclusions()
{
    const QList<ProcessEntry> processes = {{10, "pacefire", 1}, {20, "game", 1}, {21, "game", 1}, {30, "discord", 1},
                                           {40, "cs2", 1}, {50, "fivem_b3095_gtaprocess", 1}, {60, "notepad", 1}};
    const RamBoostExclusions ex = ramBoostExclusions(processes, 10, 30, 20, {{"cs2", "Counter-Strike 2"}},
                                                     [](const QString &name) { return name.contains("_gtaprocess"); });
    QCOMPARE(ex.pids, (QSet<quint32>{10, 30, 20}));
    QCOMPARE(ex.names, (QSet<QString>{"dwm", "audiodg", "csrss", "winlogon", "fontdrvhost", "explorer", "game", "discord", "cs2",
                                      "fivem_b3095_gtaprocess"}));
    // Without a foreground window or a session, id 0 names nothing.
    const RamBoostExclusions none = ramBoostExclusions({{0, "idle", 0}, {60, "notepad", 1}}, 10, 0, 0, {}, {});
    QVERIFY(!none.names.contains("idle"));
}

void TestKillListRamBoost::workerTrimsOnlyBackgroundApps()
{
    RamBoostExclusions ex;
    ex.pids = {10, 30};
    ex.names = {"explorer", "game"};
    QList<RamBoostCandidate> snapshot = {
        {0, "idle", 0},     {4, "system", 0},          {10, "pacefire", 1}, {11, "Explorer", 1},
        {12, "explorer", 1}, {13, "game", 1},          {14, "svc", 0},      {15, "nosession", std::nullopt},
        {16, "denied", 1},  {17, "notepad", 1},        {18, "growing", 1},  {19, "unreadable", 1},
    };
    QList<quint32> opened;
    int memoryReads = 0;
    WorkingSetApi api;
    api.availablePhysicalBytes = [&]() -> std::optional<quint64> { return ++memoryReads == 1 ? 1000 * MiB : 900 * MiB; };
    api.snapshot = [&](QList<RamBoostCandidate> *list) {
        *list = snapshot;
        return true;
    };
    api.trim = [&](quint32 pid, std::optional<quint64> *before, std::optional<quint64> *after) {
        opened.append(pid);
        if (pid == 16)
            return false;
        if (pid == 17) {
            *before = 300 * MiB;
            *after = quint64(12.5 * MiB);
        } else if (pid == 18) {
            *before = 10 * MiB;
            *after = 20 * MiB; // grew meanwhile: adds nothing
        }
        return true;
    };
    const RamBoostResult result = trimWorkingSets(ex, 1, api);
    QCOMPARE(opened, (QList<quint32>{16, 17, 18, 19}));
    QCOMPARE(result.trimmedCount, 3);
    QCOMPARE(result.freedMb, 287.5);
    QVERIFY(result.availableMeasured);
    QCOMPARE(result.availableGainMb, -100.0);

    // No snapshot: nothing trimmed, the memory still measured; an unreadable status: no gain.
    api.snapshot = [](QList<RamBoostCandidate> *) { return false; };
    api.availablePhysicalBytes = []() -> std::optional<quint64> { return std::nullopt; };
    const RamBoostResult empty = trimWorkingSets(ex, 1, api);
    QCOMPARE(empty.trimmedCount, 0);
    QVERIFY(!empty.availableMeasured);
    QCOMPARE(empty.availableGainMb, 0.0);
}

void TestKillListRamBoost::notice_data()
{
    QTest::addColumn<double>("freed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12.5 rounds up") << 12.5 << "13";
    QTest::newRow("12.4 rounds down") << 12.4 << "12";
    QTest::newRow("nothing") << 0.0 << "0";
}

void TestKillListRamBoost::notice()
{
    QFETCH(double, freed);
    QFETCH(QString, shown);
    RamBoostResult result;
    result.freedMb = freed;
    result.trimmedCount = 7;
    const BoosterNotice n = ramBoostNotice(result);
    QCOMPARE(n.type, QStringLiteral("success"));
    QCOMPARE(n.en, QStringLiteral("RAM Booster: moved %1 MB out of the working sets of 7 apps. Windows reloads pages when they are needed.").arg(shown));
    QVERIFY(n.pl.startsWith(QStringLiteral("RAM Booster: przeniesiono %1 MB").arg(shown)));
}

QTEST_GUILESS_MAIN(TestKillListRamBoost)
#include "tst_killlistramboost.moc"
