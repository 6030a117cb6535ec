// The game booster page in the real window with 300 games found by the scan (Steam libraries on
// the simulated machine): the time from choosing the page to its first frame, the first time
// after start-up and the best of several rounds, and the longest frame while a new scan replaces
// the list and the grid is built again, against the time from choosing the dashboard to its
// first frame in the same run (the floor: a page switch that rebuilds nothing).
//
//   bench_booster_page [rounds]

#include "bench/NextFrame.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "tests/support/ProgramDriver.h"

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
};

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
    const QString steam = QStringLiteral("C:\\Program Files (x86)\\Steam");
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
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        rounds = std::max(1, QByteArray(argv[1]).toInt());
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
