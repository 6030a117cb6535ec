#include "features/cleaning/CleanRunDriver.h"
#include "tests/support/CleaningTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

// The clean run from request to summary: which requests are taken, the Downloads confirmation,
// one item at a time with its totals, notes, audit line and events, cancelling with and without
// an item in flight, scheduled runs, and a real run on a simulated machine.
class TestCleanRunDriver : public QObject
{
    Q_OBJECT

private slots:
    void fullRun();
    void nothingSelected_data();
    void nothingSelected();
    void downloadsConfirmation();
    void pageRequestGate();
    void scheduledRun();
    void cancelBetweenItems();
    void cancelWithItemInFlight();
    void itemReportsCancelled();
    void lateResultOfAnEarlierRun();
    void quitStopsTheItem();
    void destructionWaitsForTheItem();
    void realRun();
};

namespace {

// Stands in for the item worker: answers with scripted results and, while held, keeps the item
// in flight until the test lets it go.
struct FakeCleaner
{
    std::mutex mutex;
    std::condition_variable cv;
    bool hold = false;
    QStringList calls;
    QList<CleanRunContext> contexts;
    QHash<QString, CleanItemResult> results;

    CleanItemResult clean(const QString &name, const CleanRunContext &context)
    {
        std::unique_lock lock(mutex);
        calls.append(name);
        contexts.append(context);
        cv.notify_all();
        cv.wait(lock, [&] { return !hold; });
        return results.value(name);
    }
    void release()
    {
        std::lock_guard lock(mutex);
        hold = false;
        cv.notify_all();
    }
    int callCount()
    {
        std::lock_guard lock(mutex);
        return int(calls.size());
    }
};

// Everything the driver told the rest of the program.
struct Host
{
    std::shared_ptr<FakeCleaner> cleaner = std::make_shared<FakeCleaner>();
    bool externalWork = false;
    bool game = false;
    bool elevated = false;
    bool shaderSuggested = false;
    int warnings = 0;
    int feedbackPrompts = 0;
    int shaderDismissals = 0;
    int sizeScans = 0;
    QStringList events; // "event:item"
    QStringList audit; // "category|message"

    CleanRunHost make()
    {
        CleanRunHost h;
        h.warnIfExternalWorkRunning = [this] {
            warnings += externalWork ? 1 : 0;
            return externalWork;
        };
        h.externalWorkRunning = [this] { return externalWork; };
        h.gameOrFullScreenAppActive = [this] { return game; };
        h.elevated = [this] { return elevated; };
        h.appendAuditLog = [this](const QString &category, const QString &message) { audit.append(category + '|' + message); };
        h.trackEvent = [this](const QString &event, const QString &item) { events.append(event + ':' + item); };
        h.english = [] { return true; };
        h.shaderResetSuggested = [this] { return shaderSuggested; };
        h.dismissShaderResetSuggestion = [this] { ++shaderDismissals; };
        h.startFeedbackPrompt = [this] { ++feedbackPrompts; };
        h.requestSizeScan = [this] { ++sizeScans; };
        auto cleaner = this->cleaner;
        h.cleanItem = [cleaner](const QString &name, const CleanRunContext &context) { return cleaner->clean(name, context); };
        h.stepInterval = std::chrono::milliseconds(1);
        return h;
    }
};

CleanItemResult freed(double mb, double trashed = 0)
{
    CleanItemResult r;
    r.freedMb = mb;
    r.trashedMb = trashed;
    return r;
}

const QString kTemp = QStringLiteral("Pliki tymczasowe");
const QString kBin = QStringLiteral("Kosz");
const QString kDownloads = QStringLiteral("Folder Pobrane");
const QString kShader = QStringLiteral("Shader Cache DirectX");

} // namespace

