#include "features/core/Backend.h"
#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SnapshotStoreFile.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <thread>

// The snapshot store on disk: its protected file, what becomes of files that cannot be read, the
// journal that puts each change on disk before the change is made, and the lookups over it.
class TestSnapshotStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileFormat();
    void nothingIsWrittenUntilTheFirstChange();
    void exactRegistryData();
    void unreadableStores_data();
    void unreadableStores();
    void damageCostsNothingMore_data();
    void damageCostsNothingMore();
    void recordFieldsFromTheFile();
    void planFreePowerKeys_data();
    void planFreePowerKeys();
    void eachChangeIsOnDiskAtOnce();
    void journalLeftovers_data();
    void journalLeftovers();
    void olderJournalsStillRead();
    void journalsAtRestHoldNothingMore();
    void journalIsFoldedIntoTheStore();
    void failedSaves();
    void keysOfTweaksAndActions();
    void newestFirst();
    void backendTellsOfADamagedStore();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kPlan = PlaybookTestSupport::kBalanced.toString(QUuid::WithoutBraces);
const QString kOtherPlan = PlaybookTestSupport::kHighPerformance.toString(QUuid::WithoutBraces);
const QString kSub = PlaybookTestSupport::kSleepSubgroup;
const QString kSetting = PlaybookTestSupport::kSleepSetting;
const qint64 kNow = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC).toMSecsSinceEpoch();

QString storePath()
{
    return QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.json"));
}

QString journalPath()
{
    return QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.journal"));
}

QString mirrorPath()
{
    return QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.mirror.journal"));
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray protectedJson(const QJsonDocument &document)
{
    QByteArray text;
    SnapshotStoreFile::protectText(document.toJson(QJsonDocument::Compact), &text);
    return text;
}

PlaybookSnapshot snapshot(const QString &value, const QDateTime &capturedAt = QDateTime(), const QString &kind = QString())
{
    PlaybookSnapshot s;
    s.kind = QStringLiteral("ServiceAction");
    s.target = QStringLiteral("target of ") + value;
    s.originalValue = value;
    s.hasOriginalValue = !value.isNull();
    s.originalKind = kind;
    s.capturedAt = capturedAt;
    return s;
}

// The records of the store as "key=value" lines, sorted.
QStringList contentOf(const PlaybookEngine &engine)
{
    QStringList lines;
    for (const QString &key : engine.snapshotKeys()) {
        bool found = false;
        const PlaybookSnapshot s = engine.snapshotFor(key, &found);
        lines.append(key + QLatin1Char('=') + (s.hasOriginalValue ? s.originalValue : QStringLiteral("(none)")));
    }
    lines.sort();
    return lines;
}

void openStore(PlaybookEngine &engine)
{
    engine.setSnapshotsPath(storePath());
    engine.loadSnapshots();
}

// Records svc|a=1, svc|b=2 and svc|c=3, one change each.
void recordABC(PlaybookEngine &engine)
{
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        QVERIFY(engine.recordSnapshot(QStringLiteral("svc|") + name, snapshot(QString::number(name.at(0).unicode() - 'a' + 1))));
}

QStringList asideFiles()
{
    return QDir(engineDataDir()).entryList({QStringLiteral("*.bad")}, QDir::Files, QDir::Name);
}

// What the store's keeper reported, as "<kind> <file> -> <kept as>".
struct Reports
{
    QStringList lines;
    // Whether each report said that another copy held everything.
    QList<bool> nothingLost;
    // Opens the store of engine, reporting here.
    void open(PlaybookEngine &engine)
    {
        engine.setStoreReporter(reporter());
        openStore(engine);
    }
    StateFileReporter reporter()
    {
        return [this](const StateFileProblem &problem) {
            nothingLost.append(problem.nothingLost);
            lines.append(QStringLiteral("%1 %2 -> %3")
                             .arg(problem.kind)
                             .arg(QFileInfo(problem.path).fileName(), QFileInfo(problem.keptAs).fileName()));
        };
    }
};

} // namespace

void TestSnapshotStore::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->sim().simClock().setManual(kNow, 1000);
}

void TestSnapshotStore::cleanup()
{
    m_machine.reset();
}

