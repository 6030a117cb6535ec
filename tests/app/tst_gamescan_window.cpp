// Steam's library list as both scans read it, from the user's side, in the real window on a
// fresh simulated machine with Steam whose list names 20,000 libraries (Steam's own folder first,
// a second game in the last one, the others missing): the booster page's first scan finds both
// games. Then the game scan's answer never ends: the scan is stopped at what the program reads,
// the games found before stay on the page and in the cache, and a toast says why, in English and,
// at the next scan, in Polish. Last, the game leftovers card's scan of the same list names the
// first ten missing libraries and counts the rest, in both languages. Any QML warning fails the
// test. With PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/SteamFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

using namespace platform;

namespace {

const QString kSteam = QStringLiteral("C:\\Program Files (x86)\\Steam");
const QString kOwnGame = QStringLiteral("Counter-Strike 2");
const QString kLastGame = QStringLiteral("Hollow Knight");
constexpr int kLibraries = 20000;

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("gbRoot"), QStringLiteral("boosterScroll")};
    QByteArray cache;
};

void writeFile(const QString &windowsPath, const QByteArray &content)
{
    const QString local = WinPath::toLocal(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QString libraryPath(int index)
{
    return QStringLiteral("C:\\SteamLibrary\\%1").arg(index, 5, 10, QLatin1Char('0'));
}

QByteArray manifest(int appId, const QString &name, const QString &installDir)
{
    return QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"name\"\t\t\"%2\"\n\t\"installdir\"\t\t\"%3\"\n}\n")
        .arg(appId)
        .arg(name, installDir)
        .toUtf8();
}

// Steam with its own game, and a list of 20,000 libraries (0.7 MB, well under the 4 MiB the
// program reads of Steam's text files) in the plain pairs of the older layout: Steam's folder
// first, the last library holding a game. Library keys have four digits at most, so past 9,999
// they repeat.
void prepareMachine()
{
    registry().createKey(RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), RegAccess::SetValue);
    registry().setValue(RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), QStringLiteral("SteamPath"),
                        RegValue::fromString(kSteam));
    writeFile(kSteam + QStringLiteral("\\steamapps\\appmanifest_730.acf"), manifest(730, kOwnGame, QStringLiteral("Counter-Strike Global Offensive")));
    writeFile(kSteam + QStringLiteral("\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe"), QByteArray(4096, 'x'));
    QString list = QStringLiteral("\"libraryfolders\"\n{\n");
    for (int i = 0; i < kLibraries; ++i) {
        const QString path = i == 0 ? kSteam : libraryPath(i);
        list += QStringLiteral("\t\"%1\"\t\t%2\n").arg(i % 10000).arg(SteamFixture::quoted(path));
    }
    list += QStringLiteral("}\n");
    writeFile(kSteam + QStringLiteral("\\steamapps\\libraryfolders.vdf"), list.toUtf8());
    const QString last = libraryPath(kLibraries - 1);
    writeFile(last + QStringLiteral("\\steamapps\\appmanifest_367520.acf"), manifest(367520, kLastGame, kLastGame));
    writeFile(last + QStringLiteral("\\steamapps\\common\\Hollow Knight\\hollow_knight.exe"), QByteArray(4096, 'x'));
}

