#include "features/booster/GameScan.h"
#include "features/booster/GameSessionReport.h"
#include "features/booster/ProcessTuner.h"
#include "features/booster/ProcessTuningJournal.h"
#include "features/booster/SessionHistory.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/windowstools/DisplayJournal.h"
#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFileWriter.h"
#include "playbook/EngineDataFolder.h"
#include "playbook/SnapshotStoreFile.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>

// A kill can leave a state file cut anywhere in its last write. Each state file cut at every byte
// is read either as the whole file (the cut took only what does not count) or refused, with
// nothing of it taken (the settings, read line by line: every whole line before the cut) and the
// cut file kept under ".bad" so that the next save loses nothing of it.
class TestStateFileCuts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cutAtEveryByte_data();
    void cutAtEveryByte();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

// What the file's owner took from it, as text; empty when it took nothing.
using Reader = std::function<QString()>;

struct StateFileCase
{
    QString path;
    // The last write, as the program makes it (written to the file, or returned only).
    std::function<QByteArray()> write;
    Reader read;
    // The owner leaves a file it refuses in place rather than keeping it aside.
    bool leftInPlace = false;
    // For a file read line by line: what the owner takes from the file cut at a byte, where it is
    // neither the whole nor nothing (a copy of the cut file is then kept aside).
    std::function<QString(const QByteArray &whole, qsizetype cut)> takenAt = {};
};

QByteArray bytesOf(const QString &path)
{
    // The file as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString compact(const QJsonObject &object)
{
    return object.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compact(const QVariantList &list)
{
    return list.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact));
}

QString appData(const QString &name)
{
    return QDir(appDataDir()).filePath(name);
}

StateFileCase stateFileCase(const QString &name)
{
    const QString display = QStringLiteral("\\\\.\\DISPLAY1");
    if (name == QLatin1String("quick_optimization.json")) {
        return {appData(name),
                [] {
                    return QJsonDocument(QJsonObject{{QStringLiteral("state"), QStringLiteral("finished")},
                                                     {QStringLiteral("planned"), QJsonArray{QStringLiteral("qol.disable-mouse-accel")}},
                                                     {QStringLiteral("applied"), QJsonArray{QStringLiteral("qol.disable-mouse-accel")}}})
                        .toJson();
                },
                [] {
                    Backend b;
                    return compact(QuickTestAccess::quickState(b));
                }};
    }
    if (name == QLatin1String("optimization_journal.json")) {
        return {optimizationJournalPath(),
                [] {
                    return QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 2},
                                                     {QStringLiteral("state"), QStringLiteral("interrupted")},
                                                     {QStringLiteral("lastAppliedTweakIds"), QJsonArray{QStringLiteral("qol.disable-mouse-accel")}}})
                        .toJson();
                },
                // The journal is read again by one program: what an earlier read took is cleared.
                [program = std::make_shared<std::unique_ptr<Backend>>()] {
                    if (!*program) {
                        *program = std::make_unique<Backend>();
                        (*program)->reloadPlaybook();
                    }
                    Backend &b = **program;
                    OptimizationTestAccess::lastAppliedTweakIds(b).clear();
                    BackendTestAccess::recoverOptimizationJournal(b);
                    return OptimizationTestAccess::lastAppliedTweakIds(b).join(QLatin1Char(','));
                }};
    }
    if (name == QLatin1String("game-priorities.json")) {
        return {appData(name),
                [] {
                    QHash<quint32, TunedProcess> table;
                    TunedProcess claimed;
                    claimed.created = 1234567;
                    claimed.priorityHeld = true;
                    claimed.originalPriority = 0x20; // NORMAL_PRIORITY_CLASS
                    claimed.appliedPriority = 0x4000; // BELOW_NORMAL_PRIORITY_CLASS
                    table.insert(4242, claimed);
                    return serialiseTuningJournal(table);
                },
                [] {
                    ProcessTuner tuner(appData(QStringLiteral("game-priorities.json")));
                    tuner.recoverJournal();
                    return tuner.journalDamagedAtRecovery() ? QString() : QStringLiteral("read");
                }};
    }
    if (name == QLatin1String("session-history.json")) {
        return {sessionHistoryPath(),
                [] {
                    SessionHistory history(sessionHistoryPath());
                    history.add(buildGameSessionReport({{QStringLiteral("game"), QStringLiteral("Half-Life 2")},
                                                        {QStringLiteral("startedMs"), 1700000000000.0},
                                                        {QStringLiteral("seconds"), 1800},
                                                        {QStringLiteral("cpuAvg"), 41}}));
                    return bytesOf(sessionHistoryPath());
                },
                [] {
                    SessionHistory history(sessionHistoryPath());
                    history.load();
                    return compact(history.entries());
                }};
    }
    if (name == QLatin1String("games-cache.json")) {
        return {gamesCachePath(),
                [] {
                    writeGamesCache(gamesCachePath(), {QVariantMap{{QStringLiteral("name"), QStringLiteral("Portal")},
                                                                   {QStringLiteral("platform"), QStringLiteral("Steam")},
                                                                   {QStringLiteral("installPath"), QStringLiteral("C:\\Games\\Portal")},
                                                                   {QStringLiteral("exePath"), QStringLiteral("C:\\Games\\Portal\\hl2.exe")}}});
                    return bytesOf(gamesCachePath());
                },
                [] {
                    Backend b;
                    return compact(b.scannedGames());
                }};
    }
    if (name == QLatin1String("settings.ini")) {
        // Read without its last good copy, which would stand in for any cut, and beside the
        // program's other state, so that an empty file is the settings' loss, not a first start.
        const QString path = appData(name);
        const auto withoutGoodCopy = [path] {
            StateFileWriter::instance().flush();
            QFile::remove(path + QStringLiteral(".good"));
        };
        return {path,
                [path] {
                    {
                        SettingsFile settings(path);
                        settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
                        settings.setValue(QStringLiteral("usageAnalytics"), false);
                        settings.setValue(QStringLiteral("boosterBackgroundAppsV101"), QStringList{QStringLiteral("steam.exe"), QStringLiteral("discord.exe")});
                        settings.setValue(QStringLiteral("tweakGuard/lastCheckMs"), 5);
                    }
                    writeBytes(appData(QStringLiteral("quick_optimization.json")), "{}");
                    return bytesOf(path);
                },
                [withoutGoodCopy] {
                    withoutGoodCopy();
                    QStringList taken;
                    {
                        SettingsFile settings(appData(QStringLiteral("settings.ini")));
                        for (const QString &key : settings.allKeys())
                            taken.append(key + QLatin1Char('=') + settings.value(key).toStringList().join(QLatin1Char('|')));
                    }
                    withoutGoodCopy();
                    return taken.join(QLatin1Char(','));
                },
                false,
                // Each setting whose line the cut left whole, and none that it cut.
                [](const QByteArray &whole, qsizetype cut) {
                    const QList<std::pair<QByteArray, QString>> settings{
                        {"\nappLanguage=", QStringLiteral("appLanguage=en")},
                        {"\nboosterBackgroundAppsV101=", QStringLiteral("boosterBackgroundAppsV101=steam.exe|discord.exe")},
                        {"\nlastCheckMs=", QStringLiteral("tweakGuard/lastCheckMs=5")},
                        {"\nusageAnalytics=", QStringLiteral("usageAnalytics=false")},
                    };
                    QStringList taken;
                    for (const auto &[line, setting] : settings) {
                        const qsizetype start = whole.indexOf(line);
                        if (start >= 0 && cut > whole.indexOf('\n', start + 1))
                            taken.append(setting);
                    }
                    return taken.join(QLatin1Char(','));
                }};
    }
    if (name == QLatin1String("playbook_snapshots.json")) {
        // The store's first full write, with no earlier generation beside it to fall back on.
        const QString path = QDir(engineDataDir()).filePath(name);
        return {path,
                [path] {
                    PlaybookSnapshot speed;
                    speed.kind = QStringLiteral("RegistryValueAction");
                    speed.target = QStringLiteral("HKCU\\Control Panel\\Mouse\\MouseSpeed");
                    speed.originalValue = QStringLiteral("1");
                    speed.hasOriginalValue = true;
                    speed.originalKind = QStringLiteral("String");
                    speed.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
                    SnapshotStoreFile store;
                    store.setPath(path);
                    store.writeAll({{QStringLiteral("reg|HKCU\\Control Panel\\Mouse|MouseSpeed"), speed}});
                    return bytesOf(path);
                },
                [path] {
                    SnapshotStoreFile store;
                    store.setPath(path);
                    const SnapshotStoreFile::Records records = store.load();
                    QJsonObject taken;
                    for (auto it = records.cbegin(); it != records.cend(); ++it)
                        taken.insert(it.key(), SnapshotStoreFile::snapshotToJson(it.value()));
                    return compact(taken);
                }};
    }
    // A display's journal: a trial, or one kept. Its owner leaves a journal it cannot read where
    // it is: only journals that read are taken at start-up.
    return {journalPath(display),
            [display] {
                writeJournal(journalPath(display), DisplayJournal{display, QStringLiteral("Generic Monitor"), 1920, 1080, 32, 60, 144, true});
                return bytesOf(journalPath(display));
            },
            [display] {
                DisplayJournal journal;
                return parseJournal(bytesOf(journalPath(display)).left(4096), &journal) ? QStringLiteral("%1 %2").arg(journal.oldHz).arg(journal.pending) : QString();
            },
            true};
}

} // namespace