void TestSnapshotStore::fileFormat()
{
    PlaybookEngine engine;
    openStore(engine);
    QVERIFY(engine.saveSnapshots());
    QByteArray plain;
    QVERIFY(SnapshotStoreFile::unprotectText(bytesOf(storePath()), &plain));
    QCOMPARE(plain, QByteArray("{}"));

    const QDateTime withMilliseconds = QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 750), Qt::UTC);
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|DiagTrack"), snapshot(QStringLiteral("2"), withMilliseconds)));
    QVERIFY(engine.recordSnapshot(QStringLiteral("reg|HKCU\\X|V|set"), snapshot(QString(), withMilliseconds, QString())));
    QVERIFY(engine.recordSnapshot(QStringLiteral("reg|HKCU\\X|W|set"), snapshot(QStringLiteral("AQI="), withMilliseconds, QStringLiteral("Binary"))));
    QVERIFY(engine.saveSnapshots());

    const QByteArray bytes = bytesOf(storePath());
    QVERIFY(bytes.startsWith("KWDL-DPAPI-v1:"));
    QVERIFY(!bytes.contains('\n') && !bytes.contains("DiagTrack"));
    QVERIFY(!QByteArray::fromBase64(bytes.mid(14), QByteArray::AbortOnBase64DecodingErrors).isEmpty());
    QVERIFY(SnapshotStoreFile::unprotectText(bytes, &plain));
    QVERIFY(!plain.contains('\n')); // compact
    const QJsonObject object = QJsonDocument::fromJson(plain).object();
    QCOMPARE(object.size(), 3);
    QCOMPARE(object.value(QStringLiteral("svc|DiagTrack")).toObject(),
             (QJsonObject{{QStringLiteral("Kind"), QStringLiteral("ServiceAction")},
                          {QStringLiteral("Target"), QStringLiteral("target of 2")},
                          {QStringLiteral("OriginalValue"), QStringLiteral("2")},
                          {QStringLiteral("CapturedAt"), QStringLiteral("2025-03-01T10:00:00Z")}}));
    const QJsonObject absent = object.value(QStringLiteral("reg|HKCU\\X|V|set")).toObject();
    QVERIFY(absent.value(QStringLiteral("OriginalValue")).isNull());
    QVERIFY(!absent.contains(QStringLiteral("OriginalKind")));
    QCOMPARE(object.value(QStringLiteral("reg|HKCU\\X|W|set"))[QStringLiteral("OriginalKind")].toString(), QStringLiteral("Binary"));

    PlaybookEngine reloaded;
    openStore(reloaded);
    QCOMPARE(contentOf(reloaded), contentOf(engine));
    bool found = false;
    QCOMPARE(reloaded.snapshotFor(QStringLiteral("svc|DiagTrack"), &found).capturedAt,
             QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0), Qt::UTC));
}

// A registry value's type and bytes are kept beside its text; a record written before they were
// (text and kind only) still reads and restores as it always did.
void TestSnapshotStore::exactRegistryData()
{
    m_machine->setElevated(true);
    const QString key = QStringLiteral("SOFTWARE\\PacefireTest");
    QCOMPARE(platform::registry().createKey(platform::RegHive::LocalMachine, key, platform::RegAccess::Write), platform::win32::Success);
    const auto action = [&](const QString &name) {
        PlaybookAction a;
        a.path = QStringLiteral("HKLM\\") + key;
        a.valueName = name;
        a.valueType = RegistryValueKind::DWord;
        return a;
    };
    PlaybookSnapshot exact = snapshot(QStringLiteral("a\nb"), QDateTime(), QStringLiteral("MultiString"));
    exact.hasOriginalData = true;
    exact.originalType = platform::RegType::MultiSz;
    exact.originalData = QByteArray::fromHex("610000000000620000000000");
    const QJsonObject written = SnapshotStoreFile::snapshotToJson(exact);
    QCOMPARE(written.value(QStringLiteral("OriginalType")).toInt(), 7);
    QCOMPARE(written.value(QStringLiteral("OriginalData")).toString(), QStringLiteral("YQAAAAAAYgAAAAAA"));
    QCOMPARE(written.value(QStringLiteral("OriginalValue")).toString(), QStringLiteral("a\nb")); // for older versions

    // The store as an earlier version wrote it, next to a record of this one.
    const QJsonObject older{
        {QStringLiteral("Kind"), QStringLiteral("RegistryValueAction")},
        {QStringLiteral("Target"), QStringLiteral("HKLM\\SOFTWARE\\PacefireTest\\Old")},
        {QStringLiteral("OriginalValue"), QStringLiteral("a\nb")},
        {QStringLiteral("OriginalKind"), QStringLiteral("MultiString")},
        {QStringLiteral("CapturedAt"), QStringLiteral("2024-01-01T10:00:00Z")},
    };
    QJsonObject olderNumber = older;
    olderNumber.insert(QStringLiteral("OriginalValue"), QStringLiteral("5"));
    olderNumber.insert(QStringLiteral("OriginalKind"), QStringLiteral("DWord"));
    writeBytes(storePath(), protectedJson(QJsonDocument(QJsonObject{
                                {actionSnapshotKey(action(QStringLiteral("Old"))), older},
                                {actionSnapshotKey(action(QStringLiteral("OldNumber"))), olderNumber},
                                {actionSnapshotKey(action(QStringLiteral("New"))), written},
                            })));
    PlaybookEngine engine;
    openStore(engine);
    const auto valueAfterUndo = [&](const QString &name) {
        PlaybookResult result;
        engine.revertAction(action(name), actionSnapshotKey(action(name)), result);
        platform::RegValue value;
        platform::registry().queryValue(platform::RegHive::LocalMachine, key, name, &value);
        return result.isClean() ? QStringLiteral("%1:%2").arg(value.type).arg(QString::fromLatin1(value.data.toHex())) : QString();
    };
    QCOMPARE(valueAfterUndo(QStringLiteral("Old")), QStringLiteral("7:61000000620000000000"));
    QCOMPARE(valueAfterUndo(QStringLiteral("OldNumber")), QStringLiteral("4:05000000"));
    QCOMPARE(valueAfterUndo(QStringLiteral("New")), QStringLiteral("7:610000000000620000000000"));
}

