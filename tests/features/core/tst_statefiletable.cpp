#include "features/booster/GameProfileStore.h"
#include "features/booster/ProcessTuningJournal.h"
#include "features/booster/GameSessionReport.h"
#include "features/booster/SessionHistory.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "features/windowstools/DisplayJournal.h"
#include "features/windowstools/WindowsTools.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SoftRestore.h"
#include "platform/Desktop.h"
#include "platform/Machine.h"
#include "platform/NetworkConfiguration.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/UnprivilegedRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

// Every state file the program and the simulated machine keep, each damaged in every way a file can
// be (cut at half, cut in the middle of its last record, emptied, random bytes, valid JSON of the
// wrong shape or an object of other members, a folder or a pipe in its place, far too large,
// unreadable): the program starts, never held by what it reads, says once what was damaged, keeps
// it aside (a file of the machine: a copy, the file staying where the machine's other programs meet
// it too, and what depends on it failing), and loses nothing it had a second copy of. The snapshot
// store's files are damaged at rest (a run ended) and in the middle of a run (the program killed
// with records in its journals): nothing is lost at rest, and at most the record being written
// mid-run. Unreadable files are tried as a user for whom permissions bite. A new file is one line
// in the table (rows()).
class TestStateFileTable : public QObject
{
    Q_OBJECT

private slots:
    void damagedStateFiles_data();
    void damagedStateFiles();
};

