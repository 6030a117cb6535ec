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
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

using namespace platform;

namespace {

const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kSecret = QStringLiteral("hunter2");

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("setRoot"), QStringLiteral("settingsScroll")};
};

// The sidebar's dashboard entry and the dashboard page, which stays built behind this one, show
// the language's texts.
bool otherPagesIn(Drive &d, const QString &dashboardEntry, const QString &fullBoost)
{
    return ProgramDriver::showsText(d.page.anywhere(QStringLiteral("navItem0")), dashboardEntry)
        && ProgramDriver::holdsText(d.driver.item(QStringLiteral("dashRoot")), fullBoost);
}

// The row of the named entry, once it holds its content: a row far from the view holds none, so
// the row is brought into view first, as a user scrolls to it.
QQuickItem *startupRowOf(Drive &d, const QString &name)
{
    for (QQuickItem *row : ProgramDriver::findItems(d.page.root(), QStringLiteral("startupRow"))) {
        if (row->property("modelData").toMap().value(QStringLiteral("name")).toString() != name)
            continue;
        if (!row->property("face").value<QQuickItem *>())
            d.page.scrollTo(row);
        return row->property("face").value<QQuickItem *>() ? row : nullptr;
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
        return ProgramDriver::shown(d.page.root());
    });
}

void firstStart(Drive &d)
{
    ProgramDriver &driver = d.driver;
    openSettings(driver, d, true);
    driver.addStep(QStringLiteral("a new installation shows every switch on but auto optimization"), [&d] {
        QQuickItem *autoOpt = d.page.named(QStringLiteral("toggle-autoOptimize"));
        QQuickItem *tray = d.page.named(QStringLiteral("toggle-minimizeToTray"));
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
            clicked = setting(d, "autostart") && d.page.clickNamed(QStringLiteral("toggle-autostart"));
        return clicked && !setting(d, "autostart") && !runValueExists();
    });
    driver.addStep(QStringLiteral("\"start with Windows\" switched on writes the Run value"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("toggle-autostart"));
        return clicked && setting(d, "autostart") && runValueExists();
    });
    driver.addStep(QStringLiteral("notifications and auto optimization are stored"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("toggle-notifications"));
        static bool second = false;
        if (clicked && !second && !setting(d, "notifications"))
            second = d.page.clickNamed(QStringLiteral("toggle-autoOptimize"));
        return second && !setting(d, "notifications") && setting(d, "autoOptimize")
            && !d.page.named(QStringLiteral("toggle-notifications"))->property("toggled").toBool();
    });
    driver.addStep(QStringLiteral("the reset asks first"), [&d] {
        static bool clicked = false;
        QQuickItem *reset = d.page.named(QStringLiteral("resetMa"));
        if (!clicked && reset && reset->isVisible()) {
            // The danger zone as it stands, before its confirmation covers it.
            d.page.scrollTo(reset);
            if (d.driver.steady(reset)) {
                d.driver.shoot(QStringLiteral("settings-02a-danger-zone"));
                clicked = d.page.click(reset);
            }
        }
        if (!clicked || !ProgramDriver::shown(d.page.named(QStringLiteral("resetDialog"))))
            return false;
        d.driver.shoot(QStringLiteral("settings-02-reset-confirm"));
        return true;
    });
    driver.addStep(QStringLiteral("the confirmed reset brings the defaults back"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            QQuickItem *yes = d.page.named(QStringLiteral("resetYes"));
            if (!yes || !d.driver.steady(yes))
                return false;
            d.driver.click(yes);
            clicked = true;
        }
        return !ProgramDriver::shown(d.page.named(QStringLiteral("resetDialog"))) && setting(d, "notifications")
            && !setting(d, "autoOptimize") && d.page.named(QStringLiteral("toggle-notifications"))->property("toggled").toBool();
    });
    driver.addStep(QStringLiteral("Polish, then English: the page, the window, the sidebar and the dashboard follow"), [&d] {
        static int phase = 0;
        Backend *backend = d.driver.backend();
        if (phase == 0 && d.page.clickNamed(QStringLiteral("lang-pl")))
            phase = 1;
        if (phase == 1 && backend->appLanguage() == QLatin1String("pl")) {
            if (!ProgramDriver::showsText(d.page.root(), QStringLiteral("Uruchamiaj z systemem"))
                || !ProgramDriver::showsText(d.driver.window()->contentItem(), QStringLiteral("Ustawienia")))
                return false;
            if (!otherPagesIn(d, QStringLiteral("Panel główny"), QStringLiteral("URUCHOM PEŁNĄ OPTYMALIZACJĘ")))
                return d.driver.waitingFor(QStringLiteral("the sidebar and the dashboard in Polish"));
            d.driver.shoot(QStringLiteral("settings-03-polish"));
            phase = 2;
        }
        if (phase == 2 && d.page.clickNamed(QStringLiteral("lang-en")))
            phase = 3;
        return phase == 3 && backend->appLanguage() == QLatin1String("en")
            && ProgramDriver::showsText(d.page.root(), QStringLiteral("Start with system"))
            && otherPagesIn(d, QStringLiteral("Dashboard"), QStringLiteral("RUN FULL OPTIMIZATION"));
    });
    driver.addStep(QStringLiteral("the light theme is taken"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("theme-light"));
        if (!clicked || d.driver.backend()->appTheme() != QLatin1String("light")
            || d.driver.window()->property("theme").toString() != QLatin1String("light"))
            return false;
        d.driver.shoot(QStringLiteral("settings-04-light"));
        return true;
    });
    driver.addStep(QStringLiteral("a weekly schedule with the Recycle Bin shows its next run"), [&d] {
        static int phase = 0;
        Backend *backend = d.driver.backend();
        if (phase == 0 && d.page.clickNamed(QStringLiteral("interval-weekly")))
            phase = 1;
        if (phase == 1 && backend->scheduleInterval() == QLatin1String("weekly")
            && d.page.clickNamed(QStringLiteral("chip-Kosz")))
            phase = 2;
        if (phase != 2 || !backend->scheduleCleanItems().contains(QStringLiteral("Kosz")))
            return false;
        QQuickItem *next = d.page.named(QStringLiteral("scheduleNextRun"));
        if (!ProgramDriver::shown(next) || next->property("text").toString() != backend->scheduleNextRun()
            || backend->scheduleNextRun().isEmpty())
            return false;
        if (d.page.named(QStringLiteral("scheduleLastRun"))->property("text").toString() != QLatin1String("-"))
            d.driver.fail(QStringLiteral("a schedule that never ran shows a last run"));
        d.driver.shoot(QStringLiteral("settings-05-schedule"));
        return true;
    });
    driver.addStep(QStringLiteral("network diagnostics list the three targets"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("netDiagButton"));
        if (!clicked || d.driver.backend()->netDiagRunning())
            return false;
        const QList<QQuickItem *> rows = ProgramDriver::findItems(d.page.root(), QStringLiteral("netDiagRow"));
        if (rows.size() != 3 || !ProgramDriver::showsText(d.page.root(), QStringLiteral("3 servers")))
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
            clicked = d.page.clickNamed(QStringLiteral("supportBundleButton"));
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
            clicked = d.page.clickNamed(QStringLiteral("startupScanButton"));
        if (!clicked || d.driver.backend()->scanningStartup())
            return false;
        if (!startupRowOf(d, QStringLiteral("Discord")) || !startupRowOf(d, QStringLiteral("SecurityHealth")))
            return false;
        d.driver.shoot(QStringLiteral("settings-07-startup"));
        return true;
    });
    driver.addStep(QStringLiteral("the security software's button does nothing"), [&d] {
        QQuickItem *row = startupRowOf(d, QStringLiteral("SecurityHealth"));
        if (!row || !d.page.click(ProgramDriver::findItem(row, QStringLiteral("startupToggleMa"))))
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
            clicked = row && d.page.click(ProgramDriver::findItem(row, QStringLiteral("startupToggleMa")));
        }
        QQuickItem *dialog = d.page.anywhere(QStringLiteral("startupConfirmDisable"));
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
        return row && !d.driver.backend()->scanningStartup() && ProgramDriver::showsText(row, QStringLiteral("Disabled"));
    });
    driver.addStep(QStringLiteral("turning it on again needs no confirmation"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            QQuickItem *row = startupRowOf(d, QStringLiteral("Discord"));
            clicked = row && d.page.click(ProgramDriver::findItem(row, QStringLiteral("startupToggleMa")));
            return false;
        }
        if (ProgramDriver::shown(d.page.anywhere(QStringLiteral("startupConfirmDisable"))))
            d.driver.fail(QStringLiteral("turning an entry on asked for a confirmation"));
        const QByteArray value = readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord"));
        return value.size() == 12 && quint8(value[0]) == 0x02;
    });
    driver.addStep(QStringLiteral("the readiness check draws its verdict and findings"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.clickNamed(QStringLiteral("healthScanButton"));
        if (!clicked || d.driver.backend()->gameReadinessScanning())
            return false;
        const QList<QQuickItem *> rows = ProgramDriver::findItems(d.page.root(), QStringLiteral("findingRow"));
        QQuickItem *verdict = d.page.named(QStringLiteral("gameHealthVerdict"));
        if (rows.isEmpty() || !ProgramDriver::shown(verdict) || verdict->property("text").toString().isEmpty())
            return false;
        d.page.scrollTo(d.page.named(QStringLiteral("gameHealthBlock")));
        d.driver.shoot(QStringLiteral("settings-09-readiness"));
        return true;
    });
    driver.addStep(QStringLiteral("a finding's follow-up button opens the Windows tools' gaming tab"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            for (QQuickItem *row : ProgramDriver::findItems(d.page.root(), QStringLiteral("findingRow"))) {
                QQuickItem *label = ProgramDriver::findItem(row, QStringLiteral("findingActionLbl"));
                if (label && label->isVisible() && label->property("text").toString() == QStringLiteral("Open Windows → Gaming")) {
                    d.driver.window()->setProperty("windowsToolsTab", 2);
                    clicked = d.page.click(ProgramDriver::findItem(row, QStringLiteral("findingActionMa")));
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
        if (!clicked && ProgramDriver::shown(d.page.root()))
            clicked = setting(d, "minimizeToTray") && d.page.clickNamed(QStringLiteral("toggle-minimizeToTray"));
        return clicked && !setting(d, "minimizeToTray");
    });
    driver.addStep(QStringLiteral("in Polish, the reset's confirmation"), [&d] {
        static int phase = 0;
        if (phase == 0 && d.page.clickNamed(QStringLiteral("lang-pl")))
            phase = 1;
        if (phase == 1 && d.driver.backend()->appLanguage() == QLatin1String("pl") && d.page.clickNamed(QStringLiteral("resetMa")))
            phase = 2;
        QQuickItem *dialog = d.page.named(QStringLiteral("resetDialog"));
        if (phase != 2 || !ProgramDriver::shown(dialog)
            || !ProgramDriver::showsText(dialog, QStringLiteral("Czy na pewno chcesz zresetować wszystkie ustawienia?")))
            return false;
        d.driver.shoot(QStringLiteral("settings-10-polish-reset-confirm"));
        QQuickItem *no = d.page.named(QStringLiteral("resetNo"));
        if (!d.driver.steady(no))
            return false;
        d.driver.click(no);
        phase = 3;
        return true;
    });
    driver.addStep(QStringLiteral("in Polish, turning Discord off asks first"), [&d] {
        static bool clicked = false;
        if (ProgramDriver::shown(d.page.named(QStringLiteral("resetDialog"))))
            d.driver.fail(QStringLiteral("\"No\" left the reset's confirmation open"));
        if (!clicked) {
            QQuickItem *row = startupRowOf(d, QStringLiteral("Discord"));
            clicked = row && d.page.click(ProgramDriver::findItem(row, QStringLiteral("startupToggleMa")));
        }
        QQuickItem *cancel = d.page.anywhere(QStringLiteral("startupConfirmCancel"));
        QQuickItem *title = d.page.anywhere(QStringLiteral("startupConfirmTitle"));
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
        if (ProgramDriver::shown(d.page.anywhere(QStringLiteral("startupConfirmCancel"))))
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
        QQuickItem *light = d.page.named(QStringLiteral("theme-light"));
        QQuickItem *tray = d.page.named(QStringLiteral("toggle-minimizeToTray"));
        return light && light->property("active").toBool() && tray && !tray->property("toggled").toBool()
            && ProgramDriver::showsText(d.page.root(), QStringLiteral("Uruchamiaj z systemem"))
            && ProgramDriver::showsText(d.page.anywhere(QStringLiteral("navItem0")), QStringLiteral("Panel główny"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramDriver::driveTwoStarts<Drive>(
        argc, argv, firstStart, "PASS: the first start set up the program", secondStart,
        "PASS: the second start kept the language and theme", 280000,
        "PASS: settings switches, reset, language, theme, schedule, diagnostics, bundle, startup items and the readiness check "
        "work from the settings page, and a second start keeps what was chosen");
}
