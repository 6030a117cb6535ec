// The game booster page in the real window with 300 games found by the scan (Steam libraries on
// the simulated machine): the time from choosing the page to its first frame, the first time
// after start-up and the best of several rounds, and the longest frame while a new scan replaces
// the list and the grid is built again, against the time from choosing the dashboard to its
// first frame in the same run (the floor: a page switch that rebuilds nothing). Then Steam's
// library list grows from 10 libraries to 20,000: the time of a game scan and of a game-leftovers
// scan of each and the longest the GUI thread is held while the leftovers scan runs and its card
// is built, the 10-library ones the floor (the goal: the list costs little beside the libraries'
// own work, far from the pairwise comparison and a card line per library that took seconds). Last, the longest
// the GUI thread is held while the benchmark ends with a 10 MB report, against the same with the
// tool's own small report (the goal: the report is read off the GUI thread, 1x).
//
//   bench_booster_page [rounds]

#include "bench/LongestBlock.h"
#include "bench/NextFrame.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/SteamFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGames = 300;
constexpr int kBoosterPage = 2;

int rounds = 7;

struct Drive
{
    ProgramDriver driver;
    double firstChoice = 0;
    bool preloaded = false;
    // The longest gap between two frames while the rescan ran and the grid was rebuilt.
    QElapsedTimer sinceFrame;
    double longestFrame = 0;
    QMetaObject::Connection frames;
    // A scan's time, from its request to its end.
    QElapsedTimer scanClock;
    double gameScanMs[2] = {0, 0};
    double leftoversScanMs[2] = {0, 0};
    double leftoversHoldMs[2] = {0, 0};
    // The longest hold of the GUI thread while a benchmark ran and its report was read.
    LongestBlock block;
    double benchmarkHoldMs[2] = {0, 0};
};

constexpr int kLibraryCounts[2] = {10, 20000};
const QString kSteam = QStringLiteral("C:\\Program Files (x86)\\Steam");

void writeFile(const QString &windowsPath, const QByteArray &content)
{
    const QString local = platform::WinPath::toLocal(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// Steam with kGames installed games, each with its manifest and executable.
void installGames()
{
    const QString &steam = kSteam;
    platform::registry().createKey(platform::RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), platform::RegAccess::SetValue);
    platform::registry().setValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), QStringLiteral("SteamPath"),
                                  platform::RegValue::fromString(steam));
    for (int i = 0; i < kGames; ++i) {
        const QString folder = QStringLiteral("Game %1").arg(i, 3, 10, QLatin1Char('0'));
        writeFile(steam + QStringLiteral("\\steamapps\\appmanifest_%1.acf").arg(1000 + i),
                  QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"name\"\t\t\"%2\"\n\t\"installdir\"\t\t\"%2\"\n}\n")
                      .arg(1000 + i)
                      .arg(folder)
                      .toUtf8());
        writeFile(steam + QStringLiteral("\\steamapps\\common\\") + folder + QStringLiteral("\\game%1.exe").arg(i), QByteArray(4096, 'x'));
    }
}

int tiles(Drive &d)
{
    QQuickItem *page = d.driver.item(QStringLiteral("gbRoot"));
    if (!page)
        return 0;
    QQuickItem *grid = ProgramDriver::findItem(page, QStringLiteral("foundGamesGrid"));
    return grid ? static_cast<int>(grid->childItems().size()) - 1 : 0; // less the repeater
}

// Steam's library list of that many libraries: Steam's folder first, then folders that do not
// exist, in the older layout of plain pairs (keys of four digits at most, repeated past 9,999).
void writeLibraryList(int libraries)
{
    QString list = QStringLiteral("\"libraryfolders\"\n{\n");
    for (int i = 0; i < libraries; ++i) {
        const QString path = i == 0 ? kSteam : QStringLiteral("C:\\SteamLibrary\\%1").arg(i, 5, 10, QLatin1Char('0'));
        list += QStringLiteral("\t\"%1\"\t\t%2\n").arg(i % 10000).arg(SteamFixture::quoted(path));
    }
    list += QStringLiteral("}\n");
    writeFile(kSteam + QStringLiteral("\\steamapps\\libraryfolders.vdf"), list.toUtf8());
}

