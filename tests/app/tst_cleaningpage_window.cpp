// The cleaning page from the user's side: runs the program's own start-up in this process on a
// fresh simulated machine whose files are real files in its drive folders, and drives the real
// window by clicks. The first start (as administrator) opens the page and waits for the sizes,
// searches, picks a category and ticks items; cleans them through the page's confirmation,
// following the item in progress, and reads the summary, notes and reclaimed line; cleans the
// Downloads folder through the shell's second confirmation into the machine's Recycle Bin;
// cancels a run while its item is held; and drives the Disk Cleanup card: scan, a risky item
// whose confirmation waits for the acknowledgement, the purge and its result, and a purge a
// running game refuses. The second start, without administrator rights, shows the selection the
// first left and answers the component cleanup with the restart offer instead of a dialog. Any
// QML warning fails the test. With PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each
// state.

#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/OldDownloads.h"
#include "features/core/Backend.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimVolumes.h"
#include "tests/support/CleaningTestSupport.h"
#include "tests/support/GioTrash.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

using CleaningTestSupport::firstLocation;
using CleaningTestSupport::writeFile;

const QString kBattleNet = QStringLiteral("Cache Battle.net");
const QString kDownloads = QStringLiteral("Folder Pobrane");
const QString kDiscord = QStringLiteral("Cache Discord");
const QString kSpotify = QStringLiteral("Cache Spotify");
constexpr qint64 kMb = 1048576;
constexpr char kGamePath[] = "C:\\Games\\CS2\\cs2.exe";

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("cleanRoot"), QStringLiteral("cleanScroll")};
    QString gate;
    quint32 game = 0;
};

QString battleNet(const char *name)
{
    return CleaningTestSupport::fileIn(kBattleNet, QLatin1String(name));
}

// Holds the deletion of a file until the gate file is removed.
void holdDelete(Drive &d, const QString &target)
{
    d.gate = ProgramDriver::machine().root() + QStringLiteral("/cleaning-gate");
    writeFile(d.gate, 0);
    CleaningTestSupport::addFileFault(QStringLiteral("delete"), target, 0, d.gate);
}

void addFault(const QString &target, long error)
{
    CleaningTestSupport::addFileFault(QStringLiteral("delete"), target, error);
}

bool checkedRow(Drive &d, const QString &name)
{
    QObject *model = d.driver.window()->property("cleanModel").value<QObject *>();
    const int count = model->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QJSValue row;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, i));
        if (row.property(QStringLiteral("name")).toString() == name)
            return row.property(QStringLiteral("checked")).toBool();
    }
    return false;
}

// Flips a row by a click on its card, found through the search.
bool tick(Drive &d, const QString &name, bool wanted)
{
    if (checkedRow(d, name) == wanted)
        return true;
    d.page.click(d.page.named(QStringLiteral("cleanCard-") + name));
    return false;
}

