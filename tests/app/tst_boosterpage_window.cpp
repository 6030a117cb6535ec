// The game booster page from the user's side: runs the program's own start-up in this process on
// a fresh simulated machine (elevated, two GPUs, a display with frames, Steam with Counter-Strike
// 2 installed, Chrome running) and drives the real window by clicks. The page, built ahead and
// filled while hidden, is first shown after the window was made narrower; that first showing
// scans the launchers and the grid fills; a tile's click makes a profile whose mode is changed and which
// is removed again; the game's GPU badge asks first, naming the game and both GPUs, writes the
// preference and undoes it at a click; the power plan is confirmed, made the machine's active
// plan and the user's own plan (High performance) is active again after the restore;
// Chrome goes on the kill list, RAM boost reports what it moved; the booster is switched on, the
// game started as a process is detected and boosted with Chrome lowered; the frame rate is
// measured on the live game with the overlay shown, and a display that refuses capture says so;
// the benchmark shows its scores, a report far too large the cause its notice gives (in both
// languages), a score off the scale or whose text is no number is named as unreadable, a report
// damaged before its first score is told as damaged and kept aside (in both languages), a
// running assessment shows its progress and one that dies its failure; the session's play time follows the machine's clock, and when the game ends the
// session's report and a history entry show. Any QML warning fails the test. With
// PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "features/booster/PowerPlans.h"
#include "features/booster/WinSatReport.h"
#include "features/core/Backend.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>

#include <csignal>
#include <sys/types.h>

using namespace platform;

namespace {

// Texts are found by a part of them.
constexpr ProgramDriver::TextMatch kPart = ProgramDriver::TextMatch::Part;

const QString kSteam = QStringLiteral("C:\\Program Files (x86)\\Steam");
const QString kGame = QStringLiteral("Counter-Strike 2");
const QString kGamePath = kSteam + QStringLiteral("\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe");
const QString kChromePath = QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
const QString kIntel = QStringLiteral("Intel(R) UHD Graphics");
const QString kNvidia = QStringLiteral("NVIDIA GeForce RTX 4060 Laptop GPU");
// The plan the user had chosen in Windows: not Balanced, so a restore that fell back to Balanced
// would show.
const QUuid kHighPerformance(QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"));

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("gbRoot"), QStringLiteral("boosterScroll")};
    quint32 game = 0;
    quint32 chrome = 0;
    qint64 sessionStartedMs = 0;
    // The assessment's own scores, while a step gives it others.
    QMap<QString, QString> assessmentScores;
    // What the program posted to the window, as it posted it.
    QStringList notifications;
};

sim::SimMachine &machine()
{
    return ProgramDriver::machine();
}

// The machine's active power plan; null when it cannot be read.
QUuid activePlan()
{
    QUuid plan;
    return machine().simPower().getActiveScheme(&plan) == 0 ? plan : QUuid();
}

// A confirmation of the page, as the page hands it out.
QQuickItem *dialog(Drive &d, const char *which)
{
    QQuickItem *root = d.page.root();
    return root ? root->property(which).value<QQuickItem *>() : nullptr;
}

QQuickItem *dialogButton(Drive &d, const char *which, const char *button)
{
    QQuickItem *box = dialog(d, which);
    return box ? box->property(button).value<QQuickItem *>() : nullptr;
}

