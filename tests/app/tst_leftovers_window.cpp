// The game leftovers card from the user's side: runs the program's own start-up in this process
// on a simulated machine seeded with a Steam tree (two uninstalled games with a shader cache,
// Workshop content and a game folder each; one installed game) and drives the real window by
// clicks. The card scans once shortly after the cleaning page is first shown; a game opened and
// its folder ticked moves the action bar and the drives line and the confirmation lists what is
// deleted for good and what goes to the Recycle Bin; while Steam runs the dialog's Clean waits
// for "Check again"; the clean deletes the caches, moves the folder to the Recycle Bin and scans
// again; a game running at confirmation gives the refusal whose retry removes the same items
// once the game has ended; a Disk Cleanup purge that is still alive disables Clean. Any QML
// warning fails the test. With PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "features/core/Backend.h"
#include "features/leftovers/GameLeftovers.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/GioTrash.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/SteamFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace {

namespace RegAccess = platform::RegAccess;
using platform::RegHive;
using platform::RegValue;

constexpr char kSteamPath[] = "C:\\Program Files (x86)\\Steam\\steam.exe";
constexpr char kGamePath[] = "C:\\Games\\CS2\\cs2.exe";
const QString kShader100 = QStringLiteral("C:/Steam/steamapps/shadercache/100");
const QString kWorkshop100 = QStringLiteral("C:/Steam/steamapps/workshop/content/100");
const QString kFolder100 = QStringLiteral("C:/Steam/steamapps/common/Old Game");
const QString kShader200 = QStringLiteral("C:/Steam/steamapps/shadercache/200");
const QString kWorkshop200 = QStringLiteral("C:/Steam/steamapps/workshop/content/200");

struct Drive
{
    ProgramDriver driver;
    // The cleaning page's card, through the window's items: its confirmation dialog lies over the
    // whole window and does not scroll.
    PageDriver page{driver, QString(), QStringLiteral("cleanScroll")};
    // The service's states in the order it went through them.
    QStringList states;
    int scans = 0;
    quint32 steam = 0;
    quint32 game = 0;
    QString handlerClass;
};

platform::sim::SimMachine &machine()
{
    return ProgramDriver::machine();
}

