// The cleaning page in the real window with its 53 item cards: the time from choosing the page to
// its first frame, the first time after start-up and the best of several rounds, and the longest
// frame while select-all ticks and clears every row, against the time from choosing the dashboard
// to its first frame in the same run (the floor: a page switch that rebuilds nothing).
//
//   bench_cleaning_page [rounds]

#include "bench/NextFrame.h"
#include "tests/support/ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCleaningPage = 3;

int rounds = 7;

struct Drive
{
    ProgramDriver driver;
    double firstChoice = 0;
    bool preloaded = false;
};

QQuickItem *page(Drive &d)
{
    return d.driver.item(QStringLiteral("cleanRoot"));
}

// Ticks every row in view, or clears them, as the select-all button does without its warning.
void toggleAll(QQuickItem *root)
{
    const int checked = root->property("_checkedCount").toInt();
    QObject *model = root->window()->property("cleanModel").value<QObject *>();
    const int count = model->property("count").toInt();
    for (int i = 0; i < count; ++i)
        QMetaObject::invokeMethod(model, "setProperty", Q_ARG(int, i), Q_ARG(QString, QStringLiteral("checked")),
                                  Q_ARG(QVariant, checked < count));
}

void addSteps(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the cleaning page chosen the first time"), [&d] {
        if (!d.driver.backend())
            return false;
        QQuickWindow *window = d.driver.window();
        d.preloaded = page(d) != nullptr;
        d.firstChoice = toNextFrame(window, [window] { window->setProperty("selectedPage", kCleaningPage); });
        return true;
    });
    d.driver.addStep(QStringLiteral("53 cards on the page"), [&d] {
        return page(d) && ProgramDriver::findItem(page(d), QStringLiteral("cleanCard-Folder Pobrane")) != nullptr;
    });
    d.driver.addStep(QStringLiteral("measured"), [&d] {
        QQuickWindow *window = d.driver.window();
        double dashboard = 1e300;
        double cleaning = 1e300;
        for (int r = 0; r < rounds; ++r) {
            dashboard = std::min(dashboard, toNextFrame(window, [window] { window->setProperty("selectedPage", 0); }));
            cleaning = std::min(cleaning, toNextFrame(window, [window] { window->setProperty("selectedPage", kCleaningPage); }));
        }
        // Select-all over every row: the action's frame and the recount's frame after it.
        double longest = 0;
        QQuickItem *root = page(d);
        for (int r = 0; r < 2 * rounds; ++r) {
            longest = std::max(longest, toNextFrame(window, [root] { toggleAll(root); }));
            longest = std::max(longest, toNextFrame(window, [] {}));
        }
        std::printf("page switch to the dashboard (floor):        %8.2f ms\n", dashboard);
        std::printf("cleaning page, first choice after start-up:  %8.2f ms  (%.2fx the floor; %s)\n", d.firstChoice,
                    d.firstChoice / dashboard, d.preloaded ? "built ahead by the shell" : "built on the choice");
        std::printf("cleaning page with 53 cards, best:           %8.2f ms  (%.2fx the floor)\n", cleaning, cleaning / dashboard);
        std::printf("longest frame while select-all toggles 53:   %8.2f ms  (%.2fx the floor)\n", longest, longest / dashboard);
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
