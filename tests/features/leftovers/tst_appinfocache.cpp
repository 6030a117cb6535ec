#include "features/leftovers/AppInfoCache.h"
#include "features/leftovers/InstalledApps.h"
#include "tests/support/LeftoverFuzzEntries.h"
#include "tests/support/SteamFixture.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using SteamFixture::AppInfoWriter;
using SteamFixture::u32;
using SteamFixture::u64;

// Steam's binary app-information cache in its three versions: names of wanted apps, the owner of
// an install folder, and every framing fault of a damaged or hostile file.
class TestAppInfoCache : public QObject
{
    Q_OBJECT

private slots:
    void versions_data();
    void versions();
    void refusedFiles_data();
    void refusedFiles();
    void recordFaults_data();
    void recordFaults();
    void sharedFolderAndKeyCase();
    void folderKeyOfEveryShape_data();
    void folderKeyOfEveryShape();
    void foldersFoundAsByWalkingEveryRecord();
    void sequentialDevice();
    void fuzzEntryOverMutatedFixtures();
};

namespace {

struct Read
{
    bool ok = false;
    AppInfoIndex index;
};

Read read(const QByteArray &bytes, const QSet<quint32> &ids, const QSet<QString> &folders)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Read result;
    result.ok = readAppInfoCache(buffer, ids, folders, result.index);
    return result;
}

QString names(const AppInfoIndex &index)
{
    QList<quint32> ids = index.namesById.keys();
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (const quint32 id : ids)
        parts.append(QString::number(id) + QLatin1Char('=') + index.namesById.value(id));
    return parts.join(QLatin1Char(','));
}

QString folders(const AppInfoIndex &index)
{
    QStringList keys = index.appIdByFolder.keys();
    keys.sort();
    QStringList parts;
    for (const QString &key : keys)
        parts.append(key + QLatin1Char('=') + QString::number(index.appIdByFolder.value(key)));
    return parts.join(QLatin1Char(','));
}

AppInfoWriter threeGames(quint32 magic)
{
    AppInfoWriter writer(magic);
    writer.addApp(440, " Team Fortress 2 ", "Team Fortress 2");
    writer.addApp(570, "Dota 2", "dota 2 beta");
    writer.addApp(730, "Counter-Strike 2", "Counter-Strike Global Offensive");
    return writer;
}

} // namespace

void TestAppInfoCache::versions_data()
{
    QTest::addColumn<quint32>("magic");
    QTest::newRow("0x07564427") << 0x07564427u;
    QTest::newRow("0x07564428") << 0x07564428u;
    QTest::newRow("0x07564429 with string table") << 0x07564429u;
}

void TestAppInfoCache::versions()
{
    QFETCH(quint32, magic);
    const QByteArray file = threeGames(magic).bytes();

    Read byId = read(file, {440, 999}, {});
    QVERIFY(byId.ok);
    QCOMPARE(names(byId.index), QStringLiteral("440=Team Fortress 2"));
    QVERIFY(byId.index.appIdByFolder.isEmpty());

    // A wanted folder makes every record count: its owner's name is taken even when not wanted.
    Read byFolder = read(file, {440}, {"dota 2 beta", "nothing"});
    QVERIFY(byFolder.ok);
    QCOMPARE(names(byFolder.index), QStringLiteral("440=Team Fortress 2,570=Dota 2"));
    QCOMPARE(folders(byFolder.index), QStringLiteral("dota 2 beta=570"));

    Read none = read(file, {}, {});
    QVERIFY(none.ok);
    QVERIFY(none.index.namesById.isEmpty());

    // No end marker: the list simply ends.
    Read unmarked = read(threeGames(magic).bytes(false), {730}, {});
    QVERIFY(unmarked.ok);
    QCOMPARE(names(unmarked.index), QStringLiteral("730=Counter-Strike 2"));
}

