// The settings page from the user's side: runs the program's own start-up in this process on a
// fresh simulated machine (elevated, with two startup programs of which one is security
// software, and a disk named with a secret) and drives the real window by clicks. Switches
// store their values, "start with Windows" writes and removes the Run value, and the reset,
// confirmed, brings the defaults back; language and theme follow a click, on this page, the
// sidebar and the dashboard, and a second start on the same machine keeps them (Polish, where
// the machine speaks English) and the switches; the schedule takes an interval and an item and
// shows its next run; network diagnostics list the three targets; the support bundle lands on
// the Desktop without the secret; a startup entry is turned off through its confirmation and on
// again without one, while the security software stays; the readiness check draws its verdict
// and findings, and a finding's button leads to the Windows tools; the reset's and a startup
// entry's confirmations show in Polish. Any QML warning fails the test. With
// PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "features/core/Backend.h"
#include "features/core/StartupApproved.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/sim/SimHardware.h"
#include "platform/sim/SimIcmp.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSystemInfo.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform;

namespace {

const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kSecret = QStringLiteral("hunter2");

struct Drive
{
    ProgramDriver driver;
};

QQuickItem *page(Drive &d)
{
    return d.driver.item(QStringLiteral("setRoot"));
}

QQuickItem *named(Drive &d, const QString &name)
{
    QQuickItem *root = page(d);
    return root ? ProgramDriver::findItem(root, name) : nullptr;
}

// Scrolls the page so that the item stands in its upper part.
void scrollTo(Drive &d, QQuickItem *target)
{
    d.driver.scrollIntoView(QStringLiteral("settingsScroll"), target);
}

// Clicks the item once it stands still in view; false while it is missing or hidden.
bool clickItem(Drive &d, QQuickItem *target)
{
    return d.driver.clickWhenSteady(target, QStringLiteral("settingsScroll"));
}

bool clickNamed(Drive &d, const QString &name)
{
    return clickItem(d, named(d, name));
}

// Whether an item below root holds the text; with shownOnly, a shown one. A page kept off screen
// holds its texts and shows them when the user goes there.
bool holdsText(QQuickItem *root, const QString &text, bool shownOnly = false)
{
    if (!root || (shownOnly && !root->isVisible()))
        return false;
    if (root->property("text").toString() == text)
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (holdsText(child, text, shownOnly))
            return true;
    }
    return false;
}

bool showsText(QQuickItem *root, const QString &text)
{
    return holdsText(root, text, true);
}

// An item of the page or of a popup shown over it (popups live in the window's overlay).
QQuickItem *anywhere(Drive &d, const QString &name)
{
    QQuickItem *found = d.driver.item(name);
    return found ? found : ProgramDriver::findItem(d.driver.window()->contentItem(), name);
}

// The sidebar's dashboard entry and the dashboard page, which stays built behind this one, show
// the language's texts.
bool otherPagesIn(Drive &d, const QString &dashboardEntry, const QString &fullBoost)
{
    return showsText(anywhere(d, QStringLiteral("navItem0")), dashboardEntry)
        && holdsText(d.driver.item(QStringLiteral("dashRoot")), fullBoost);
}

QQuickItem *startupRowOf(Drive &d, const QString &name)
{
    for (QQuickItem *row : ProgramDriver::findItems(page(d), QStringLiteral("startupRow"))) {
        QQuickItem *label = ProgramDriver::findItem(row, QStringLiteral("startupName"));
        if (label && label->property("text").toString() == name)
            return row;
    }
    return nullptr;
}

bool runValueExists()
{
    RegValue value;
    return registry().queryValue(RegHive::CurrentUser, kRun, QStringLiteral("Pacefire"), &value) == 0;
}

bool setting(Drive &d, const char *key)
{
    return d.driver.backend()->settingsMap().value(QLatin1String(key)).toBool();
}

void prepareMachine()
{
    ProgramDriver::elevateSession();
    sim::SimMachine &machine = ProgramDriver::machine();
    registry().createKey(RegHive::CurrentUser, kRun, RegAccess::AllAccess);
    registry().setValue(RegHive::CurrentUser, kRun, QStringLiteral("Discord"),
                        RegValue::fromString(QStringLiteral("\"C:\\Discord\\Update.exe\" --start")));
    registry().createKey(RegHive::LocalMachine, kRun, RegAccess::AllAccess);
    registry().setValue(RegHive::LocalMachine, kRun, QStringLiteral("SecurityHealth"),
                        RegValue::fromString(QStringLiteral("%windir%\\system32\\SecurityHealthSystray.exe"), RegType::ExpandSz));
    machine.simIcmp().setAddressEcho(QStringLiteral("8.8.8.8"), {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, 0});
    machine.simIcmp().setAddressEcho(QStringLiteral("1.1.1.1"), {{-1}, {}, 0});
    // A disk whose name carries a password: the bundle copies the last disk scan.
    QJsonArray disks = machine.hardware().physicalDisks();
    if (!disks.isEmpty()) {
        QJsonObject disk = disks[0].toObject();
        disk.insert(QStringLiteral("FriendlyName"), QStringLiteral("Backup password=") + kSecret);
        disks[0] = disk;
        machine.hardware().setPhysicalDisks(disks);
    }
}

