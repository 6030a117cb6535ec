#include "features/leftovers/LeftoverGroups.h"
#include "features/leftovers/LeftoverScanRun.h"

#include <QTest>

using SteamLeftovers::Entry;

// Leftovers grouped per game for the UI, and the scan's totals per kind and drive.
class TestLeftoverGroups : public QObject
{
    Q_OBJECT

private slots:
    void groups();
    void drives_data();
    void drives();
    void summary();
};

namespace {

Entry entry(const QString &kind, quint32 appId, const QString &path, qint64 bytes, const QString &name = QString())
{
    Entry e;
    e.kind = kind;
    e.appId = appId;
    e.path = path;
    e.library = path.section(QLatin1Char('/'), 0, 1);
    e.bytes = bytes;
    e.files = 1;
    e.name = name;
    e.nameSource = name.isEmpty() ? QString() : QStringLiteral("appinfo");
    e.isFile = path.endsWith(QLatin1String(".acf"));
    return e;
}

QStringList itemKinds(const QVariantMap &group)
{
    QStringList kinds;
    for (const QVariant &item : group.value("items").toList())
        kinds.append(item.toMap().value("kind").toString() + QLatin1Char('/')
                     + QString::number(item.toMap().value("bytes").toDouble()));
    return kinds;
}

} // namespace

void TestLeftoverGroups::groups()
{
    Entry orphan = entry("folder", 0, "D:/L/steamapps/common/Old Game", 500, "Old Game");
    Entry tied = entry("folder", 440, "D:/L/steamapps/common/Team Fortress 2", 40);
    tied.installedElsewhere = true;
    tied.failedItems = 2;
    const QList<Entry> entries{
        entry("workshop", 440, "C:/S/steamapps/workshop/content/440", 30),
        entry("shader", 440, "C:/S/steamapps/shadercache/440", 10, "Team Fortress 2"),
        entry("shader", 440, "D:/L/steamapps/shadercache/440", 20),
        orphan,
        entry("download", 570, "C:/S/steamapps/downloading/570", 100),
        entry("download", 730, "C:/S/steamapps/downloading/730", 100),
        tied,
    };
    const QVariantList groups = buildLeftoverGroups(entries);
    QCOMPARE(groups.size(), 4);

    const QVariantMap first = groups[0].toMap();
    QCOMPARE(first.value("key").toString(), QStringLiteral("dir:d:/l/steamapps/common/old game"));
    QCOMPARE(first.value("appid").toInt(), 0);
    QCOMPARE(first.value("hasFolder").toBool(), true);
    QCOMPARE(first.value("safeBytes").toDouble(), 0.0);
    QCOMPARE(first.value("folderBytes").toDouble(), 500.0);
    const QVariantMap orphanItem = first.value("items").toList().first().toMap();
    QCOMPARE(orphanItem.value("safe").toBool(), false);
    QCOMPARE(orphanItem.value("path").toString(), QStringLiteral("D:\\L\\steamapps\\common\\Old Game"));
    QCOMPARE(orphanItem.value("id").toString(), QStringLiteral("D:/L/steamapps/common/Old Game"));
    QCOMPARE(orphanItem.value("drive").toString(), QStringLiteral("D:"));

    const QVariantMap tf2 = groups[1].toMap();
    QCOMPARE(tf2.value("key").toString(), QStringLiteral("app:440"));
    QCOMPARE(tf2.value("bytes").toDouble(), 100.0);
    QCOMPARE(tf2.value("name").toString(), QStringLiteral("Team Fortress 2"));
    QCOMPARE(tf2.value("nameSource").toString(), QStringLiteral("appinfo"));
    QCOMPARE(itemKinds(tf2), (QStringList{"shader/20", "shader/10", "workshop/30", "folder/40"}));
    QCOMPARE(tf2.value("kindList").toStringList(), (QStringList{"shader", "workshop", "folder"}));
    QCOMPARE(tf2.value("kinds").toMap().value("shader").toDouble(), 30.0);
    QCOMPARE(tf2.value("installedElsewhere").toBool(), true);
    QCOMPARE(tf2.value("safeBytes").toDouble(), 60.0);
    QCOMPARE(tf2.value("files").toInt(), 4);
    QCOMPARE(tf2.value("items").toList().last().toMap().value("incomplete").toBool(), true);

    // Equal sizes keep the order of their first entries.
    QCOMPARE(groups[2].toMap().value("appid").toInt(), 570);
    QCOMPARE(groups[3].toMap().value("appid").toInt(), 730);
    QCOMPARE(groups[2].toMap().value("name").toString(), QString());
    QCOMPARE(groups[2].toMap().value("hasFolder").toBool(), false);

    QVERIFY(buildLeftoverGroups({}).isEmpty());
}

