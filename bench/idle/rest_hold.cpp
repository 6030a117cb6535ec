// The longest the GUI thread is held while the user does nothing, in the real window on a machine
// with 500 restore points (20 Windows points and 480 settings snapshots) and 1,000 startup entries,
// both lists shown once on their pages: on the dashboard at rest (focused, its animation running),
// from a key press to a second after it, and from then to 2.5 s after it (the pause after input,
// where a collection of the script heap may come). Each is the longest gap of a 1 ms timer on the
// GUI thread, with the GUI thread's CPU time in it, and the longest gap between two frames; the
// floor is the same probe over the same period with the window hidden (nothing drawn, no
// animation), in the same run. Then: another window made active, the window's collection on the
// pause where it owes no frame; a session of page changes and category filters in view, each
// action's longest hold with and without a collection the engine started by itself in it, how
// many there were and the resident memory before and after. Also: a full collection of the
// script heap made directly, the collections counted per kind, and the process's resident
// memory, heap and items.
//
//   bench_rest_hold [seconds at rest] [rounds of input]
//
// PACEFIRE_BENCH_SESSION gives the rounds of the session of actions (four times the rounds of
// input unless set; a round is twelve actions, about five seconds), for a long session.
// PACEFIRE_BENCH_POINTS and PACEFIRE_BENCH_STARTUP give other list sizes (0 for none), to set the
// figures of a large machine beside those of a small one. QV4_MM_STATS=1 makes the engine print
// each collection's figures (objects marked, time to mark and to sweep).

#include "bench/AtRest.h"
#include "bench/LongestBlock.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "playbook/SoftRestore.h"
#include "tests/support/ProgramDriver.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJSValue>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

int restSeconds = 10;
int rounds = 5;

int envCount(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

const int kPoints = envCount("PACEFIRE_BENCH_POINTS", 500);
const int kWindowsPoints = std::min(kPoints, 20);
const int kStartupEntries = envCount("PACEFIRE_BENCH_STARTUP", 1000);
// Rounds of the session of actions: eight page changes and four category filters each.
int sessionRounds = 0;

struct Drive
{
    ProgramDriver driver;
};

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

int itemsBelow(QQuickItem *item)
{
    int n = 1;
    for (QQuickItem *child : item->childItems())
        n += itemsBelow(child);
    return n;
}

// A script object nothing refers to: the engine deletes it at its next collection, whoever
// starts that one, so that counting its ends counts the collections.
class CollectionCounter
{
public:
    explicit CollectionCounter(QQmlEngine *engine)
        : m_engine(engine)
    {
        arm();
    }
    ~CollectionCounter() { QObject::disconnect(m_armed); }
    int count() const { return m_count; }

private:
    void arm()
    {
        auto *sentinel = new QObject;
        QQmlEngine::setObjectOwnership(sentinel, QQmlEngine::JavaScriptOwnership);
        m_armed = QObject::connect(sentinel, &QObject::destroyed, m_engine, [this] {
            ++m_count;
            arm();
        });
        m_engine->newQObject(sentinel);
    }

    QQmlEngine *m_engine;
    QMetaObject::Connection m_armed;
    int m_count = 0;
};

// The longest gap between two frames the window showed while it watched.
class FrameGaps
{
public:
    explicit FrameGaps(QQuickWindow *window)
    {
        m_connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_frames;
        }, Qt::DirectConnection);
        m_clock.start();
    }
    ~FrameGaps() { QObject::disconnect(m_connection); }
    double longest() const { return m_longest; }
    int frames() const { return m_frames; }

private:
    QMetaObject::Connection m_connection;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
    int m_frames = 0;
};

struct Hold
{
    double wallMs = 0;
    double cpuMs = 0;
    double frameGapMs = 0;
    int frames = 0;
    int collections = 0;
};