void addLibrarySteps(Drive &d)
{
    for (int round = 0; round < 2; ++round) {
        const int count = kLibraryCounts[round];
        d.driver.addStep(QStringLiteral("a game scan of %1 libraries").arg(count), [&d, round, count] {
            Backend *backend = d.driver.backend();
            if (d.driver.firstPoll()) {
                writeLibraryList(count);
                d.scanClock.start();
                backend->scanForGames();
                return false;
            }
            if (backend->scanningGames())
                return false;
            d.gameScanMs[round] = d.scanClock.nsecsElapsed() / 1e6;
            if (backend->scannedGames().size() < kGames)
                d.driver.fail(QStringLiteral("the scan of %1 libraries lost the games").arg(count));
            return true;
        }, kPatienceMs * 4);
        d.driver.addStep(QStringLiteral("a game-leftovers scan of %1 libraries").arg(count), [&d, round, count] {
            QObject *leftovers = d.driver.contextObject("gameLeftovers");
            if (d.driver.firstPoll()) {
                d.scanClock.start();
                d.block.start();
                QMetaObject::invokeMethod(leftovers, "scan");
                return false;
            }
            if (leftovers->property("busy").toBool())
                return false;
            d.leftoversScanMs[round] = d.scanClock.nsecsElapsed() / 1e6;
            // Until the card has been built for the result.
            QCoreApplication::processEvents();
            d.block.stop();
            d.leftoversHoldMs[round] = d.block.wallMs();
            if (leftovers->property("state").toString() != QLatin1String("ready"))
                d.driver.fail(QStringLiteral("the leftovers scan of %1 libraries ended as \"%2\"")
                                  .arg(count)
                                  .arg(leftovers->property("state").toString()));
            return true;
        }, kPatienceMs * 4);
    }
}