std::optional<QString> gpuPreference(const QString &exePath)
{
    RegValue value;
    if (registry().queryValue(RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\DirectX\\UserGpuPreferences"), exePath, &value)
        != 0) {
        return std::nullopt;
    }
    return value.toString();
}

quint32 priorityOf(quint32 pid)
{
    const auto facts = machine().simProcesses().process(pid);
    return facts ? facts->priorityClass : 0;
}

void writeFile(const QString &windowsPath, const QByteArray &content)
{
    const QString local = WinPath::toLocal(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void prepareMachine(Drive &d)
{
    ProgramDriver::elevateSession();
    sim::SimGraphics::Adapter integrated;
    integrated.desc.description = kIntel;
    integrated.desc.vendorId = 0x8086;
    integrated.desc.deviceId = 0x9bc4;
    integrated.desc.sharedSystemMemory = 1ULL << 30;
    sim::SimGraphics::Adapter discrete;
    discrete.desc.description = kNvidia;
    discrete.desc.vendorId = 0x10DE;
    discrete.desc.deviceId = 0x28e0;
    discrete.desc.dedicatedVideoMemory = 8ULL << 30;
    machine().simGraphics().setAdapters({integrated, discrete});

    sim::SimFrameSource::Segment frames;
    frames.hz = 144;
    frames.ms = 1000;
    sim::SimFrameSource::Script script;
    script.segments = {frames};
    script.loop = true;
    machine().simFrameSource().setScript(script);

    // Steam with one installed game, as the launcher leaves it on disk and in the registry.
    registry().createKey(RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), RegAccess::SetValue);
    registry().setValue(RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), QStringLiteral("SteamPath"),
                        RegValue::fromString(kSteam));
    writeFile(kSteam + QStringLiteral("\\steamapps\\appmanifest_730.acf"),
              "\"AppState\"\n{\n\t\"appid\"\t\t\"730\"\n\t\"name\"\t\t\"Counter-Strike 2\"\n\t\"installdir\"\t\t\"Counter-Strike Global "
              "Offensive\"\n}\n");
    writeFile(kGamePath, QByteArray(4096, 'x'));

    machine().simPower().setActiveSchemeDirect(kHighPerformance);
    d.chrome = machine().simProcesses().startProcess(kChromePath);
    machine().simProcesses().updateProcess(d.chrome, [](sim::SimProcessFacts &p) { p.workingSet = 600ULL * 1048576; });
}

void openPage(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the booster page is shown"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            prepareMachine(d);
            QObject::connect(backend, &Backend::notificationReady, backend,
                             [&d](const QString &message, const QString &) { d.notifications.append(message); });
            backend->setAppLanguage(QStringLiteral("en"));
        }
        // The page, built ahead while hidden at the window's first width, is first shown at a
        // narrower one, as a user makes it: never below the width the window allows.
        if (!d.driver.widthTaken(d.driver.window()->minimumWidth() + 60))
            return false;
        d.driver.window()->setProperty("selectedPage", 2);
        return ProgramDriver::shown(d.page.root());
    });
}

void scanAndProfiles(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the first showing scans the launchers and the grid fills"), [&d] {
        if (!d.page.shown(QStringLiteral("gameCard-") + kGame) || d.page.textOf(QStringLiteral("foundGamesCount")) != QLatin1String("1"))
            return false;
        const QVariantMap game = d.driver.backend()->scannedGames().value(0).toMap();
        if (game.value(QStringLiteral("exePath")).toString() != kGamePath)
            d.driver.fail(QStringLiteral("the scan found the game without its executable: ") + game.value(QStringLiteral("exePath")).toString());
        d.driver.shoot(QStringLiteral("booster-01-found-games"));
        return true;
    });
    driver.addStep(QStringLiteral("a click on the tile makes an \"fps\" profile"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("gameCard-") + kGame);
        QQuickItem *row = d.page.named(QStringLiteral("profileCard-") + kGame);
        return clicked && row && d.page.textOf(QStringLiteral("profilesCount")) == QLatin1String("1")
            && ProgramDriver::findItem(row, QStringLiteral("currentProfileLbl"))->property("text").toString() == QLatin1String("FPS");
    });
    driver.addStep(QStringLiteral("the profile's mode changes at a chip"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("profileChip-") + kGame + QStringLiteral("-competitive"));
        QQuickItem *row = d.page.named(QStringLiteral("profileCard-") + kGame);
        return clicked && row
            && ProgramDriver::findItem(row, QStringLiteral("currentProfileLbl"))->property("text").toString() == QLatin1String("COMPETITIVE")
            && d.driver.backend()->gameProfiles().value(0).toMap().value(QStringLiteral("profile")).toString() == QLatin1String("competitive");
    });
    driver.addStep(QStringLiteral("the profile is removed"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("profileRemove-") + kGame);
        return clicked && d.driver.backend()->gameProfiles().isEmpty() && d.page.shown(QStringLiteral("profilesEmpty"));
    });
}

