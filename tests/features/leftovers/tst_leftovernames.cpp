#include "features/leftovers/AppInfoCache.h"
#include "features/leftovers/LeftoverNames.h"
#include "platform/Registry.h"
#include "tests/support/TestMachine.h"

#include <QTest>

using SteamLeftovers::Entry;

// Every leftover named after its game from the best source its app has, all entries of one app
// under one name.
class TestLeftoverNames : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void registryAskedOncePerApp();
    void uninstallDisplayNames();
};

namespace {

Entry entry(const QString &kind, quint32 appId, const QString &folderName = QString())
{
    Entry e;
    e.kind = kind;
    e.appId = appId;
    e.folderName = folderName;
    e.path = folderName.isEmpty() ? QStringLiteral("C:/S/steamapps/%1/%2").arg(kind).arg(appId)
                                  : QStringLiteral("C:/S/steamapps/common/") + folderName;
    return e;
}

// "appId:name:source" per entry.
QString describe(const QList<Entry> &entries)
{
    QStringList parts;
    for (const Entry &e : entries)
        parts.append(QStringLiteral("%1:%2:%3").arg(e.appId).arg(e.name, e.nameSource));
    return parts.join(QLatin1Char(' '));
}

} // namespace

void TestLeftoverNames::resolve_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("expected");

    QTest::newRow("registry names both entries")
        << QList<Entry>{entry("shader", 20), entry("workshop", 20)} << "20:Registry Twenty:registry 20:Registry Twenty:registry";
    QTest::newRow("folder gets its app id, cache names all")
        << QList<Entry>{entry("shader", 10), entry("folder", 0, "Ten")} << "10:Cache Ten:appinfo 10:Cache Ten:appinfo";
    QTest::newRow("folder claimed twice keeps no app")
        << QList<Entry>{entry("folder", 0, "Shared")} << "0:Shared:folder";
    QTest::newRow("folder claimed by a reserved id")
        << QList<Entry>{entry("folder", 0, "Tool")} << "0:Tool:folder";
    QTest::newRow("games cache before the folder name")
        << QList<Entry>{entry("folder", 0, "Booster")} << "0:Boosted Game:gamesCache";
    QTest::newRow("folder name spreads to the shader cache")
        << QList<Entry>{entry("shader", 50), entry("folder", 0, "Fifty")} << "50:Fifty:folder 50:Fifty:folder";
    QTest::newRow("download without app stays nameless") << QList<Entry>{entry("download", 0)} << "0::";
    QTest::newRow("unknown app") << QList<Entry>{entry("shader", 99)} << "99::";
}

void TestLeftoverNames::resolve()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, expected);

    AppInfoIndex index;
    index.namesById.insert(10, QStringLiteral("Cache Ten"));
    index.appIdByFolder.insert(QStringLiteral("ten"), 10);
    index.appIdByFolder.insert(QStringLiteral("shared"), 0);
    index.appIdByFolder.insert(QStringLiteral("tool"), 753);
    index.appIdByFolder.insert(QStringLiteral("fifty"), 50);
    const QHash<QString, QString> cache{{QStringLiteral("c:/s/steamapps/common/booster"), QStringLiteral("Boosted Game")}};
    const RegistryNameLookup registry = [](quint32 id) {
        return id == 20 ? QStringLiteral("  Registry Twenty ") : QString();
    };
    resolveLeftoverNames(entries, index, cache, registry);
    QCOMPARE(describe(entries), expected);
}

void TestLeftoverNames::registryAskedOncePerApp()
{
    QList<Entry> entries{entry("shader", 5), entry("workshop", 5), entry("download", 5), entry("shader", 6)};
    int asked = 0;
    resolveLeftoverNames(entries, AppInfoIndex(), {}, [&](quint32) {
        ++asked;
        return QString();
    });
    QCOMPARE(asked, 2);
}

void TestLeftoverNames::uninstallDisplayNames()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    auto &registry = machine.sim().registry();
    machine.setElevated(true); // writes below HKEY_LOCAL_MACHINE
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 440");
    using platform::RegHive;
    using platform::RegValue;
    using platform::RegView;
    QCOMPARE(uninstallDisplayName(440), QString());
    registry.createKey(RegHive::LocalMachine, key, platform::RegAccess::AllAccess, RegView::Wow64_32);
    registry.setValue(RegHive::LocalMachine, key, "DisplayName", RegValue::fromString(" Team Fortress 2 "),
                      RegView::Wow64_32);
    registry.createKey(RegHive::LocalMachine, key, platform::RegAccess::AllAccess, RegView::Native);
    registry.setValue(RegHive::LocalMachine, key, "DisplayName", RegValue::fromString("   "), RegView::Native);
    QCOMPARE(uninstallDisplayName(440), QStringLiteral("Team Fortress 2"));
    registry.setValue(RegHive::LocalMachine, key, "DisplayName", RegValue::fromString("TF2"), RegView::Native);
    QCOMPARE(uninstallDisplayName(440), QStringLiteral("TF2"));
}

QTEST_GUILESS_MAIN(TestLeftoverNames)
#include "tst_leftovernames.moc"