void TestCleanRunDriver::fullRun()
{
    Host host;
    host.elevated = true;
    host.game = true;
    host.shaderSuggested = true;
    CleanItemResult temp = freed(300, 80);
    temp.locked = 3;
    temp.detail = QString(250, QLatin1Char('x'));
    host.cleaner->results.insert(kTemp, temp);
    CleanItemResult shader = freed(0);
    shader.skipKind = QStringLiteral("gameRunning");
    host.cleaner->results.insert(kShader, shader);
    CleanRunDriver driver(host.make());
    QSignalSpy steps(&driver, &CleanRunDriver::cleanStep);
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    // Unknown and repeated names drop out; the repeat is cleaned at its first position.
    QVERIFY(driver.requestClean({kTemp, QStringLiteral("nope"), kShader, kTemp}, false));
    QVERIFY(driver.cleanWorking());
    QCOMPARE(driver.cleanQueue(), QStringList({kTemp, kShader}));
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);

    QCOMPARE(host.cleaner->calls, QStringList({kTemp, kShader}));
    // The run's elevation goes to every item; a game counts only for shader caches.
    QVERIFY(host.cleaner->contexts.at(0).elevated && !host.cleaner->contexts.at(0).gameActive);
    QVERIFY(host.cleaner->contexts.at(1).gameActive);
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps.at(1), QVariantList({1, true}));
    QCOMPARE(host.events, QStringList({"cleaning_started:", "cleaning_item:" + kTemp, "cleaning_item:" + kShader, "cleaning_finished:"}));
    QCOMPARE(host.audit.size(), 2);
    QCOMPARE(host.audit.at(0), "clean:" + kTemp + "|freed 300.0 MB; to Recycle Bin 80.0 MB; in use 3, no access 0, links 0; " + QString(200, QLatin1Char('x')));
    QCOMPARE(host.audit.at(1), "clean:" + kShader + "|freed 0.0 MB; skipped: gameRunning");
    QCOMPARE(driver.cleanedMb(), 300.0);
    QCOMPARE(driver.cleanTrashedMb(), 80.0);
    QCOMPARE(driver.cleanNotes().size(), 2);
    QCOMPARE(driver.cleanProgress(), 1.0);
    QVERIFY(driver.currentCleaningItem().isEmpty());

    QCOMPARE(notifications.size(), 1);
    QCOMPARE(notifications.at(0).at(1).toString(), QStringLiteral("warning"));
    QVERIFY(notifications.at(0).at(0).toString().startsWith(QStringLiteral("Cleaning complete – ")));
    QVERIFY(notifications.at(0).at(0).toString().contains(QStringLiteral("Skipped: a game is running (shader cache) (1).")));
    // The shader cache was held by the game: the suggestion stays. The run cleaned and failed
    // nowhere: the feedback prompt is armed. The sizes are measured again.
    QCOMPARE(host.shaderDismissals, 0);
    QCOMPARE(host.feedbackPrompts, 1);
    QCOMPARE(host.sizeScans, 1);

    // The next run starts from scratch with a cancel flag of its own.
    host.cleaner->results.insert(kShader, freed(1));
    QVERIFY(driver.requestClean({kShader}, false));
    QCOMPARE(driver.cleanedMb(), 0.0);
    QVERIFY(driver.cleanNotes().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QVERIFY(host.cleaner->contexts.at(2).cancel != host.cleaner->contexts.at(0).cancel);
    QCOMPARE(host.shaderDismissals, 1);
    QCOMPARE(host.sizeScans, 2);
}

void TestCleanRunDriver::nothingSelected_data()
{
    QTest::addColumn<QVariantList>("items");
    QTest::addColumn<QVariantList>("checked");
    QTest::newRow("nothing checked") << QVariantList{kTemp, kBin} << QVariantList{false, false};
    QTest::newRow("unknown names") << QVariantList{QStringLiteral("kosz"), QString()} << QVariantList{true, true};
    QTest::newRow("flags run short") << QVariantList{QStringLiteral("nope"), kTemp} << QVariantList{true};
    QTest::newRow("names run short") << QVariantList{QStringLiteral("nope")} << QVariantList{true, true};
    QTest::newRow("empty") << QVariantList{} << QVariantList{};
}

void TestCleanRunDriver::nothingSelected()
{
    QFETCH(QVariantList, items);
    QFETCH(QVariantList, checked);
    Host host;
    CleanRunDriver driver(host.make());
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    driver.cleanSystemChecked(items, checked);
    QVERIFY(!driver.cleanWorking() && !driver.cleanPending());
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(notifications.at(0).mid(0, 2), QVariantList({QStringLiteral("clean_nothing_selected"), QStringLiteral("warning")}));

    // The scheduler, given the same checked names, is refused in silence.
    QStringList names;
    for (qsizetype i = 0; i < std::min(items.size(), checked.size()); ++i) {
        if (checked.at(i).toBool())
            names.append(items.at(i).toString());
    }
    QVERIFY(!driver.requestClean(names, true));
    QCOMPARE(notifications.size(), 1);
    QVERIFY(host.events.isEmpty());
    QCOMPARE(host.cleaner->callCount(), 0);
}