void TestAppInfoCache::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArray good = threeGames(0x07564429).bytes();
    const qint64 size = good.size();
    auto withOffset = [&](qint64 offset) { return good.left(8) + u64(quint64(offset)) + good.mid(16); };
    QTest::newRow("magic 0x07564426") << (u32(0x07564426) + good.mid(4));
    QTest::newRow("magic 0x0756442A") << (u32(0x0756442A) + good.mid(4));
    QTest::newRow("short header") << good.left(6);
    QTest::newRow("no table offset") << good.left(12);
    QTest::newRow("table offset 15") << withOffset(15);
    QTest::newRow("table offset S - 3") << withOffset(size - 3);
    QTest::newRow("table offset negative") << withOffset(-1);
    // Would overflow an offset check that adds to the file's value.
    QTest::newRow("table offset at the top of the range") << withOffset(std::numeric_limits<qint64>::max());
    QTest::newRow("table offset just below the wrap") << withOffset(std::numeric_limits<qint64>::max() - 2);

    auto withTable = [](const QByteArray &table) {
        AppInfoWriter w(0x07564429);
        w.addRecord(440, QByteArray(1, '\x08'));
        QByteArray file = w.bytes();
        const qint64 offset = qFromLittleEndian<qint64>(file.constData() + 8);
        return file.left(offset) + table;
    };
    QTest::newRow("table shorter than its count") << withTable(u32(3) + "a\0b\0");
    QTest::newRow("table count far beyond the file") << withTable(u32(0xFFFFFFFFu) + QByteArray(16, 'x'));
    QTest::newRow("table string without end") << withTable(u32(1) + QByteArray(8, 'x'));
    QTest::newRow("table of three bytes") << withTable(QByteArray(3, '\0'));
    QTest::newRow("table count but no strings") << withTable(u32(1));
}

void TestAppInfoCache::refusedFiles()
{
    QFETCH(QByteArray, file);
    const Read result = read(file, {440, 570, 730}, {"dota 2 beta"});
    QVERIFY(!result.ok);
    QVERIFY(result.index.namesById.isEmpty());
    QVERIFY(result.index.appIdByFolder.isEmpty());
}

void TestAppInfoCache::recordFaults_data()
{
    QTest::addColumn<quint32>("magic");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("names");

    // Each fault sits between a good first record (440) and a good last one (730).
    enum Fault { EmptyBlock, BadType, WideName, Deep, UnterminatedValue, NonUtf8, SizeBelowHeader, PastBound, HugeSize };
    for (const quint32 magic : {0x07564427u, 0x07564429u}) {
        const QString v = QString::number(magic, 16).right(2) + QLatin1Char(' ');
        QTest::newRow(qPrintable(v + "empty block")) << magic << int(EmptyBlock) << true << "440=A,730=C";
        QTest::newRow(qPrintable(v + "type 0x09")) << magic << int(BadType) << true << "440=A,730=C";
        QTest::newRow(qPrintable(v + "UTF-16 name skipped")) << magic << int(WideName) << true << "440=A,730=C";
        QTest::newRow(qPrintable(v + "25 nested blocks")) << magic << int(Deep) << true << "440=A,730=C";
        QTest::newRow(qPrintable(v + "value cut by the record's end")) << magic << int(UnterminatedValue) << true
                                                                       << "440=A,730=C";
        QTest::newRow(qPrintable(v + "non-UTF-8 name")) << magic << int(NonUtf8) << true
                                                        << QString("440=A,570=G") + QChar(0xFFFD) + ",730=C";
        QTest::newRow(qPrintable(v + "size below the header")) << magic << int(SizeBelowHeader) << false << "440=A";
        QTest::newRow(qPrintable(v + "record past the bound")) << magic << int(PastBound) << false << "440=A";
        QTest::newRow(qPrintable(v + "size of 4 GiB")) << magic << int(HugeSize) << false << "440=A";
    }
}

void TestAppInfoCache::recordFaults()
{
    QFETCH(quint32, magic);
    QFETCH(int, fault);
    QFETCH(bool, ok);
    QFETCH(QString, names);

    AppInfoWriter w(magic);
    w.addApp(440, "A", "a");
    const QByteArray commonName = w.block("common", w.text("name", "Dota"));
    switch (fault) {
    case 0:
        w.addRecord(570, QByteArray());
        break;
    case 1:
        w.addRecord(570, w.block("appinfo", commonName + QByteArray(1, '\x09') + w.key("x")) + w.end());
        break;
    case 2:
        w.addRecord(570, w.block("appinfo", w.block("common", w.wide("name", "Dota"))) + w.end());
        break;
    case 3: {
        QByteArray inner = w.text("name", "Deep");
        for (int i = 0; i < 25; ++i)
            inner = w.block("n", inner);
        w.addRecord(570, w.block("appinfo", commonName + inner) + w.end());
        break;
    }
    case 4:
        w.addRecord(570, QByteArray(1, '\x00') + w.key("appinfo") + QByteArray(1, '\x01') + w.key("name") + "abc");
        break;
    case 5:
        w.addRecord(570, w.block("appinfo", w.block("common", w.text("name", "G\xFF"))) + w.end());
        break;
    case 6:
        w.addRaw(u32(570) + u32(quint32(w.headerSize() - 1)) + QByteArray(w.headerSize() - 1, 'x'));
        break;
    case 7:
        w.addRaw(u32(570) + u32(100000) + QByteArray(w.headerSize(), 'x'));
        break;
    case 8:
        w.addRaw(u32(570) + u32(0xFFFFFFFFu) + QByteArray(w.headerSize(), 'x'));
        break;
    }
    w.addApp(730, "C", "c");
    const Read result = read(w.bytes(), {440, 570, 730}, {"zzz"});
    QCOMPARE(result.ok, ok);
    QCOMPARE(::names(result.index), names);
}