void gpuPreference(Drive &d)
{
    ProgramDriver &driver = d.driver;
    const QString badge = QStringLiteral("gpuPrefGame-") + kGame;
    driver.addStep(QStringLiteral("the GPU badge of a game without a setting asks first, naming the game and both GPUs"), [&d, badge] {
        QQuickItem *tileBadge = d.page.named(badge);
        if (!tileBadge || tileBadge->property("prefState").toString() != QLatin1String("off"))
            return false;
        static bool clicked = false;
        d.page.clickOnce(clicked, badge);
        QQuickItem *box = dialog(d, "gpuDialog");
        if (!clicked || !ProgramDriver::shown(box))
            return false;
        if (!ProgramDriver::showsText(box, QStringLiteral("Use the high-performance GPU for ") + kGame + QLatin1Char('?'), kPart)
            || !ProgramDriver::showsText(box, kIntel + QStringLiteral(", ") + kNvidia, kPart)
            || !ProgramDriver::showsText(box, kGamePath, kPart)) {
            d.driver.fail(QStringLiteral("the confirmation does not name the game, its path and both GPUs"));
        }
        if (gpuPreference(kGamePath))
            d.driver.fail(QStringLiteral("the preference was written before the confirmation"));
        d.driver.shoot(QStringLiteral("booster-02-gpu-confirm"));
        return true;
    });
    driver.addStep(QStringLiteral("applying writes the preference and the badge shows it as the program's"), [&d, badge] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(dialogButton(d, "gpuDialog", "okButton"));
        QQuickItem *tileBadge = d.page.named(badge);
        return clicked && !ProgramDriver::shown(dialog(d, "gpuDialog")) && tileBadge
            && tileBadge->property("prefState").toString() == QLatin1String("ours")
            && gpuPreference(kGamePath) == std::optional<QString>(QStringLiteral("GpuPreference=2;"))
            && d.page.shown(QStringLiteral("gpuPreferenceList"));
    });
    driver.addStep(QStringLiteral("a click on the badge undoes it at once"), [&d, badge] {
        static bool clicked = false;
        d.page.clickOnce(clicked, badge);
        QQuickItem *tileBadge = d.page.named(badge);
        return clicked && !ProgramDriver::shown(dialog(d, "gpuDialog")) && tileBadge
            && tileBadge->property("prefState").toString() == QLatin1String("off") && !gpuPreference(kGamePath)
            && !d.page.shown(QStringLiteral("gpuPreferenceList"));
    });
}

void powerPlan(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the power plan asks first"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("planButton"));
        QQuickItem *box = dialog(d, "planDialog");
        if (!clicked || !ProgramDriver::shown(box))
            return false;
        d.driver.shoot(QStringLiteral("booster-03-plan-confirm"));
        return ProgramDriver::showsText(box, QStringLiteral("Activate the Pacefire power plan?"), kPart)
            && !d.driver.backend()->pacefirePowerPlanReady();
    });
    driver.addStep(QStringLiteral("applying makes the program's plan active"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(dialogButton(d, "planDialog", "okButton"));
        return clicked && d.driver.backend()->pacefirePowerPlanReady() && activePlan() == ownPowerPlan()
            && d.page.textOf(QStringLiteral("planButtonText")) == QLatin1String("Pacefire plan active")
            && d.page.shown(QStringLiteral("planRestore"));
    });
    driver.addStep(QStringLiteral("the previous plan is restored"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("planRestore"));
        if (!clicked || d.driver.backend()->pacefirePowerPlanReady())
            return false;
        if (activePlan() != kHighPerformance)
            return d.driver.waitingFor(QStringLiteral("the machine's plan %1 to be High performance again").arg(activePlan().toString()));
        return d.page.textOf(QStringLiteral("planButtonText")) == QLatin1String("Activate Pacefire plan")
            && d.driver.backend()->lastNotification() == QLatin1String("The previous power plan is active again.");
    });
}

