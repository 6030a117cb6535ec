// The system tools from the user's side: runs the program's own start-up in this process on a
// fresh simulated machine (elevated, its hardware in the machine's hardware state file) and drives
// the real window. The dashboard's system information card and disk section fill from the
// machine; a startup entry is turned off in the registry while a protected entry and an unknown
// id write nothing; a full repair with a failing SFC reports the three tools; network diagnostics
// measure the machine's targets (one of them resolved to a loopback peer); the readiness check
// publishes its rows; scans whose scripts print without end say on both cards that their answers
// are too large to read; and the support bundle lands on the machine's Desktop with the seeded
// secret, the home folder, the user name and the network addresses left out. No QML warning is
// excused but those of members a service does not offer yet. With PACEFIRE_SCREENSHOT_DIR set,
// it saves screenshots.

#include "features/core/Backend.h"
#include "features/core/StartupApproved.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimHardware.h"
#include "platform/sim/SimIcmp.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimNetworkConfiguration.h"
#include "platform/sim/SimSystemInfo.h"
#include "tests/support/ProgramDriver.h"

#include <QDir>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

using namespace platform;

namespace {

const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
// The processor the machine reports (a new machine has the host's), as the card shows it.
QString machineCpu()
{
    return ProgramDriver::machine().hardware().cimInstances(QStringLiteral("Win32_Processor")).first()[QStringLiteral("Name")].toString().simplified();
}

const QString kDisk = QStringLiteral("Samsung SSD 980 PRO 1TB");
const QString kSecret = QStringLiteral("hunter2");

struct Drive
{
    ProgramDriver driver;
    QString bundlePath;
};

// A list the window mirrors from the service, as the pages read it.
QVariantList windowList(Drive &d, const char *name)
{
    QVariant value = d.driver.window()->property(name);
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toList();
}

bool itemShowsText(QQuickItem *root, const QString &name, const QString &text)
{
    for (QQuickItem *item : ProgramDriver::findItems(root, name)) {
        if (item->isVisible() && item->property("text").toString() == text)
            return true;
    }
    return false;
}

QString startupId(Backend *backend, const QString &name)
{
    for (const QVariant &item : backend->startupItems()) {
        if (item.toMap().value(QStringLiteral("name")) == name)
            return item.toMap().value(QStringLiteral("id")).toString();
    }
    return {};
}

// The machine as this user has it: elevated, two startup programs of which one is security
// software, a print queue, and an SFC that finds damage.
void prepareMachine()
{
    ProgramDriver::elevateSession();
    sim::SimMachine &machine = ProgramDriver::machine();
    registry().createKey(RegHive::CurrentUser, kRun, RegAccess::AllAccess);
    registry().setValue(RegHive::CurrentUser, kRun, QStringLiteral("Discord"), RegValue::fromString(QStringLiteral("\"C:\\Discord\\Update.exe\" --start")));
    registry().createKey(RegHive::LocalMachine, kRun, RegAccess::AllAccess);
    registry().setValue(RegHive::LocalMachine, kRun, QStringLiteral("SecurityHealth"),
                        RegValue::fromString(QStringLiteral("%windir%\\system32\\SecurityHealthSystray.exe"), RegType::ExpandSz));
    machine.faults().add(sim::Fault::programExit(QStringLiteral("sfc.exe"), QStringLiteral("/scannow"), 1));
    // Google's resolver answers, Cloudflare's does not, and the sign-in host resolves to a peer on
    // this machine's loopback.
    machine.simIcmp().setAddressEcho(QStringLiteral("8.8.8.8"), {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, 0});
    machine.simIcmp().setAddressEcho(QStringLiteral("1.1.1.1"), {{-1}, {}, 0});
    machine.simNetwork().setHost(QStringLiteral("login.live.com"), {QStringLiteral("127.0.0.2")});
    machine.simIcmp().setAddressEcho(QStringLiteral("127.0.0.2"), {{1, 2}, {}, 0});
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
            prepareMachine();
            backend->setAppLanguage(QStringLiteral("en"));
            d.driver.window()->setProperty("selectedPage", 0);
        }
        QObject *slot = d.driver.part(QStringLiteral("pageSlot0"));
        return slot && slot->property("status").toInt() == 1;
    });
    driver.addStep(QStringLiteral("the system information card fills from the machine"), [&d] {
        // The dashboard asks for the inventory itself once it is shown without one.
        const QVariantList rows = windowList(d, "systemInfoDetailed");
        if (rows.size() < 11 || !itemShowsText(d.driver.window()->contentItem(), QStringLiteral("valueText"), machineCpu()))
            return false;
        QStringList categories;
        for (const QVariant &row : rows)
            categories << row.toMap().value(QStringLiteral("category")).toString();
        if (categories != QStringList{"OS", "CPU", "GPU", "RAM", "BIOS", "DISPLAY", "SOUND", "NETWORK", "UPTIME", "INSTALL", "DISK"})
            d.driver.fail(QStringLiteral("the card's rows are %1").arg(categories.join(QLatin1Char(','))));
        d.driver.shoot(QStringLiteral("systools-info"));
        return true;
    });
    driver.addStep(QStringLiteral("the disk section's Refresh scans the disks"), [&d] {
        return d.driver.clickWhenSteady(d.driver.item(QStringLiteral("diskRefresh")), QStringLiteral("dashScroll"), 180);
    });
    driver.addStep(QStringLiteral("the disk card and the drive bar show the machine's disk"), [&d] {
        if (d.driver.backend()->scanningDisks() || windowList(d, "diskHealthData").size() != 1)
            return false;
        QQuickItem *section = d.driver.item(QStringLiteral("dashDiskHealth"));
        if (!itemShowsText(section, QStringLiteral("diskName"), kDisk))
            return false;
        const QVariantList drives = windowList(d, "diskDriveLetters");
        if (drives.size() != 1 || drives.first().toMap().value(QStringLiteral("letter")).toString() != QLatin1String("C:"))
            d.driver.fail(QStringLiteral("the drives are %1").arg(QString::fromUtf8(QJsonDocument::fromVariant(drives).toJson())));
        if (!ProgramDriver::findItem(d.driver.window()->contentItem(), QStringLiteral("driveRow0")))
            return false;
        d.driver.shoot(QStringLiteral("systools-disks"));
        return true;
    });
    driver.addStep(QStringLiteral("scans whose answers are too large to read say so on both cards"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            for (const char *match : {"Get-PhysicalDisk", "Win32_OperatingSystem"}) {
                sim::CommandResponse flood;
                flood.program = QStringLiteral("powershell.exe");
                flood.match = QLatin1String(match);
                flood.output = QStringLiteral("OS|Windows 11|x\r\n");
                flood.endless = true;
                ProgramDriver::machine().commands().add(flood);
            }
            backend->scanDiskHealth();
            backend->scanDetailedSystemInfo();
        }
        if (backend->scanningDisks() || backend->systemInfoLoading())
            return false;
        QQuickItem *content = d.driver.window()->contentItem();
        if (!itemShowsText(content, QStringLiteral("diskScanError"), QStringLiteral("The disk scan's answer is too large to read, so no disks are shown."))
            || !itemShowsText(content, QStringLiteral("sysInfoError"),
                              QStringLiteral("The system scan's answer is too large to read, so its rows are missing.")))
            return false;
        d.driver.shoot(QStringLiteral("systools-too-large-en"));
        return true;
    });
    driver.addStep(QStringLiteral("and in Polish"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
        QQuickItem *content = d.driver.window()->contentItem();
        if (!itemShowsText(content, QStringLiteral("diskScanError"),
                           QStringLiteral("Odpowiedź skanu dysków jest zbyt duża, by ją odczytać, więc nie pokazano dysków."))
            || !itemShowsText(content, QStringLiteral("sysInfoError"),
                              QStringLiteral("Odpowiedź skanu systemu jest zbyt duża, by ją odczytać, więc brakuje jego wierszy.")))
            return false;
        d.driver.shoot(QStringLiteral("systools-too-large-pl"));
        return true;
    });
    driver.addStep(QStringLiteral("the next scans that answer clear the notes"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            ProgramDriver::machine().commands().clear();
            backend->scanDiskHealth();
            backend->scanDetailedSystemInfo();
        }
        if (backend->scanningDisks() || backend->systemInfoLoading() || windowList(d, "diskHealthData").size() != 1)
            return false;
        QQuickItem *content = d.driver.window()->contentItem();
        for (const char *name : {"diskScanError", "sysInfoError"}) {
            const QQuickItem *note = ProgramDriver::findItem(content, QLatin1String(name));
            if (note && note->isVisible())
                return false;
        }
        return true;
    });
    driver.addStep(QStringLiteral("the startup programs are listed"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->scanStartupItems();
        return !backend->scanningStartup() && !startupId(backend, QStringLiteral("Discord")).isEmpty()
            && !startupId(backend, QStringLiteral("SecurityHealth")).isEmpty();
    });
    driver.addStep(QStringLiteral("a protected entry and an unknown id write nothing"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            backend->toggleStartupItem(startupId(backend, QStringLiteral("SecurityHealth")), false);
            backend->toggleStartupItem(QStringLiteral("registry\x1FHKCU\\Run\x1FNobody"), false);
            if (!readStartupApproved(RegHive::LocalMachine, QStringLiteral("Run"), QStringLiteral("SecurityHealth")).isEmpty()
                || !readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Nobody")).isEmpty())
                d.driver.fail(QStringLiteral("a refused toggle wrote a StartupApproved value"));
        }
        return d.driver.toastShows(QStringLiteral("This startup entry no longer exists. The list was refreshed."))
            && !backend->scanningStartup();
    });
    driver.addStep(QStringLiteral("a startup entry is turned off in the registry"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->toggleStartupItem(startupId(backend, QStringLiteral("Discord")), false);
        if (!d.driver.toastShows(
                QStringLiteral("\"Discord\" will no longer start with Windows. You can undo this here or in Task Manager.")))
            return false;
        const QByteArray value = readStartupApproved(RegHive::CurrentUser, QStringLiteral("Run"), QStringLiteral("Discord"));
        if (value.size() != 12 || quint8(value[0]) != 0x03)
            d.driver.fail(QStringLiteral("the StartupApproved value is %1").arg(QString::fromLatin1(value.toHex())));
        RegValue run;
        if (registry().queryValue(RegHive::CurrentUser, kRun, QStringLiteral("Discord"), &run) != 0)
            d.driver.fail(QStringLiteral("the Run value was removed"));
        return true;
    });
    driver.addStep(QStringLiteral("a full repair runs and holds the system"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            backend->runSystemRepair(true);
            if (!backend->repairRunning() || !backend->systemChangeRunning())
                d.driver.fail(QStringLiteral("the repair did not start or does not hold the system"));
        }
        return !backend->repairRunning();
    });
    driver.addStep(QStringLiteral("the repair reports each tool"), [&d] {
        Backend *backend = d.driver.backend();
        QStringList rows;
        for (const QVariant &row : backend->repairResults()) {
            const QVariantMap map = row.toMap();
            rows << QStringLiteral("%1|%2|%3").arg(map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("status")).toString(),
                                                   map.value(QStringLiteral("message")).toString());
        }
        const QStringList expected{QStringLiteral("Obraz Windows (DISM)|ok|Kod zakończenia: 0"),
                                   QStringLiteral("Pliki systemowe (SFC)|warning|Kod zakończenia: 1"),
                                   QStringLiteral("System plików (CHKDSK)|ok|Kod zakończenia: 0")};
        if (rows != expected)
            d.driver.fail(QStringLiteral("the repair rows are %1").arg(rows.join(QLatin1String(" / "))));
        return !backend->systemChangeRunning();
    });
    driver.addStep(QStringLiteral("network diagnostics measure the three targets"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->runNetworkDiagnostics();
        const QVariantList entries = windowList(d, "netDiagResults");
        if (backend->netDiagRunning() || entries.size() != 3)
            return false;
        QStringList figures;
        for (const QVariant &entry : entries) {
            const QVariantMap e = entry.toMap();
            figures << QStringLiteral("%1 sent=%2 received=%3 ping=%4")
                           .arg(e.value(QStringLiteral("server")).toString())
                           .arg(e.value(QStringLiteral("sent")).toInt())
                           .arg(e.value(QStringLiteral("received")).toInt())
                           .arg(e.value(QStringLiteral("ping")).toDouble());
        }
        const QStringList expected{QStringLiteral("Google DNS sent=10 received=10 ping=14.5"), QStringLiteral("Cloudflare sent=4 received=0 ping=-1"),
                                   QStringLiteral("Microsoft sent=10 received=10 ping=1.5")};
        if (figures != expected)
            d.driver.fail(QStringLiteral("the diagnostics say %1").arg(figures.join(QLatin1String(" / "))));
        return true;
    });
    driver.addStep(QStringLiteral("the readiness check publishes its rows"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->runGameReadinessScan();
        return !backend->gameReadinessScanning() && !backend->gameReadiness().isEmpty() && backend->gameReadinessChecksTotal() > 0;
    });
    driver.addStep(QStringLiteral("a disk named with a secret is scanned"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            // A virtual disk in the user's folder whose name carries a password.
            const QString home = WinPath::toWindows(systemInfo().knownFolder(KnownFolder::UserProfile));
            QJsonArray disks = ProgramDriver::machine().hardware().physicalDisks();
            QJsonObject disk = disks[0].toObject();
            disk.insert(QStringLiteral("FriendlyName"), home + QStringLiteral("\\Disks\\game.vhdx password=") + kSecret);
            disks[0] = disk;
            ProgramDriver::machine().hardware().setPhysicalDisks(disks);
            backend->scanDiskHealth();
        }
        return !backend->scanningDisks() && itemShowsText(d.driver.item(QStringLiteral("dashDiskHealth")), QStringLiteral("diskName"),
                                                           WinPath::toWindows(systemInfo().knownFolder(KnownFolder::UserProfile))
                                                               + QStringLiteral("\\Disks\\game.vhdx password=") + kSecret);
    });
    driver.addStep(QStringLiteral("the support bundle is saved to the Desktop"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->exportSupportBundle();
        if (!d.driver.toastShows(QStringLiteral("Privacy-safe support bundle saved to the desktop.")))
            return false;
        const QDir desktop(systemInfo().knownFolder(KnownFolder::Desktop));
        const QStringList files = desktop.entryList({QStringLiteral("Pacefire_Support_*.json")}, QDir::Files);
        if (files.size() != 1) {
            d.driver.fail(QStringLiteral("the Desktop holds %1").arg(files.join(QLatin1Char(','))));
            return true;
        }
        d.bundlePath = desktop.filePath(files.first());
        d.driver.shoot(QStringLiteral("systools-bundle"));
        return true;
    });
    driver.addStep(QStringLiteral("the bundle holds no secret, home folder, user name or address"), [&d] {
        QFile file(d.bundlePath);
        if (!file.open(QIODevice::ReadOnly)) {
            d.driver.fail(QStringLiteral("the bundle cannot be read"));
            return true;
        }
        const QJsonObject bundle = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonArray disks = bundle.value(QStringLiteral("diskHealth")).toArray();
        const QString name = disks.isEmpty() ? QString() : disks.first().toObject().value(QStringLiteral("name")).toString();
        if (name != QLatin1String("%USERPROFILE%\\Disks\\game.vhdx password=[REDACTED]"))
            d.driver.fail(QStringLiteral("the disk is named %1 in the bundle").arg(name));
        if (bundle.value(QStringLiteral("networkDiagnostics")).toArray().size() != 3)
            d.driver.fail(QStringLiteral("the bundle lacks the network diagnostics"));
        // Compared with the text as the bundle's reader sees it, every escape undone.
        const QString text = QString::fromUtf8(QJsonDocument(bundle).toJson()).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        const QString home = WinPath::toWindows(systemInfo().knownFolder(KnownFolder::UserProfile));
        for (const QString &held : {kSecret, home, systemInfo().userName(), QStringLiteral("D8:BB:C1:4A:7E:19"), QStringLiteral("192.168.1.23")}) {
            if (text.contains(held, Qt::CaseInsensitive))
                d.driver.fail(QStringLiteral("the bundle holds %1").arg(held));
        }
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive(argv[0], addSteps,
                                "PASS: system information and disk health fill the dashboard from the simulated machine, and say "
                                "so when their answers are too large to read; a startup "
                                "entry turned off in the registry, refused toggles write nothing; the repair, the network diagnostics "
                                "and the readiness check report; the support bundle on the Desktop holds no secret or identity");
}