void TestSnapshotStore::nothingIsWrittenUntilTheFirstChange()
{
    PlaybookEngine engine;
    openStore(engine);
    QVERIFY(engine.snapshotKeys().isEmpty());
    QVERIFY(engine.removeSnapshot(QStringLiteral("svc|x")));
    QVERIFY(!QFile::exists(storePath()));
    QVERIFY(!QFile::exists(journalPath()));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|x"), snapshot(QStringLiteral("3"))));
    QVERIFY(QFile::exists(storePath()));
}

void TestSnapshotStore::unreadableStores_data()
{
    QTest::addColumn<QString>("content");
    // The keys that still load.
    QTest::addColumn<QStringList>("loaded");

    QTest::newRow("plain JSON") << "plain" << QStringList();
    QTest::newRow("damaged") << "damaged" << QStringList();
    QTest::newRow("another user") << "foreign" << QStringList();
    QTest::newRow("prefix alone") << "prefix" << QStringList();
    QTest::newRow("empty file") << "empty" << QStringList();
    QTest::newRow("not an object") << "array" << QStringList();
    QTest::newRow("a member that is not a record") << "partial" << QStringList{QStringLiteral("svc|kept=3")};
}

void TestSnapshotStore::unreadableStores()
{
    QFETCH(QString, content);
    QFETCH(QStringList, loaded);
    const QJsonObject record = SnapshotStoreFile::snapshotToJson(snapshot(QStringLiteral("3")));
    const QJsonDocument store(QJsonObject{{QStringLiteral("svc|kept"), record}});
    QByteArray bytes;
    if (content == QLatin1String("plain")) {
        bytes = store.toJson();
    } else if (content == QLatin1String("damaged")) {
        bytes = protectedJson(store);
        bytes[bytes.size() - 10] = bytes[bytes.size() - 10] == 'A' ? 'B' : 'A';
    } else if (content == QLatin1String("foreign")) {
        bytes = protectedJson(store);
        m_machine->setMachineValue(QStringLiteral("user"), QStringLiteral("sid"), QStringLiteral("S-1-5-21-1-2-3-1002"));
    } else if (content == QLatin1String("prefix")) {
        bytes = "KWDL-DPAPI-v1:";
    } else if (content == QLatin1String("array")) {
        bytes = protectedJson(QJsonDocument(QJsonArray{record}));
    } else if (content == QLatin1String("partial")) {
        bytes = protectedJson(QJsonDocument(QJsonObject{{QStringLiteral("svc|kept"), record}, {QStringLiteral("svc|odd"), 7}}));
    }
    writeBytes(storePath(), bytes);

    // Loading keeps the file beside the store under ".bad", and says so once: the whole file
    // when nothing of it reads, a copy when the rest of it is used.
    PlaybookEngine engine;
    Reports reports;
    reports.open(engine);
    QCOMPARE(contentOf(engine), loaded);
    QVERIFY(engine.snapshotStoreDamaged());
    const bool partly = content == QLatin1String("partial");
    QCOMPARE(reports.lines, QStringList{QStringLiteral("%1 playbook_snapshots.json -> playbook_snapshots.json.bad")
                                            .arg(partly ? StateFileProblem::PartlyDamaged : StateFileProblem::Damaged)});
    QCOMPARE(asideFiles(), QStringList{QStringLiteral("playbook_snapshots.json.bad")});
    QCOMPARE(bytesOf(storePath() + QStringLiteral(".bad")), bytes);
    QCOMPARE(QFile::exists(storePath()), partly);

    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|new"), snapshot(QStringLiteral("4"))));
    PlaybookEngine reloaded;
    openStore(reloaded);
    QVERIFY(!reloaded.snapshotStoreDamaged());
    QCOMPARE(contentOf(reloaded), loaded + QStringList{QStringLiteral("svc|new=4")});
    QVERIFY(reloaded.recordSnapshot(QStringLiteral("svc|later"), snapshot(QStringLiteral("1"))));
    QCOMPARE(asideFiles().size(), 1);
    QCOMPARE(reports.lines.size(), 1);

    // A second damaged file never replaces the first one kept.
    writeBytes(storePath(), "garbage");
    PlaybookEngine again;
    openStore(again);
    QCOMPARE(asideFiles(), (QStringList{QStringLiteral("playbook_snapshots.json.2.bad"), QStringLiteral("playbook_snapshots.json.bad")}));
}