void openSettings(ProgramDriver &driver, Drive &d, bool prepare)
{
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the settings page is shown"), [&d, prepare] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            if (prepare)
                prepareMachine();
            d.driver.window()->setProperty("selectedPage", 7);
        }
        return ProgramDriver::shown(page(d));
    });
}

void firstStart(Drive &d)
{
    ProgramDriver &driver = d.driver;
    openSettings(driver, d, true);
    driver.addStep(QStringLiteral("a new installation shows every switch on but auto optimization"), [&d] {
        QQuickItem *autoOpt = named(d, QStringLiteral("toggle-autoOptimize"));
        QQuickItem *tray = named(d, QStringLiteral("toggle-minimizeToTray"));
        // Shot once the page is built: until then its loading cover lies over it.
        if (!autoOpt || !tray || !d.driver.steady(autoOpt))
            return false;
        if (autoOpt->property("toggled").toBool() || !tray->property("toggled").toBool())
            d.driver.fail(QStringLiteral("the switches do not show the store's defaults"));
        d.driver.shoot(QStringLiteral("settings-01-top"));
        return true;
    });
    driver.addStep(QStringLiteral("\"start with Windows\" switched off removes the Run value"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = setting(d, "autostart") && clickNamed(d, QStringLiteral("toggle-autostart"));
        return clicked && !setting(d, "autostart") && !runValueExists();
    });
    driver.addStep(QStringLiteral("\"start with Windows\" switched on writes the Run value"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = clickNamed(d, QStringLiteral("toggle-autostart"));
        return clicked && setting(d, "autostart") && runValueExists();
    });
    driver.addStep(QStringLiteral("notifications and auto optimization are stored"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = clickNamed(d, QStringLiteral("toggle-notifications"));
        static bool second = false;
        if (clicked && !second && !setting(d, "notifications"))
            second = clickNamed(d, QStringLiteral("toggle-autoOptimize"));
        return second && !setting(d, "notifications") && setting(d, "autoOptimize")
            && !named(d, QStringLiteral("toggle-notifications"))->property("toggled").toBool();
    });
    driver.addStep(QStringLiteral("the reset asks first"), [&d] {
        static bool clicked = false;
        QQuickItem *reset = named(d, QStringLiteral("resetMa"));
        if (!clicked && reset && reset->isVisible()) {
            // The danger zone as it stands, before its confirmation covers it.
            scrollTo(d, reset);
            if (d.driver.steady(reset)) {
                d.driver.shoot(QStringLiteral("settings-02a-danger-zone"));
                clicked = clickItem(d, reset);
            }
        }
        if (!clicked || !ProgramDriver::shown(named(d, QStringLiteral("resetDialog"))))
            return false;
        d.driver.shoot(QStringLiteral("settings-02-reset-confirm"));
        return true;
    });
    driver.addStep(QStringLiteral("the confirmed reset brings the defaults back"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            QQuickItem *yes = named(d, QStringLiteral("resetYes"));
            if (!yes || !d.driver.steady(yes))
                return false;
            d.driver.click(yes);
            clicked = true;
        }
        return !ProgramDriver::shown(named(d, QStringLiteral("resetDialog"))) && setting(d, "notifications")
            && !setting(d, "autoOptimize") && named(d, QStringLiteral("toggle-notifications"))->property("toggled").toBool();
    });
    driver.addStep(QStringLiteral("Polish, then English: the page, the window, the sidebar and the dashboard follow"), [&d] {
        static int phase = 0;
        Backend *backend = d.driver.backend();
        if (phase == 0 && clickNamed(d, QStringLiteral("lang-pl")))
            phase = 1;
        if (phase == 1 && backend->appLanguage() == QLatin1String("pl")) {
            if (!showsText(page(d), QStringLiteral("Uruchamiaj z systemem"))
                || !showsText(d.driver.window()->contentItem(), QStringLiteral("Ustawienia")))
                return false;
            if (!otherPagesIn(d, QStringLiteral("Panel główny"), QStringLiteral("URUCHOM PEŁNĄ OPTYMALIZACJĘ")))
                return d.driver.waitingFor(QStringLiteral("the sidebar and the dashboard in Polish"));
            d.driver.shoot(QStringLiteral("settings-03-polish"));
            phase = 2;
        }
        if (phase == 2 && clickNamed(d, QStringLiteral("lang-en")))
            phase = 3;
        return phase == 3 && backend->appLanguage() == QLatin1String("en")
            && showsText(page(d), QStringLiteral("Start with system"))
            && otherPagesIn(d, QStringLiteral("Dashboard"), QStringLiteral("RUN FULL OPTIMIZATION"));
    });
    driver.addStep(QStringLiteral("the light theme is taken"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = clickNamed(d, QStringLiteral("theme-light"));
        if (!clicked || d.driver.backend()->appTheme() != QLatin1String("light")
            || d.driver.window()->property("theme").toString() != QLatin1String("light"))
            return false;
        d.driver.shoot(QStringLiteral("settings-04-light"));
        return true;
    });
    driver.addStep(QStringLiteral("a weekly schedule with the Recycle Bin shows its next run"), [&d] {
        static int phase = 0;
        Backend *backend = d.driver.backend();
        if (phase == 0 && clickNamed(d, QStringLiteral("interval-weekly")))
            phase = 1;
        if (phase == 1 && backend->scheduleInterval() == QLatin1String("weekly")
            && clickNamed(d, QStringLiteral("chip-Kosz")))
            phase = 2;
        if (phase != 2 || !backend->scheduleCleanItems().contains(QStringLiteral("Kosz")))
            return false;
        QQuickItem *next = named(d, QStringLiteral("scheduleNextRun"));
        if (!ProgramDriver::shown(next) || next->property("text").toString() != backend->scheduleNextRun()
            || backend->scheduleNextRun().isEmpty())
            return false;
        if (named(d, QStringLiteral("scheduleLastRun"))->property("text").toString() != QLatin1String("-"))
            d.driver.fail(QStringLiteral("a schedule that never ran shows a last run"));
        d.driver.shoot(QStringLiteral("settings-05-schedule"));
        return true;
    });
    driver.addStep(QStringLiteral("network diagnostics list the three targets"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = clickNamed(d, QStringLiteral("netDiagButton"));
        if (!clicked || d.driver.backend()->netDiagRunning())
            return false;
        const QList<QQuickItem *> rows = ProgramDriver::findItems(page(d), QStringLiteral("netDiagRow"));
        if (rows.size() != 3 || !showsText(page(d), QStringLiteral("3 servers")))
            return false;
        bool unanswered = false;
        for (QQuickItem *row : rows) {
            QQuickItem *average = ProgramDriver::findItem(row, QStringLiteral("netDiagAverage"));
            unanswered = unanswered || (average && average->property("text").toString() == QLatin1String("-"));
        }
        if (!unanswered)
            d.driver.fail(QStringLiteral("the unanswered target shows an average"));
        d.driver.shoot(QStringLiteral("settings-06-netdiag"));
        return true;
    });
    driver.addStep(QStringLiteral("the support bundle on the Desktop holds no secret"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->scanDiskHealth();
        static bool clicked = false;
        if (!clicked) {
            if (backend->scanningDisks())
                return false;
            clicked = clickNamed(d, QStringLiteral("supportBundleButton"));
            return false;
        }
        const QDir desktop(systemInfo().knownFolder(KnownFolder::Desktop));
        const QStringList files = desktop.entryList({QStringLiteral("Pacefire_Support_*.json")}, QDir::Files);
        if (files.size() != 1)
            return false;
        QFile file(desktop.filePath(files.first()));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.readAll();
        if (text.contains(kSecret.toUtf8()))
            d.driver.fail(QStringLiteral("the bundle holds the seeded secret"));
        if (!text.contains("networkDiagnostics"))
            d.driver.fail(QStringLiteral("the bundle lacks the diagnostics"));
        return true;
    });
    driver.addStep(QStringLiteral("the startup scan lists both programs"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = clickNamed(d, QStringLiteral("startupScanButton"));
        if (!clicked || d.driver.backend()->scanningStartup())
            return false;
        if (!startupRowOf(d, QStringLiteral("Discord")) || !startupRowOf(d, QStringLiteral("SecurityHealth")))
            return false;
        d.driver.shoot(QStringLiteral("settings-07-startup"));
        return true;
    });
    driver.addStep(QStringLiteral("the security software's button does nothing"), [&d] {
        QQuickItem *row = startupRowOf(d, QStringLiteral("SecurityHealth"));
        if (!row || !clickItem(d, ProgramDriver::findItem(row, QStringLiteral("startupToggleMa"))))
            return false;
        if (ProgramDriver::shown(d.driver.part(QStringLiteral("startupConfirm")))
            || !readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("SecurityHealth")).isEmpty())
            d.driver.fail(QStringLiteral("the protected entry can be turned off"));
        return true;
    });
    driver.addStep(QStringLiteral("turning Discord off asks first"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            QQuickItem *row = startupRowOf(d, QStringLiteral("Discord"));
            clicked = row && clickItem(d, ProgramDriver::findItem(row, QStringLiteral("startupToggleMa")));
        }
        QQuickItem *dialog = anywhere(d, QStringLiteral("startupConfirmDisable"));
        if (!clicked || !ProgramDriver::shown(dialog) || !d.driver.steady(dialog))
            return false;
        if (!readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord")).isEmpty())
            d.driver.fail(QStringLiteral("the entry was turned off before the confirmation"));
        d.driver.shoot(QStringLiteral("settings-08-startup-confirm"));
        d.driver.click(dialog);
        return true;
    });
    driver.addStep(QStringLiteral("the confirmed entry is off in StartupApproved"), [&d] {
        const QByteArray value = readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord"));
        if (value.size() != 12 || quint8(value[0]) != 0x03)
            return false;
        QQuickItem *row = startupRowOf(d, QStringLiteral("Discord"));
        return row && !d.driver.backend()->scanningStartup() && showsText(row, QStringLiteral("Disabled"));
    });
    driver.addStep(QStringLiteral("turning it on again needs no confirmation"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            QQuickItem *row = startupRowOf(d, QStringLiteral("Discord"));
            clicked = row && clickItem(d, ProgramDriver::findItem(row, QStringLiteral("startupToggleMa")));
            return false;
        }
        if (ProgramDriver::shown(anywhere(d, QStringLiteral("startupConfirmDisable"))))
            d.driver.fail(QStringLiteral("turning an entry on asked for a confirmation"));
        const QByteArray value = readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord"));
        return value.size() == 12 && quint8(value[0]) == 0x02;
    });
    driver.addStep(QStringLiteral("the readiness check draws its verdict and findings"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = clickNamed(d, QStringLiteral("healthScanButton"));
        if (!clicked || d.driver.backend()->gameReadinessScanning())
            return false;
        const QList<QQuickItem *> rows = ProgramDriver::findItems(page(d), QStringLiteral("findingRow"));
        QQuickItem *verdict = named(d, QStringLiteral("gameHealthVerdict"));
        if (rows.isEmpty() || !ProgramDriver::shown(verdict) || verdict->property("text").toString().isEmpty())
            return false;
        scrollTo(d, named(d, QStringLiteral("gameHealthBlock")));
        d.driver.shoot(QStringLiteral("settings-09-readiness"));
        return true;
    });
    driver.addStep(QStringLiteral("a finding's follow-up button opens the Windows tools' gaming tab"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            for (QQuickItem *row : ProgramDriver::findItems(page(d), QStringLiteral("findingRow"))) {
                QQuickItem *label = ProgramDriver::findItem(row, QStringLiteral("findingActionLbl"));
                if (label && label->isVisible() && label->property("text").toString() == QStringLiteral("Open Windows → Gaming")) {
                    d.driver.window()->setProperty("windowsToolsTab", 2);
                    clicked = clickItem(d, ProgramDriver::findItem(row, QStringLiteral("findingActionMa")));
                    break;
                }
            }
            return false;
        }
        QQuickWindow *window = d.driver.window();
        if (window->property("selectedPage").toInt() != 9 || window->property("windowsToolsTab").toInt() != 0)
            return false;
        window->setProperty("selectedPage", 7);
        return true;
    });
    driver.addStep(QStringLiteral("\"minimize to tray\" switched off is stored"), [&d] {
        static bool clicked = false;
        if (!clicked && ProgramDriver::shown(page(d)))
            clicked = setting(d, "minimizeToTray") && clickNamed(d, QStringLiteral("toggle-minimizeToTray"));
        return clicked && !setting(d, "minimizeToTray");
    });
    driver.addStep(QStringLiteral("in Polish, the reset's confirmation"), [&d] {
        static int phase = 0;
        if (phase == 0 && clickNamed(d, QStringLiteral("lang-pl")))
            phase = 1;
        if (phase == 1 && d.driver.backend()->appLanguage() == QLatin1String("pl") && clickNamed(d, QStringLiteral("resetMa")))
            phase = 2;
        QQuickItem *dialog = named(d, QStringLiteral("resetDialog"));
        if (phase != 2 || !ProgramDriver::shown(dialog)
            || !showsText(dialog, QStringLiteral("Czy na pewno chcesz zresetować wszystkie ustawienia?")))
            return false;
        d.driver.shoot(QStringLiteral("settings-10-polish-reset-confirm"));
        QQuickItem *no = named(d, QStringLiteral("resetNo"));
        if (!d.driver.steady(no))
            return false;
        d.driver.click(no);
        phase = 3;
        return true;
    });
    driver.addStep(QStringLiteral("in Polish, turning Discord off asks first"), [&d] {
        static bool clicked = false;
        if (ProgramDriver::shown(named(d, QStringLiteral("resetDialog"))))
            d.driver.fail(QStringLiteral("\"No\" left the reset's confirmation open"));
        if (!clicked) {
            QQuickItem *row = startupRowOf(d, QStringLiteral("Discord"));
            clicked = row && clickItem(d, ProgramDriver::findItem(row, QStringLiteral("startupToggleMa")));
        }
        QQuickItem *cancel = anywhere(d, QStringLiteral("startupConfirmCancel"));
        QQuickItem *title = anywhere(d, QStringLiteral("startupConfirmTitle"));
        if (!clicked || !ProgramDriver::shown(cancel) || !d.driver.steady(cancel) || !title
            || title->property("text").toString() != QStringLiteral("Wyłączyć autostart „Discord”?"))
            return false;
        d.driver.shoot(QStringLiteral("settings-11-polish-startup-confirm"));
        d.driver.click(cancel);
        return true;
    });
    // The first start ends in Polish: the machine's own language is English, so the second start
    // shows Polish only if the choice was stored.
    driver.addStep(QStringLiteral("cancelled, Discord stays on"), [&d] {
        if (ProgramDriver::shown(anywhere(d, QStringLiteral("startupConfirmCancel"))))
            return false;
        const QByteArray value = readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord"));
        if (value.size() != 12 || quint8(value[0]) != 0x02)
            d.driver.fail(QStringLiteral("a cancelled confirmation turned the entry off"));
        return d.driver.backend()->appLanguage() == QLatin1String("pl");
    });
}