void killListAndRam(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the editor lists Chrome as running and a click adds it"), [&d] {
        static bool opened = false;
        d.page.clickOnce(opened, QStringLiteral("killEdit"));
        if (!opened || !d.page.shown(QStringLiteral("killRow-chrome")))
            return false;
        static bool added = false;
        d.page.clickOnce(added, QStringLiteral("killRow-chrome"));
        QQuickItem *row = d.page.named(QStringLiteral("killRow-chrome"));
        if (!added || !row)
            return false;
        const bool marked = ProgramDriver::findItem(row, QStringLiteral("killMarker"))->property("text").toString() == QStringLiteral("\u2713");
        if (marked)
            d.driver.shoot(QStringLiteral("booster-04-kill-editor"));
        return marked && d.driver.backend()->killList() == QStringList{QStringLiteral("chrome")}
            && ProgramDriver::showsText(row, QStringLiteral("600 MB"), kPart);
    });
    driver.addStep(QStringLiteral("closing the editor shows the chip"), [&d] {
        static bool closed = false;
        d.page.clickOnce(closed, QStringLiteral("killEdit"));
        return closed && d.page.shown(QStringLiteral("killChip-chrome"))
            && d.page.textOf(QStringLiteral("killCount")) == QLatin1String("1");
    });
    driver.addStep(QStringLiteral("RAM boost shows what it moved"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("ramBoostBtn"));
        const QString status = d.page.textOf(QStringLiteral("ramStatus"));
        return clicked && d.driver.backend()->ramBoostStatus() == QLatin1String("done") && status.startsWith(QStringLiteral("Moved "))
            && status.contains(QString::number(qRound(d.driver.backend()->ramBoostFreedMb())) + QStringLiteral(" MB out of working sets"))
            && d.driver.backend()->ramBoostFreedMb() >= 599;
    });
}

void boostSession(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("switching the booster on arms it"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("autoModeOn"));
        return clicked && d.page.textOf(QStringLiteral("activeModeBadge")) == QLatin1String("WAITING")
            && d.page.textOf(QStringLiteral("detectionLine")) == QLatin1String("No game detected");
    });
    driver.addStep(QStringLiteral("the game started as a process is detected and boosted, Chrome lowered"), [&d] {
        if (d.driver.firstPoll())
            d.game = machine().simProcesses().startProcess(kGamePath);
        Backend *backend = d.driver.backend();
        if (d.page.textOf(QStringLiteral("activeModeBadge")) != QLatin1String("ACTIVE") || !d.page.shown(QStringLiteral("detectedActive"))
            || d.page.textOf(QStringLiteral("detectedGameName")) != kGame || backend->limitedBackgroundProcesses() < 1)
            return false;
        const QString counts = d.page.textOf(QStringLiteral("shieldCounts"));
        if (!counts.endsWith(QStringLiteral("Lower CPU priority: ") + QString::number(backend->limitedBackgroundProcesses())))
            return false;
        d.sessionStartedMs = backend->gameSessionReport().value(QStringLiteral("startedMs")).toLongLong();
        const bool lowered = priorityOf(d.chrome) == PriorityClass::BelowNormal;
        if (lowered)
            d.driver.shoot(QStringLiteral("booster-05-boosting"));
        return lowered && d.page.textOf(QStringLiteral("sessionLine")).startsWith(QStringLiteral("Current: ") + kGame);
    });
}