void TestAppInfoCache::sharedFolderAndKeyCase()
{
    for (const quint32 magic : {0x07564428u, 0x07564429u}) {
        AppInfoWriter w(magic);
        w.addApp(10, "Foo", "Foo");
        w.addApp(20, "Foo Tools", "foo\\bin");
        w.addApp(30, "Solo", "Solo");
        // Steam's own keys in other letter case still count.
        w.addRecord(40, w.block("AppInfo", w.block("COMMON", w.text("Name", "Shouty"))
                                               + w.block("Config", w.text("INSTALLDIR", "Loud")))
                            + w.end());
        const Read result = read(w.bytes(), {}, {"foo", "solo", "loud"});
        QVERIFY(result.ok);
        QCOMPARE(folders(result.index), QStringLiteral("foo=0,loud=40,solo=30"));
        QCOMPARE(::names(result.index), QStringLiteral("10=Foo,20=Foo Tools,30=Solo,40=Shouty"));
    }
}

// The folder a record names is matched as the manifests' side keys its folders: installDirKey()
// of the value decoded from UTF-8 and trimmed, whatever the bytes.
void TestAppInfoCache::folderKeyOfEveryShape_data()
{
    QTest::addColumn<QByteArray>("installdir");
    QTest::newRow("plain") << QByteArray("Half-Life 2");
    QTest::newRow("capitals") << QByteArray("HALF-LIFE");
    QTest::newRow("white space around") << QByteArray("  Portal 2 \t");
    QTest::newRow("separators first") << QByteArray("\\\\common/Portal");
    QTest::newRow("space, then a separator") << QByteArray(" /Game/bin");
    QTest::newRow("spaces inside the first segment") << QByteArray("  /  Foo Bar  /x");
    QTest::newRow("trailing separator") << QByteArray("Game\\");
    QTest::newRow("tab to carriage return") << QByteArray("\x0b\x0cGame\x0d\n");
    QTest::newRow("controls that are no white space") << QByteArray("\x1cGame\x1f");
    QTest::newRow("delete character") << QByteArray("Game\x7f");
    QTest::newRow("no-break spaces") << QByteArray("\xc2\xa0Game\xc2\xa0");
    QTest::newRow("next line") << QByteArray("\xc2\x85Game");
    QTest::newRow("accented capitals") << QByteArray("\xc3\x89" "COLE \xc3\x80 GAMES");
    QTest::newRow("Kelvin sign lowers to k") << QByteArray("\xe2\x84\xaaILLER");
    QTest::newRow("not UTF-8") << QByteArray("Gam\xff");
    QTest::newRow("only separators") << QByteArray("//\\");
    QTest::newRow("only white space") << QByteArray(" \t ");
    QTest::newRow("empty") << QByteArray("");
}

void TestAppInfoCache::folderKeyOfEveryShape()
{
    QFETCH(QByteArray, installdir);
    const QString key = installDirKey(QString::fromUtf8(installdir).trimmed());
    for (const quint32 magic : {0x07564427u, 0x07564429u}) {
        AppInfoWriter w(magic);
        w.addApp(10, "Other", "Other");
        w.addRecord(20, w.block("appinfo", w.block("common", w.text("name", " Named ")) + w.block("config", w.text("installdir", installdir)))
                            + w.end());
        const Read found = read(w.bytes(), {}, {key, QStringLiteral("other folder")});
        QVERIFY(found.ok);
        if (key.isEmpty()) {
            QVERIFY(found.index.appIdByFolder.isEmpty());
            QVERIFY(found.index.namesById.isEmpty());
            continue;
        }
        QCOMPARE(found.index.appIdByFolder, (QHash<QString, quint32>{{key, 20}}));
        QCOMPARE(found.index.namesById, (QHash<quint32, QString>{{20, QStringLiteral("Named")}}));
        // A key that differs in one character is another folder.
        const Read missed = read(w.bytes(), {}, {key + QLatin1Char('x')});
        QVERIFY(missed.index.appIdByFolder.isEmpty());
    }
}

