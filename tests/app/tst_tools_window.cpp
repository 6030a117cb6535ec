// The tools pages from the user's side: each start runs the program's own start-up in this
// process on a fresh simulated machine and drives the real window by clicks.
// Windows tools: with the script host missing, opening the page tries the first scan once and
// shows that PowerShell cannot start, once; with it back, "Check this PC" scans. On a sound
// machine the first scan runs once on opening; Game Bar is removed through its confirmation
// (the capture option ticked by default), which writes the capture values, while the script
// runs the other actions wait, and the capture change is undone through its own confirmation.
// Gaming: a refresh-rate trial started from the displays card counts down on the page itself
// (the shell's banner stays away), Keep stores 144 Hz, "Restore" puts 60 Hz back, a second
// trial is reverted from the page, and the settings and driver links reach the desktop's URL
// handlers. Any QML warning fails the test. With PACEFIRE_SCREENSHOT_DIR set, it saves
// screenshots.

#include "features/core/Backend.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/PageDriver.h"
#include "tests/support/LinkCatcher.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <optional>

using namespace platform;

namespace {

const QString kPowerShell = QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
const QString kGameStore = QStringLiteral("System\\GameConfigStore");
const QString kDisplay = QStringLiteral("\\\\.\\DISPLAY1");
const char *const kLinkSchemes[] = {"ms-settings", "https", "steam", "com.epicgames.launcher", "ms-windows-store"};

// Counts the script processes the service starts: each is a new child of the service.
class ScriptStarts : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++count;
        return false;
    }
};

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("windowsToolsRoot"), QStringLiteral("toolsScroll")};
    ScriptStarts starts;
    // What the page hands to the desktop.
    LinkCatcher urls;
    QByteArray powerShell;
    // How an action's buttons followed the busy service: "disabled while <action> ran", "enabled".
    QStringList applyStates;
};

WindowsTools *tools(Drive &d)
{
    return d.driver.contextObject<WindowsTools>("windowsTools");
}

// The message of a status banner of the page.
QString bannerSays(Drive &d, const QString &banner)
{
    QQuickItem *item = d.page.named(banner);
    return ProgramDriver::shown(item) ? ProgramDriver::textOf(ProgramDriver::findItem(item, QStringLiteral("bannerMessage"))) : QString();
}

// Clicks a button of the confirmation once it is open and still.
bool dialogOpen(Drive &d);

bool clickDialog(Drive &d, const QString &name)
{
    return dialogOpen(d) && d.page.click(d.page.anywhere(name), false);
}

// The confirmation is a popup: an object of the page, not an item of its tree.
QObject *confirmation(Drive &d)
{
    return d.page.root() ? d.page.root()->findChild<QObject *>(QStringLiteral("confirmation")) : nullptr;
}

bool dialogOpen(Drive &d)
{
    QObject *dialog = confirmation(d);
    return dialog && dialog->property("opened").toBool();
}

bool dialogClosed(Drive &d)
{
    QObject *dialog = confirmation(d);
    return dialog && !dialog->property("visible").toBool();
}

std::optional<quint32> userDword(const QString &key, const QString &name)
{
    RegValue value;
    if (registry().queryValue(RegHive::CurrentUser, key, name, &value) != 0)
        return std::nullopt;
    return value.toDword();
}

// Opens page 9 on a tab, in English, with the script and link watchers in place.
void openWindowsTools(Drive &d, int tab, const std::function<void()> &prepare = {})
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the Windows tools page is shown"), [&d, tab, prepare] {
        Backend *backend = d.driver.backend();
        WindowsTools *service = tools(d);
        if (!backend || !service)
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            if (prepare)
                prepare();
            service->installEventFilter(&d.starts);
            for (const char *scheme : kLinkSchemes)
                d.urls.catchScheme(QLatin1String(scheme));
            d.driver.window()->setProperty("windowsToolsTab", tab);
            d.driver.window()->setProperty("selectedPage", 9);
        }
        // Built whole, not only shown under its loading cover: the shots show the page itself.
        return ProgramDriver::shown(d.page.root()) && ProgramDriver::built(d.page.root()) && d.page.root()->property("tab").toInt() == tab;
    });
}