void frameRate(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the frame rate is measured live with the overlay shown"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("fpsMeasureBtn"));
        const QString pill = d.page.textOf(QStringLiteral("fpsPill"));
        if (!clicked || !pill.endsWith(QStringLiteral(" FPS")) || pill.section(QLatin1Char(' '), 0, 0).toInt() < 100)
            return false;
        // The live value also stands in the floating window, as "<n> FPS".
        auto *overlay = qobject_cast<QQuickWindow *>(d.driver.part(QStringLiteral("fpsOverlayWindow")));
        QQuickItem *figure = overlay ? ProgramDriver::findItem(overlay->contentItem(), QStringLiteral("fpsFigure")) : nullptr;
        if (!overlay || !overlay->isVisible() || !figure || figure->property("text").toString().section(QLatin1Char(' '), 0, 0).toInt() < 100)
            return false;
        d.driver.shoot(QStringLiteral("booster-06-measuring"));
        return d.driver.backend()->fpsSampleFrames() >= 144;
    });
    driver.addStep(QStringLiteral("stopping keeps the summary with lows and stutters"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("fpsMeasureBtn"));
        if (!clicked || d.driver.backend()->fpsMeasuring())
            return false;
        QQuickItem *low = d.page.named(QStringLiteral("fpsFigure-fpsreal.low1"));
        QQuickItem *stutters = d.page.named(QStringLiteral("fpsFigure-fpsreal.stutters"));
        return d.page.textOf(QStringLiteral("fpsPill")) == QStringLiteral("\u2014") && d.page.shown(QStringLiteral("fpsSummary"))
            && d.page.textOf(QStringLiteral("fpsSummary")).contains(QStringLiteral(" frames \u2022 live min ")) && low && stutters
            && ProgramDriver::findItem(low, QStringLiteral("fpsFigureValue"))->property("text").toString().toInt() > 0
            && ProgramDriver::findItem(stutters, QStringLiteral("fpsFigureValue"))->property("text").toString() == QLatin1String("0")
            && d.page.textOf(QStringLiteral("fpsDesc")).startsWith(QStringLiteral("Measures the frames Windows actually showed"));
    });
    driver.addStep(QStringLiteral("a display that refuses capture says so"), [&d] {
        if (d.driver.firstPoll()) {
            sim::SimFrameSource::Script script = machine().simFrameSource().script();
            script.unsupported = true;
            machine().simFrameSource().setScript(script);
        }
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("fpsMeasureBtn"));
        if (!clicked || !d.driver.backend()->fpsUnsupported() || d.driver.backend()->fpsMeasuring())
            return false;
        d.driver.shoot(QStringLiteral("booster-07-fps-unsupported"));
        return d.page.textOf(QStringLiteral("fpsDesc")).startsWith(QStringLiteral("This system does not allow reading screen frames"))
            && d.page.textOf(QStringLiteral("fpsPill")) == QStringLiteral("\u2014");
    });
}

// A toast the window shows starts with the text. A path in a toast carries a zero-width break
// after each separator and a word joiner after a hyphen.
bool toastStartsWith(Drive &d, const QString &text)
{
    for (QQuickItem *toast : ProgramDriver::findItems(d.driver.item(QStringLiteral("toastContainer")), QStringLiteral("toastText"))) {
        if (toast->isVisible() && toast->property("text").toString().remove(QChar(0x200b)).remove(QChar(0x2060)).startsWith(text))
            return true;
    }
    return false;
}

// The assessment's scores changed from those the machine came with, kept to be given back.
void setAssessmentScores(Drive &d, const std::function<void(QMap<QString, QString> &)> &change)
{
    if (d.assessmentScores.isEmpty())
        d.assessmentScores = machine().assessment().scores();
    QMap<QString, QString> scores = d.assessmentScores;
    change(scores);
    machine().assessment().setScores(scores);
}

void restoreAssessment(Drive &d)
{
    machine().assessment().setScores(d.assessmentScores);
}

