#include "features/leftovers/GameLeftovers.h"
#include "platform/Registry.h"
#include "tests/support/Patience.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using platform::RegHive;
using platform::RegValue;
using platform::sim::Fault;
using SteamFixture::writeFile;

// Catches the links the service hands to the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// The leftovers service on a Steam tree of the machine: its states, the order of its refusals,
// its worker thread with progress and results handed back, and Explorer and the store page.
class TestGameLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scanStates();
    void noSteamAndDamagedLibraryList();
    void cleanRefusals();
    void cleanAcceptedThenRescanned();
    void requestsWhileAWorkerRuns();
    void cancelKeepsThePreviousScan();
    void linkSwappedAtTheMomentOfDeletion();
    void explorerAndStorePage();
    void destroyedDuringARun();

private:
    void setSteamPath(const QString &path);
    void scanAndWait(GameLeftovers &service);
    // A scan cancelled while it measures its candidates.
    void cancelHeldScan(GameLeftovers &service);
    // Holds the next opening of a folder below windowsPath until the gate file is removed.
    QString holdOpening(const QString &windowsPath);
    // Whether the held call has reached its gate (its fault is used up).
    bool holdReached();
    QStringList ids(const GameLeftovers &service, const QString &kind = QString());

    std::unique_ptr<TestMachine> m_machine;
    QString m_gate;
};

void TestGameLeftovers::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", SteamFixture::libraryFolders({{"C:\\Steam", {}}}));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\730\\a.bin", QByteArray(100, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\731\\a.bin", QByteArray(50, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\downloading\\state_733_1.patch", QByteArray(9, 'x'));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\common\\Old Game\\game.exe", QByteArray(1000, 'x'));
    setSteamPath(QStringLiteral("c:/steam"));
}

void TestGameLeftovers::cleanup()
{
    if (!m_gate.isEmpty())
        QFile::remove(m_gate);
    m_gate.clear();
    m_machine.reset();
}

void TestGameLeftovers::setSteamPath(const QString &path)
{
    auto &registry = m_machine->sim().registry();
    const QString key = QStringLiteral("Software\\Valve\\Steam");
    registry.createKey(RegHive::CurrentUser, key, platform::RegAccess::AllAccess);
    registry.setValue(RegHive::CurrentUser, key, QStringLiteral("SteamPath"), RegValue::fromString(path));
}

void TestGameLeftovers::scanAndWait(GameLeftovers &service)
{
    service.scan();
    QVERIFY(service.busy());
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
}

void TestGameLeftovers::cancelHeldScan(GameLeftovers &service)
{
    holdOpening("C:\\Steam\\steamapps\\shadercache\\731");
    service.scan();
    QTRY_VERIFY_WITH_TIMEOUT(holdReached(), kPatienceMs);
    service.cancel();
    QFile::remove(m_gate);
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
}

QString TestGameLeftovers::holdOpening(const QString &windowsPath)
{
    m_gate = m_machine->root() + QStringLiteral("/gate");
    QFile gate(m_gate);
    gate.open(QIODevice::WriteOnly);
    Fault fault;
    fault.facility = QStringLiteral("file");
    fault.op = QStringLiteral("open");
    fault.target = m_machine->local(windowsPath);
    fault.times = 1;
    fault.gate = m_gate;
    m_machine->sim().faults().add(fault);
    return m_gate;
}

bool TestGameLeftovers::holdReached()
{
    QFile file(m_machine->root() + QStringLiteral("/faults.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray rules = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rules")).toArray();
    for (const QJsonValue &rule : rules) {
        if (rule[QStringLiteral("gate")].toString() == m_gate)
            return rule[QStringLiteral("times")].toInt() == 0;
    }
    return false;
}

QStringList TestGameLeftovers::ids(const GameLeftovers &service, const QString &kind)
{
    QStringList found;
    for (const QVariant &group : service.groups()) {
        for (const QVariant &item : group.toMap().value(QStringLiteral("items")).toList()) {
            const QVariantMap map = item.toMap();
            if (kind.isEmpty() || map.value(QStringLiteral("kind")).toString() == kind)
                found.append(map.value(QStringLiteral("id")).toString());
        }
    }
    found.sort();
    return found;
}