// Records whose id is not wanted are walked only when they may name a wanted folder: whatever the
// bytes, the folders found are those that walking every record finds (as wanting every id does).
void TestAppInfoCache::foldersFoundAsByWalkingEveryRecord()
{
    AppInfoWriter w(0x07564429);
    w.addApp(10, "Foo", "Foo", 2);
    // The key in another letter case is another string of the table.
    w.addRecord(20, w.block("appinfo", w.block("common", w.text("name", "Bar")) + w.block("config", w.text("InstallDir", "bar\\bin")))
                        + w.end());
    // The last installdir counts.
    w.addRecord(30, w.block("appinfo", w.block("config", w.text("installdir", "Baz")) + w.block("config", w.text("installdir", "Qux")))
                        + w.end());
    // The installdir key's bytes inside another value.
    w.addRecord(40, w.block("appinfo", w.block("common", w.text("name", QByteArray(1, '\x01') + w.key("installdir") + "foo"))) + w.end());
    w.addApp(50, "Foo Again", "foo");
    const QByteArray seed = w.bytes();
    const QSet<QString> wanted{"foo", "bar", "baz", "qux"};
    const auto everyId = [](const QByteArray &bytes) {
        QSet<quint32> ids;
        for (qsizetype at = 16; at + 8 <= bytes.size();) {
            ids.insert(qFromLittleEndian<quint32>(bytes.constData() + at));
            at += 8 + qsizetype(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
        }
        return ids;
    };
    const Read first = read(seed, {}, wanted);
    QVERIFY(first.ok);
    QCOMPARE(folders(first.index), QStringLiteral("bar=20,foo=0,qux=30"));

    QRandomGenerator random(5404);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = seed;
        for (int e = 0, edits = 1 + random.bounded(3); e < edits; ++e)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        const Read some = read(bytes, {}, wanted);
        const Read all = read(bytes, everyId(bytes), wanted);
        QCOMPARE(some.ok, all.ok);
        QCOMPARE(some.index.appIdByFolder, all.index.appIdByFolder);
        for (auto it = some.index.namesById.cbegin(); it != some.index.namesById.cend(); ++it)
            QVERIFY(all.index.namesById.contains(it.key()));
    }
}

void TestAppInfoCache::sequentialDevice()
{
    QProcess process;
    process.start(QStringLiteral("true"));
    AppInfoIndex index;
    QVERIFY(!readAppInfoCache(process, {440}, {}, index));
    process.waitForFinished();
    QBuffer closed;
    QVERIFY(!readAppInfoCache(closed, {440}, {}, index));
}

void TestAppInfoCache::fuzzEntryOverMutatedFixtures()
{
    QList<QByteArray> seeds;
    for (const quint32 magic : {0x07564427u, 0x07564428u, 0x07564429u}) {
        AppInfoWriter w(magic);
        w.addApp(440, "Team Fortress 2", "Team Fortress 2");
        w.addApp(570, "Game", "game", 3);
        seeds.append(w.bytes());
    }
    QRandomGenerator random(2606);
    for (const QByteArray &seed : std::as_const(seeds)) {
        fuzzAppInfoCache(reinterpret_cast<const uint8_t *>(seed.constData()), size_t(seed.size()));
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes = seed;
            const int edits = 1 + random.bounded(3);
            for (int e = 0; e < edits; ++e) {
                const int at = random.bounded(int(bytes.size()));
                if (random.bounded(4) == 0)
                    bytes.truncate(at);
                else if (!bytes.isEmpty())
                    bytes[at] = char(random.bounded(256));
                if (bytes.isEmpty())
                    break;
            }
            fuzzAppInfoCache(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        }
    }
}

QTEST_GUILESS_MAIN(TestAppInfoCache)
#include "tst_appinfocache.moc"