void benchmark(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the benchmark shows its scores"), [&d] {
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("benchBtn"));
        if (!clicked || !d.page.shown(QStringLiteral("benchResultCard")))
            return false;
        d.driver.shoot(QStringLiteral("booster-08-benchmark"));
        return d.page.textOf(QStringLiteral("benchHeader")) == QLatin1String("Benchmark completed")
            && d.page.shown(QStringLiteral("benchScore-systemScore")) && d.page.shown(QStringLiteral("benchReport"));
    });
    driver.addStep(QStringLiteral("a report far too large: the card gives the cause its notice gives"), [&d] {
        if (d.driver.firstPoll()) {
            // The report refused unread is told, in the log as on the screen.
            d.driver.expectWarning(QStringLiteral("PacefireWinSat.xml"));
            setAssessmentScores(d, [](QMap<QString, QString> &scores) {
                scores[QStringLiteral("DiskScore")] += QString(int(kMaxWinSatReportBytes), QLatin1Char(' '));
            });
            d.notifications.clear();
        }
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("benchBtn"));
        if (!clicked || d.driver.backend()->benchmarkRunning() || !d.page.shown(QStringLiteral("benchResultCard"))
            || d.page.textOf(QStringLiteral("benchHeader"))
                   != QLatin1String("The benchmark report is far larger than it can be, so Pacefire did not read it and shows no results."))
            return false;
        // The notice says what the refusal means for a report the program reads and does not keep,
        // and no other says the run failed.
        if (!toastStartsWith(d, QStringLiteral("The file PacefireWinSat.xml (benchmark report) is far larger than it can be and was not read, "
                                               "so Pacefire shows no results of that benchmark; the damaged file was kept as ")))
            return d.driver.waitingFor(QStringLiteral("the report's notice"));
        if (d.notifications.contains(QLatin1String("benchmark_failed")))
            d.driver.fail(QStringLiteral("the report refused for its size was blamed on the run"));
        d.driver.shoot(QStringLiteral("booster-08b-benchmark-report-too-large-en"));
        return true;
    });
    driver.addStep(QStringLiteral("the same cause in Polish"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("benchBtn"));
        if (!clicked || d.driver.backend()->benchmarkRunning()
            || d.page.textOf(QStringLiteral("benchHeader"))
                   != QStringLiteral("Raport testu wydajności jest o wiele większy, niż może być, więc Pacefire go nie wczytał i nie pokazuje wyników."))
            return false;
        if (!toastStartsWith(d, QStringLiteral("Plik PacefireWinSat.xml (raport testu wydajności) jest o wiele większy, niż może być, i nie "
                                               "został wczytany, więc Pacefire nie pokazuje wyników tego testu; uszkodzony plik zachowano jako ")))
            return d.driver.waitingFor(QStringLiteral("the report's notice in Polish"));
        d.driver.shoot(QStringLiteral("booster-08c-benchmark-report-too-large-pl"));
        restoreAssessment(d);
        d.driver.backend()->setAppLanguage(QStringLiteral("en"));
        return true;
    });
    driver.addStep(QStringLiteral("a score off the scale is named as unreadable beside the others"), [&d] {
        if (d.driver.firstPoll())
            setAssessmentScores(d, [](QMap<QString, QString> &scores) { scores[QStringLiteral("CpuScore")] = QStringLiteral("1e308"); });
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("benchBtn"));
        if (!clicked || d.driver.backend()->benchmarkRunning() || !d.page.shown(QStringLiteral("benchResultCard"))
            || d.page.textOf(QStringLiteral("benchHeader")) != QLatin1String("Benchmark completed"))
            return false;
        if (d.page.textOf(QStringLiteral("benchOutsideScale")) != QStringLiteral("Outside the WinSAT scale 1.0–9.9, so unreadable and not shown: CPU")
            || d.page.shown(QStringLiteral("benchScore-cpuScore")) || !d.page.shown(QStringLiteral("benchScore-memoryScore")))
            return false;
        d.driver.shoot(QStringLiteral("booster-08d-benchmark-score-off-scale-en"));
        restoreAssessment(d);
        return true;
    });
    driver.addStep(QStringLiteral("the unreadable score in Polish"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
        if (d.page.textOf(QStringLiteral("benchOutsideScale")) != QStringLiteral("Poza skalą WinSAT 1,0–9,9, więc nieczytelne i niepokazane: CPU"))
            return false;
        d.driver.shoot(QStringLiteral("booster-08e-benchmark-score-off-scale-pl"));
        d.driver.backend()->setAppLanguage(QStringLiteral("en"));
        return true;
    });
    driver.addStep(QStringLiteral("scores whose text is no number are named with those off the scale"), [&d] {
        if (d.driver.firstPoll()) {
            setAssessmentScores(d, [](QMap<QString, QString> &scores) {
                scores[QStringLiteral("MemoryScore")] = QStringLiteral("Infinity");
                scores[QStringLiteral("GraphicsScore")] = QStringLiteral("1e999");
                scores[QStringLiteral("GamingScore")] = QStringLiteral("abc");
                scores[QStringLiteral("DiskScore")] = QStringLiteral("0x10");
            });
        }
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("benchBtn"));
        if (!clicked || d.driver.backend()->benchmarkRunning() || !d.page.shown(QStringLiteral("benchResultCard"))
            || d.page.textOf(QStringLiteral("benchHeader")) != QLatin1String("Benchmark completed"))
            return false;
        const QString named = d.page.textOf(QStringLiteral("benchOutsideScale"));
        if (named != QStringLiteral("Outside the WinSAT scale 1.0–9.9, so unreadable and not shown: Memory, Graphics, Gaming (D3D), Disk"))
            return d.driver.waitingFor(QStringLiteral("the unreadable scores named; the card says \"%1\"").arg(named));
        if (!d.page.shown(QStringLiteral("benchScore-systemScore")) || !d.page.shown(QStringLiteral("benchScore-cpuScore"))
            || d.page.shown(QStringLiteral("benchScore-diskScore")))
            d.driver.fail(QStringLiteral("the scores on the scale are not the ones shown"));
        d.driver.shoot(QStringLiteral("booster-08f-benchmark-score-no-number-en"));
        return true;
    });
    driver.addStep(QStringLiteral("the scores that are no number in Polish"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
        if (d.page.textOf(QStringLiteral("benchOutsideScale"))
            != QStringLiteral("Poza skalą WinSAT 1,0–9,9, więc nieczytelne i niepokazane: Pamięć, Grafika, Gry (D3D), Dysk"))
            return false;
        d.driver.shoot(QStringLiteral("booster-08g-benchmark-score-no-number-pl"));
        restoreAssessment(d);
        d.driver.backend()->setAppLanguage(QStringLiteral("en"));
        return true;
    });
    // The tool's report breaks off inside its list of scores, before the first one ends.
    for (const char *language : {"en", "pl"}) {
        const bool polish = QLatin1String(language) == QLatin1String("pl");
        driver.addStep(QStringLiteral("a report damaged before its first score is told as damaged and kept aside (%1)").arg(QLatin1String(language)),
                       [&d, polish, language] {
            if (d.driver.firstPoll()) {
                d.driver.expectWarning(QStringLiteral("PacefireWinSat.xml"));
                d.driver.backend()->setAppLanguage(QLatin1String(language));
                setAssessmentScores(d, [](QMap<QString, QString> &scores) { scores = {{QStringLiteral("SystemScore"), QStringLiteral("8.1")}}; });
                machine().assessment().setOutcome(sim::SimAssessment::Outcome::Malformed);
                d.notifications.clear();
            }
            static bool clicked[2] = {false, false};
            d.page.clickOnce(clicked[polish], QStringLiteral("benchBtn"));
            if (!clicked[polish] || d.driver.backend()->benchmarkRunning() || !d.page.shown(QStringLiteral("benchResultCard")))
                return false;
            const QString header = d.page.textOf(QStringLiteral("benchHeader"));
            if (header != (polish ? QStringLiteral("Raport testu wydajności jest uszkodzony przed pierwszym wynikiem, więc nie pokazano wyników.")
                                  : QStringLiteral("The benchmark report is damaged before its first score, so no results are shown.")))
                return d.driver.waitingFor(QStringLiteral("the card to tell the damage; it says \"%1\"").arg(header));
            // Kept aside under the layer's own name, beside where the report was.
            const QString kept = d.driver.backend()->benchmarkResults().value(QStringLiteral("reportPath")).toString() + QStringLiteral(".bad");
            const QString told = polish ? QStringLiteral("Nie udało się odczytać pliku PacefireWinSat.xml (raport testu wydajności), więc Pacefire nie "
                                                         "pokazuje wyników tego testu; uszkodzony plik zachowano jako ")
                                        : QStringLiteral("The file PacefireWinSat.xml (benchmark report) could not be read, so Pacefire shows no "
                                                         "results of that benchmark; the damaged file was kept as ");
            if (!toastStartsWith(d, told + WinPath::shown(kept)))
                return d.driver.waitingFor(QStringLiteral("the toast \"%1\"; the last notification is \"%2\"").arg(told, d.driver.backend()->lastNotification()));
            if (d.notifications.contains(QLatin1String("benchmark_failed")))
                d.driver.fail(QStringLiteral("the damaged report was blamed on the run"));
            if (!QFileInfo(kept).isFile())
                d.driver.fail(QStringLiteral("the damaged report was not kept as ") + kept);
            d.driver.shoot(QStringLiteral("booster-08h-benchmark-report-damaged-") + QLatin1String(language));
            if (polish) {
                restoreAssessment(d);
                machine().assessment().setOutcome(sim::SimAssessment::Outcome::Complete);
                d.driver.backend()->setAppLanguage(QStringLiteral("en"));
            }
            return true;
        });
    }
    driver.addStep(QStringLiteral("a running assessment shows its progress lines"), [&d] {
        if (d.driver.firstPoll())
            machine().assessment().setOutcome(sim::SimAssessment::Outcome::Hangs);
        static bool clicked = false;
        d.page.clickOnce(clicked, QStringLiteral("benchBtn"));
        if (!clicked || !d.page.shown(QStringLiteral("benchStrip")) || d.page.shown(QStringLiteral("benchResultCard")))
            return false;
        return d.page.textOf(QStringLiteral("benchDesc")) == QLatin1String("WinSAT: Assessing Disk Performance");
    });
    driver.addStep(QStringLiteral("an assessment that dies shows the failure"), [&d] {
        if (d.driver.firstPoll()) {
            const qint64 pid = ChildProcesses::find("winsat");
            if (pid == 0)
                d.driver.fail(QStringLiteral("the assessment's process was not found"));
            else
                ::kill(pid_t(pid), SIGKILL);
        }
        if (d.driver.backend()->benchmarkRunning() || !d.page.shown(QStringLiteral("benchResultCard")))
            return false;
        return d.page.textOf(QStringLiteral("benchHeader")).startsWith(QStringLiteral("The benchmark did not finish correctly"))
            && !d.page.shown(QStringLiteral("benchReport")) && d.driver.backend()->lastNotification() == QLatin1String("benchmark_failed");
    });
}