// Handles events until done() holds (at most limitMs), watching the GUI thread.
Hold watch(QQuickWindow *window, CollectionCounter &counter, const std::function<void()> &begin,
           const std::function<bool()> &done, int limitMs)
{
    LongestBlock block;
    FrameGaps gaps(window);
    const int collectionsBefore = counter.count();
    QElapsedTimer waited;
    waited.start();
    block.start();
    begin();
    while (!done() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    block.stop();
    return {block.wallMs(), block.cpuMs(), gaps.longest(), gaps.frames(), counter.count() - collectionsBefore};
}

Hold forPeriod(QQuickWindow *window, CollectionCounter &counter, int ms)
{
    QElapsedTimer period;
    return watch(window, counter, [&period] { period.start(); }, [&period, ms] { return period.elapsed() >= ms; }, ms + 1000);
}

// Waits, handling events, until the window has built everything it builds ahead and rests.
bool builtAndAtRest(Drive &d)
{
    QQuickWindow *window = d.driver.window();
    QQmlEngine *engine = qmlEngine(window);
    QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    if (window->property("preloadThrough").toInt() < 8 || (incubation && incubation->incubatingObjectCount() > 0))
        return d.driver.waitingFor(QStringLiteral("the pages built ahead"));
    if (!benchrest::collector(window))
        d.driver.fail(QStringLiteral("the window makes no collection at rest"));
    return true;
}

int startupRows(Drive &d)
{
    QObject *repeater = d.driver.part(QStringLiteral("startupRepeater"));
    return repeater ? repeater->property("count").toInt() : -1;
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the restore points and startup entries on the machine"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        // Windows lists its points to an elevated session only.
        ProgramDriver::machine().updateMachineFile([](QJsonObject &m) {
            QJsonObject session = m.value(QStringLiteral("session")).toObject();
            session.insert(QStringLiteral("elevated"), true);
            m.insert(QStringLiteral("session"), session);
            return true;
        });
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < kWindowsPoints; ++i)
            ProgramDriver::machine().restorePoints().addPoint(QStringLiteral("Windows point %1").arg(i), now.addSecs(-3600 * (i + 1)));
        const QDir dir(softRestoreDir());
        QDir().mkpath(dir.path());
        for (int i = 0; i < kPoints - kWindowsPoints; ++i) {
            QFile file(dir.filePath(QStringLiteral("bench-%1.json").arg(i, 4, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly))
                d.driver.fail(QStringLiteral("cannot write %1").arg(file.fileName()));
            file.write(QStringLiteral(R"({"name":"Snapshot %1","notes":"Playbook settings snapshot","savedAtUtc":"%2","tweaks":[]})")
                           .arg(i)
                           .arg(now.addSecs(-60 * (i + 1)).toString(Qt::ISODate))
                           .toUtf8());
        }
        const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
        platform::registry().createKey(platform::RegHive::CurrentUser, run, platform::RegAccess::AllAccess);
        for (int i = 0; i < kStartupEntries; ++i) {
            platform::registry().setValue(platform::RegHive::CurrentUser, run, QStringLiteral("Helper %1").arg(i),
                                          platform::RegValue::fromString(QStringLiteral("\"C:\\Apps\\helper%1.exe\" --tray").arg(i)));
        }
        // The recovery page reads the points the first time it shows.
        d.driver.window()->setProperty("selectedPage", 5);
        return true;
    });
    d.driver.addStep(QStringLiteral("the recovery page lists the points"), [&d] {
        return d.driver.item(QStringLiteral("recRoot")) && d.driver.window()->property("restorePoints").toList().size() == kPoints;
    });
    d.driver.addStep(QStringLiteral("the settings page lists the startup entries"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            d.driver.window()->setProperty("selectedPage", 7);
            backend->scanStartupItems();
        }
        // The program's own entry may be among them.
        return !backend->scanningStartup() && backend->startupItems().size() >= kStartupEntries
            && startupRows(d) == backend->startupItems().size();
    });
    d.driver.addStep(QStringLiteral("back on the dashboard, every page built, at rest"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 0);
        return builtAndAtRest(d);
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        QQmlEngine *engine = qmlEngine(window);
        CollectionCounter counter(engine);
        IdleGarbageCollector *collector = benchrest::collector(window);

        // The collection that start-up and the pages built ahead call for comes before the
        // floor: hidden, the window owes no frame.
        window->hide();
        benchrest::waitForCollection(window);
        const int idleBefore = collector->collections();
        const int engineBefore = counter.count();
        // The floor: the event loop of the same process with nothing drawn.
        const Hold floor = forPeriod(window, counter, restSeconds * 1000);
        window->show();
        window->requestActivate();
        QElapsedTimer shown;
        shown.start();
        while (!window->isActive() && shown.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        benchrest::waitForRest(window);

        const Hold rest = forPeriod(window, counter, restSeconds * 1000);

        // A key, then the second after it, then on to 2.5 s after it: where a collection on a
        // pause of 1.5 s after the last input lands (with its tidying after it).
        Hold early;
        Hold late;
        const auto widest = [](Hold &into, const Hold &h) {
            into.wallMs = std::max(into.wallMs, h.wallMs);
            into.cpuMs = std::max(into.cpuMs, h.cpuMs);
            into.frameGapMs = std::max(into.frameGapMs, h.frameGapMs);
            into.frames += h.frames;
            into.collections += h.collections;
        };
        const int idleBeforeInput = collector->collections();
        for (int r = 0; r < rounds; ++r) {
            benchrest::waitForRest(window);
            QElapsedTimer sinceKey;
            widest(early, watch(window, counter, [window, &sinceKey] {
                sinceKey.start();
                QTest::keyClick(window, Qt::Key_Shift);
            }, [&sinceKey] { return sinceKey.elapsed() >= 1000; }, 2000));
            widest(late, watch(window, counter, [] {}, [&sinceKey] { return sinceKey.elapsed() >= 2500; }, 3000));
        }
        const int idleInView = collector->collections() - idleBeforeInput;

        // Another window made the active one, as the user turns to a game: the window owes no
        // frame, and the collection the input called for may come.
        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QElapsedTimer turned;
        turned.start();
        const int idleBeforeAway = collector->collections();
        const Hold away = watch(window, counter, [] {}, [&] { return !window->isActive() && !collector->pending() && turned.elapsed() >= 2500; }, 30000);
        const int idleAway = collector->collections() - idleBeforeAway;
        other.hide();
        window->requestActivate();
        shown.restart();
        while (!window->isActive() && shown.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        benchrest::waitForRest(window);

        // A session of page changes and category filters on the optimization page, the window in
        // view: the collections the engine starts by itself land in these actions; each action is
        // watched until 400 ms after it.
        QObject *optRoot = d.driver.part(QStringLiteral("optRoot"));
        QStringList categories;
        if (QObject *model = optRoot ? optRoot->property("categoryModel").value<QObject *>() : nullptr) {
            for (int i = 0, n = model->property("count").toInt(); i < n && categories.size() < 4; ++i) {
                QJSValue row;
                QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, i));
                categories.append(row.property(QStringLiteral("key")).toString());
            }
        }
        if (categories.size() < 2)
            d.driver.fail(QStringLiteral("the optimization page shows no categories to filter by"));
        Hold actionsQuiet;
        Hold actionsCollecting;
        int actions = 0;
        const long residentBeforeActions = residentKb();
        const int idleBeforeActions = collector->collections();
        const auto act = [&](const std::function<void()> &action) {
            QElapsedTimer since;
            const Hold h = watch(window, counter, [&] {
                since.start();
                action();
            }, [&since] { return since.elapsed() >= 400; }, 2000);
            widest(h.collections > 0 ? actionsCollecting : actionsQuiet, h);
            ++actions;
        };
        for (int r = 0; r < sessionRounds; ++r) {
            for (int page : {1, 2, 3, 4, 5, 7, 8, 0})
                act([window, page] { window->setProperty("selectedPage", page); });
            if (!optRoot)
                continue;
            window->setProperty("selectedPage", 1);
            for (const QString &category : categories)
                act([optRoot, &category] { optRoot->setProperty("activeCategory", category); });
            window->setProperty("selectedPage", 0);
        }
        const long residentAfterActions = residentKb();
        const int idleInActions = collector->collections() - idleBeforeActions;
        const int idleSinceFloor = collector->collections() - idleBefore;
        const int engineSinceFloor = counter.count() - engineBefore - idleSinceFloor;

        benchrest::waitForRest(window);
        double collectionMs = 1e300;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer collection;
            collection.start();
            engine->collectGarbage();
            collectionMs = std::min(collectionMs, collection.nsecsElapsed() / 1e6);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const auto line = [&floor](const char *what, const Hold &h) {
            std::printf("%-44s %7.2f ms (%5.2fx the floor), GUI thread CPU %6.2f ms; longest frame gap %7.2f ms over %d frames; %d "
                        "collections\n",
                        what, h.wallMs, floor.wallMs > 0 ? h.wallMs / floor.wallMs : 0.0, h.cpuMs, h.frameGapMs, h.frames, h.collections);
        };
        std::printf("== %d restore points, %d startup entries; %d s at rest, %d rounds of input\n", kPoints, kStartupEntries,
                    restSeconds, rounds);
        line("longest hold, window hidden (floor):", floor);
        line("longest hold at rest on the dashboard:", rest);
        line("longest hold from a key to 1 s after:", early);
        line("longest hold from 1 s to 2.5 s after a key:", late);
        std::printf("%-44s %d of %d rounds, the window in view\n", "collections on a pause after the key:", idleInView, rounds);
        line("longest hold, another window active:", away);
        std::printf("%-44s %d\n", "collections on the pause, window not active:", idleAway);
        line("longest hold of an action, engine collecting:", actionsCollecting);
        line("longest hold of an action, none collecting:", actionsQuiet);
        std::printf("%-44s %d actions, %d collections by the engine, %d on a pause; resident %ld kB before, %ld kB after\n",
                    "page changes and category filters:", actions, actionsCollecting.collections, idleInActions,
                    residentBeforeActions, residentAfterActions);
        std::printf("%-44s %d by the engine itself, %d on a pause\n", "collections since the floor began:",
                    engineSinceFloor, idleSinceFloor);
        std::printf("%-44s %7.2f ms (%5.2fx the floor; a frame at 60 Hz is 16.67 ms)\n", "a full collection of the script heap:",
                    collectionMs, floor.wallMs > 0 ? collectionMs / floor.wallMs : 0.0);
        std::printf("resident %ld kB, heap %ld kB, %d items in the window\n", residentKb(), heapKb(), itemsBelow(window->contentItem()));
        if (qEnvironmentVariableIntValue("PACEFIRE_BENCH_CENSUS") == 1) {
            for (QQuickItem *child : window->findChildren<QQuickItem *>()) {
                if (child->objectName().startsWith(QLatin1String("pageSlot")) || child->objectName() == QLatin1String("shellLayer")
                    || child->objectName() == QLatin1String("sidebar") || child->objectName() == QLatin1String("splashScreen"))
                    std::printf("  %-16s %6d items, %6d objects\n", qPrintable(child->objectName()), itemsBelow(child),
                                int(child->findChildren<QObject *>().size()));
            }
            // What each page built ahead adds to a collection: the pages dropped one by one.
            double last = collectionMs;
            for (int page : {1, 2, 3, 4, 5, 7, 8}) {
                QObject *slot = window->findChild<QObject *>(QStringLiteral("pageSlot%1").arg(page));
                if (!slot)
                    continue;
                slot->setProperty("kept", false);
                slot->setProperty("active", false);
                for (int i = 0; i < 3; ++i) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    engine->collectGarbage();
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                double best = 1e300;
                for (int i = 0; i < 3; ++i) {
                    QElapsedTimer collection;
                    collection.start();
                    engine->collectGarbage();
                    best = std::min(best, collection.nsecsElapsed() / 1e6);
                }
                std::printf("  page %2d dropped: a collection takes %7.2f ms (%+.2f ms)\n", page, best, best - last);
                last = best;
            }
        }
        std::fflush(stdout);
        return true;
    }, 10 * kPatienceMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        restSeconds = std::max(1, QByteArray(argv[1]).toInt());
    if (argc > 2)
        rounds = std::max(1, QByteArray(argv[2]).toInt());
    sessionRounds = envCount("PACEFIRE_BENCH_SESSION", 4 * rounds);
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