void TestSnapshotStore::damageCostsNothingMore_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("keptAside");
    // Whether records are missing: the damaged files held what no other copy held.
    QTest::addColumn<bool>("lost");
    const QStringList all{QStringLiteral("svc|a=1"), QStringLiteral("svc|c=3"), QStringLiteral("svc|d=4"), QStringLiteral("svc|e=5"),
                          QStringLiteral("svc|f=6")};
    QTest::newRow("store filled with random bytes") << "random store" << all << QStringList{"playbook_snapshots.json.bad"} << false;
    QTest::newRow("store emptied") << "empty store" << all << QStringList{"playbook_snapshots.json.bad"} << false;
    QTest::newRow("store gone") << "no store" << all << QStringList() << false;
    QTest::newRow("journal filled with random bytes") << "random journal" << all << QStringList{"playbook_snapshots.journal.bad"} << false;
    QTest::newRow("mirror filled with random bytes") << "random mirror" << all << QStringList{"playbook_snapshots.mirror.journal.bad"}
                                                     << false;
    QTest::newRow("journal and mirror filled with random bytes")
        << "random journals" << QStringList{QStringLiteral("svc|a=1"), QStringLiteral("svc|b=2"), QStringLiteral("svc|c=3"), QStringLiteral("svc|d=4")}
        << QStringList{"playbook_snapshots.journal.bad", "playbook_snapshots.mirror.journal.bad"} << true;
    QTest::newRow("previous generation filled with random bytes")
        << "random previous" << all << QStringList{"playbook_snapshots.previous.json.bad"} << false;
    QTest::newRow("store and its previous generation damaged")
        << "random stores" << QStringList{QStringLiteral("svc|d=4"), QStringLiteral("svc|e=5"), QStringLiteral("svc|f=6")}
        << QStringList{"playbook_snapshots.json.bad", "playbook_snapshots.previous.json.bad"} << true;
}

// A damaged file costs only what was in nothing else: the journal's records stand alone and have
// a mirror, and the store file a full write replaced is kept, with its journal, until the next
// full write.
void TestSnapshotStore::damageCostsNothingMore()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, keptAside);
    QFETCH(bool, lost);
    {
        PlaybookEngine first;
        openStore(first);
        recordABC(first);
    }
    {
        // The first change after a start is a full write; the rest go to its journal, as while a
        // run is in flight.
        PlaybookEngine second;
        openStore(second);
        QVERIFY(second.recordSnapshot(QStringLiteral("svc|d"), snapshot(QStringLiteral("4"))));
        QVERIFY(second.removeSnapshot(QStringLiteral("svc|b")));
        QVERIFY(second.recordSnapshot(QStringLiteral("svc|e"), snapshot(QStringLiteral("5"))));
        QVERIFY(second.recordSnapshot(QStringLiteral("svc|f"), snapshot(QStringLiteral("6"))));
    }
    const QString previous = QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.previous.json"));
    QVERIFY(QFile::exists(previous));
    QByteArray random(4096, Qt::Uninitialized);
    for (char &byte : random)
        byte = char(QRandomGenerator::global()->bounded(256));
    if (damage == QLatin1String("random store") || damage == QLatin1String("random stores"))
        writeBytes(storePath(), random);
    if (damage == QLatin1String("random stores") || damage == QLatin1String("random previous"))
        writeBytes(previous, random);
    if (damage == QLatin1String("empty store"))
        writeBytes(storePath(), QByteArray());
    if (damage == QLatin1String("no store"))
        QVERIFY(QFile::remove(storePath()));
    if (damage == QLatin1String("random journal") || damage == QLatin1String("random journals"))
        writeBytes(journalPath(), random);
    if (damage == QLatin1String("random mirror") || damage == QLatin1String("random journals"))
        writeBytes(mirrorPath(), random);

    PlaybookEngine restarted;
    Reports reports;
    reports.open(restarted);
    QCOMPARE(contentOf(restarted), loaded);
    QCOMPARE(asideFiles(), keptAside);
    QCOMPARE(reports.lines.size(), keptAside.size());
    QCOMPARE(reports.nothingLost, QList<bool>(keptAside.size(), !lost));
    QCOMPARE(restarted.snapshotStoreDamaged(), lost);

    // The files are brought to rest at once, and what was recovered is on disk with them.
    QVERIFY(restarted.snapshotsNeedSettling());
    QVERIFY(restarted.settleSnapshots());
    QVERIFY(!restarted.snapshotsNeedSettling());
    PlaybookEngine again;
    Reports none;
    none.open(again);
    QCOMPARE(contentOf(again), loaded);
    QCOMPARE(none.lines, QStringList());
}

void TestSnapshotStore::recordFieldsFromTheFile()
{
    const QJsonObject store{
        {QStringLiteral("null"), QJsonObject{{QStringLiteral("OriginalValue"), QJsonValue::Null}}},
        {QStringLiteral("absent"), QJsonObject{{QStringLiteral("Kind"), QStringLiteral("ServiceAction")}}},
        {QStringLiteral("empty"), QJsonObject{{QStringLiteral("OriginalValue"), QString()}}},
        {QStringLiteral("wrong types"),
         QJsonObject{{QStringLiteral("Kind"), 5}, {QStringLiteral("OriginalValue"), 12}, {QStringLiteral("CapturedAt"), QStringLiteral("soon")}}},
        {QStringLiteral("dated"), QJsonObject{{QStringLiteral("OriginalValue"), QStringLiteral("1")},
                                              {QStringLiteral("CapturedAt"), QStringLiteral("2025-03-01T10:00:00Z")}}},
    };
    writeBytes(storePath(), protectedJson(QJsonDocument(store)));
    PlaybookEngine engine;
    openStore(engine);
    QCOMPARE(contentOf(engine), (QStringList{QStringLiteral("absent=(none)"), QStringLiteral("dated=1"), QStringLiteral("empty="),
                                             QStringLiteral("null=(none)"), QStringLiteral("wrong types=")}));
    bool found = false;
    const PlaybookSnapshot wrong = engine.snapshotFor(QStringLiteral("wrong types"), &found);
    QVERIFY(wrong.hasOriginalValue && wrong.kind.isEmpty() && !wrong.capturedAt.isValid());
    // An unreadable time is the oldest, and is saved back as an empty text.
    QCOMPARE(engine.keysNewestFirst({QStringLiteral("wrong types"), QStringLiteral("dated")}),
             (QStringList{QStringLiteral("dated"), QStringLiteral("wrong types")}));
    QVERIFY(engine.saveSnapshots());
    QByteArray plain;
    QVERIFY(SnapshotStoreFile::unprotectText(bytesOf(storePath()), &plain));
    QCOMPARE(QJsonDocument::fromJson(plain).object().value(QStringLiteral("wrong types"))[QStringLiteral("CapturedAt")].toString(), QString());
}