void addBenchmarkSteps(Drive &d)
{
    // The tool's own report, then one of 10 MB: a score padded with the blanks XML allows.
    for (int round = 0; round < 2; ++round) {
        d.driver.addStep(QStringLiteral("the benchmark with a report of %1").arg(round == 0 ? u"the tool's size" : u"10 MB"), [&d, round] {
            Backend *backend = d.driver.backend();
            platform::sim::SimAssessment &assessment = ProgramDriver::machine().assessment();
            if (d.driver.firstPoll()) {
                if (round == 1) {
                    QMap<QString, QString> scores = assessment.scores();
                    scores[QStringLiteral("DiskScore")] += QString(10 * 1024 * 1024, QLatin1Char(' '));
                    assessment.setScores(scores);
                }
                d.block.start();
                backend->runBenchmark();
                return false;
            }
            if (backend->benchmarkRunning())
                return false;
            d.block.stop();
            d.benchmarkHoldMs[round] = d.block.wallMs();
            if (!backend->benchmarkResults().value(QStringLiteral("ok")).toBool())
                d.driver.fail(QStringLiteral("the benchmark gave no scores"));
            return true;
        }, kPatienceMs * 2);
    }
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("300 games installed"), [&d] {
        if (!d.driver.backend())
            return false;
        installGames();
        return true;
    });
    d.driver.addStep(QStringLiteral("the booster page chosen the first time"), [&d] {
        QQuickWindow *window = d.driver.window();
        d.preloaded = d.driver.item(QStringLiteral("gbRoot")) != nullptr;
        d.firstChoice = toNextFrame(window, [window] { window->setProperty("selectedPage", kBoosterPage); });
        return true;
    });
    d.driver.addStep(QStringLiteral("the first showing's scan fills the grid"), [&d] {
        return !d.driver.backend()->scanningGames() && d.driver.backend()->scannedGames().size() >= kGames && tiles(d) >= kGames;
    }, kPatienceMs * 2);
    d.driver.addStep(QStringLiteral("a rescan replaces the list while frames are timed"), [&d] {
        Backend *backend = d.driver.backend();
        QQuickWindow *window = d.driver.window();
        if (d.driver.firstPoll()) {
            d.sinceFrame.start();
            d.frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&d] {
                d.longestFrame = std::max(d.longestFrame, d.sinceFrame.nsecsElapsed() / 1e6);
                d.sinceFrame.restart();
            });
            backend->scanForGames();
            return false;
        }
        if (backend->scanningGames() || tiles(d) < kGames)
            return false;
        QObject::disconnect(d.frames);
        return true;
    }, kPatienceMs * 2);
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        double dashboard = 1e300;
        double booster = 1e300;
        for (int r = 0; r < rounds; ++r) {
            dashboard = std::min(dashboard, toNextFrame(window, [window] { window->setProperty("selectedPage", 0); }));
            booster = std::min(booster, toNextFrame(window, [window] { window->setProperty("selectedPage", kBoosterPage); }));
        }
        if (tiles(d) < kGames)
            d.driver.fail(QStringLiteral("the game tiles did not come back"));
        std::printf("page switch to the dashboard (floor):          %8.2f ms\n", dashboard);
        std::printf("booster page, first choice after start-up:     %8.2f ms  (%.2fx the floor; %s)\n", d.firstChoice,
                    d.firstChoice / dashboard, d.preloaded ? "built ahead by the shell" : "built on the choice");
        std::printf("booster page with %d found games, best:       %8.2f ms  (%.2fx the floor)\n", kGames, booster, booster / dashboard);
        std::printf("longest frame while a rescan rebuilt the grid: %8.2f ms  (%.2fx the floor)\n", d.longestFrame,
                    d.longestFrame / dashboard);
        std::fflush(stdout);
        return true;
    });
    addLibrarySteps(d);
    d.driver.addStep(QStringLiteral("the library figures"), [&d] {
        std::printf("game scan, %5d Steam libraries (floor):      %8.2f ms\n", kLibraryCounts[0], d.gameScanMs[0]);
        std::printf("game scan, %5d Steam libraries:              %8.2f ms  (%.2fx the floor)\n", kLibraryCounts[1], d.gameScanMs[1],
                    d.gameScanMs[1] / d.gameScanMs[0]);
        std::printf("leftovers scan, %5d Steam libraries (floor): %8.2f ms\n", kLibraryCounts[0], d.leftoversScanMs[0]);
        std::printf("leftovers scan, %5d Steam libraries:         %8.2f ms  (%.2fx the floor)\n", kLibraryCounts[1],
                    d.leftoversScanMs[1], d.leftoversScanMs[1] / d.leftoversScanMs[0]);
        std::printf("GUI thread held, leftovers scan of %5d (floor): %8.2f ms\n", kLibraryCounts[0], d.leftoversHoldMs[0]);
        std::printf("GUI thread held, leftovers scan of %5d:         %8.2f ms  (%.2fx the floor)\n", kLibraryCounts[1],
                    d.leftoversHoldMs[1], d.leftoversHoldMs[1] / d.leftoversHoldMs[0]);
        std::fflush(stdout);
        return true;
    });
    d.driver.addStep(QStringLiteral("the session may run the benchmark"), [] {
        ProgramDriver::elevateSession();
        return true;
    });
    addBenchmarkSteps(d);
    d.driver.addStep(QStringLiteral("the benchmark figures"), [&d] {
        std::printf("GUI thread held, benchmark with its own report (floor): %8.2f ms\n", d.benchmarkHoldMs[0]);
        std::printf("GUI thread held, benchmark with a 10 MB report:         %8.2f ms  (%.2fx the floor)\n", d.benchmarkHoldMs[1],
                    d.benchmarkHoldMs[1] / d.benchmarkHoldMs[0]);
        std::fflush(stdout);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        rounds = std::max(1, QByteArray(argv[1]).toInt());
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
