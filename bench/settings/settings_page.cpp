// The settings page in the real window, with 40 startup entries listed and the game readiness
// findings drawn: the time from choosing the page to its first frame, the first time after
// start-up and the best of several rounds, against the time from choosing the dashboard to its
// first frame in the same run (the floor: a page switch that rebuilds nothing).
//
//   bench_settings_page [rounds]

#include "bench/NextFrame.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "tests/support/ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kStartupEntries = 40;
constexpr int kSettingsPage = 7;

int rounds = 7;

struct Drive
{
    ProgramDriver driver;
    double firstChoice = 0;
    // Whether the shell had built the page hidden before it was first chosen.
    bool preloaded = false;
};

int startupRows(Drive &d)
{
    return static_cast<int>(ProgramDriver::findItems(d.driver.item(QStringLiteral("setRoot")), QStringLiteral("startupRow")).size());
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the settings page chosen the first time"), [&d] {
        if (!d.driver.backend())
            return false;
        QQuickWindow *window = d.driver.window();
        d.preloaded = d.driver.item(QStringLiteral("setRoot")) != nullptr;
        d.firstChoice = toNextFrame(window, [window] { window->setProperty("selectedPage", kSettingsPage); });
        return true;
    });
    d.driver.addStep(QStringLiteral("40 startup entries and the readiness findings on the page"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
            platform::registry().createKey(platform::RegHive::CurrentUser, run, platform::RegAccess::AllAccess);
            for (int i = 0; i < kStartupEntries; ++i) {
                platform::registry().setValue(platform::RegHive::CurrentUser, run, QStringLiteral("Helper %1").arg(i),
                                              platform::RegValue::fromString(QStringLiteral("\"C:\\Apps\\helper%1.exe\" --tray").arg(i)));
            }
            backend->scanStartupItems();
            backend->runGameReadinessScan();
        }
        return !backend->scanningStartup() && !backend->gameReadinessScanning() && !backend->gameReadiness().isEmpty()
            && startupRows(d) >= kStartupEntries;
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        double dashboard = 1e300;
        double settings = 1e300;
        for (int r = 0; r < rounds; ++r) {
            dashboard = std::min(dashboard, toNextFrame(window, [window] { window->setProperty("selectedPage", 0); }));
            settings = std::min(settings, toNextFrame(window, [window] { window->setProperty("selectedPage", kSettingsPage); }));
        }
        if (startupRows(d) < kStartupEntries)
            d.driver.fail(QStringLiteral("the startup entries did not come back"));
        std::printf("page switch to the dashboard (floor):         %8.2f ms\n", dashboard);
        std::printf("settings page, first choice after start-up:   %8.2f ms  (%.2fx the floor; %s)\n", d.firstChoice,
                    d.firstChoice / dashboard, d.preloaded ? "built ahead by the shell" : "built on the choice");
        std::printf("settings page with %d startup entries, best: %8.2f ms  (%.2fx the floor)\n", kStartupEntries, settings,
                    settings / dashboard);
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