void TestSnapshotStore::planFreePowerKeys_data()
{
    const QString planFree = QStringLiteral("power|%1|%2|ac").arg(kSub, kSetting);
    const QString perPlan = QStringLiteral("power|%1|%2|%3|ac").arg(kPlan, kSub, kSetting);
    QTest::addColumn<QStringList>("stored"); // key=originalValue
    QTest::addColumn<QStringList>("loaded");

    QTest::newRow("re-filed under its plan") << QStringList{planFree + "={" + kPlan.toUpper() + "}|60"}
                                             << QStringList{perPlan + "={" + kPlan.toUpper() + "}|60"};
    QTest::newRow("the per-plan record wins") << QStringList{planFree + "=" + kPlan + "|60", perPlan + "=" + kPlan + "|5"}
                                              << QStringList{perPlan + "=" + kPlan + "|5"};
    QTest::newRow("no plan in the value") << QStringList{planFree + "=60"} << QStringList{planFree + "=60"};
    const QString upper = QStringLiteral("power|%1|%2|ac").arg(kSub.toUpper(), kSetting);
    QTest::newRow("key in capitals is not a power key") << QStringList{upper + "=" + kPlan + "|60"} << QStringList{upper + "=" + kPlan + "|60"};
}

void TestSnapshotStore::planFreePowerKeys()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, loaded);
    QJsonObject store;
    for (const QString &entry : std::as_const(stored))
        store.insert(entry.section(QLatin1Char('='), 0, 0), SnapshotStoreFile::snapshotToJson(snapshot(entry.section(QLatin1Char('='), 1))));
    const QByteArray bytes = protectedJson(QJsonDocument(store));
    writeBytes(storePath(), bytes);
    PlaybookEngine engine;
    openStore(engine);
    QCOMPARE(contentOf(engine), loaded);
    QCOMPARE(bytesOf(storePath()), bytes);
}

void TestSnapshotStore::eachChangeIsOnDiskAtOnce()
{
    PlaybookEngine engine;
    openStore(engine);
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|a"), snapshot(QStringLiteral("1"))));
    const QByteArray storeAfterFirst = bytesOf(storePath());
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|b"), snapshot(QStringLiteral("2"))));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|a"), snapshot(QStringLiteral("5")))); // replaces
    QVERIFY(engine.removeSnapshot(QStringLiteral("svc|b")));
    QVERIFY(engine.recordSnapshot(QStringLiteral("reg|HKCU\\X|V|set"), snapshot(QString())));
    // Later changes are records of the journal, not rewrites of the store file.
    QCOMPARE(bytesOf(storePath()), storeAfterFirst);
    QVERIFY(!bytesOf(journalPath()).contains("svc|"));

    PlaybookEngine restarted;
    openStore(restarted);
    QCOMPARE(contentOf(restarted), (QStringList{QStringLiteral("reg|HKCU\\X|V|set=(none)"), QStringLiteral("svc|a=5")}));
}

void TestSnapshotStore::journalLeftovers_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("keptAside");
    // A last record cut short while it was written is told as such, and kept aside by nothing.
    QTest::addColumn<bool>("interrupted");
    const QStringList all{QStringLiteral("svc|a=1"), QStringLiteral("svc|b=2"), QStringLiteral("svc|c=3")};
    const QStringList withoutB{QStringLiteral("svc|a=1"), QStringLiteral("svc|c=3")};
    const QStringList both{QStringLiteral("playbook_snapshots.journal.bad"), QStringLiteral("playbook_snapshots.mirror.journal.bad")};
    QTest::newRow("last record cut short") << "torn" << all << QStringList() << true;
    QTest::newRow("journal cut in the middle of a record") << "cut" << all << QStringList() << true;
    // The mirror gets a record only once the journal's is on disk: a record cut in both copies
    // was whole once, and its change may have been made. That is a loss, not an interruption.
    QTest::newRow("last record cut short in both copies") << "cut in both" << QStringList{QStringLiteral("svc|a=1"), QStringLiteral("svc|b=2")}
                                                          << QStringList{QStringLiteral("playbook_snapshots.journal.bad")} << false;
    QTest::newRow("store written, journal not yet replaced") << "stale" << QStringList{QStringLiteral("svc|z=9")} << QStringList() << false;
    QTest::newRow("a damaged record, whole in the mirror") << "damaged" << all << QStringList{QStringLiteral("playbook_snapshots.journal.bad")}
                                                           << false;
    QTest::newRow("a record damaged in both copies") << "damaged in both" << withoutB << both << false;
    QTest::newRow("a record's line break gone in both copies") << "joined in both" << withoutB << both << false;
    QTest::newRow("bytes of no record in both copies") << "inserted in both" << all << both << false;
}