void drive(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the booster page's first scan reads every library and finds both games"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            prepareMachine();
            backend->setAppLanguage(QStringLiteral("en"));
            d.driver.window()->setProperty("selectedPage", 2);
        }
        if (backend->scanningGames() || !ProgramDriver::shown(d.page.root()))
            return d.driver.waitingFor(QStringLiteral("the first scan to end"));
        if (!d.page.shown(QStringLiteral("gameCard-") + kOwnGame) || !d.page.shown(QStringLiteral("gameCard-") + kLastGame)
            || d.page.textOf(QStringLiteral("foundGamesCount")) != QLatin1String("2"))
            return d.driver.waitingFor(QStringLiteral("both games' cards; %1 games found").arg(backend->scannedGames().size()));
        QFile cache(gamesCachePath());
        if (!cache.open(QIODevice::ReadOnly))
            return d.driver.waitingFor(QStringLiteral("the games cache"));
        d.cache = cache.readAll();
        d.driver.shoot(QStringLiteral("gamescan-01-found"));
        return true;
    }, kPatienceMs * 2);
    driver.addStep(QStringLiteral("a scan whose answer never ends is told, and the games found stay"), [&d] {
        if (d.driver.firstPoll()) {
            // The script's answer runs on without end, as a broken launcher file may make it.
            sim::CommandResponse flood;
            flood.program = QStringLiteral("powershell.exe");
            flood.match = QStringLiteral("steamLibraries");
            flood.output = QStringLiteral("{\"name\":\"A\",\"platform\":\"Steam\"},\n");
            flood.endless = true;
            ProgramDriver::machine().commands().add(flood);
        }
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("scanGamesBtn"));
        if (!clicked || d.driver.backend()->scanningGames())
            return false;
        if (!d.driver.toastShows(QStringLiteral("The game scan's answer is too large to read, so the list of found games stays as it was.")))
            return d.driver.waitingFor(QStringLiteral("the toast; the last notification is \"%1\"").arg(d.driver.backend()->lastNotification()));
        QFile cache(gamesCachePath());
        if (!d.page.shown(QStringLiteral("gameCard-") + kOwnGame) || !d.page.shown(QStringLiteral("gameCard-") + kLastGame)
            || !cache.open(QIODevice::ReadOnly) || cache.readAll() != d.cache)
            d.driver.fail(QStringLiteral("the games found before did not stay on the page and in the cache"));
        d.driver.shoot(QStringLiteral("gamescan-02-answer-too-large-en"));
        return true;
    });
    driver.addStep(QStringLiteral("the same in Polish"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("scanGamesBtn"));
        if (!clicked || d.driver.backend()->scanningGames())
            return false;
        if (!d.driver.toastShows(
                QStringLiteral("Odpowiedź skanowania gier jest zbyt duża, by ją odczytać, więc lista znalezionych gier pozostaje bez zmian.")))
            return d.driver.waitingFor(QStringLiteral("the Polish toast; the last notification is \"%1\"").arg(d.driver.backend()->lastNotification()));
        if (d.page.textOf(QStringLiteral("foundGamesCount")) != QLatin1String("2"))
            d.driver.fail(QStringLiteral("the games found before did not stay on the page"));
        d.driver.shoot(QStringLiteral("gamescan-03-answer-too-large-pl"));
        d.driver.backend()->setAppLanguage(QStringLiteral("en"));
        return true;
    });
    driver.addStep(QStringLiteral("the game leftovers scan of the same list names ten missing libraries and counts the rest"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 3);
        auto *leftovers = d.driver.contextObject<QObject>("gameLeftovers");
        if (!leftovers || leftovers->property("busy").toBool() || leftovers->property("state").toString() != QLatin1String("ready"))
            return d.driver.waitingFor(QStringLiteral("the leftovers scan to end"));
        QQuickItem *card = d.driver.item(QStringLiteral("gameLeftoversCard"));
        const QList<QQuickItem *> notes = ProgramDriver::findItems(card, QStringLiteral("gleftNoteText"));
        // Every library but Steam's own and the last one is missing.
        const QString counted = QStringLiteral("Libraries skipped besides those listed: %1").arg(kLibraries - 2 - 10);
        if (notes.size() != 12 || ProgramDriver::textOf(notes.last()) != counted)
            return d.driver.waitingFor(QStringLiteral("a note, ten libraries and the count \"%1\"; the card has %2 notes").arg(counted).arg(notes.size()));
        if (ProgramDriver::textOf(notes.at(1)) != QStringLiteral("Library not available: C:\\SteamLibrary\\00001"))
            d.driver.fail(QStringLiteral("the first missing library is not named first: ") + ProgramDriver::textOf(notes.at(1)));
        d.driver.scrollIntoView(QStringLiteral("cleanScroll"), notes.first());
        if (!d.driver.steady(notes.last()))
            return false;
        d.driver.shoot(QStringLiteral("gamescan-04-leftovers-libraries-en"));
        return true;
    }, kPatienceMs * 2);
    driver.addStep(QStringLiteral("the count in Polish"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
        const QList<QQuickItem *> notes = ProgramDriver::findItems(d.driver.item(QStringLiteral("gameLeftoversCard")), QStringLiteral("gleftNoteText"));
        if (notes.isEmpty() || ProgramDriver::textOf(notes.last()) != QStringLiteral("Pominięte biblioteki poza wymienionymi: %1").arg(kLibraries - 2 - 10))
            return false;
        d.driver.shoot(QStringLiteral("gamescan-05-leftovers-libraries-pl"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], drive, "PASS: the game scan read every library and told the scan that failed");
}