QString local(const QString &windowsPath)
{
    return machine().root() + QLatin1Char('/') + windowsPath.at(0) + windowsPath.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void writeFile(const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = local(windowsPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Steam in C:\Steam with one library: Team Fortress 2 installed, Old Game Deluxe and Space Game
// uninstalled but with their cache, Workshop content and folder left behind.
void seedSteam()
{
    writeFile("C:\\Steam\\steamapps\\libraryfolders.vdf", SteamFixture::libraryFolders({{"C:\\Steam", {440}}}));
    writeFile("C:\\Steam\\steamapps\\appmanifest_440.acf", SteamFixture::appManifest(440, "Team Fortress 2"));
    writeFile("C:\\Steam\\steamapps\\common\\Team Fortress 2\\hl2.exe", QByteArray(4096, 'x'));
    writeFile("C:\\Steam\\steamapps\\shadercache\\440\\cache.bin", QByteArray(4096, 'x'));
    writeFile("C:\\Steam\\steamapps\\shadercache\\100\\cache.bin", QByteArray(300 * 1024, 'x'));
    writeFile("C:\\Steam\\steamapps\\workshop\\content\\100\\mod.bin", QByteArray(200 * 1024, 'x'));
    writeFile("C:\\Steam\\steamapps\\common\\Old Game\\game.exe", QByteArray(2 * 1024 * 1024, 'x'));
    writeFile("C:\\Steam\\steamapps\\shadercache\\200\\cache.bin", QByteArray(100 * 1024, 'x'));
    writeFile("C:\\Steam\\steamapps\\workshop\\content\\200\\mod.bin", QByteArray(50 * 1024, 'x'));
    writeFile("C:\\Steam\\steamapps\\common\\Space Game\\space.exe", QByteArray(1024 * 1024, 'x'));
    SteamFixture::AppInfoWriter cache(0x07564429);
    cache.addApp(100, "Old Game Deluxe", "Old Game");
    cache.addApp(200, "Space Game", "Space Game");
    cache.addApp(440, "Team Fortress 2", "Team Fortress 2");
    writeFile("C:\\Steam\\appcache\\appinfo.vdf", cache.bytes());
    auto &registry = machine().registry();
    const QString key = QStringLiteral("Software\\Valve\\Steam");
    registry.createKey(RegHive::CurrentUser, key, RegAccess::AllAccess);
    registry.setValue(RegHive::CurrentUser, key, QStringLiteral("SteamPath"), RegValue::fromString(QStringLiteral("C:\\Steam")));
}

GameLeftovers *leftovers(Drive &d)
{
    return d.driver.contextObject<GameLeftovers>("gameLeftovers");
}

QQuickItem *card(Drive &d)
{
    return d.page.named(QStringLiteral("gameLeftoversCard"));
}

QStringList groupKeys(Drive &d)
{
    QStringList keys;
    for (const QVariant &group : leftovers(d)->groups())
        keys << group.toMap().value(QStringLiteral("key")).toString();
    return keys;
}

bool settled(Drive &d)
{
    GameLeftovers *gl = leftovers(d);
    return gl && !gl->busy() && gl->state() == QLatin1String("ready");
}

bool dialogOpen(Drive &d)
{
    return card(d) && card(d)->property("confirmVisible").toBool()
        && ProgramDriver::shown(d.page.named(QStringLiteral("gleftConfirmDialog")));
}

void addSteps(Drive &d)
{
    // Run as administrator: the Disk Cleanup service purges only then, and reads the elevation
    // once, as it starts.
    qputenv("PACEFIRE_SIM_ELEVATED", "1");
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the cleaning page is shown on a machine with Steam leftovers"), [&d] {
        GameLeftovers *gl = leftovers(d);
        if (!gl || !d.driver.backend())
            return false;
        if (d.driver.firstPoll()) {
            d.driver.backend()->setAppLanguage(QStringLiteral("en"));
            // As tall as the screen lets it be, its top at the screen's: the card and its list show
            // without scrolling, and nothing of the window lies off the screen.
            QQuickWindow *window = d.driver.window();
            const QRect area = window->screen()->availableGeometry();
            window->setGeometry(window->x(), area.top(), window->width(), qMin(800, area.height()));
            seedSteam();
            QObject::connect(gl, &GameLeftovers::changed, gl, [&d, gl] {
                const QString state = gl->state();
                if (!d.states.isEmpty() && d.states.last() == state)
                    return;
                d.states << state;
                if (state == QLatin1String("scanning"))
                    ++d.scans;
            });
            d.driver.window()->setProperty("selectedPage", 3);
        }
        return ProgramDriver::shown(card(d));
    });
    driver.addStep(QStringLiteral("the card scans by itself and shows both games, kinds and drives"), [&d] {
        if (!settled(d) || !leftovers(d)->scanned())
            return false;
        if (groupKeys(d) != QStringList({QStringLiteral("app:100"), QStringLiteral("app:200")}))
            d.driver.fail(QStringLiteral("the scan found %1").arg(groupKeys(d).join(QLatin1Char(' '))));
        for (const char *kind : {"gleftChip-shader", "gleftChip-workshop", "gleftChip-folder"}) {
            if (!ProgramDriver::shown(d.page.named(QLatin1String(kind))))
                return false;
        }
        if (!ProgramDriver::shown(d.page.named(QStringLiteral("gleftDrives")))
            || d.page.textOf(QStringLiteral("gleftDrives")) != QStringLiteral("The selection frees space on: C: 650 KB"))
            return false;
        if (d.page.textOf(QStringLiteral("gleftSummary")) != QStringLiteral("Found 3.6 MB from 2 games"))
            return false;
        // The card lies below Disk Cleanup: brought into view for the picture.
        d.page.scrollTo(card(d));
        if (!d.driver.steady(card(d)))
            return false;
        d.driver.shoot(QStringLiteral("leftovers-01-scanned"));
        return true;
    });
    driver.addStep(QStringLiteral("showing the page again starts no second scan"), [&d] {
        static int phase = 0;
        QQuickItem *c = card(d);
        if (phase == 0) {
            d.driver.window()->setProperty("selectedPage", 0);
            phase = 1;
            return false;
        }
        if (phase == 1) {
            if (c->isVisible())
                return false;
            d.driver.window()->setProperty("selectedPage", 3);
            phase = 2;
            return false;
        }
        if (!c->isVisible())
            return false;
        auto *timer = c->findChild<QObject *>(QStringLiteral("gleftFirstScanTimer"));
        if (!timer || timer->property("running").toBool() || !settled(d) || d.scans != 1)
            d.driver.fail(QStringLiteral("showing the page again armed another scan"));
        return true;
    });
    driver.addStep(QStringLiteral("a game opened and its folder ticked move the action bar and the drives line"), [&d] {
        static int phase = 0;
        if (phase == 0 && d.page.click(d.page.named(QStringLiteral("gleftGroupTick-app:200"))))
            phase = 1;
        if (phase == 1 && d.page.click(d.page.named(QStringLiteral("gleftGameHeader-app:100"))))
            phase = 2;
        if (phase == 2 && d.page.click(d.page.named(QStringLiteral("gleftTick-") + kFolder100)))
            phase = 3;
        if (phase < 3)
            return false;
        if (d.page.textOf(QStringLiteral("gleftSelection"))
            != QStringLiteral("Selected: 500 KB to delete  \u2022  2.0 MB to the Recycle Bin"))
            return false;
        if (d.page.textOf(QStringLiteral("gleftDrives"))
            != QStringLiteral("The selection frees space on: C: 500 KB  Game folders (2.0 MB) go to the Recycle Bin and free "
                              "space only once it is emptied."))
            return false;
        // Closed again, so that the action bar stays in the window.
        return d.page.click(d.page.named(QStringLiteral("gleftGameHeader-app:100")));
    });
    driver.addStep(QStringLiteral("with Steam running the confirmation lists both fates and waits for Check again"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            if (!d.steam)
                d.steam = machine().simProcesses().startProcess(QLatin1String(kSteamPath));
            clicked = d.page.click(d.page.named(QStringLiteral("gleftCleanBtn")));
            return false;
        }
        if (!dialogOpen(d) || !ProgramDriver::shown(d.page.named(QStringLiteral("gleftSteamRow"))))
            return false;
        if (d.page.textOf(QStringLiteral("gleftConfirmDeleteTitle")) != QStringLiteral("Deleted for good: 500 KB")
            || d.page.textOf(QStringLiteral("gleftConfirmBinTitle")) != QStringLiteral("To the Recycle Bin: 2.0 MB"))
            d.driver.fail(
                QStringLiteral("the confirmation reads %1 / %2")
                    .arg(d.page.textOf(QStringLiteral("gleftConfirmDeleteTitle")), d.page.textOf(QStringLiteral("gleftConfirmBinTitle"))));
        if (d.page.named(QStringLiteral("gleftConfirmClean"))->isEnabled())
            d.driver.fail(QStringLiteral("Clean is enabled while Steam runs"));
        d.driver.shoot(QStringLiteral("leftovers-02-confirm-steam-running"));
        return true;
    });
    driver.addStep(QStringLiteral("Check again after Steam ended enables Clean"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            // Still running: checking again changes nothing.
            if (!d.page.click(d.page.named(QStringLiteral("gleftCheckAgain"))))
                return false;
            machine().simProcesses().endProcess(d.steam);
            clicked = true;
            return false;
        }
        if (d.page.named(QStringLiteral("gleftConfirmClean"))->isEnabled())
            return true;
        d.page.click(d.page.named(QStringLiteral("gleftCheckAgain")));
        return false;
    });
    driver.addStep(QStringLiteral("Clean deletes the caches, moves the folder to the Recycle Bin and scans again"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            d.driver.shoot(QStringLiteral("leftovers-03-confirm-ready"));
            d.states.clear();
            clicked = d.page.click(d.page.named(QStringLiteral("gleftConfirmClean")));
            return false;
        }
        const QVariantMap result = leftovers(d)->lastResult();
        if (!settled(d) || result.value(QStringLiteral("state")).toString() != QLatin1String("done"))
            return false;
        if (groupKeys(d) != QStringList({QStringLiteral("app:200")}))
            return false; // the scan after the clean
        if (!d.states.contains(QStringLiteral("cleaning")) || d.states.last() != QLatin1String("ready"))
            d.driver.fail(QStringLiteral("the clean never showed its progress: %1").arg(d.states.join(QLatin1Char(' '))));
        for (const QString &gone : {kShader100, kWorkshop100, kFolder100}) {
            if (QFileInfo::exists(local(gone)))
                d.driver.fail(QStringLiteral("%1 is still there").arg(gone));
        }
        const QStringList trash = gioTrashList(qEnvironmentVariable("XDG_DATA_HOME"));
        if (trash.size() != 1 || !trash.first().endsWith(QStringLiteral("/Old Game")))
            d.driver.fail(QStringLiteral("the trash lists %1").arg(trash.join(QStringLiteral(" | "))));
        if (!QFileInfo::exists(local(kShader200)) || !QFileInfo::exists(local("C:/Steam/steamapps/shadercache/440")))
            d.driver.fail(QStringLiteral("the clean touched what was not selected"));
        if (!ProgramDriver::shown(d.page.named(QStringLiteral("gleftResultBanner")))
            || d.page.textOf(QStringLiteral("gleftResultText"))
                != QStringLiteral("Reclaimed 500 KB  \u2022  2.0 MB moved to the Recycle Bin"))
            return false;
        d.driver.shoot(QStringLiteral("leftovers-04-result"));
        return true;
    });
    driver.addStep(QStringLiteral("a game running at confirmation is refused with a retry"), [&d] {
        static int phase = 0;
        if (phase == 0) {
            if (!d.game)
                d.game = machine().simProcesses().startProcess(QLatin1String(kGamePath));
            if (d.page.click(d.page.named(QStringLiteral("gleftGroupTick-app:200"))))
                phase = 1;
            return false;
        }
        if (phase == 1) {
            if (d.page.textOf(QStringLiteral("gleftSelection")) != QStringLiteral("Selected: 150 KB to delete"))
                return false;
            if (d.page.click(d.page.named(QStringLiteral("gleftCleanBtn"))))
                phase = 2;
            return false;
        }
        if (phase == 2) {
            if (!dialogOpen(d))
                return false;
            if (d.page.click(d.page.named(QStringLiteral("gleftConfirmClean"))))
                phase = 3;
            return false;
        }
        const QVariantMap result = leftovers(d)->lastResult();
        if (result.value(QStringLiteral("code")).toString() != QLatin1String("gameRunning")
            || !ProgramDriver::shown(d.page.named(QStringLiteral("gleftRetry"))))
            return false;
        if (!QFileInfo::exists(local(kShader200)))
            d.driver.fail(QStringLiteral("the refused clean removed something"));
        d.driver.shoot(QStringLiteral("leftovers-05-refused-game-running"));
        return true;
    });
    driver.addStep(QStringLiteral("after the game ends the retry removes the same items without a dialog"), [&d] {
        static bool clicked = false;
        if (!clicked) {
            machine().simProcesses().endProcess(d.game);
            clicked = d.page.click(d.page.named(QStringLiteral("gleftRetry")));
            if (clicked && card(d)->property("confirmVisible").toBool())
                d.driver.fail(QStringLiteral("the retry opened the dialog"));
            return false;
        }
        const QVariantMap result = leftovers(d)->lastResult();
        if (!settled(d) || result.value(QStringLiteral("state")).toString() != QLatin1String("done"))
            return false;
        if (QFileInfo::exists(local(kShader200)) || QFileInfo::exists(local(kWorkshop200)))
            d.driver.fail(QStringLiteral("the retry left the caches of Space Game"));
        if (!QFileInfo::exists(local("C:/Steam/steamapps/common/Space Game")))
            d.driver.fail(QStringLiteral("the retry took the unticked folder"));
        return true;
    });
    driver.addStep(QStringLiteral("a Disk Cleanup purge still alive disables Clean"), [&d] {
        static int phase = 0;
        QObject *cleanup = d.driver.contextObject("windowsCleanup");
        if (phase == 0) {
            QMetaObject::invokeMethod(cleanup, "scan");
            phase = 1;
            return false;
        }
        if (phase == 1) {
            if (!cleanup->property("scanned").toBool() || cleanup->property("busy").toBool())
                return false;
            QString id;
            QString key;
            for (const QVariant &entry : cleanup->property("items").toList()) {
                const QVariantMap item = entry.toMap();
                if (item.value(QStringLiteral("bytes")).toLongLong() > 0) {
                    id = item.value(QStringLiteral("id")).toString();
                    key = item.value(QStringLiteral("key")).toString();
                    break;
                }
            }
            RegValue value;
            machine().registry().queryValue(
                RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches\\") + key,
                QString(), &value);
            d.handlerClass = value.toString();
            if (id.isEmpty() || d.handlerClass.isEmpty()) {
                d.driver.fail(QStringLiteral("no Disk Cleanup handler to purge"));
                return true;
            }
            machine().simDiskCleanup().updateHandler(d.handlerClass,
                                                     [](QJsonObject &e) { e.insert(QStringLiteral("purge"), QJsonObject{{QStringLiteral("hang"), true}}); });
            bool started = false;
            QMetaObject::invokeMethod(cleanup, "purge", Q_RETURN_ARG(bool, started), Q_ARG(QStringList, {id}), Q_ARG(bool, true));
            if (!started)
                d.driver.fail(QStringLiteral("the purge did not start"));
            phase = 2;
            return false;
        }
        if (phase == 2) {
            if (!cleanup->property("purgeAlive").toBool())
                return false;
            // Something to clean: only Space Game's folder is left, ticked by its game's box.
            if (card(d)->property("totals").toMap().value(QStringLiteral("count")).toInt() == 0) {
                d.page.click(d.page.named(QStringLiteral("gleftGroupTick-app:200")));
                return false;
            }
            QQuickItem *clean = d.page.named(QStringLiteral("gleftCleanBtn"));
            if (!clean || clean->isEnabled())
                return false;
            d.driver.shoot(QStringLiteral("leftovers-06-purge-alive"));
            machine().simDiskCleanup().releaseHang(d.handlerClass);
            phase = 3;
            return false;
        }
        return !cleanup->property("purgeAlive").toBool() && d.page.named(QStringLiteral("gleftCleanBtn"))->isEnabled();
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps,
                                       "PASS: the leftovers card scans once, confirms both fates, waits for Steam, cleans to the "
                                       "Recycle Bin and for good, retries after a game, and holds during a Disk Cleanup purge");
}