// What an interrupted write or damage leaves in a journal: a torn last record was never acted
// on and costs nothing (it is told at the start that finds it, and never again); a damaged
// record costs only itself, and nothing when the mirror holds it.
void TestSnapshotStore::journalLeftovers()
{
    QFETCH(QString, leftover);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, keptAside);
    QFETCH(bool, interrupted);
    {
        PlaybookEngine engine;
        openStore(engine);
        recordABC(engine);
    }
    QByteArray journal = bytesOf(journalPath());
    QCOMPARE(bytesOf(mirrorPath()), journal);
    QVERIFY(journal.startsWith("Pacefire snapshot journal 2 "));
    QList<QByteArray> lines = journal.split('\n');
    // The header, the record of the change that wrote the store, two more records and what
    // follows the last line break.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(2).startsWith("@2 "));
    const auto damaged = [&lines] {
        QList<QByteArray> copy = lines;
        copy[2][copy[2].size() - 5] = copy[2][copy[2].size() - 5] == 'A' ? 'B' : 'A';
        return copy.join('\n');
    };
    if (leftover == QLatin1String("torn")) {
        // A fourth record being written when the program ended; its change was never made.
        journal += lines.at(2).left(30);
        writeBytes(journalPath(), journal);
    } else if (leftover == QLatin1String("cut")) {
        writeBytes(journalPath(), journal.left(journal.indexOf("@3 ") + 40));
    } else if (leftover == QLatin1String("cut in both")) {
        writeBytes(journalPath(), journal.left(journal.indexOf("@3 ") + 40));
        writeBytes(mirrorPath(), journal.left(journal.indexOf("@3 ") + 60));
    } else if (leftover == QLatin1String("damaged")) {
        writeBytes(journalPath(), damaged());
    } else if (leftover == QLatin1String("damaged in both")) {
        writeBytes(journalPath(), damaged());
        writeBytes(mirrorPath(), damaged());
    } else if (leftover == QLatin1String("joined in both")) {
        const QByteArray joined = lines.mid(0, 3).join('\n') + lines.mid(3).join('\n');
        writeBytes(journalPath(), joined);
        writeBytes(mirrorPath(), joined);
    } else if (leftover == QLatin1String("inserted in both")) {
        const QByteArray inserted = lines.mid(0, 3).join('\n') + "\ngarbage between records\n" + lines.mid(3).join('\n');
        writeBytes(journalPath(), inserted);
        writeBytes(mirrorPath(), inserted);
    } else {
        // A full write put everything in a new store file and ended before the journal was
        // replaced: the old journal names the old file.
        PlaybookEngine other;
        other.setSnapshotsPath(QDir(engineDataDir()).filePath(QStringLiteral("other.json")));
        QVERIFY(other.recordSnapshot(QStringLiteral("svc|z"), snapshot(QStringLiteral("9"))));
        writeBytes(storePath(), bytesOf(other.snapshotsPath()));
    }
    const QByteArray journalBefore = bytesOf(journalPath());

    PlaybookEngine restarted;
    Reports reports;
    reports.open(restarted);
    QCOMPARE(contentOf(restarted), loaded);
    QVERIFY(restarted.recordSnapshot(QStringLiteral("svc|d"), snapshot(QStringLiteral("4"))));
    QCOMPARE(reports.lines.filter(QStringLiteral("%1 playbook_snapshots.journal -> ").arg(StateFileProblem::Interrupted)).size(),
             interrupted ? 1 : 0);
    QCOMPARE(reports.lines.size(), keptAside.size() + (interrupted ? 1 : 0));
    QCOMPARE(asideFiles(), keptAside);
    // Damage a copy made up for costs nothing; a record damaged in both copies is lost, and no
    // report says otherwise.
    const bool lost = loaded != QStringList({QStringLiteral("svc|a=1"), QStringLiteral("svc|b=2"), QStringLiteral("svc|c=3")})
        && leftover != QLatin1String("stale");
    QCOMPARE(restarted.snapshotStoreDamaged(), lost);
    QCOMPARE(reports.nothingLost.contains(false), lost);
    if (!keptAside.isEmpty())
        QCOMPARE(bytesOf(QDir(engineDataDir()).filePath(keptAside.constFirst())), journalBefore);
    PlaybookEngine again;
    Reports reportsAgain;
    reportsAgain.open(again);
    QStringList expected = loaded + QStringList{QStringLiteral("svc|d=4")};
    expected.sort();
    QCOMPARE(contentOf(again), expected);
    if (keptAside.isEmpty())
        QCOMPARE(reportsAgain.lines, QStringList());
}