void TestLeftoverGroups::drives_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("lower-case letter") << "d:/games/x" << "D:";
    QTest::newRow("backslashes") << "C:\\S" << "C:";
    QTest::newRow("share with forward slashes") << "//nas/games/steamapps/x" << "\\\\nas\\games";
}

void TestLeftoverGroups::drives()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QCOMPARE(driveOf(path), drive);
}

void TestLeftoverGroups::summary()
{
    const QList<SteamLibrary> libraries{{"C:/S", {}, false}, {"D:/L", {}, false}, {"E:/Gone", {}, false},
                                        {"C:/Unsure", {}, false}};
    InstalledApps installed;
    installed.idsComplete = false;
    installed.uncertainLibraries = {"e:/gone", "c:/unsure"};
    const QHash<QString, QString> notes{{"E:/Gone", "missing"}};
    const QList<Entry> entries{
        entry("folder", 0, "D:/L/steamapps/common/A", 900),
        entry("shader", 1, "E:/X/steamapps/shadercache/1", 50),
        entry("shader", 2, "C:/S/steamapps/shadercache/2", 50),
        entry("workshop", 3, "C:/S/steamapps/workshop/appworkshop_3.acf", 25),
    };
    const QVariantMap summary = SteamLeftovers::buildScanSummary("C:/S", libraries, installed, notes, entries, 4);
    QCOMPARE(summary.value("totalBytes").toDouble(), 1025.0);
    QCOMPARE(summary.value("safeBytes").toDouble(), 125.0);
    QCOMPARE(summary.value("folderBytes").toDouble(), 900.0);
    QCOMPARE(summary.value("games").toInt(), 4);
    QCOMPARE(summary.value("items").toInt(), 4);
    QCOMPARE(summary.value("libraries").toInt(), 3);
    QCOMPARE(summary.value("steamRoot").toString(), QStringLiteral("C:\\S"));
    QCOMPARE(summary.value("notes").toStringList(), (QStringList{"incomplete", "foldersSkipped"}));
    QCOMPARE(summary.value("kinds").toMap().value("shader").toDouble(), 100.0);
    const QVariantList skipped = summary.value("skipped").toList();
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped[0].toMap().value("path").toString(), QStringLiteral("E:\\Gone"));
    QCOMPARE(skipped[0].toMap().value("reason").toString(), QStringLiteral("missing"));
    // C: has the most non-folder bytes, then E:; D: holds only a game folder and comes last.
    QStringList order;
    for (const QVariant &drive : summary.value("drives").toList())
        order.append(drive.toMap().value("drive").toString());
    QCOMPARE(order, (QStringList{"C:", "E:", "D:"}));
    QCOMPARE(summary.value("drives").toList().last().toMap().value("folderBytes").toDouble(), 900.0);

    // A noted library that is also uncertain does not make "foldersSkipped".
    installed.idsComplete = true;
    installed.uncertainLibraries = {"e:/gone"};
    const QVariantMap noted = SteamLeftovers::buildScanSummary("C:/S", libraries, installed, notes, {}, 0);
    QVERIFY(noted.value("notes").toStringList().isEmpty());
    QVERIFY(noted.value("drives").toList().isEmpty());
}

QTEST_GUILESS_MAIN(TestLeftoverGroups)
#include "tst_leftovergroups.moc"