void TestCleanRunDriver::downloadsConfirmation()
{
    Host host;
    CleanRunDriver driver(host.make());
    QSignalSpy confirmations(&driver, &CleanRunDriver::confirmCleanDownloadsRequested);
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    // Nothing waits yet: confirming or declining does nothing.
    driver.startClean();
    driver.cancelPendingClean();
    QVERIFY(!driver.cleanWorking() && host.events.isEmpty());

    driver.cleanSystemChecked({kDownloads, kTemp, kBin}, {true, true, true});
    QVERIFY(driver.cleanPending() && !driver.cleanWorking());
    QCOMPARE(confirmations.size(), 1);
    QCOMPARE(confirmations.at(0).at(0).toList(), QVariantList({kTemp, kBin, kDownloads}));
    QCOMPARE(confirmations.at(0).at(1).toList(), QVariantList({true, true, true}));
    // A scheduled request while the user decides is refused and leaves the waiting run alone.
    QVERIFY(!driver.requestClean({kTemp}, true));
    QVERIFY(driver.cleanPending());
    QCOMPARE(host.cleaner->callCount(), 0);

    // Declined: the queue empties.
    driver.cancelPendingClean();
    QVERIFY(!driver.cleanPending());
    QVERIFY(driver.cleanQueue().isEmpty());
    QCOMPARE(driver.cleanProgress(), 0.0);
    driver.startClean();
    QVERIFY(!driver.cleanWorking());

    // Asked again and confirmed: the run cleans the Downloads folder last.
    driver.cleanSystemChecked({kDownloads, kTemp}, {true, true});
    QVERIFY(driver.cleanPending());
    driver.startClean();
    QVERIFY(driver.cleanWorking() && !driver.cleanPending());
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(host.cleaner->calls, QStringList({kTemp, kDownloads}));

    // Confirmed while another component changes the system: its warning, and nothing runs.
    driver.cleanSystemChecked({kDownloads}, {true});
    QVERIFY(driver.cleanPending());
    host.externalWork = true;
    driver.startClean();
    QVERIFY(!driver.cleanPending() && !driver.cleanWorking());
    QCOMPARE(host.warnings, 1);
    QCOMPARE(host.cleaner->callCount(), 2);

    // A new page request drops the waiting run even when it is refused itself.
    host.externalWork = false;
    driver.cleanSystemChecked({kDownloads}, {true});
    QVERIFY(driver.cleanPending());
    driver.cleanSystemChecked({kDownloads}, {false});
    QVERIFY(!driver.cleanPending());
    driver.startClean();
    QVERIFY(!driver.cleanWorking());
    QCOMPARE(notifications.last().at(0).toString(), QStringLiteral("clean_nothing_selected"));
}

void TestCleanRunDriver::pageRequestGate()
{
    Host host;
    CleanRunDriver driver(host.make());
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    host.externalWork = true;
    QVERIFY(!driver.requestClean({kTemp}, false));
    QCOMPARE(host.warnings, 1);
    QVERIFY(!driver.cleanWorking());

    host.externalWork = false;
    host.cleaner->hold = true;
    QVERIFY(driver.requestClean({kTemp}, false));
    // A run that works refuses the page without a word and the scheduler likewise.
    QVERIFY(!driver.requestClean({kBin}, false));
    QVERIFY(!driver.requestClean({kBin}, true));
    QVERIFY(notifications.isEmpty());
    QCOMPARE(driver.cleanQueue(), QStringList({kTemp}));
    host.cleaner->release();
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(host.cleaner->calls, QStringList({kTemp}));
}

void TestCleanRunDriver::scheduledRun()
{
    Host host;
    host.cleaner->results.insert(kTemp, freed(5));
    CleanRunDriver driver(host.make());
    QSignalSpy confirmations(&driver, &CleanRunDriver::confirmCleanDownloadsRequested);
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    host.externalWork = true;
    QVERIFY(!driver.requestClean({kTemp}, true));
    QCOMPARE(host.warnings, 0);
    host.externalWork = false;

    // Only items fit to run unattended: no Downloads, no history, no shader cache.
    QVERIFY(driver.requestClean({kDownloads, QStringLiteral("Historia PowerShell"), kShader, kBin, kTemp}, true));
    QVERIFY(driver.cleanScheduledRun());
    QCOMPARE(driver.cleanQueue(), QStringList({kBin, kTemp}));
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(host.cleaner->calls, QStringList({kBin, kTemp}));
    QVERIFY(confirmations.isEmpty());
    // Its summary still tells the user; the feedback prompt never follows a scheduled run.
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(notifications.at(0).at(1).toString(), QStringLiteral("success"));
    QCOMPARE(host.feedbackPrompts, 0);
}