void firstStart(Drive &d)
{
    qputenv("PACEFIRE_SIM_ELEVATED", "1");
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the page opens and its sizes arrive"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            bool written = true;
            for (const char *name : {"a.bin", "sub/b.bin", "in-use.bin"})
                written = writeFile(battleNet(name), 2 * kMb) && written;
            written = writeFile(downloadsDir() + QStringLiteral("/setup.exe"), 3 * kMb) && written;
            written = writeFile(firstLocation(kDiscord) + QStringLiteral("/data_0"), kMb) && written;
            written = writeFile(firstLocation(kSpotify) + QStringLiteral("/index.dat"), kMb) && written;
            if (!written)
                d.driver.fail(QStringLiteral("the machine's files could not be written"));
            ProgramDriver::machine().simVolumes().setDiskSpace(QLatin1Char('C'), 100 * 1024 * kMb, 40 * 1024 * kMb);
            // Today's download counts as old when the machine's date runs 40 days ahead.
            CleaningTestSupport::ageMachine(40);
            d.driver.window()->setProperty("selectedPage", 3);
        }
        if (!d.page.root() || !d.page.root()->isVisible() || backend->cleaningScanning())
            return false;
        if (d.page.textOf(QStringLiteral("cleanSize-") + kBattleNet) != QStringLiteral("6 MB"))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-01-page"));
        return true;
    });
    driver.addStep(QStringLiteral("a search and a category narrow the cards"), [&d] {
        QQuickItem *search = d.page.named(QStringLiteral("cleaningSearch"));
        if (!search)
            return false;
        if (d.driver.firstPoll())
            search->setProperty("text", QStringLiteral("temp"));
        if (!d.page.shown(QStringLiteral("cleanCard-Pliki tymczasowe")) || d.page.shown(QStringLiteral("cleanCard-Kosz")))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-02-search"));
        search->setProperty("text", QString());
        return true;
    });
    driver.addStep(QStringLiteral("select-all asks first, then clears everything in view"), [&d] {
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanSelectAllWarnDialog"));
        if (!ProgramDriver::shown(dialog)) {
            d.page.clickNamed(QStringLiteral("cleanSelectAll"));
            return false;
        }
        if (dialog->opacity() < 1)
            return false;
        d.driver.shoot(QStringLiteral("cleaning-03-select-all-warning"));
        return d.page.click(ProgramDriver::findItem(dialog, QStringLiteral("selectAllWarnConfirm")), false);
    });
    driver.addStep(QStringLiteral("every row ticked"), [&d] {
        return d.page.root()->property("_checkedCount").toInt() == 53;
    });
    driver.addStep(QStringLiteral("a second click clears them; the gaming category, the Battle.net cache ticked"), [&d] {
        const int count = d.page.root()->property("_checkedCount").toInt();
        if (count == 53)
            d.page.clickNamed(QStringLiteral("cleanSelectAll"));
        if (count != 0 && d.page.root()->property("_effectiveCount").toInt() != 1)
            return false;
        if (d.page.root()->property("activeCategory").toString() != QLatin1String("gaming")) {
            d.page.clickNamed(QStringLiteral("categoryChip_gaming"));
            return false;
        }
        if (d.page.shown(QStringLiteral("cleanCard-Kosz")) || !tick(d, kBattleNet, true))
            return false;
        if (d.page.root()->property("_effectiveCount").toInt() != 1
            || d.page.textOf(QStringLiteral("cleanToReclaim")) != QStringLiteral("6 MB"))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-04-category-ticked"));
        return true;
    });
    driver.addStep(QStringLiteral("the confirmation lists the item and its size"), [&d] {
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        if (d.driver.firstPoll()) {
            addFault(battleNet("in-use.bin"), 32);
            holdDelete(d, battleNet("a.bin"));
        }
        if (!ProgramDriver::shown(dialog)) {
            d.page.clickNamed(QStringLiteral("cleanButton"));
            return false;
        }
        if (dialog->opacity() < 1)
            return false;
        if (!d.page.shown(QStringLiteral("cleanConfirmItem-") + kBattleNet) || d.page.shown(QStringLiteral("cleanConfirmItem-Kosz"))
            || d.page.textOf(QStringLiteral("cleanConfirmDesc")) != QStringLiteral("You are about to clean 1 items (6 MB). Continue?"))
            d.driver.fail(QStringLiteral("the confirmation reads %1").arg(d.page.textOf(QStringLiteral("cleanConfirmDesc"))));
        d.driver.shoot(QStringLiteral("cleaning-05-confirm"));
        return d.page.click(d.page.named(QStringLiteral("cleanConfirmRun")), false);
    });
    driver.addStep(QStringLiteral("the run shows its item in progress"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->currentCleaningItem() != kBattleNet || !d.page.shown(QStringLiteral("cleanStatusRow")))
            return false;
        if (!d.page.textOf(QStringLiteral("cleanStatusText")).startsWith(QStringLiteral("Cleaning... ")))
            d.driver.fail(QStringLiteral("the status reads %1").arg(d.page.textOf(QStringLiteral("cleanStatusText"))));
        d.driver.shoot(QStringLiteral("cleaning-06-progress"));
        QFile::remove(d.gate);
        return true;
    });
    driver.addStep(QStringLiteral("the run ends with its summary, notes and reclaimed line; sizes rescanned"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->cleanWorking() || backend->cleaningScanning() || !d.page.shown(QStringLiteral("cleanReclaimedBanner")))
            return false;
        if (!d.page.shown(QStringLiteral("cleanNotesPanel")))
            d.driver.fail(QStringLiteral("the file in use left no note"));
        if (QFile::exists(battleNet("a.bin")) || QFile::exists(battleNet("sub/b.bin")) || !QFile::exists(battleNet("in-use.bin")))
            d.driver.fail(QStringLiteral("the run deleted the wrong files"));
        if (!backend->lastNotification().startsWith(QStringLiteral("Cleaning complete")))
            d.driver.fail(QStringLiteral("the run ended with: %1").arg(backend->lastNotification()));
        if (d.page.textOf(QStringLiteral("cleanReclaimedText")) != QStringLiteral("Reclaimed 4 MB of space")
            || d.page.textOf(QStringLiteral("cleanButtonLabel")) != QStringLiteral("Clean again"))
            d.driver.fail(QStringLiteral("the card reads %1").arg(d.page.textOf(QStringLiteral("cleanReclaimedText"))));
        if (d.page.textOf(QStringLiteral("cleanSize-") + kBattleNet) != QStringLiteral("2 MB"))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-07-done"));
        return true;
    });
    driver.addStep(QStringLiteral("Downloads ticked: the shell asks a second time"), [&d] {
        if (!tick(d, kBattleNet, false))
            return false;
        if (d.page.root()->property("activeCategory").toString() != QLatin1String("danger")) {
            d.page.clickNamed(QStringLiteral("categoryChip_danger"));
            return false;
        }
        if (!tick(d, kDownloads, true))
            return false;
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        if (!ProgramDriver::shown(dialog)) {
            d.page.clickNamed(QStringLiteral("cleanButton"));
            return false;
        }
        if (dialog->opacity() < 1 || !d.page.shown(QStringLiteral("cleanConfirmDanger")))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-08-confirm-downloads"));
        return d.page.click(d.page.named(QStringLiteral("cleanConfirmRun")), false);
    });
    driver.addStep(QStringLiteral("the shell's confirmation moves the old download to the Recycle Bin"), [&d] {
        QObject *dialog = d.driver.part(QStringLiteral("confirmCleanDialog"));
        if (!dialog || !dialog->property("opened").toBool())
            return false;
        d.driver.shoot(QStringLiteral("cleaning-09-shell-confirm"));
        auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"));
        return confirm && d.driver.steady(confirm) && (d.driver.click(confirm), true);
    });
    driver.addStep(QStringLiteral("the download is in the machine's Recycle Bin"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->cleanWorking() || !d.page.shown(QStringLiteral("cleanReclaimedBanner")))
            return false;
        const QStringList trash = gioTrashList(qEnvironmentVariable("XDG_DATA_HOME"));
        if (trash.size() != 1 || !trash.first().endsWith(QStringLiteral("/setup.exe")))
            d.driver.fail(QStringLiteral("the trash lists %1").arg(trash.join(QStringLiteral(" | "))));
        if (!d.page.textOf(QStringLiteral("cleanReclaimedText")).contains(QStringLiteral("to the Recycle Bin: 3 MB")))
            d.driver.fail(QStringLiteral("the reclaimed line reads %1").arg(d.page.textOf(QStringLiteral("cleanReclaimedText"))));
        d.driver.shoot(QStringLiteral("cleaning-10-trashed"));
        return true;
    });
    driver.addStep(QStringLiteral("a run of two apps, cancelled while the first is held"), [&d] {
        if (!tick(d, kDownloads, false))
            return false;
        if (d.page.root()->property("activeCategory").toString() != QLatin1String("apps")) {
            d.page.clickNamed(QStringLiteral("categoryChip_apps"));
            return false;
        }
        if (!tick(d, kDiscord, true) || !tick(d, kSpotify, true))
            return false;
        QQuickItem *dialog = d.page.named(QStringLiteral("cleanConfirmDialog"));
        if (!ProgramDriver::shown(dialog)) {
            holdDelete(d, firstLocation(kDiscord) + QStringLiteral("/data_0"));
            d.page.clickNamed(QStringLiteral("cleanButton"));
            return false;
        }
        return dialog->opacity() == 1 && d.page.click(d.page.named(QStringLiteral("cleanConfirmRun")), false);
    });
    driver.addStep(QStringLiteral("cancel while the item is held: the stopping message"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->currentCleaningItem() != kDiscord)
            return false;
        if (!backend->cleanCancelling()) {
            d.page.clickNamed(QStringLiteral("cleanCancelButton"));
            return false;
        }
        if (d.page.shown(QStringLiteral("cleanCancelButton"))
            || d.page.textOf(QStringLiteral("cleanStatusText")) != QStringLiteral("Stopping… the current item is finishing"))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-11-cancelling"));
        QFile::remove(d.gate);
        return true;
    });
    driver.addStep(QStringLiteral("the cancelled run stops after its item"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->cleanWorking())
            return false;
        if (!QFile::exists(firstLocation(kSpotify) + QStringLiteral("/index.dat")))
            d.driver.fail(QStringLiteral("the item after the cancel was cleaned"));
        if (!backend->lastNotification().startsWith(QStringLiteral("Cleaning stopped")))
            d.driver.fail(QStringLiteral("the cancelled run ended with: %1").arg(backend->lastNotification()));
        d.driver.shoot(QStringLiteral("cleaning-12-cancelled"));
        ProgramDriver::machine().simClock().setReal();
        return true;
    });
    driver.addStep(QStringLiteral("the Disk Cleanup card has scanned; a risky item is ticked"), [&d] {
        QObject *service = d.driver.contextObject("windowsCleanup");
        if (!service || !service->property("scanned").toBool() || service->property("busy").toBool())
            return false;
        if (service->property("collapsed").toBool()) {
            d.page.clickNamed(QStringLiteral("wclToggle"));
            return false;
        }
        const QStringList selection = d.page.root()->property("wclSelection").toStringList();
        if (!selection.contains(QStringLiteral("driverPackages"))) {
            d.page.clickNamed(QStringLiteral("wclRow-driverPackages"));
            return false;
        }
        if (!d.page.named(QStringLiteral("wclRemove"))->property("dangerous").toBool())
            d.driver.fail(QStringLiteral("a risky selection left the remove button plain"));
        d.driver.shoot(QStringLiteral("cleaning-13-disk-cleanup"));
        return true;
    });
    driver.addStep(QStringLiteral("a running game refuses the purge"), [&d] {
        if (d.driver.firstPoll())
            d.game = ProgramDriver::machine().simProcesses().startProcess(QLatin1String(kGamePath));
        const QString notice = d.page.root()->property("wclNotice").toString();
        if (!notice.isEmpty() && notice != QLatin1String("game"))
            d.driver.fail(QStringLiteral("the purge was refused with %1").arg(notice));
        if (notice != QLatin1String("game")) {
            d.page.clickNamed(QStringLiteral("wclRemove"));
            return false;
        }
        if (!d.page.shown(QStringLiteral("wclNotice")) || ProgramDriver::shown(d.page.named(QStringLiteral("wclConfirm"))))
            d.driver.fail(QStringLiteral("the refusal is not shown"));
        // The notice row lies above the handler rows, out of view of the purge bar: the page
        // brings it into view.
        QQuickItem *view = d.page.named(QStringLiteral("cleanScroll"));
        QQuickItem *noticeText = d.page.named(QStringLiteral("wclNotice"));
        if (!view->mapRectToScene(view->boundingRect()).contains(noticeText->mapRectToScene(noticeText->boundingRect())))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-14-purge-refused"));
        ProgramDriver::machine().simProcesses().endProcess(d.game);
        return true;
    });
    driver.addStep(QStringLiteral("the purge confirmation waits for the acknowledgement"), [&d] {
        QQuickItem *dialog = d.page.named(QStringLiteral("wclConfirm"));
        if (!ProgramDriver::shown(dialog)) {
            d.page.clickNamed(QStringLiteral("wclRemove"));
            return false;
        }
        if (dialog->opacity() < 1)
            return false;
        QQuickItem *run = d.page.named(QStringLiteral("wclConfirmRun"));
        if (run->isEnabled()) {
            if (!dialog->property("acknowledged").toBool())
                d.driver.fail(QStringLiteral("the risky purge could be confirmed without the acknowledgement"));
        } else {
            d.driver.shoot(QStringLiteral("cleaning-15-purge-confirm"));
            d.page.click(d.page.named(QStringLiteral("wclConfirmAck")), false);
            return false;
        }
        return d.page.click(d.page.named(QStringLiteral("wclConfirmRun")), false);
    });
    driver.addStep(QStringLiteral("the purge ends with its result panel"), [&d] {
        QObject *service = d.driver.contextObject("windowsCleanup");
        if (service->property("busy").toBool() || service->property("purgeAlive").toBool() || !d.page.shown(QStringLiteral("wclResult")))
            return false;
        const QVariantMap result = service->property("lastResult").toMap();
        if (result.value(QStringLiteral("purged")).toInt() < 1)
            d.driver.fail(QStringLiteral("nothing was purged"));
        if (!d.page.shown(QStringLiteral("wclResultMeasured")))
            return false;
        d.driver.shoot(QStringLiteral("cleaning-16-purged"));
        return true;
    });
}