void TestGameLeftovers::scanStates()
{
    GameLeftovers service;
    QCOMPARE(service.state(), QStringLiteral("idle"));
    QVERIFY(!service.busy());
    QVERIFY(!service.scanned());
    // Nothing scanned, nothing to clean: the answer is the caller's alone.
    QSignalSpy changed(&service, &GameLeftovers::changed);
    QCOMPARE(service.clean({}), QStringLiteral("nothing"));
    QCOMPARE(service.clean({QStringLiteral("C:/Steam/steamapps/shadercache/730")}), QStringLiteral("nothing"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(service.lastResult().isEmpty());

    QSignalSpy progress(&service, &GameLeftovers::progressChanged);
    service.scan();
    QCOMPARE(service.state(), QStringLiteral("scanning"));
    QVERIFY(service.busy());
    QCOMPARE(progress.count(), 0); // already 0: no reset to announce
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    QCOMPARE(service.state(), QStringLiteral("ready"));
    QVERIFY(service.scanned());
    QCOMPARE(service.progress(), 1.0);
    QCOMPARE(progress.count(), 4); // one per measured candidate
    QCOMPARE(service.summary().value("items").toInt(), 4);
    QCOMPARE(service.summary().value("error").toString(), QString());
    QCOMPARE(service.summary().value("steamRoot").toString(), QStringLiteral("c:\\steam"));
    QCOMPARE(ids(service), (QStringList{"C:/Steam/steamapps/common/Old Game", "C:/Steam/steamapps/downloading/state_733_1.patch",
                                        "C:/Steam/steamapps/shadercache/730", "C:/Steam/steamapps/shadercache/731"}));

    // The next run starts from 0 again, and says so.
    progress.clear();
    service.scan();
    QCOMPARE(progress.count(), 1);
    QCOMPARE(service.progress(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
}

void TestGameLeftovers::noSteamAndDamagedLibraryList()
{
    GameLeftovers service;
    m_machine->sim().registry().deleteValue(RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"),
                                            QStringLiteral("SteamPath"));
    scanAndWait(service);
    QCOMPARE(service.state(), QStringLiteral("noSteam"));
    QCOMPARE(service.summary(), (QVariantMap{{"error", QString()}}));
    QVERIFY(service.groups().isEmpty());
    QCOMPARE(service.clean({QStringLiteral("C:/Steam/steamapps/shadercache/730")}), QStringLiteral("nothing"));

    setSteamPath(QStringLiteral("C:\\Steam"));
    writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" ");
    scanAndWait(service);
    QCOMPARE(service.state(), QStringLiteral("error"));
    QCOMPARE(service.summary(), (QVariantMap{{"error", QStringLiteral("libraryList")}}));
}

void TestGameLeftovers::cleanRefusals()
{
    GameLeftovers service;
    scanAndWait(service);
    bool otherWork = false;
    bool game = false;
    int gameChecks = 0;
    service.setOtherWorkCheck([&] { return otherWork; });
    service.setGameActiveCheck([&] {
        ++gameChecks;
        return game;
    });
    const QStringList shaders = ids(service, QStringLiteral("shader"));
    const QStringList all = ids(service);
    const auto refused = [&](const QString &code) { return QVariantMap{{"state", "refused"}, {"code", code}}; };

    otherWork = true;
    game = true;
    QCOMPARE(service.clean(shaders), QStringLiteral("busy"));
    QCOMPARE(service.lastResult(), refused("busy"));
    QCOMPARE(gameChecks, 0); // decided before the game is asked about
    otherWork = false;

    // A game and Steam both running: the game decides.
    const quint32 steam = m_machine->sim().simProcesses().startProcess(QStringLiteral("C:\\Program Files (x86)\\Steam\\steam.exe"));
    QCOMPARE(service.clean(shaders), QStringLiteral("gameRunning"));
    QCOMPARE(service.lastResult(), refused("gameRunning"));
    game = false;

    // Answers for the caller alone leave lastResult as it was.
    QSignalSpy changed(&service, &GameLeftovers::changed);
    QCOMPARE(service.clean({QStringLiteral("C:/Steam/steamapps/shadercache/999")}), QStringLiteral("nothing"));
    QCOMPARE(service.clean(all), QStringLiteral("confirmFolders"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(service.lastResult(), refused("gameRunning"));

    QVERIFY(service.steamRunning());
    QCOMPARE(service.clean(all, true), QStringLiteral("steamRunning"));
    QCOMPARE(service.lastResult(), refused("steamRunning"));
    QCOMPARE(service.state(), QStringLiteral("ready"));
    m_machine->sim().simProcesses().endProcess(steam);
    QVERIFY(!service.steamRunning());
    QVERIFY(QFileInfo::exists(m_machine->local("C:\\Steam\\steamapps\\shadercache\\730\\a.bin")));

    changed.clear();
    service.dismissResult();
    QVERIFY(service.lastResult().isEmpty());
    QCOMPARE(changed.count(), 1);
    service.dismissResult();
    QCOMPARE(changed.count(), 1);
}

void TestGameLeftovers::cleanAcceptedThenRescanned()
{
    GameLeftovers service;
    scanAndWait(service);
    QStringList states;
    connect(&service, &GameLeftovers::changed, this, [&] {
        if (states.isEmpty() || states.last() != service.state())
            states.append(service.state());
    });
    // Shader caches need no confirmation; an install folder goes to the Recycle Bin only confirmed.
    QCOMPARE(service.clean(ids(service, QStringLiteral("shader"))), QString());
    QCOMPARE(service.state(), QStringLiteral("cleaning"));
    QVERIFY(service.lastResult().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(states, (QStringList{"cleaning", "ready", "scanning", "ready"}), kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
    QCOMPARE(service.lastResult().value("state").toString(), QStringLiteral("done"));
    QCOMPARE(service.lastResult().value("cleaned").toInt(), 2);
    QCOMPARE(service.lastResult().value("freedBytes").toDouble(), 150.0);
    QCOMPARE(service.summary().value("items").toInt(), 2);
    QVERIFY(!QFileInfo::exists(m_machine->local("C:\\Steam\\steamapps\\shadercache\\730")));

    QCOMPARE(service.clean({QStringLiteral("C:/Steam/steamapps/common/Old Game")}, true), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy() && service.summary().value("items").toInt() == 1, kPatienceMs);
    QCOMPARE(service.lastResult().value("recycledBytes").toDouble(), 1000.0);
    const QString bin = m_machine->root() + QStringLiteral("/C/$Recycle.Bin/") + m_machine->sim().simSystem().userSid();
    QVERIFY(QFileInfo::exists(bin + QStringLiteral("/Trash/files/Old Game/game.exe")));
}

void TestGameLeftovers::requestsWhileAWorkerRuns()
{
    GameLeftovers service;
    scanAndWait(service);
    const QStringList shaders = ids(service, QStringLiteral("shader"));

    // A scan held at its measurement of one candidate.
    holdOpening("C:\\Steam\\steamapps\\shadercache\\731");
    service.scan();
    QTRY_VERIFY_WITH_TIMEOUT(holdReached(), kPatienceMs);
    QCOMPARE(service.clean(shaders), QStringLiteral("busy"));
    QCOMPARE(service.lastResult(), (QVariantMap{{"state", "refused"}, {"code", "busy"}}));
    QSignalSpy changed(&service, &GameLeftovers::changed);
    service.scan(); // a scan during a scan changes nothing
    QCOMPARE(changed.count(), 0);
    QFile::remove(m_gate);
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);

    // A clean held at its deletion of one entry: scans asked for meanwhile give one scan after it.
    int scans = 0;
    connect(&service, &GameLeftovers::changed, this, [&, last = QString()]() mutable {
        if (service.state() == QLatin1String("scanning") && last != service.state())
            ++scans;
        last = service.state();
    });
    holdOpening("C:\\Steam\\steamapps\\shadercache\\731");
    QCOMPARE(service.clean(shaders), QString());
    QTRY_VERIFY_WITH_TIMEOUT(holdReached(), kPatienceMs);
    service.scan();
    service.scan();
    QCOMPARE(service.state(), QStringLiteral("cleaning"));
    QFile::remove(m_gate);
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy() && !service.lastResult().isEmpty() && scans == 1
                                 && service.state() == QLatin1String("ready"),
                             kPatienceMs);
    QCOMPARE(service.summary().value("items").toInt(), 2);
    QCOMPARE(scans, 1);
}

void TestGameLeftovers::cancelKeepsThePreviousScan()
{
    GameLeftovers service;
    service.cancel(); // nothing runs: nothing happens
    QCOMPARE(service.state(), QStringLiteral("idle"));

    // Cancelled before any scan completed: back to idle, nothing scanned.
    cancelHeldScan(service);
    QCOMPARE(service.state(), QStringLiteral("idle"));
    QVERIFY(!service.scanned());
    QVERIFY(service.groups().isEmpty());

    scanAndWait(service);
    const QVariantList groups = service.groups();
    const QVariantMap summary = service.summary();
    writeFile(*m_machine, "C:\\Steam\\steamapps\\shadercache\\740\\a.bin", QByteArray(5, 'x'));
    cancelHeldScan(service);
    QCOMPARE(service.state(), QStringLiteral("ready"));
    QCOMPARE(service.groups(), groups);
    QCOMPARE(service.summary(), summary);
}

// The entry is checked, then swapped for a link to a sentinel just before the safe delete opens
// it: the delete works from the folder's own handle and refuses the link.
void TestGameLeftovers::linkSwappedAtTheMomentOfDeletion()
{
    writeFile(*m_machine, "C:\\Sentinel\\keep.txt", "sentinel");
    GameLeftovers service;
    scanAndWait(service);
    holdOpening("C:\\Steam\\steamapps\\shadercache\\730");
    QCOMPARE(service.clean({QStringLiteral("C:/Steam/steamapps/shadercache/730")}), QString());
    QTRY_VERIFY_WITH_TIMEOUT(holdReached(), kPatienceMs);
    const QString entry = m_machine->local("C:\\Steam\\steamapps\\shadercache\\730");
    QVERIFY(QDir().rename(entry, m_machine->local("C:\\Moved")));
    QVERIFY(QFile::link(m_machine->local("C:\\Sentinel"), entry));
    QFile::remove(m_gate);
    QTRY_VERIFY_WITH_TIMEOUT(!service.lastResult().isEmpty(), kPatienceMs);
    const QVariantList failures = service.lastResult().value("failures").toList();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].toMap().value("reason").toString(), QStringLiteral("links"));
    QCOMPARE(service.lastResult().value("cleaned").toInt(), 0);
    QCOMPARE(service.lastResult().value("freedBytes").toDouble(), 0.0);
    QVERIFY(QFileInfo::exists(m_machine->local("C:\\Sentinel\\keep.txt")));
    QVERIFY(QFileInfo::exists(m_machine->local("C:\\Moved\\a.bin")));
    QTRY_VERIFY_WITH_TIMEOUT(!service.busy(), kPatienceMs);
}

void TestGameLeftovers::explorerAndStorePage()
{
    GameLeftovers service;
    QVERIFY(!service.openFolder(QStringLiteral("C:/Steam/steamapps/shadercache/730"))); // not scanned yet
    scanAndWait(service);
    auto &desktop = m_machine->sim().simDesktop();
    QVERIFY(service.openFolder(QStringLiteral("C:/Steam/steamapps/shadercache/730")));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.explorerViews().size(), 1, kPatienceMs);
    QCOMPARE(desktop.explorerViews()[0].folder, QStringLiteral("C:\\Steam\\steamapps\\shadercache\\730"));
    QCOMPARE(desktop.explorerViews()[0].selected, QString());
    // A file is shown selected in its folder.
    QVERIFY(service.openFolder(QStringLiteral("C:/Steam/steamapps/downloading/state_733_1.patch")));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.explorerViews().size(), 2, kPatienceMs);
    QCOMPARE(desktop.explorerViews()[1].folder, QStringLiteral("C:\\Steam\\steamapps\\downloading"));
    QCOMPARE(desktop.explorerViews()[1].selected, QStringLiteral("C:\\Steam\\steamapps\\downloading\\state_733_1.patch"));
    // Gone since the scan, or no leftover at all: Explorer is not started.
    QVERIFY(QDir(m_machine->local("C:\\Steam\\steamapps\\shadercache\\731")).removeRecursively());
    QVERIFY(!service.openFolder(QStringLiteral("C:/Steam/steamapps/shadercache/731")));
    QVERIFY(!service.openFolder(QStringLiteral("C:/Steam/steamapps")));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QVERIFY(service.openStorePage(730));
    QVERIFY(!service.openStorePage(0));
    QVERIFY(!service.openStorePage(-5));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://store.steampowered.com/app/730"))});
    QCOMPARE(desktop.explorerViews().size(), 2);
}

void TestGameLeftovers::destroyedDuringARun()
{
    auto service = std::make_unique<GameLeftovers>();
    holdOpening("C:\\Steam\\steamapps\\shadercache\\730");
    service->scan();
    QTRY_VERIFY_WITH_TIMEOUT(holdReached(), kPatienceMs);
    // The gate opens only once the destructor has begun waiting, from a thread of its own.
    std::atomic<bool> destroying{false};
    std::thread release([&] {
        while (!destroying)
            std::this_thread::yield();
        QFile::remove(m_gate);
    });
    destroying = true;
    service.reset();
    release.join();
    // The worker has ended: the gate it waited at was passed, and nothing is left running.
    QVERIFY(!QFileInfo::exists(m_gate));
    QVERIFY(!service);
}

QTEST_MAIN(TestGameLeftovers)
#include "tst_gameleftovers.moc"