void TestStateFileCuts::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestStateFileCuts::cleanup()
{
    m_machine.reset();
}

void TestStateFileCuts::cutAtEveryByte_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"quick_optimization.json", "optimization_journal.json", "game-priorities.json", "session-history.json",
                             "games-cache.json", "display-journal-DISPLAY1.json", "playbook_snapshots.json", "settings.ini"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestStateFileCuts::cutAtEveryByte()
{
    QFETCH(QString, file);
    const StateFileCase state = stateFileCase(file);
    const QByteArray whole = state.write();
    QVERIFY(!whole.isEmpty());
    QVERIFY(writeBytes(state.path, whole));
    const QString read = state.read();
    QVERIFY(!read.isEmpty());

    // Each refusal is logged; hundreds of them say nothing here.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (!message.contains(QLatin1String(".bad")))
            previous(type, context, message);
    });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

    const QString aside = state.path + QStringLiteral(".bad");
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QByteArray left = whole.left(cut);
        QFile::remove(aside);
        QVERIFY(writeBytes(state.path, left));
        const QString readCut = state.read();
        if (readCut == read)
            continue;
        const QString where = QStringLiteral("cut at %1 of %2: %3").arg(cut).arg(whole.size()).arg(readCut);
        // Refused: nothing of it is taken (or, for a file read line by line, only what is whole
        // before the cut), and nothing of it is lost.
        QVERIFY2(readCut == (state.takenAt ? state.takenAt(whole, cut) : QString()), qPrintable(where));
        if (state.leftInPlace) {
            QVERIFY2(bytesOf(state.path) == left && !QFile::exists(aside), qPrintable(where));
        } else {
            QVERIFY2(QFile::exists(aside), qPrintable(where));
            QVERIFY2(bytesOf(aside) == left, qPrintable(where));
        }
    }
}

QTEST_GUILESS_MAIN(TestStateFileCuts)
#include "tst_statefilecuts.moc"
