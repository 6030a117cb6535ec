// A display refresh-rate trial from the user's side: runs the program's own start-up in this
// process on a fresh simulated machine (one display at 60 Hz whose driver offers 144 Hz) and
// drives the real window. On the dashboard, a trial of the best rate starts as the Windows tools
// page starts it; the banner on top of the window asks whether to keep 144 Hz and counts the
// seconds down. Keep leaves 144 Hz stored on the machine; after the kept rate was restored, a
// second trial is reverted from the banner and leaves 60 Hz, with a toast saying so. Any QML
// warning fails it: the services offer every member the window uses. With
// PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state.

#include "features/core/Backend.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kDisplay = QStringLiteral("\\\\.\\DISPLAY1");

struct Drive
{
    ProgramDriver driver;
    int firstCountdown = 0;
};

QQuickItem *banner(Drive &d)
{
    return d.driver.item(QStringLiteral("refreshTrialBanner"));
}

QString bannerText(Drive &d)
{
    QQuickItem *text = ProgramDriver::findItem(banner(d), QStringLiteral("refreshTrialText"));
    return text ? text->property("text").toString() : QString();
}

// The seconds the banner says are left, or -1.
int bannerSeconds(Drive &d)
{
    static const QRegularExpression seconds(QStringLiteral("Reverting in (\\d+)\u00a0s$"));
    const QRegularExpressionMatch m = seconds.match(bannerText(d));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

platform::DisplayDeviceMode currentMode()
{
    return ProgramDriver::machine().simGraphics().display(kDisplay)->current;
}

platform::DisplayDeviceMode savedMode()
{
    return *ProgramDriver::machine().simGraphics().display(kDisplay)->saved;
}

// The banner's button, once it stands still where it is drawn.
QQuickItem *steadyButton(Drive &d, const char *name)
{
    QQuickItem *button = ProgramDriver::findItem(banner(d), QLatin1String(name));
    return ProgramDriver::shown(banner(d)) && button && button->isVisible() && d.driver.steady(button) ? button : nullptr;
}

// The pointer leaves the top of the window, where the toasts show: a toast under it stays.
void moveAway(Drive &d)
{
    QTest::mouseMove(d.driver.window(), QPoint(10, d.driver.window()->height() - 10));
}

void startTrial(Drive &d)
{
    QMetaObject::invokeMethod(d.driver.contextObject("windowsTools"), "applyBestRefresh", Q_ARG(QString, kDisplay), Q_ARG(bool, true));
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the dashboard is shown in English"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            d.driver.window()->setProperty("selectedPage", 0);
        }
        QObject *slot = d.driver.part(QStringLiteral("pageSlot0"));
        return slot && slot->property("status").toInt() == 1 && currentMode().frequency == 60;
    });
    driver.addStep(QStringLiteral("a trial of 144 Hz shows the banner"), [&d] {
        if (d.driver.firstPoll())
            startTrial(d);
        if (!ProgramDriver::shown(banner(d)) || bannerSeconds(d) < 0)
            return false;
        if (!bannerText(d).startsWith(QStringLiteral("Keep the new display refresh rate (144\u00a0Hz)?")))
            d.driver.fail(QStringLiteral("the banner reads %1").arg(bannerText(d)));
        if (currentMode().frequency != 144 || savedMode().frequency != 60)
            d.driver.fail(QStringLiteral("the display runs %1 Hz, stored %2 Hz during the trial").arg(currentMode().frequency).arg(savedMode().frequency));
        d.firstCountdown = bannerSeconds(d);
        d.driver.shoot(QStringLiteral("trial-banner"));
        return true;
    });
    driver.addStep(QStringLiteral("the banner counts down"), [&d] {
        const int left = bannerSeconds(d);
        return left >= 1 && left < d.firstCountdown;
    }, 5000);
    driver.addStep(QStringLiteral("Keep is pressed"), [&d] {
        QQuickItem *keep = steadyButton(d, "keepButton");
        if (!keep)
            return false;
        d.driver.click(keep);
        moveAway(d);
        return true;
    });
    driver.addStep(QStringLiteral("the banner leaves and 144 Hz is stored"), [&d] {
        if (ProgramDriver::shown(banner(d)))
            return false;
        if (currentMode().frequency != 144 || savedMode().frequency != 144)
            d.driver.fail(QStringLiteral("after Keep the display runs %1 Hz, stored %2 Hz").arg(currentMode().frequency).arg(savedMode().frequency));
        if (!d.driver.toastShows(QStringLiteral("Kept 144\u00a0Hz.")))
            return false;
        d.driver.shoot(QStringLiteral("trial-kept"));
        return true;
    });
    driver.addStep(QStringLiteral("the kept rate is restored and a new trial shows the banner"), [&d] {
        if (d.driver.firstPoll()) {
            QMetaObject::invokeMethod(d.driver.contextObject("windowsTools"), "restoreRefresh", Q_ARG(QString, kDisplay));
            if (currentMode().frequency != 60 || savedMode().frequency != 60)
                d.driver.fail(QStringLiteral("the restore left %1 Hz").arg(currentMode().frequency));
            startTrial(d);
        }
        return ProgramDriver::shown(banner(d)) && bannerSeconds(d) > 0 && currentMode().frequency == 144;
    });
    driver.addStep(QStringLiteral("Revert now is pressed"), [&d] {
        QQuickItem *revert = steadyButton(d, "revertButton");
        if (!revert)
            return false;
        d.driver.click(revert);
        moveAway(d);
        return true;
    });
    driver.addStep(QStringLiteral("the banner leaves and 60 Hz is back"), [&d] {
        if (ProgramDriver::shown(banner(d)) || !d.driver.toastShows(QStringLiteral("Restored 60\u00a0Hz.")))
            return false;
        if (currentMode().frequency != 60 || savedMode().frequency != 60)
            d.driver.fail(QStringLiteral("after Revert the display runs %1 Hz, stored %2 Hz").arg(currentMode().frequency).arg(savedMode().frequency));
        d.driver.shoot(QStringLiteral("trial-reverted"));
        return true;
    }, 30000); // the toast of the kept trial goes first
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps,
                                "PASS: refresh-rate trial shown and counted down in the banner, kept and reverted on the "
                                "simulated display; no unexplained QML warning");
}