// A journal of the older form (one protected record per line) is read, and the next full write
// replaces it with one of the current form.
void TestSnapshotStore::olderJournalsStillRead()
{
    const QJsonObject record = SnapshotStoreFile::snapshotToJson(snapshot(QStringLiteral("1")));
    const QByteArray store = protectedJson(QJsonDocument(QJsonObject{{QStringLiteral("svc|a"), record}}));
    writeBytes(storePath(), store);
    QByteArray journal = "Pacefire snapshot journal 1 " + QCryptographicHash::hash(store, QCryptographicHash::Sha256).toHex() + '\n';
    journal += protectedJson(QJsonDocument(QJsonObject{{QStringLiteral("key"), QStringLiteral("svc|b")},
                                                       {QStringLiteral("snapshot"), SnapshotStoreFile::snapshotToJson(snapshot(QStringLiteral("2")))}}))
        + '\n';
    journal += protectedJson(QJsonDocument(QJsonObject{{QStringLiteral("key"), QStringLiteral("svc|a")}, {QStringLiteral("removed"), true}}))
        + '\n';
    journal += "KWDL-DPAPI-v1:torn";
    writeBytes(journalPath(), journal);

    PlaybookEngine engine;
    Reports reports;
    reports.open(engine);
    QCOMPARE(contentOf(engine), QStringList{QStringLiteral("svc|b=2")});
    // Its last record was cut short while it was written: told as such, nothing kept aside.
    QCOMPARE(reports.lines, QStringList{QStringLiteral("%1 playbook_snapshots.journal -> ").arg(StateFileProblem::Interrupted)});
    QVERIFY(engine.settleSnapshots());
    QVERIFY(bytesOf(journalPath()).startsWith("Pacefire snapshot journal 2 "));
    QCOMPARE(bytesOf(journalPath()).count('\n'), 1);
    PlaybookEngine again;
    openStore(again);
    QCOMPARE(contentOf(again), QStringList{QStringLiteral("svc|b=2")});
}

// At rest the journals hold nothing the store file does not: a settle writes the store whole and
// starts empty journals, and a journal damaged at rest then costs nothing.
void TestSnapshotStore::journalsAtRestHoldNothingMore()
{
    PlaybookEngine engine;
    openStore(engine);
    recordABC(engine);
    QVERIFY(engine.snapshotsNeedSettling());
    QVERIFY(engine.settleSnapshots());
    QVERIFY(!engine.snapshotsNeedSettling());
    QCOMPARE(bytesOf(journalPath()).count('\n'), 1);
    QCOMPARE(bytesOf(mirrorPath()), bytesOf(journalPath()));
    // The next change goes to the journal again.
    QVERIFY(engine.removeSnapshot(QStringLiteral("svc|a")));
    QCOMPARE(bytesOf(journalPath()).count('\n'), 2);
    QVERIFY(engine.settleSnapshots());
    for (const QString &damaged : {journalPath(), mirrorPath()}) {
        writeBytes(damaged, bytesOf(damaged).left(10));
        PlaybookEngine restarted;
        Reports reports;
        reports.open(restarted);
        QCOMPARE(contentOf(restarted), (QStringList{QStringLiteral("svc|b=2"), QStringLiteral("svc|c=3")}));
        QCOMPARE(reports.nothingLost, QList<bool>{true});
        QVERIFY(!restarted.snapshotStoreDamaged());
        QVERIFY(restarted.settleSnapshots());
    }
}

void TestSnapshotStore::journalIsFoldedIntoTheStore()
{
    PlaybookEngine engine;
    openStore(engine);
    const int count = 150;
    for (int i = 0; i < count; ++i)
        QVERIFY(engine.recordSnapshot(QStringLiteral("svc|s%1").arg(i), snapshot(QString::number(i))));
    for (int i = 0; i < count; ++i)
        QVERIFY(engine.removeSnapshot(QStringLiteral("svc|s%1").arg(i)));
    // The journal was folded into the store on the way: it never grows past the store's size
    // and a fixed slack.
    QVERIFY(bytesOf(journalPath()).count('\n') < 2 * count);
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|last"), snapshot(QStringLiteral("1"))));
    PlaybookEngine restarted;
    openStore(restarted);
    QCOMPARE(contentOf(restarted), QStringList{QStringLiteral("svc|last=1")});
}

