// Cleaning from the user's side: runs the program's own start-up in this process on a fresh
// simulated machine whose files are real files in its drive folders, and drives the real window
// and the services it shows. A size scan fills the sizes; a run of a launcher cache and the
// Downloads folder waits for the window's confirmation, deletes what it may, leaves a file in
// use and one it may not touch, moves the old download into the freedesktop trash (read back
// with gio) and ends with its summary and notes, first in English, then in Polish; a run
// cancelled while its item is held stops before the next item; the scheduler's clean runs only
// its unattended items; and a Disk Cleanup handler is purged through the window's service. With
// PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state.

#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/OldDownloads.h"
#include "features/core/Backend.h"
#include "platform/Clock.h"
#include "platform/sim/SimDiskCleanupHandlers.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimVolumes.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/CleaningTestSupport.h"
#include "tests/support/GioTrash.h"
#include "tests/support/ProgramDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

namespace {

using CleaningTestSupport::firstLocation;
using CleaningTestSupport::writeFile;

const QString kBattleNet = QStringLiteral("Cache Battle.net");
const QString kDownloads = QStringLiteral("Folder Pobrane");
const QString kThumbnails = QStringLiteral("Pamięć miniatur");
const QString kIcons = QStringLiteral("Cache ikon");
const QString kDiscord = QStringLiteral("Cache Discord");
const QString kSpotify = QStringLiteral("Cache Spotify");
constexpr qint64 kMb = 1048576;

struct Drive
{
    ProgramDriver driver;
    std::unique_ptr<QSignalSpy> confirmations;
    QString gate;
    int notificationsBefore = 0;
    std::unique_ptr<QSignalSpy> notifications;
    QString purgedId;
    std::unique_ptr<QSignalSpy> purges;
    qint64 freeBefore = 0;
};

QString battleNet(const char *name)
{
    return CleaningTestSupport::fileIn(kBattleNet, QLatin1String(name));
}

QString explorer(const char *name)
{
    return qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Microsoft/Windows/Explorer/") + QLatin1String(name);
}

void addFault(const QString &op, const QString &target, long error, const QString &gate = QString())
{
    CleaningTestSupport::addFileFault(op, target, error, gate);
}

QStringList noteKinds(Backend *backend, const QString &name)
{
    QStringList kinds;
    for (const QVariant &entry : backend->cleanNotes()) {
        const QVariantMap note = entry.toMap();
        if (note.value(QStringLiteral("name")).toString() == name)
            kinds << QStringLiteral("%1 %2").arg(note.value(QStringLiteral("kind")).toString()).arg(note.value(QStringLiteral("count")).toInt());
    }
    return kinds;
}

qint64 freeBytesOfC()
{
    qint64 total = 0;
    qint64 free = -1;
    ProgramDriver::machine().simVolumes().diskSpace(QStringLiteral("C:\\"), &total, &free);
    return free;
}

void addSteps(Drive &d)
{
    // Run as administrator: the Disk Cleanup service offers most handlers only then, and reads
    // the elevation once, as it starts.
    qputenv("PACEFIRE_SIM_ELEVATED", "1");
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("a size scan measures the seeded files"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            bool written = true;
            for (const char *name : {"a.bin", "sub/b.bin"})
                written = writeFile(battleNet(name), 2 * kMb) && written;
            for (const char *name : {"in-use.bin", "no-access.bin"})
                written = writeFile(battleNet(name), kMb) && written;
            written = writeFile(explorer("thumbcache_32.db"), kMb) && writeFile(explorer("iconcache_32.db"), kMb) && written;
            written = writeFile(downloadsDir() + QStringLiteral("/setup.exe"), 3 * kMb) && written;
            written = writeFile(firstLocation(kDiscord) + QStringLiteral("/data_0"), kMb) && written;
            written = writeFile(firstLocation(kSpotify) + QStringLiteral("/index.dat"), kMb) && written;
            if (!written)
                d.driver.fail(QStringLiteral("the machine's files could not be written"));
            ProgramDriver::machine().simVolumes().setDiskSpace(QLatin1Char('C'), 100 * 1024 * kMb, 40 * 1024 * kMb);
            CleaningTestSupport::ageMachine(40);
            backend->refreshCleanSizes();
        }
        if (backend->cleaningScanning())
            return false;
        const QVariantMap sizes = backend->cleanSizes();
        if (sizes.value(kBattleNet).toDouble() != 6.0)
            return false;
        if (sizes.value(kDownloads).toDouble() != 3.0 || sizes.value(kThumbnails).toDouble() != 1.0
            || sizes.value(QStringLiteral("Cache DNS")) != QVariant(0.0))
            d.driver.fail(QStringLiteral("the scan measured %1").arg(QString::fromUtf8(QJsonDocument::fromVariant(sizes).toJson())));
        if (backend->cleanSelectionMb({kBattleNet, kDownloads, kThumbnails, kBattleNet}) != 7.0
            || backend->cleanSelectionTrashMb({kBattleNet, kDownloads}) != 3.0)
            d.driver.fail(QStringLiteral("the selection measures %1 MB, %2 MB to the bin")
                              .arg(backend->cleanSelectionMb({kBattleNet, kDownloads, kThumbnails}))
                              .arg(backend->cleanSelectionTrashMb({kBattleNet, kDownloads})));
        if (!backend->cleanCatalogue().value(kBattleNet).toMap().contains(QStringLiteral("danger")))
            d.driver.fail(QStringLiteral("the catalogue has no flags for %1").arg(kBattleNet));
        return true;
    });
    driver.addStep(QStringLiteral("a selection with the Downloads folder asks the window first"), [&d] {
        Backend *backend = d.driver.backend();
        QObject *dialog = d.driver.part(QStringLiteral("confirmCleanDialog"));
        if (d.driver.firstPoll()) {
            addFault(QStringLiteral("delete"), battleNet("in-use.bin"), 32);
            addFault(QStringLiteral("delete"), battleNet("no-access.bin"), 5);
            d.confirmations = std::make_unique<QSignalSpy>(backend, &Backend::confirmCleanDownloadsRequested);
            backend->cleanSystemChecked({kDownloads, kBattleNet, kThumbnails, kIcons}, {true, true, false});
        }
        if (!dialog || !dialog->property("opened").toBool())
            return false;
        if (backend->cleanWorking() || d.confirmations->size() != 1
            || d.confirmations->at(0).at(0).toStringList() != QStringList({kBattleNet, kDownloads}))
            d.driver.fail(QStringLiteral("the run started or asked wrongly before the confirmation"));
        d.driver.shoot(QStringLiteral("clean-01-confirm-downloads"));
        auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"));
        if (!confirm || !d.driver.steady(confirm))
            return false;
        d.driver.click(confirm);
        return true;
    });
    driver.addStep(QStringLiteral("the confirmed run deletes, skips, trashes and sums up in English"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->cleanWorking() || backend->cleanProgress() != 1.0 || backend->cleaningScanning())
            return false;
        for (const char *name : {"a.bin", "sub/b.bin"}) {
            if (QFile::exists(battleNet(name)))
                d.driver.fail(QStringLiteral("%1 is still there").arg(QLatin1String(name)));
        }
        for (const QString &kept : {battleNet("in-use.bin"), battleNet("no-access.bin"), explorer("thumbcache_32.db")}) {
            if (!QFile::exists(kept))
                d.driver.fail(QStringLiteral("%1 was deleted").arg(kept));
        }
        if (QFile::exists(downloadsDir() + QStringLiteral("/setup.exe")))
            d.driver.fail(QStringLiteral("the old download stayed in Downloads"));
        const QStringList trash = gioTrashList(qEnvironmentVariable("XDG_DATA_HOME"));
        if (trash.size() != 1 || !trash.first().endsWith(QStringLiteral("/setup.exe")))
            d.driver.fail(QStringLiteral("the trash lists %1").arg(trash.join(QStringLiteral(" | "))));
        if (backend->cleanedMb() != 4.0 || backend->cleanTrashedMb() != 3.0)
            d.driver.fail(QStringLiteral("the run counted %1 MB freed, %2 MB trashed").arg(backend->cleanedMb()).arg(backend->cleanTrashedMb()));
        if (noteKinds(backend, kBattleNet) != QStringList({QStringLiteral("denied 1"), QStringLiteral("locked 1")}))
            d.driver.fail(QStringLiteral("the notes read %1").arg(noteKinds(backend, kBattleNet).join(QStringLiteral(", "))));
        const QString summary = QStringLiteral("Cleaning complete – %1 freed. %2 moved to the Recycle Bin (can be restored). "
                                               "Files skipped: in use 1, no access 1.")
                                    .arg(backend->formatSize(4.0), backend->formatSize(3.0));
        if (backend->lastNotification() != summary)
            d.driver.fail(QStringLiteral("the run ended with: %1").arg(backend->lastNotification()));
        // The rescan after the run measures what is left.
        if (backend->cleanSizes().value(kBattleNet).toDouble() != 2.0 || backend->cleanSizes().value(kDownloads).toDouble() != 0.0)
            d.driver.fail(QStringLiteral("the sizes after the run are not those of what is left"));
        const QStringList audit = BackendTestAccess::queuedUsageEvents(*backend);
        if (!audit.contains(QStringLiteral("cleaning_started:")) || !audit.contains(QStringLiteral("cleaning_finished:")))
            d.driver.fail(QStringLiteral("the run's usage events are missing: %1").arg(audit.join(QLatin1Char(' '))));
        d.driver.shoot(QStringLiteral("clean-02-run-done"));
        return true;
    });
    driver.addStep(QStringLiteral("a run cancelled while its item is held stops before the next, in Polish"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            ProgramDriver::machine().simClock().setReal();
            backend->setAppLanguage(QStringLiteral("pl"));
            d.gate = ProgramDriver::machine().root() + QStringLiteral("/cleaning-gate");
            writeFile(d.gate, 0);
            addFault(QStringLiteral("delete"), firstLocation(kDiscord) + QStringLiteral("/data_0"), 0, d.gate);
            backend->cleanSystemChecked({kDiscord, kSpotify}, {true, true});
        }
        if (backend->currentCleaningItem() != kDiscord)
            return false;
        backend->cancelCleaning();
        if (!backend->cleanWorking() || !backend->cleanCancelling())
            d.driver.fail(QStringLiteral("the run did not wait for its held item"));
        QFile::remove(d.gate);
        return true;
    });
    driver.addStep(QStringLiteral("the cancelled run ends with its Polish summary"), [&d] {
        Backend *backend = d.driver.backend();
        if (backend->cleanWorking())
            return false;
        if (!QFile::exists(firstLocation(kSpotify) + QStringLiteral("/index.dat")))
            d.driver.fail(QStringLiteral("the item after the cancel was cleaned"));
        if (!backend->lastNotification().startsWith(QStringLiteral("Czyszczenie przerwane – zwolniono ")))
            d.driver.fail(QStringLiteral("the cancelled run ended with: %1").arg(backend->lastNotification()));
        if (backend->cleanProgress() != 0.5)
            d.driver.fail(QStringLiteral("the cancelled run's progress reads %1").arg(backend->cleanProgress()));
        d.driver.shoot(QStringLiteral("clean-03-cancelled"));
        return true;
    });
    driver.addStep(QStringLiteral("the scheduled clean runs only its unattended items"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            writeFile(downloadsDir() + QStringLiteral("/later.zip"), kMb);
            backend->setScheduleInterval(QStringLiteral("daily"));
            // The machine's temporary folder is this process's own: it stays out of the run.
            backend->setScheduleCleanItem(QStringLiteral("Pliki tymczasowe"), false);
            backend->setScheduleCleanItem(kThumbnails, true);
            backend->setScheduleCleanItem(kDownloads, true); // refused: never unattended
            CleaningTestSupport::ageMachine(41);
            d.notifications = std::make_unique<QSignalSpy>(backend, &Backend::notificationReady);
            BackendTestAccess::schedulerTick(*backend);
        }
        if (backend->cleanWorking() || d.notifications->isEmpty())
            return false;
        if (QFile::exists(explorer("thumbcache_32.db")) || !QFile::exists(explorer("iconcache_32.db")))
            d.driver.fail(QStringLiteral("the scheduled run cleaned the wrong thumbnails"));
        if (!QFile::exists(downloadsDir() + QStringLiteral("/later.zip")))
            d.driver.fail(QStringLiteral("the scheduled run moved a download"));
        if (d.confirmations->size() != 1)
            d.driver.fail(QStringLiteral("the scheduled run asked for a confirmation"));
        if (!backend->lastNotification().startsWith(QStringLiteral("Czyszczenie zakończone – zwolniono ")))
            d.driver.fail(QStringLiteral("the scheduled run ended with: %1").arg(backend->lastNotification()));
        if (backend->scheduleLastRun().isEmpty() || !backend->cleanNotes().isEmpty() || backend->cleanedMb() != 1.0)
            d.driver.fail(QStringLiteral("the scheduled run was not recorded as one clean item"));
        ProgramDriver::machine().simClock().setReal();
        return true;
    });
    driver.addStep(QStringLiteral("the window's Disk Cleanup service scans the handlers"), [&d] {
        QObject *service = d.driver.contextObject("windowsCleanup");
        if (!service)
            return false;
        if (d.driver.firstPoll()) {
            // The leftovers card binds to it: it must tell its changes.
            const QMetaObject *meta = service->metaObject();
            if (!meta->property(meta->indexOfProperty("purgeAlive")).hasNotifySignal())
                d.driver.fail(QStringLiteral("purgeAlive has no change signal"));
            QMetaObject::invokeMethod(service, "scan");
        }
        if (!service->property("scanned").toBool() || service->property("busy").toBool())
            return false;
        for (const QVariant &entry : service->property("items").toList()) {
            const QVariantMap item = entry.toMap();
            if (item.value(QStringLiteral("bytes")).toLongLong() > 0) {
                d.purgedId = item.value(QStringLiteral("id")).toString();
                break;
            }
        }
        if (d.purgedId.isEmpty())
            d.driver.fail(QStringLiteral("no handler found anything to free"));
        d.freeBefore = freeBytesOfC();
        return true;
    });
    driver.addStep(QStringLiteral("a purge of one handler frees its space and tells the window"), [&d] {
        QObject *service = d.driver.contextObject("windowsCleanup");
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            d.purges = std::make_unique<QSignalSpy>(service, SIGNAL(purgeFinished()));
            bool started = false;
            QMetaObject::invokeMethod(service, "purge", Q_RETURN_ARG(bool, started), Q_ARG(QStringList, {d.purgedId}), Q_ARG(bool, true));
            if (!started)
                d.driver.fail(QStringLiteral("the purge of %1 was refused: %2").arg(d.purgedId, service->property("statusCode").toString()));
        }
        if (d.purges->isEmpty() || service->property("purgeAlive").toBool())
            return false;
        const QVariantMap result = service->property("lastResult").toMap();
        if (result.value(QStringLiteral("purged")).toInt() != 1 || result.value(QStringLiteral("wasCancelled")).toBool())
            d.driver.fail(QStringLiteral("the purge reported %1").arg(QString::fromUtf8(QJsonDocument::fromVariant(result).toJson())));
        if (freeBytesOfC() <= d.freeBefore)
            d.driver.fail(QStringLiteral("the purge freed nothing on the volume"));
        if (!BackendTestAccess::queuedUsageEvents(*backend).contains(QStringLiteral("windows_leftovers_cleaned:done")))
            d.driver.fail(QStringLiteral("the purge was not relayed to the usage events"));
        d.driver.shoot(QStringLiteral("clean-04-purged"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps,
                                "PASS: sizes scanned, a confirmed run deleted, skipped and trashed with its summary, a run "
                                "cancelled, the scheduled clean ran, a Disk Cleanup handler purged; no unexplained QML warning");
}