void TestCleanRunDriver::cancelBetweenItems()
{
    Host host;
    CleanRunDriver driver(host.make());
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    // Before the first step no item is in flight: the run ends at once.
    QVERIFY(driver.requestClean({kTemp, kBin}, false));
    driver.cancelCleaning();
    QVERIFY(!driver.cleanWorking() && !driver.cleanCancelling());
    driver.cancelCleaning();
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(notifications.at(0).mid(0, 2), QVariantList({QStringLiteral("Cleaning stopped – 0 MB freed."), QStringLiteral("warning")}));
    QCOMPARE(host.events, QStringList({"cleaning_started:", "cleaning_cancelled:"}));
    QCOMPARE(host.feedbackPrompts, 0);
    // No item starts afterwards, whatever the step timer had pending.
    QTRY_COMPARE_WITH_TIMEOUT(host.sizeScans, 1, kPatienceMs);
    QCOMPARE(host.cleaner->callCount(), 0);
}

void TestCleanRunDriver::cancelWithItemInFlight()
{
    Host host;
    host.cleaner->hold = true;
    host.cleaner->results.insert(kTemp, freed(7));
    CleanRunDriver driver(host.make());
    QSignalSpy steps(&driver, &CleanRunDriver::cleanStep);
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);

    QVERIFY(driver.requestClean({kTemp, kBin}, false));
    QTRY_VERIFY_WITH_TIMEOUT(driver.itemInFlight() && host.cleaner->callCount() == 1, kPatienceMs);
    QCOMPARE(driver.currentCleaningItem(), kTemp);
    driver.cancelCleaning();
    QVERIFY(driver.cleanWorking() && driver.cleanCancelling());
    QVERIFY(host.cleaner->contexts.at(0).cancel->load());
    QVERIFY(notifications.isEmpty());

    // The item in flight still counts before the run ends as cancelled; the next never starts.
    host.cleaner->release();
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(driver.cleanedMb(), 7.0);
    QCOMPARE(steps.size(), 1);
    QCOMPARE(host.audit.size(), 1);
    QCOMPARE(host.events, QStringList({"cleaning_started:", "cleaning_item:" + kTemp, "cleaning_cancelled:"}));
    QCOMPARE(driver.cleanProgress(), 0.5);
    QCOMPARE(notifications.size(), 1);
    QVERIFY(notifications.at(0).at(0).toString().startsWith(QStringLiteral("Cleaning stopped – ")));
    QCOMPARE(host.cleaner->calls, QStringList({kTemp}));
}

void TestCleanRunDriver::itemReportsCancelled()
{
    Host host;
    CleanItemResult stopped = freed(2);
    stopped.cancelled = true;
    host.cleaner->results.insert(kTemp, stopped);
    CleanRunDriver driver(host.make());
    QVERIFY(driver.requestClean({kTemp, kBin}, false));
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(host.cleaner->calls, QStringList({kTemp}));
    QCOMPARE(host.events.last(), QStringLiteral("cleaning_cancelled:"));
    QVERIFY(host.audit.at(0).endsWith(QStringLiteral("; cancelled")));
}