void secondStart(Drive &d)
{
    qunsetenv("PACEFIRE_SIM_ELEVATED");
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the second start shows the selection the first left"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 3);
        if (!d.page.root() || !d.page.root()->isVisible())
            return false;
        const QStringList saved = d.driver.backend()->settingsMap().value(QStringLiteral("cleaningSelections")).toStringList();
        if (!checkedRow(d, kDiscord) || !checkedRow(d, kSpotify) || checkedRow(d, QStringLiteral("Pliki tymczasowe"))
            || checkedRow(d, kDownloads) || !saved.contains(kDiscord) || !saved.contains(kSpotify))
            d.driver.fail(QStringLiteral("the selection was not restored: %1 %2 %3 %4; saved %5")
                              .arg(checkedRow(d, kDiscord)).arg(checkedRow(d, kSpotify))
                              .arg(checkedRow(d, QStringLiteral("Pliki tymczasowe"))).arg(checkedRow(d, kDownloads))
                              .arg(saved.join(QLatin1Char(','))));
        return true;
    });
    driver.addStep(QStringLiteral("the component cleanup without elevation offers the restart"), [&d] {
        QObject *offer = d.driver.part(QStringLiteral("adminElevateDialog"));
        if (!ProgramDriver::shown(offer)) {
            d.page.clickNamed(QStringLiteral("wclDismRun"));
            return false;
        }
        if (d.page.shown(QStringLiteral("dismConfirm")))
            d.driver.fail(QStringLiteral("the component cleanup opened its dialog without elevation"));
        if (offer->property("opacity").toReal() < 1)
            return false;
        d.driver.shoot(QStringLiteral("cleaning-17-dism-needs-admin"));
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramDriver::driveTwoStarts<Drive>(
        argc, argv, firstStart, "PASS: the first start cleaned from the page", secondStart,
        "PASS: the second start kept the selection", 580000,
        "PASS: the cleaning page searched, ticked, cleaned, trashed, cancelled and purged, and a second start kept the "
        "selection and offered the restart for the component cleanup");
}