void sessionEnd(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the play time follows the machine's clock"), [&d] {
        if (d.driver.firstPoll()) {
            // Two minutes and five and a half seconds into the session, on the machine's clock only.
            // Wall time and tick count move by the same step, so whichever the session measures by
            // agrees: the running session counts by the wall time, the ended one by the tick count.
            // The session read the two at its start a few milliseconds apart on a busy machine,
            // so the half second keeps either count off the boundary of the fifth second.
            sim::SimClock &clock = machine().simClock();
            const qint64 step = d.sessionStartedMs + 125500 - clock.currentMSecsSinceEpoch();
            const quint64 tick = clock.tickCount();
            clock.setManual(d.sessionStartedMs + 125500, quint64(qint64(tick) + step));
        }
        return d.page.textOf(QStringLiteral("sessionLine"))
            .startsWith(QStringLiteral("Current: ") + kGame + QStringLiteral(" \u2022 2 min 5 s \u2022 "));
    });
    driver.addStep(QStringLiteral("when the game ends, the session's report and a history entry show"), [&d] {
        if (d.driver.firstPoll())
            machine().simProcesses().endProcess(d.game);
        Backend *backend = d.driver.backend();
        if (backend->gameModeStatus() != QLatin1String("armed") || backend->sessionHistory().size() != 1)
            return d.driver.waitingFor(QStringLiteral("booster %1 with %2 sessions in the history")
                                           .arg(backend->gameModeStatus())
                                           .arg(backend->sessionHistory().size()));
        QQuickItem *last = d.page.named(QStringLiteral("insightsLast"));
        if (!last || !ProgramDriver::shown(last))
            return d.driver.waitingFor(QStringLiteral("the last session's card is not shown"));
        const QString line = d.page.textOf(QStringLiteral("sessionLine"));
        const QString heading = ProgramDriver::findItem(last, QStringLiteral("insightHeading"))->property("text").toString();
        const QString badge = d.page.textOf(QStringLiteral("activeModeBadge"));
        const bool shown = line.startsWith(QStringLiteral("Last session: ") + kGame + QStringLiteral(" \u2022 2 min 5 s"))
            && heading.startsWith(kGame + QStringLiteral(" \u2022 ")) && !d.page.shown(QStringLiteral("insightsRunning"))
            && badge == QLatin1String("WAITING") && priorityOf(d.chrome) == PriorityClass::Normal;
        if (!shown)
            return d.driver.waitingFor(
                QStringLiteral("session line \"%1\", heading \"%2\", running card %3, badge %4, Chrome's priority %5")
                    .arg(line, heading, d.page.shown(QStringLiteral("insightsRunning")) ? u"shown" : u"hidden", badge)
                    .arg(int(priorityOf(d.chrome))));
        machine().simClock().setReal();
        d.driver.shoot(QStringLiteral("booster-09-session-report"));
        return true;
    });
}

void drive(Drive &d)
{
    openPage(d);
    scanAndProfiles(d);
    gpuPreference(d);
    powerPlan(d);
    killListAndRam(d);
    boostSession(d);
    frameRate(d);
    benchmark(d);
    sessionEnd(d);
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], drive, "PASS: the booster page scanned, confirmed, boosted, measured and reported");
}