namespace {

const QStringList kDamages{"cut at half", "cut mid-record", "emptied", "random bytes", "wrong shape", "another object", "folder",
                           "pipe", "far too large", "unreadable"};

// What a start of the program holds of a file, as text, to compare with what it held before.
using Held = std::function<QString(Backend &)>;

struct Row
{
    QString name;
    std::function<QString()> path;
    // Writes the file (and what it goes with) as the program leaves it; what the program holds of
    // it then, when it keeps a second copy of all of it.
    std::function<QString()> seed;
    // What the program holds of the file after a start, for files of which it keeps a second copy.
    Held held;
    // Bytes of valid JSON of the wrong shape for the file.
    QByteArray wrongShape;
    // A refusal above this size.
    qint64 maxBytes = 32 * 1024 * 1024;
    // A file of the simulated machine: the query of the program that reads it, which fails.
    std::function<long()> machineQuery;
    // Damage that is no damage for this file: an append cut short, which its reader drops and
    // tells as an interrupted write.
    QStringList interruptedWrites;
    // Records may be lost: at most this many (the record being written when the program ended).
    int mayLose = 0;
    // For a file read only when a page or an action asks for it: that read, as the program makes
    // it once started; what it returns lives until the row's checks are done.
    std::function<std::shared_ptr<QObject>(Backend &)> open;
};

QString appData(const QString &name)
{
    return QDir(appDataDir()).filePath(name);
}

QString engineFile(const QString &name)
{
    return QDir(engineDataDir()).filePath(name);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PlaybookSnapshot previous(const QString &value)
{
    PlaybookSnapshot snapshot;
    snapshot.kind = QStringLiteral("ServiceAction");
    snapshot.target = QStringLiteral("target of ") + value;
    snapshot.originalValue = value;
    snapshot.hasOriginalValue = true;
    return snapshot;
}

QString snapshotsHeld(const PlaybookEngine &engine)
{
    QStringList lines;
    for (const QString &key : engine.snapshotKeys()) {
        bool found = false;
        lines.append(key + QLatin1Char('=') + engine.snapshotFor(key, &found).originalValue);
    }
    lines.sort();
    return lines.join(QLatin1Char(','));
}

// The store as a run leaves it: two starts, each with a full write (so that a previous generation
// is kept) and records in the journals after it; at rest the run's end wrote the store whole.
QString seedSnapshots(bool atRest)
{
    {
        PlaybookEngine first;
        first.setSnapshotsPath(engineFile(QStringLiteral("playbook_snapshots.json")));
        first.loadSnapshots();
        first.recordSnapshot(QStringLiteral("svc|a"), previous(QStringLiteral("1")));
        first.recordSnapshot(QStringLiteral("svc|b"), previous(QStringLiteral("2")));
    }
    PlaybookEngine second;
    second.setSnapshotsPath(engineFile(QStringLiteral("playbook_snapshots.json")));
    second.loadSnapshots();
    second.recordSnapshot(QStringLiteral("svc|c"), previous(QStringLiteral("3")));
    second.recordSnapshot(QStringLiteral("svc|d"), previous(QStringLiteral("4")));
    // Mid-run the program ends here, killed: the store file lacks svc|d, the journals hold it.
    if (atRest)
        second.settleSnapshots();
    return snapshotsHeld(second);
}

// The settings as the program leaves them, the user's opt-outs, a game profile and an auto
// clicker profile among them.
QString seedSettings()
{
    Backend backend;
    backend.setSetting(QStringLiteral("usageAnalytics"), false);
    backend.setSetting(QStringLiteral("autoUpdate"), false);
    backend.setSetting(QStringLiteral("autostart"), false);
    backend.setAppLanguage(QStringLiteral("en"));
    writeGameProfiles(backend.settings(), {QVariantMap{{QStringLiteral("name"), QStringLiteral("Portal")},
                                                       {QStringLiteral("exe"), QStringLiteral("portal.exe")},
                                                       {QStringLiteral("profile"), QStringLiteral("fps")}}});
    backend.settings().setValue(QStringLiteral("autoClicker/profiles"), QStringLiteral(R"([{"name":"Farm","cps":12}])"));
    backend.settings().flush();
    return QStringLiteral("usageAnalytics=false,autoUpdate=false,autostart=false,appLanguage=en,gameProfiles/size=1,"
                          "gameProfiles/1/name=Portal,autoClicker/profiles=[{\"name\":\"Farm\",\"cps\":12}]");
}

QString settingsHeld(Backend &backend)
{
    QStringList lines;
    for (const char *key : {"usageAnalytics", "autoUpdate", "autostart", "appLanguage", "gameProfiles/size", "gameProfiles/1/name",
                            "autoClicker/profiles"})
        lines.append(QLatin1String(key) + QLatin1Char('=') + backend.settings().value(QLatin1String(key)).toString());
    return lines.join(QLatin1Char(','));
}

platform::sim::SimMachine &simMachine()
{
    return static_cast<platform::sim::SimMachine &>(platform::Machine::current());
}

// A launcher helper tuned as a boost tunes it, and the tuning journal of a run that ended
// mid-boost; what the next start leaves of it (Windows' defaults, put back).
quint32 &tunedHelper()
{
    static quint32 pid = 0;
    return pid;
}

QString helperHeld(Backend &)
{
    const std::optional<platform::sim::SimProcessFacts> facts = simMachine().simProcesses().process(tunedHelper());
    if (!facts)
        return QStringLiteral("gone");
    return QStringLiteral("priority=%1,throttle=%2,memory=%3").arg(facts->priorityClass).arg(facts->throttleControl).arg(facts->memoryPriority);
}

QString seedTuningJournal()
{
    using namespace platform;
    auto &processes = simMachine().simProcesses();
    tunedHelper() = processes.startProcess(QStringLiteral("C:\\Games\\steamwebhelper.exe"));
    processes.updateProcess(tunedHelper(), [](sim::SimProcessFacts &p) {
        p.priorityClass = PriorityClass::BelowNormal;
        p.throttleControl = 1;
        p.throttleState = 1;
        p.memoryPriority = MemoryPriority::Low;
    });
    TunedProcess tuned;
    tuned.created = processes.process(tunedHelper())->created;
    tuned.priorityHeld = true;
    tuned.originalPriority = PriorityClass::Normal;
    tuned.appliedPriority = PriorityClass::BelowNormal;
    tuned.qosHeld = true;
    tuned.appliedControlMask = 1;
    tuned.appliedStateMask = 1;
    tuned.memoryHeld = true;
    tuned.originalMemoryPriority = MemoryPriority::Normal;
    tuned.appliedMemoryPriority = MemoryPriority::Low;
    ProcessTuningJournal(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json"))).write(serialiseTuningJournal({{tunedHelper(), tuned}}));
    return QStringLiteral("priority=%1,throttle=0,memory=%2").arg(PriorityClass::Normal).arg(MemoryPriority::Normal);
}

const QString kDisplay1 = QStringLiteral("\\\\.\\DISPLAY1");

// An unconfirmed refresh-rate trial the program was killed in: the display runs 144 Hz, Windows
// stored 60 Hz; the next start goes back to the stored rate.
QString seedDisplayTrial()
{
    auto &graphics = simMachine().simGraphics();
    platform::sim::SimGraphics::Display display = *graphics.display(kDisplay1);
    display.current = platform::sim::SimGraphics::mode(1920, 1080, 144, 32, false);
    graphics.setDisplays({display});
    const QJsonObject journal{{QStringLiteral("device"), kDisplay1}, {QStringLiteral("monitor"), QStringLiteral("PF27 Gaming")},
                              {QStringLiteral("w"), 1920}, {QStringLiteral("h"), 1080}, {QStringLiteral("bpp"), 32},
                              {QStringLiteral("oldHz"), 60}, {QStringLiteral("newHz"), 144}, {QStringLiteral("pending"), true}};
    writeBytes(journalPath(kDisplay1), QJsonDocument(journal).toJson(QJsonDocument::Compact));
    return QStringLiteral("hz=60");
}

QString displayHeld(Backend &)
{
    return QStringLiteral("hz=%1").arg(simMachine().simGraphics().display(kDisplay1)->current.frequency);
}

const QString kSystemRestore = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
const QString kFrequency = QStringLiteral("SystemRestorePointCreationFrequency");

QString seedRestoreFrequencyJournal()
{
    simMachine().updateMachineFile([](QJsonObject &m) {
        QJsonObject session = m.value(QStringLiteral("session")).toObject();
        session.insert(QStringLiteral("elevated"), true);
        m.insert(QStringLiteral("session"), session);
        return true;
    });
    simMachine().simSystem().setElevationOverride(-1);
    platform::registry().createKey(platform::RegHive::LocalMachine, kSystemRestore, platform::RegAccess::AllAccess);
    platform::registry().setValue(platform::RegHive::LocalMachine, kSystemRestore, kFrequency, platform::RegValue::fromDword(0));
    writeBytes(restoreFrequencyJournalPath(),
               R"({"existed":true,"value":60,"savedAtUtc":"2025-03-04T13:14:15Z","pid":4,"token":"0b7d3c1e-5f2a-4c8e-9d6b-1a2b3c4d5e6f"})");
    return QStringLiteral("not lowered");
}

QString frequencyHeld(Backend &)
{
    platform::RegValue value;
    const long error = platform::registry().queryValue(platform::RegHive::LocalMachine, kSystemRestore, kFrequency, &value);
    return error == platform::win32::Success && value.toDword() == 0 ? QStringLiteral("lowered to 0") : QStringLiteral("not lowered");
}

// The tools as the program starts them beside its facade, telling through it.
std::shared_ptr<WindowsTools> startTools(Backend &backend)
{
    auto tools = std::make_shared<WindowsTools>([] { return false; });
    tools->setStateFileReporter(backend.stateFileReporter());
    return tools;
}

bool runTool(WindowsTools &tools, const QString &action)
{
    return tools.run(action, true) && QTest::qWaitFor([&] { return !tools.busy(); }, 4 * kPatienceMs);
}

Row makeRow(const QString &name, std::function<QString()> path, std::function<QString()> seed, Held held, const QByteArray &wrongShape,
            qint64 maxBytes = 32 * 1024 * 1024)
{
    Row row;
    row.name = name;
    row.path = std::move(path);
    row.seed = std::move(seed);
    row.held = std::move(held);
    row.wrongShape = wrongShape;
    row.maxBytes = maxBytes;
    return row;
}

QString seedJson(const QString &path, const QByteArray &json)
{
    writeBytes(path, json);
    return QString();
}

QList<Row> rows()
{
    const QByteArray array = "[1, 2]";
    const QByteArray object = R"({"entries": 3})";
    const Held snapshots = [](Backend &b) { return snapshotsHeld(b.engine()); };
    QList<Row> table;
    // The snapshot store and its journals, at rest and mid-run.
    for (const bool atRest : {true, false}) {
        const QString when = atRest ? QStringLiteral(" at rest") : QStringLiteral(" mid-run");
        for (const char *name : {"playbook_snapshots.json", "playbook_snapshots.journal", "playbook_snapshots.mirror.journal",
                                 "playbook_snapshots.previous.json", "playbook_snapshots.previous.journal"}) {
            Row row = makeRow(QLatin1String(name) + when, [name] { return engineFile(QLatin1String(name)); },
                              [atRest] { return seedSnapshots(atRest); }, snapshots, array);
            // Mid-run the journals are appended to: a cut is an append the program's end cut
            // short, which costs at most the record it cut.
            const bool appended = !atRest && QByteArray(name).endsWith("journal") && !QByteArray(name).contains("previous");
            if (appended) {
                row.interruptedWrites = QStringList{"cut at half", "cut mid-record"};
                row.mayLose = 1;
            }
            table.append(row);
        }
    }
    // The settings, with their last good copy.
    for (const char *name : {"settings.ini", "settings.ini.good"}) {
        Row row = makeRow(QLatin1String(name), [name] { return appData(QLatin1String(name)); }, seedSettings, settingsHeld, object,
                          8 * 1024 * 1024);
        table.append(row);
    }
    // Files of which the program keeps no second copy: kept aside and told, that part afresh.
    table.append(makeRow(QStringLiteral("optimization_journal.json"), [] { return optimizationJournalPath(); },
                  [] {
                      return seedJson(optimizationJournalPath(),
                                      R"({"schemaVersion":2,"state":"completed","completedTweakIds":["qol.x"],"lastAppliedTweakIds":["qol.x"]})");
                  },
                  {}, array));
    table.append(makeRow(QStringLiteral("optimization_log.json"), [] { return optimizationLogPath(); },
                  [] { return seedJson(optimizationLogPath(), R"([{"name":"Tweak","id":"qol.x","status":"done","completed":1,"total":1}])"); },
                  {}, object));
    table.append(makeRow(QStringLiteral("last_performance_report.json"), [] { return performanceReportPath(); },
                  [] {
                      return seedJson(performanceReportPath(),
                                      R"({"schemaVersion":1,"appliedTweakIds":["qol.x"],"generatedAt":"2025-03-04T13:14:15Z"})");
                  },
                  {}, array));
    table.append(makeRow(QStringLiteral("quick_optimization.json"), [] { return appData(QStringLiteral("quick_optimization.json")); },
                  [] {
                      return seedJson(appData(QStringLiteral("quick_optimization.json")),
                                      R"({"schemaVersion":2,"state":"finished","planned":["qol.disable-mouse-accel"],"applied":["qol.disable-mouse-accel"]})");
                  },
                  {}, array));
    table.append(makeRow(QStringLiteral("session-history.json"), [] { return sessionHistoryPath(); },
                  [] {
                      SessionHistory history(sessionHistoryPath());
                      history.add(buildGameSessionReport({{QStringLiteral("game"), QStringLiteral("Half-Life 2")},
                                                          {QStringLiteral("startedMs"), 1700000000000.0},
                                                          {QStringLiteral("seconds"), 1800},
                                                          {QStringLiteral("cpuAvg"), 41}}));
                      return QString();
                  },
                  {}, array, SessionHistory::kMaxFileBytes));
    // The tuning journal of a run that ended mid-boost: the helper it tuned still carries
    // exactly what the booster sets, so a start puts it back however the journal was damaged.
    table.append(makeRow(QStringLiteral("game-priorities.json"), [] { return appData(QStringLiteral("game-priorities.json")); },
                         seedTuningJournal, helperHeld, object, ProcessTuningJournal::kMaxBytes));
    // A refresh-rate trial left unconfirmed: Windows' stored rate is the second copy.
    // The tools read it at their start, which the program makes beside its facade.
    {
        Row row = makeRow(QStringLiteral("display-journal-DISPLAY1.json"), [] { return journalPath(kDisplay1); }, seedDisplayTrial,
                          displayHeld, array);
        row.open = [](Backend &backend) { return std::shared_ptr<QObject>(startTools(backend)); };
        table.append(row);
    }
    // A Windows tools backup: read by the tools as they start, not first when its change is undone
    // (the setting then stays as it is).
    {
        Row row = makeRow(QStringLiteral("WindowsTools/taskbarLeft.json"),
                          [] { return toolBackupFolder() + QStringLiteral("/taskbarLeft.json"); },
                          [] {
                              WindowsTools tools([] { return false; });
                              runTool(tools, QStringLiteral("taskbarLeft"));
                              return QString();
                          },
                          {}, array, 64 * 1024);
        row.open = [](Backend &backend) { return std::shared_ptr<QObject>(startTools(backend)); };
        table.append(row);
    }
    // The restore-point frequency journal of a run cut off while it had lowered the frequency to 0,
    // met by an elevated start: the value it recorded is lost with it, but the run's 0 does not stay.
    table.append(makeRow(QStringLiteral("restore_frequency_journal.json"), [] { return restoreFrequencyJournalPath(); },
                         seedRestoreFrequencyJournal, frequencyHeld, array, 64 * 1024));
    table.append(makeRow(QStringLiteral("games-cache.json"), [] { return gamesCachePath(); },
                         [] {
                             return seedJson(gamesCachePath(),
                                             R"({"games":[{"name":"Portal","exe":"portal.exe","path":"C:\\Games\\Portal"}]})");
                         },
                         {}, array, 16 * 1024 * 1024));
    // A settings restore point, read when the list of restore points is asked for.
    {
        Row row = makeRow(QStringLiteral("Restores/point.json"), [] { return softRestoreDir() + QStringLiteral("/point.json"); },
                          [] { return seedJson(softRestoreDir() + QStringLiteral("/point.json"), R"({"name":"Before the tweaks","tweaks":[]})"); }, {},
                          array);
        row.open = [](Backend &backend) {
            QSignalSpy listed(&backend, &Backend::restorePointsChanged);
            backend.refreshRestorePoints();
            listed.wait(4 * kPatienceMs);
            return std::shared_ptr<QObject>();
        };
        table.append(row);
    }
    // The GPU preference backups are a key of settings.ini: their damage is the settings' damage,
    // kept aside and answered from the last good copy by the settings rows above.
    // The simulated machine's own files: what the program asks of them fails while they cannot
    // be read, rather than answering as if they held nothing.
    const auto machineFile = [](const char *name) { return qEnvironmentVariable("PACEFIRE_MACHINE_ROOT") + QLatin1Char('/') + QLatin1String(name); };
    const auto machineRow = [&](const char *name, std::function<long()> query) {
        Row row = makeRow(QLatin1String(name), [=] { return machineFile(name); }, [] { return QString(); }, {}, array);
        row.machineQuery = std::move(query);
        return row;
    };
    table.append(machineRow("registry.json", [] {
        platform::RegValue value;
        return platform::registry().queryValue(platform::RegHive::CurrentUser, QStringLiteral("Control Panel\\Mouse"),
                                               QStringLiteral("MouseSpeed"), &value);
    }));
    table.append(machineRow("services.json", [] {
        platform::ServiceConfig config;
        return platform::services().queryConfig(QStringLiteral("DiagTrack"), &config);
    }));
    table.append(machineRow("network.json", [] {
        QList<platform::NetworkAdapter> adapters;
        return platform::network().adapters(&adapters);
    }));
    table.append(machineRow("desktop.json", [] {
        platform::UserNotificationState state;
        return platform::desktop().queryUserNotificationState(&state);
    }));
    table.append(machineRow("tasks.json", [] {
        platform::sim::SimScheduledTasks::Task task;
        return simMachine().tasks().query(QStringLiteral("\\Microsoft\\Windows\\Autochk\\Proxy"), &task);
    }));
    // Who owns the folders an elevated program made (the installer's log folder…), read when an
    // owner is asked for.
    {
        Row row = machineRow("owners.json", [] {
            QString sid;
            return simMachine().simFiles().ownerSid(qEnvironmentVariable("PACEFIRE_MACHINE_ROOT") + QStringLiteral("/C/Windows"), &sid);
        });
        row.seed = [] {
            QDir().mkpath(qEnvironmentVariable("PACEFIRE_MACHINE_ROOT") + QStringLiteral("/C/Windows"));
            simMachine().simFiles().setOwner(qEnvironmentVariable("PACEFIRE_MACHINE_ROOT") + QStringLiteral("/C/Windows"), QStringLiteral("S-1-5-32-544"));
            return QString();
        };
        table.append(row);
    }
    // System Restore's points, which PowerShell lists with its errors silenced.
    {
        Row row = machineRow("restorepoints.json", [] {
            QList<platform::sim::SimRestorePoints::Point> points;
            return simMachine().restorePoints().list(&points);
        });
        row.seed = [] {
            simMachine().restorePoints().addPoint(QStringLiteral("Windows Update"), QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
            return QString();
        };
        table.append(row);
    }
    table.append(machineRow("cmdlets.json", [] {
        return static_cast<platform::sim::SimMachine &>(platform::Machine::current()).cmdlets().packageQueryFails() ? platform::win32::FileCorrupt
                                                                                                                    : platform::win32::Success;
    }));
    return table;
}

Row rowNamed(const QString &name)
{
    const QList<Row> table = rows();
    for (const Row &row : table) {
        if (row.name == name)
            return row;
    }
    return {};
}

// Damages the file as the row's damage says; the damaged bytes (empty for a folder, a file too
// large to compare, or one that cannot be read).
QByteArray damage(const Row &row, const QString &kind)
{
    const QString path = row.path();
    const QByteArray sound = bytesOf(path);
    QByteArray damaged;
    if (kind == QLatin1String("cut at half")) {
        damaged = sound.left(sound.size() / 2);
    } else if (kind == QLatin1String("cut mid-record")) {
        // Inside the last record: a journal's last "@" record, a JSON file's or an INI file's
        // last line.
        const qsizetype record = sound.lastIndexOf('@');
        damaged = sound.left(record > 0 ? record + (sound.size() - record) / 2 : std::max<qsizetype>(sound.size() - 5, 1));
    } else if (kind == QLatin1String("emptied")) {
        damaged = QByteArray();
    } else if (kind == QLatin1String("random bytes")) {
        QRandomGenerator generator(51);
        damaged.resize(4096);
        for (char &byte : damaged)
            byte = char(generator.bounded(256));
    } else if (kind == QLatin1String("wrong shape")) {
        damaged = row.wrongShape;
    } else if (kind == QLatin1String("another object")) {
        // Valid JSON of the right shape, of none of the members the file's reader reads.
        damaged = R"({"unexpected": true})";
    }
    if (kind == QLatin1String("folder")) {
        QFile::remove(path);
        QDir().mkpath(path + QStringLiteral("/inside"));
        return {};
    }
    if (kind == QLatin1String("pipe")) {
        // A reader that opened it would wait until something wrote to it.
        QFile::remove(path);
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        return {};
    }
    if (kind == QLatin1String("far too large")) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.resize(row.maxBytes + 1); // sparse: nothing is written
        return {};
    }
    if (kind == QLatin1String("unreadable")) {
        QFile::setPermissions(path, {});
        return {};
    }
    writeBytes(path, damaged);
    return damaged;
}

QStringList messagesNaming(const QSignalSpy &posted, const QString &fileName)
{
    const QRegularExpression named(QStringLiteral("(^|[ (])%1([ )]|$)").arg(QRegularExpression::escape(fileName)));
    QStringList messages;
    for (const QList<QVariant> &call : posted) {
        if (call.first().toString().contains(named))
            messages.append(call.first().toString());
    }
    return messages;
}

} // namespace

void TestStateFileTable::damagedStateFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const Row &row : rows()) {
        for (const QString &kind : kDamages) {
            // Another object is a damage of the files that hold one (their wrong shape is an
            // array), and of the snapshot store, which holds none.
            if (kind == QLatin1String("another object") && !row.wrongShape.startsWith('['))
                continue;
            QTest::addRow("%s %s", qPrintable(row.name), qPrintable(kind)) << row.name << kind;
        }
    }
}