void TestCleanRunDriver::lateResultOfAnEarlierRun()
{
    Host host;
    host.cleaner->hold = true;
    host.cleaner->results.insert(kTemp, freed(7));
    host.cleaner->results.insert(kBin, freed(2));
    CleanRunDriver driver(host.make());
    QSignalSpy steps(&driver, &CleanRunDriver::cleanStep);

    // While the first run's item is out, neither kind of request starts a second run: the
    // cancelled run ends only once its item has reported.
    QVERIFY(driver.requestClean({kTemp}, false));
    QTRY_VERIFY_WITH_TIMEOUT(host.cleaner->callCount() == 1, kPatienceMs);
    driver.cancelCleaning();
    QVERIFY(!driver.requestClean({kBin}, false));
    QVERIFY(!driver.requestClean({kBin}, true));
    host.cleaner->release();
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(driver.cleanedMb(), 7.0);

    // A run that ended while its item was still out (as a run torn down by hand would): the
    // next run waits for that item, and its late result leaves only its audit line.
    host.cleaner->hold = true;
    QVERIFY(driver.requestClean({kTemp}, false));
    QTRY_VERIFY_WITH_TIMEOUT(host.cleaner->callCount() == 2 && driver.itemInFlight(), kPatienceMs);
    *CleaningTestAccess::cleanRunWorking(driver) = false;
    steps.clear();
    host.audit.clear();
    QVERIFY(driver.requestClean({kBin}, false));
    QCOMPARE(driver.cleanedMb(), 0.0);
    host.cleaner->release();
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QCOMPARE(host.cleaner->calls, QStringList({kTemp, kTemp, kBin}));
    QCOMPARE(driver.cleanedMb(), 2.0);
    QCOMPARE(driver.cleanProgress(), 1.0);
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0), QVariantList({0, true}));
    QCOMPARE(driver.cleanNotes(), QVariantList());
    QCOMPARE(host.audit, QStringList({"clean:" + kTemp + "|freed 7.0 MB", "clean:" + kBin + "|freed 2.0 MB"}));
}

void TestCleanRunDriver::quitStopsTheItem()
{
    Host host;
    host.cleaner->hold = true;
    CleanItemResult stopped = freed(1);
    stopped.cancelled = true;
    host.cleaner->results.insert(kTemp, stopped);
    CleanRunDriver driver(host.make());
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);
    QVERIFY(driver.requestClean({kTemp, kBin}, false));
    QTRY_VERIFY_WITH_TIMEOUT(host.cleaner->callCount() == 1, kPatienceMs);

    // The item is told to stop; what it reports counts, but nothing more starts and no summary
    // goes out while the program goes away.
    driver.stopForQuit();
    QVERIFY(host.cleaner->contexts.at(0).cancel->load());
    host.cleaner->release();
    QTRY_VERIFY_WITH_TIMEOUT(!driver.itemInFlight(), kPatienceMs);
    QCOMPARE(host.cleaner->calls, QStringList({kTemp}));
    QVERIFY(notifications.isEmpty());
    QCOMPARE(host.sizeScans, 0);
    QVERIFY(!driver.requestClean({kBin}, true));
    QCOMPARE(host.cleaner->callCount(), 1);
}

void TestCleanRunDriver::destructionWaitsForTheItem()
{
    Host host;
    host.cleaner->hold = true;
    auto driver = std::make_unique<CleanRunDriver>(host.make());
    QVERIFY(driver->requestClean({kTemp}, false));
    QTRY_VERIFY_WITH_TIMEOUT(host.cleaner->callCount() == 1, kPatienceMs);
    const auto flag = host.cleaner->contexts.at(0).cancel;

    // The item lets go only once the run's cancel flag is set: the destruction must set it and
    // then wait for the task, which may still be deleting files.
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        while (!flag->load())
            std::this_thread::yield();
        released = true;
        host.cleaner->release();
    });
    driver.reset();
    releaser.join();
    QVERIFY(released.load());
}

void TestCleanRunDriver::realRun()
{
    TestMachine machine;
    const QString cache = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Battle.net/Cache");
    QVERIFY(QDir().mkpath(cache + QStringLiteral("/sub")));
    for (const QString &name : {QStringLiteral("/a.bin"), QStringLiteral("/sub/b.bin")}) {
        QFile file(cache + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(2 * 1048576));
    }
    Host host;
    CleanRunHost h = host.make();
    h.cleanItem = cleanOneItem;
    CleanRunDriver driver(h);
    QSignalSpy notifications(&driver, &CleanRunDriver::notificationReady);
    QVERIFY(driver.requestClean({QStringLiteral("Cache Battle.net")}, false));
    QTRY_VERIFY_WITH_TIMEOUT(!driver.cleanWorking(), kPatienceMs);
    QVERIFY(!QFile::exists(cache + QStringLiteral("/a.bin")));
    QVERIFY(!QFile::exists(cache + QStringLiteral("/sub/b.bin")));
    QCOMPARE(driver.cleanedMb(), 4.0);
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(notifications.at(0).at(1).toString(), QStringLiteral("success"));
}

QTEST_GUILESS_MAIN(TestCleanRunDriver)
#include "tst_cleanrundriver.moc"