void windowsToolsScriptCannotStart(Drive &d)
{
    openWindowsTools(d, 0, [&d] {
        QFile host(WinPath::toLocal(kPowerShell));
        if (!host.open(QIODevice::ReadOnly))
            d.driver.fail(QStringLiteral("the machine has no PowerShell to take away"));
        d.powerShell = host.readAll();
        host.close();
        host.remove();
    });
    d.driver.addStep(QStringLiteral("the first scan is tried once and its error shows once"), [&d] {
        if (bannerSays(d, QStringLiteral("headerBanner")) != QLatin1String("Could not start PowerShell."))
            return false;
        if (d.starts.count != 1)
            d.driver.fail(QStringLiteral("opening the page started %1 scripts").arg(d.starts.count));
        if (ProgramDriver::findItems(d.page.root(), QStringLiteral("bannerMessage")).size() < 2)
            d.driver.fail(QStringLiteral("the page has fewer banners than its sections"));
        int shown = 0;
        for (QQuickItem *message : ProgramDriver::findItems(d.page.root(), QStringLiteral("bannerMessage")))
            shown += message->isVisible() && ProgramDriver::textOf(message) == QLatin1String("Could not start PowerShell.") ? 1 : 0;
        if (shown != 1)
            d.driver.fail(QStringLiteral("the error shows in %1 banners").arg(shown));
        d.driver.shoot(QStringLiteral("tools-01-no-powershell"));
        return true;
    });
    d.driver.addStep(QStringLiteral("with PowerShell back, \"Check this PC\" scans"), [&d] {
        // Put back once: a later poll that wrote it again could find it running (ETXTBSY).
        if (d.driver.firstPoll()) {
            QFile host(WinPath::toLocal(kPowerShell));
            if (!host.open(QIODevice::WriteOnly) || host.write(d.powerShell) != d.powerShell.size())
                d.driver.fail(QStringLiteral("PowerShell could not be put back: %1").arg(host.errorString()));
            host.close();
            host.setPermissions(host.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        }
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("scanButton"));
        return clicked && bannerSays(d, QStringLiteral("headerBanner")) == QLatin1String("PC checked.") && d.starts.count == 2;
    });
}

