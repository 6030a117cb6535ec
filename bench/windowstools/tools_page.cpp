// The Windows tools page in the real window after its first scan: the time from choosing the
// page to its first frame, the first time after start-up and the best of several rounds, and the
// time from choosing another of its tabs to the next frame, against the time from choosing the
// dashboard to its first frame in the same run (the floor: a page switch that rebuilds nothing).
//
//   bench_tools_page [rounds] [rested]
//
// With "rested" the first choice waits for the window's pause after start-up, as a user who looks
// at the window before choosing: the window has then made its collection at rest.

#include "bench/AtRest.h"
#include "bench/NextFrame.h"
#include "tests/support/ProgramDriver.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kToolsPage = 9;

int rounds = 7;
// With "rested", the first choice comes as a user's after a pause once the window is up (the
// window's collection at rest made), rather than the moment start-up allows.
bool rested = false;

struct Drive
{
    ProgramDriver driver;
    double firstChoice = 0;
};

QObject *windowsTools(Drive &d)
{
    QQmlEngine *engine = qmlEngine(d.driver.window());
    return engine ? engine->rootContext()->contextProperty(QStringLiteral("windowsTools")).value<QObject *>() : nullptr;
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the Windows tools page chosen the first time"), [&d] {
        if (!d.driver.backend())
            return false;
        QQuickWindow *window = d.driver.window();
        if (rested && !benchrest::waitForRest(window))
            d.driver.fail(QStringLiteral("the window did not come to rest"));
        d.firstChoice = toNextFrame(window, [window] { window->setProperty("selectedPage", kToolsPage); });
        return true;
    });
    d.driver.addStep(QStringLiteral("the first scan has filled the page"), [&d] {
        QObject *tools = windowsTools(d);
        return tools && !tools->property("busy").toBool() && tools->property("statusCode").toString() == QLatin1String("scan.done");
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        double dashboard = 1e300;
        double tools = 1e300;
        double tab = 1e300;
        for (int r = 0; r < rounds; ++r) {
            dashboard = std::min(dashboard, toNextFrame(window, [window] { window->setProperty("selectedPage", 0); }));
            tools = std::min(tools, toNextFrame(window, [window] { window->setProperty("selectedPage", kToolsPage); }));
            for (int next : {1, 2, 3, 0})
                tab = std::min(tab, toNextFrame(window, [window, next] { window->setProperty("windowsToolsTab", next); }));
        }
        std::printf("page switch to the dashboard (floor):             %8.2f ms\n", dashboard);
        std::printf("Windows tools page, first choice after start-up:  %8.2f ms  (%.2fx the floor; %s)\n", d.firstChoice,
                    d.firstChoice / dashboard, rested ? "after the window's pause" : "at once");
        std::printf("Windows tools page after its scan, best:          %8.2f ms  (%.2fx the floor)\n", tools, tools / dashboard);
        std::printf("another tab of the page, best:                    %8.2f ms  (%.2fx the floor)\n", tab, tab / dashboard);
        std::fflush(stdout);
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        rounds = std::max(1, QByteArray(argv[1]).toInt());
    rested = argc > 2 && QByteArray(argv[2]) == "rested";
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "benchmark done");
}