void secondStart(Drive &d)
{
    ProgramDriver &driver = d.driver;
    openSettings(driver, d, false);
    driver.addStep(QStringLiteral("the language, theme and schedule are kept"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->appLanguage() != QLatin1String("pl") || backend->appTheme() != QLatin1String("light")
            || backend->scheduleInterval() != QLatin1String("weekly"))
            d.driver.fail(QStringLiteral("the second start shows %1, %2, %3")
                              .arg(backend->appLanguage(), backend->appTheme(), backend->scheduleInterval()));
        if (setting(d, "minimizeToTray") || !setting(d, "notifications"))
            d.driver.fail(QStringLiteral("the second start lost the switches"));
        QQuickItem *light = named(d, QStringLiteral("theme-light"));
        QQuickItem *tray = named(d, QStringLiteral("toggle-minimizeToTray"));
        return light && light->property("active").toBool() && tray && !tray->property("toggled").toBool()
            && showsText(page(d), QStringLiteral("Uruchamiaj z systemem"))
            && showsText(anywhere(d, QStringLiteral("navItem0")), QStringLiteral("Panel główny"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    const QString start = ProgramDriver::argumentValue(argc, argv, "--start=");
    const QString machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    if (start == QLatin1String("first"))
        return ProgramDriver::drive<Drive>(argv[0], firstStart, "PASS: the first start set up the program", machineRoot);
    if (start == QLatin1String("second"))
        return ProgramDriver::drive<Drive>(argv[0], secondStart, "PASS: the second start kept the language and theme", machineRoot);
    // Two starts of the program on one machine, each in its own process.
    QCoreApplication app(argc, argv);
    QTemporaryDir machine;
    for (const char *which : {"first", "second"}) {
        if (!ProgramDriver::runAgain({QStringLiteral("--start=") + QLatin1String(which), QStringLiteral("--machine=") + machine.path()},
                                     280000)) {
            std::fprintf(stderr, "FAIL: the %s start did not pass\n", which);
            return 1;
        }
    }
    std::printf("PASS: settings switches, reset, language, theme, schedule, diagnostics, bundle, startup items and the "
                "readiness check work from the settings page, and a second start keeps what was chosen\n");
    return 0;
}