void windowsToolsChangeAndUndo(Drive &d)
{
    openWindowsTools(d, 1);
    d.driver.addStep(QStringLiteral("the first scan runs once on opening"), [&d] {
        if (bannerSays(d, QStringLiteral("headerBanner")) != QLatin1String("PC checked."))
            return false;
        if (d.starts.count != 1)
            d.driver.fail(QStringLiteral("opening the page started %1 scripts").arg(d.starts.count));
        // The cards are built in the background with the rest of the page; the scan can end first.
        QQuickItem *apply = d.page.named(QStringLiteral("apply-gamebar"));
        if (!apply)
            return d.driver.waitingFor(QStringLiteral("the Game Bar card is not built"));
        if (!ProgramDriver::shown(apply) || ProgramDriver::textOf(apply) != QLatin1String("Remove Game Bar"))
            d.driver.fail(QStringLiteral("the Game Bar card offers no removal (button %1, \"%2\"; the scan found %3)")
                              .arg(apply->isVisible() ? u"shown" : u"hidden", ProgramDriver::textOf(apply),
                                   QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(tools(d)->inventory())).toJson(QJsonDocument::Compact))));
        d.driver.shoot(QStringLiteral("tools-02-windows-tab"));
        return true;
    });
    d.driver.addStep(QStringLiteral("removing Game Bar asks first, the capture option ticked"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("apply-gamebar"));
        if (!clicked || !dialogOpen(d))
            return false;
        QQuickItem *option = d.page.anywhere(QStringLiteral("optionBox"));
        if (!ProgramDriver::shown(option) || !option->property("checked").toBool())
            d.driver.fail(QStringLiteral("the capture option is not offered ticked"));
        if (ProgramDriver::textOf(d.page.anywhere(QStringLiteral("confirmApply"))) != QLatin1String("Remove") || d.starts.count != 1)
            d.driver.fail(QStringLiteral("the removal started before it was confirmed"));
        d.driver.shoot(QStringLiteral("tools-03-gamebar-confirm"));
        return true;
    });
    d.driver.addStep(QStringLiteral("confirmed, the other actions wait while the script runs"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            QQuickItem *other = d.page.named(QStringLiteral("apply-extensions"));
            QObject::connect(other, &QQuickItem::enabledChanged, other, [&d, other] {
                WindowsTools *service = tools(d);
                d.applyStates << (other->isEnabled() ? QStringLiteral("enabled")
                                                     : QStringLiteral("disabled while %1 ran").arg(service->busy() ? service->statusAction() : QString()));
            });
            clicked = clickDialog(d, QStringLiteral("confirmApply"));
        }
        return clicked && !tools(d)->busy() && tools(d)->statusAction() == QLatin1String("gamebarRemove")
            && bannerSays(d, QStringLiteral("banner-gamebar"))
                   == QLatin1String("Xbox Game Bar was removed for your account. Reinstall it from the Microsoft Store.");
    });
    d.driver.addStep(QStringLiteral("Game Bar is gone and game capture is off"), [&d] {
        if (tools(d)->statusCode() != QLatin1String("gamebarRemove.done"))
            d.driver.fail(QStringLiteral("the removal ended with %1").arg(tools(d)->statusCode()));
        if (userDword(kGameStore, QStringLiteral("GameDVR_Enabled")) != 0u)
            d.driver.fail(QStringLiteral("game capture is still on"));
        if (d.applyStates.isEmpty() || d.applyStates.first() != QLatin1String("disabled while gamebarRemove ran")
            || d.applyStates.last() != QLatin1String("enabled")
            || d.applyStates.count(QStringLiteral("enabled")) + d.applyStates.count(QStringLiteral("disabled while gamebarRemove ran"))
                   != d.applyStates.size())
            d.driver.fail(QStringLiteral("while the script ran the other action was: %1").arg(d.applyStates.join(QLatin1String(", "))));
        QQuickItem *card = d.page.named(QStringLiteral("card-gamebar"));
        if (!card || card->property("pill2").toString() != QLatin1String("Not installed")
            || card->property("pill").toString() != QLatin1String("Changed by Pacefire"))
            return false;
        d.driver.shoot(QStringLiteral("tools-04-gamebar-removed"));
        return ProgramDriver::shown(d.page.named(QStringLiteral("reinstall-gamebar")));
    });
    d.driver.addStep(QStringLiteral("the capture change is undone through its confirmation"), [&d] {
        static int phase = 0;
        if (phase == 0 && d.page.clickNamed(QStringLiteral("undo-gamebar")))
            phase = 1;
        if (phase == 1 && dialogOpen(d)) {
            if (ProgramDriver::textOf(d.page.anywhere(QStringLiteral("confirmApply"))) != QLatin1String("Undo"))
                d.driver.fail(QStringLiteral("the undo's apply button reads %1")
                                  .arg(ProgramDriver::textOf(d.page.anywhere(QStringLiteral("confirmApply")))));
            d.driver.shoot(QStringLiteral("tools-05-undo-confirm"));
            if (clickDialog(d, QStringLiteral("confirmApply")))
                phase = 2;
        }
        return phase == 2 && dialogClosed(d) && !tools(d)->busy()
            && bannerSays(d, QStringLiteral("banner-gamebar")) == QLatin1String("Game Bar capture settings restored.");
    });
    d.driver.addStep(QStringLiteral("capture is back on and the card no longer offers an undo"), [&d] {
        if (userDword(kGameStore, QStringLiteral("GameDVR_Enabled")) == 0u)
            d.driver.fail(QStringLiteral("the undo left game capture off"));
        QQuickItem *card = d.page.named(QStringLiteral("card-gamebar"));
        if (!card || !card->property("pill").toString().isEmpty() || d.page.named(QStringLiteral("undo-gamebar"))->isVisible())
            return false;
        d.driver.shoot(QStringLiteral("tools-06-undone"));
        return true;
    });
}

QString countdownText(Drive &d)
{
    return ProgramDriver::shown(d.page.named(QStringLiteral("refreshCountdown")))
        ? ProgramDriver::textOf(d.page.named(QStringLiteral("refreshCountdownText")))
        : QString();
}