void TestSnapshotStore::failedSaves()
{
    PlaybookEngine engine;
    openStore(engine);
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|a"), snapshot(QStringLiteral("1"))));
    const QByteArray store = bytesOf(storePath());
    const QByteArray journal = bytesOf(journalPath());

    m_machine->sim().faults().add(PlaybookTestSupport::fault(QStringLiteral("dpapi"), QStringLiteral("protect"), platform::win32::AccessDenied));
    QVERIFY(!engine.recordSnapshot(QStringLiteral("svc|b"), snapshot(QStringLiteral("2"))));
    QVERIFY(!engine.recordSnapshot(QStringLiteral("svc|a"), snapshot(QStringLiteral("7"))));
    QCOMPARE(contentOf(engine), QStringList{QStringLiteral("svc|a=1")}); // as before each call
    QVERIFY(!engine.saveSnapshots());
    // A removal that does not reach the disk is gone from memory all the same.
    QVERIFY(!engine.removeSnapshot(QStringLiteral("svc|a")));
    QVERIFY(!engine.hasSnapshot(QStringLiteral("svc|a")));
    QCOMPARE(bytesOf(storePath()), store);
    QCOMPARE(bytesOf(journalPath()), journal);
    m_machine->sim().faults().clear();

    // A journal record that fails is saved by a full write instead.
    m_machine->sim().faults().add(
        PlaybookTestSupport::fault(QStringLiteral("dpapi"), QStringLiteral("protect"), platform::win32::AccessDenied, QString(), 1));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|c"), snapshot(QStringLiteral("3"))));
    QVERIFY(bytesOf(storePath()) != store);
    PlaybookEngine restarted;
    openStore(restarted);
    QCOMPARE(contentOf(restarted), QStringList{QStringLiteral("svc|c=3")});
}

void TestSnapshotStore::keysOfTweaksAndActions()
{
    PlaybookEngine engine;
    PlaybookAction service;
    service.kind = PlaybookActionKind::Service;
    service.serviceName = QStringLiteral("DiagTrack");
    const PlaybookAction power = PlaybookTestSupport::sleepAction(0);
    const QString planA = QStringLiteral("power|%1|%2|%3|ac").arg(kPlan, kSub, kSetting);
    const QString planB = QStringLiteral("power|%1|%2|%3|ac").arg(kOtherPlan, kSub, kSetting);
    QVERIFY(engine.recordSnapshot(planB, snapshot(kOtherPlan + QStringLiteral("|0"))));
    QVERIFY(engine.recordSnapshot(planA, snapshot(kPlan + QStringLiteral("|60"))));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|DiagTrack"), snapshot(QStringLiteral("2"))));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|Other"), snapshot(QStringLiteral("2"))));

    QCOMPARE(engine.actionSnapshotKeys(power), (QStringList{planA, planB}));
    QCOMPARE(engine.actionSnapshotKeys(service), QStringList{QStringLiteral("svc|DiagTrack")});
    PlaybookTweak tweak;
    tweak.actions = {service, power, service};
    QCOMPARE(engine.snapshotKeysOf(tweak), (QStringList{QStringLiteral("svc|DiagTrack"), planA, planB}));
    service.serviceName = QStringLiteral("Missing");
    QVERIFY(engine.actionSnapshotKeys(service).isEmpty());
}

void TestSnapshotStore::newestFirst()
{
    PlaybookEngine engine;
    const QDateTime ten(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|ten"), snapshot(QStringLiteral("1"), ten)));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|five past"), snapshot(QStringLiteral("1"), ten.addSecs(300))));
    QVERIFY(engine.recordSnapshot(QStringLiteral("svc|undated"), snapshot(QStringLiteral("1"))));
    QCOMPARE(engine.keysNewestFirst({QStringLiteral("svc|missing"), QStringLiteral("svc|ten"), QStringLiteral("svc|five past")}),
             (QStringList{QStringLiteral("svc|five past"), QStringLiteral("svc|ten"), QStringLiteral("svc|missing")}));
    QVERIFY(snapshotCapturedLater(engine, QStringLiteral("svc|ten"), QStringLiteral("svc|undated")));
    QVERIFY(!snapshotCapturedLater(engine, QStringLiteral("svc|undated"), QStringLiteral("svc|missing")));
    QVERIFY(!snapshotCapturedLater(engine, QStringLiteral("svc|ten"), QStringLiteral("svc|ten")));
}

void TestSnapshotStore::backendTellsOfADamagedStore()
{
    writeBytes(storePath(), "{\"svc|x\": {}}");
    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    // The user is told once, with a record in the audit log although the log is off: what was
    // damaged, where it was kept, and that a restore point is the way back.
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kPatienceMs);
    const QString message = posted.first().first().toString();
    QVERIFY2(message.contains(QLatin1String("playbook_snapshots.json.bad")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("przywracania")) || message.contains(QLatin1String("restore point")), qPrintable(message));
    QCOMPARE(posted.first().last().toString(), QStringLiteral("warning"));
    QVERIFY(!backend.settingsMap().value(QStringLiteral("auditLog")).toBool());
    const QStringList lines = BackendTestAccess::auditLogLines().filter(QStringLiteral(" | state-file | "));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("Zapis poprzednich wartości"))
                 && lines.first().contains(QLatin1String("The record of previous values")),
             qPrintable(lines.first()));
    QVERIFY(lines.first().contains(QLatin1String("playbook_snapshots.json.bad")));

    // A worker applying a tweak changes the store; nothing more is said.
    std::thread worker([&backend] { backend.engine().recordSnapshot(QStringLiteral("svc|y"), snapshot(QStringLiteral("1"))); });
    worker.join();
    QCoreApplication::processEvents(); // delivers what the worker posted
    QCOMPARE(posted.size(), 1);
}

QTEST_MAIN(TestSnapshotStore)
#include "tst_snapshotstore.moc"