void TestStateFileTable::damagedStateFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    if (kind == QLatin1String("unreadable") && !UnprivilegedRun::permissionsBite()) {
        // This process reads a file of mode 000 all the same: the row runs again in a process
        // for which permissions bite.
        const QString unavailable = UnprivilegedRun::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        const QString folder = UnprivilegedRun::makeFolder(QStringLiteral("unreadable"));
        QVERIFY(!folder.isEmpty());
        QString output;
        const int status = UnprivilegedRun::run(QCoreApplication::applicationFilePath(),
                                                {QStringLiteral("damagedStateFiles:%1 %2").arg(file, kind)},
                                                UnprivilegedRun::environmentIn(folder), &output, 4 * kPatienceMs);
        QVERIFY2(status == 0 && output.contains(QLatin1String("PASS   : TestStateFileTable::damagedStateFiles(")), qPrintable(output));
        return;
    }
    const Row row = rowNamed(file);
    QVERIFY(!row.name.isEmpty());
    TestMachine machine;
    QVERIFY(machine.isValid());
    QDir().mkpath(appDataDir());
    const QString expected = row.seed();
    const QString path = row.path();
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QByteArray sound = bytesOf(path);
    const QByteArray damaged = damage(row, kind);
    const QString name = QFileInfo(path).fileName();
    const bool interrupted = row.interruptedWrites.contains(kind);

    // The program starts, and reads what it reads at a start.
    auto program = std::make_unique<Backend>();
    Backend &backend = *program;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    BackendTestAccess::runStartupRecovery(backend);
    backend.loadOptimizationLog();
    const std::shared_ptr<QObject> opened = row.open ? row.open(backend) : nullptr;

    // Told once, naming the file, at the start: a file of the machine too, before anything asks
    // of it (what only the Windows programs the optimiser starts read would otherwise be met
    // only by a change that fails). An append cut short is told as such, unless the cut took
    // whole records only (the other copy holds them).
    const bool told = !interrupted || !damaged.endsWith('\n');
    if (told)
        QTRY_VERIFY_WITH_TIMEOUT(!messagesNaming(posted, name).isEmpty(), kPatienceMs);
    if (row.machineQuery) {
        // What cannot be read is a failed query, not an empty state.
        const long result = row.machineQuery();
        QVERIFY2(result != platform::win32::Success && result != platform::win32::FileNotFound, qPrintable(QString::number(result)));
    }
    QCoreApplication::processEvents();
    QCOMPARE(messagesNaming(posted, name).size(), told ? 1 : 0);
    if (interrupted && told) {
        QVERIFY2(messagesNaming(posted, name).constFirst().contains(QLatin1String("was never made, so nothing was lost")),
                 qPrintable(messagesNaming(posted, name).constFirst()));
    }

    // Kept aside: the damaged file whole, or for a file of the machine a copy of it beside the
    // file, which stays.
    const QString aside = path + QStringLiteral(".bad");
    if (interrupted) {
        QVERIFY(!QFileInfo::exists(aside));
    } else if (row.machineQuery) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        if (!damaged.isEmpty() || kind == QLatin1String("emptied")) {
            QVERIFY2(QFileInfo::exists(aside), qPrintable(aside));
            QCOMPARE(bytesOf(aside), damaged);
            QCOMPARE(bytesOf(path), damaged);
        }
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QFileInfo(aside).isDir());
    } else if (kind == QLatin1String("pipe")) {
        QVERIFY2(QFileInfo::exists(aside) && !QFileInfo(aside).isFile() && !QFileInfo(aside).isDir(), qPrintable(aside));
    } else if (kind == QLatin1String("far too large")) {
        QCOMPARE(QFileInfo(aside).size(), row.maxBytes + 1);
    } else if (kind == QLatin1String("unreadable")) {
        QCOMPARE(QFileInfo(aside).size(), qint64(sound.size()));
    } else {
        QVERIFY2(QFileInfo::exists(aside), qPrintable(aside));
        QCOMPARE(bytesOf(aside), damaged);
    }

    // Nothing of it is lost that the program had a second copy of. What is put back from the
    // second copy may be put back on a thread of its own after the user is told (the booster's
    // tuner), so the check waits for it.
    if (row.held) {
        QString held;
        qsizetype lost = 0;
        const QStringList before = expected.split(QLatin1Char(','));
        const auto count = [&] {
            held = row.held(backend);
            const QStringList after = held.split(QLatin1Char(','));
            lost = std::count_if(before.cbegin(), before.cend(), [&](const QString &line) { return !after.contains(line); });
            return lost <= row.mayLose;
        };
        (void)QTest::qWaitFor(count, kPatienceMs);
        QVERIFY2(lost <= row.mayLose, qPrintable(QStringLiteral("%1 lost: %2").arg(lost).arg(held)));
        if (row.mayLose == 0)
            QCOMPARE(held, expected);
    }

    // An append cut short is told at the start that meets it, and never again: the files it
    // brought to rest (the previous generation among them) no longer hold it.
    if (interrupted) {
        program.reset();
        Backend again;
        QSignalSpy postedAgain(&again, &Backend::notificationReady);
        BackendTestAccess::runStartupRecovery(again);
        QCoreApplication::processEvents();
        for (const QList<QVariant> &call : std::as_const(postedAgain))
            QVERIFY2(!call.first().toString().contains(QLatin1String("playbook_snapshots.")), qPrintable(call.first().toString()));
    }
}

int main(int argc, char **argv)
{
    // Over two hundred rows, some of them run again in a process of their own: more than the default
    // five minutes of a test function on a loaded machine; the suite's own limit still holds.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QCoreApplication app(argc, argv);
    TestStateFileTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statefiletable.moc"