int countdownSeconds(Drive &d)
{
    const QString text = countdownText(d);
    static const QRegularExpression seconds(QStringLiteral("Reverting in (\\d+)\u00a0s$"));
    const QRegularExpressionMatch m = seconds.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int currentHz()
{
    return ProgramDriver::machine().simGraphics().display(kDisplay)->current.frequency;
}

int savedHz()
{
    return ProgramDriver::machine().simGraphics().display(kDisplay)->saved->frequency;
}

// Starts a trial from the displays card through the confirmation.
bool startTrial(Drive &d, int &phase)
{
    if (phase == 0 && d.page.clickNamed(QStringLiteral("set-display-0")))
        phase = 1;
    if (phase == 1 && dialogOpen(d) && clickDialog(d, QStringLiteral("confirmApply")))
        phase = 2;
    return phase == 2 && countdownSeconds(d) > 0;
}

void gamingRefreshTrial(Drive &d)
{
    openWindowsTools(d, 0);
    d.driver.addStep(QStringLiteral("the display below its maximum offers 144 Hz"), [&d] {
        QQuickItem *set = d.page.named(QStringLiteral("set-display-0"));
        if (!ProgramDriver::shown(set) || ProgramDriver::textOf(set) != QLatin1String("Set 144 Hz") || tools(d)->busy())
            return false;
        d.driver.shoot(QStringLiteral("gaming-01-tab"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the change asks first"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("set-display-0"));
        if (!clicked || !dialogOpen(d))
            return false;
        if (currentHz() != 60)
            d.driver.fail(QStringLiteral("the rate changed before it was confirmed"));
        d.driver.shoot(QStringLiteral("gaming-02-refresh-confirm"));
        return true;
    });
    d.driver.addStep(QStringLiteral("confirmed, the trial counts down on the page"), [&d] {
        static bool clicked = false;
        static int first = -1;
        if (!clicked)
            clicked = clickDialog(d, QStringLiteral("confirmApply"));
        const int left = countdownSeconds(d);
        if (!clicked || left < 0)
            return false;
        if (!countdownText(d).startsWith(QStringLiteral("Keep the new refresh rate (144\u00a0Hz)?")) || currentHz() != 144)
            d.driver.fail(QStringLiteral("the trial reads %1 at %2 Hz").arg(countdownText(d)).arg(currentHz()));
        if (ProgramDriver::shown(d.driver.item(QStringLiteral("refreshTrialBanner"))))
            d.driver.fail(QStringLiteral("the shell's banner shows on the Windows tools page"));
        if (first < 0) {
            first = left;
            d.driver.shoot(QStringLiteral("gaming-03-countdown"));
        }
        return left < first;
    });
    d.driver.addStep(QStringLiteral("Keep stores 144 Hz and offers the old rate"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(d.page.named(QStringLiteral("refreshKeep")), false);
        if (!clicked || countdownSeconds(d) >= 0)
            return false;
        if (currentHz() != 144 || savedHz() != 144)
            d.driver.fail(QStringLiteral("after Keep the display runs %1 Hz, stored %2 Hz").arg(currentHz()).arg(savedHz()));
        QQuickItem *restore = d.page.named(QStringLiteral("restore-display-0"));
        if (!ProgramDriver::shown(restore) || ProgramDriver::textOf(restore) != QLatin1String("Restore 60 Hz")
            || !bannerSays(d, QStringLiteral("displayBanner")).startsWith(QLatin1String("Kept 144 Hz.")))
            return false;
        d.driver.shoot(QStringLiteral("gaming-04-kept"));
        return true;
    });
    d.driver.addStep(QStringLiteral("\"Restore\" puts 60 Hz back without a dialog"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("restore-display-0"));
        if (clicked && dialogOpen(d))
            d.driver.fail(QStringLiteral("the restore asked for confirmation"));
        return clicked && currentHz() == 60 && savedHz() == 60
            && bannerSays(d, QStringLiteral("displayBanner")) == QLatin1String("Restored 60 Hz.")
            && !ProgramDriver::shown(d.page.named(QStringLiteral("restore-display-0")));
    });
    d.driver.addStep(QStringLiteral("a second trial is reverted from the page"), [&d] {
        static int phase = 0;
        if (phase < 2 && !startTrial(d, phase))
            return false;
        if (phase == 2 && d.page.click(d.page.named(QStringLiteral("refreshRevert")), false))
            phase = 3;
        return phase == 3 && countdownSeconds(d) < 0 && currentHz() == 60 && savedHz() == 60
            && bannerSays(d, QStringLiteral("displayBanner")) == QLatin1String("Restored 60 Hz.");
    });
    d.driver.addStep(QStringLiteral("the settings and driver links reach the desktop"), [&d] {
        static int phase = 0;
        if (phase == 0 && d.page.clickNamed(QStringLiteral("open-gameMode")))
            phase = 1;
        if (phase == 1 && d.urls.opened.size() == 1) {
            d.driver.window()->setProperty("windowsToolsTab", 3);
            phase = 2;
        }
        if (phase == 2 && d.page.clickNamed(QStringLiteral("open-nvidiaDrivers")))
            phase = 3;
        if (phase != 3 || d.urls.opened.size() != 2)
            return false;
        if (d.urls.opened[0] != QUrl(QStringLiteral("ms-settings:gaming-gamemode")) || d.urls.opened[1].scheme() != QLatin1String("https")
            || !d.urls.opened[1].host().contains(QLatin1String("nvidia")))
            d.driver.fail(QStringLiteral("the links opened %1 and %2").arg(d.urls.opened[0].toString(), d.urls.opened[1].toString()));
        if (!bannerSays(d, QStringLiteral("headerBanner")).isEmpty() && tools(d)->statusCode() == QLatin1String("openFailed"))
            d.driver.fail(QStringLiteral("a link reported a failure"));
        d.driver.shoot(QStringLiteral("gaming-05-gpu-tab"));
        return true;
    });
}

using Flow = void (*)(Drive &);

struct Start
{
    const char *name;
    Flow flow;
    const char *pass;
};

// The language switched before the page is first opened: the first scan's banner takes its
// place below the description.
void polishFirstScan(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("in Polish, the Windows tools page is opened for the first time"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !tools(d))
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("pl"));
            d.driver.window()->setProperty("windowsToolsTab", 1);
            d.driver.window()->setProperty("selectedPage", 9);
        }
        return ProgramDriver::shown(d.page.root()) && ProgramDriver::built(d.page.root());
    });
    d.driver.addStep(QStringLiteral("the first scan's banner shows under the card's description"), [&d] {
        if (bannerSays(d, QStringLiteral("headerBanner")) != QLatin1String("Sprawdzono komputer."))
            return false;
        d.driver.shoot(QStringLiteral("tools-07-polish-first-scan"));
        return true;
    });
    // The machine's disk as the dashboard shows it (570 GB free), not the host's.
    d.driver.addStep(QStringLiteral("the Steam / Epic tab tells the simulated disk's free space"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("windowsToolsTab", 2);
        const QList<QQuickItem *> lines = ProgramDriver::findItems(d.page.root(), QStringLiteral("diskLine"));
        if (lines.size() != 1 || !ProgramDriver::shown(lines.first()))
            return d.driver.waitingFor(QStringLiteral("%1 disk lines shown").arg(lines.size()));
        if (ProgramDriver::textOf(lines.first()) != QStringLiteral("C: — 570 GB wolnego miejsca"))
            d.driver.fail(QStringLiteral("the disk line says \"%1\"").arg(ProgramDriver::textOf(lines.first())));
        d.driver.shoot(QStringLiteral("tools-08-polish-steam-epic"));
        return true;
    });
}

const Start kStarts[] = {
    {"windowsToolsScriptCannotStart", windowsToolsScriptCannotStart,
     "PASS: without PowerShell the first scan is tried once and its error shows once; with it back the page scans"},
    {"windowsToolsChangeAndUndo", windowsToolsChangeAndUndo,
     "PASS: the first scan ran once, Game Bar was removed through its confirmation while the other actions waited, and the "
     "capture change was undone"},
    {"polishFirstScan", polishFirstScan,
     "PASS: in Polish the first scan's banner took its place on the page and the Steam / Epic tab told the machine's disk"},
    {"gamingRefreshTrial", gamingRefreshTrial,
     "PASS: the refresh trial counted down on the page, was kept, restored and reverted, and the links reached the desktop"},
};

} // namespace

int main(int argc, char **argv)
{
    const QString start = ProgramDriver::argumentValue(argc, argv, "--start=");
    for (const Start &s : kStarts) {
        if (start == QLatin1String(s.name)) {
            static Flow flow = nullptr;
            flow = s.flow;
            return ProgramDriver::drive<Drive>(argv[0], [](Drive &d) { flow(d); }, s.pass);
        }
    }
    // Each flow in a process of its own, on a fresh machine; an argument names the flows to run.
    QCoreApplication app(argc, argv);
    const QStringList wanted = app.arguments().mid(1);
    for (const Start &s : kStarts) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(s.name)))
            continue;
        if (!ProgramDriver::runAgain({QStringLiteral("--start=") + QLatin1String(s.name)}, 280000)) {
            std::fprintf(stderr, "FAIL: the flow %s did not pass\n", s.name);
            return 1;
        }
    }
    std::printf("PASS: the Windows tools flows work from the real window\n");
    return 0;
}
