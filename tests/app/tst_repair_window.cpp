// The repair page from the user's side: runs the program's own start-up in this process on a
// fresh simulated machine and drives the real window by clicks. Without administrator rights the
// full repair's confirmation names the risk, advises a restore point and warns about the rights;
// elevated, the confirmed full repair runs DISM, SFC and CHKDSK through the stand-in and an SFC
// that fails by its exit code shows as not-ok; each quick tool runs through its own confirmation
// and puts its result first. The PRO check runs, shows its progress, cancels, and reports. In
// Polish, the results and the full repair's confirmation read in Polish. Any QML warning fails
// the test. With PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "features/core/Backend.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <array>

namespace {

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("repairRoot"), QStringLiteral("repairScroll")};
    // While this file exists, the simulated Recycle Bin does not answer the size scan's query.
    QString scanGate;
};

// The popup's parts live in the window's overlay, outside the page.
QQuickItem *popupPart(Drive &d, const QString &name)
{
    return ProgramDriver::findItem(d.driver.window()->contentItem(), name);
}

bool popupOpen(Drive &d)
{
    QObject *popup = d.driver.part(QStringLiteral("repairConfirm"));
    return popup && popup->property("opened").toBool();
}

QStringList resultRows(Drive &d)
{
    QStringList rows;
    for (const QVariant &row : d.driver.backend()->repairResults()) {
        const QVariantMap map = row.toMap();
        rows << map.value(QStringLiteral("name")).toString() + QLatin1Char('|') + map.value(QStringLiteral("status")).toString();
    }
    return rows;
}

struct QuickTool
{
    const char *action;
    const char *resultName;
    int effects;
};

const std::array<QuickTool, 6> kTools{{{"network", "Sieć i DNS", 3},
                                       {"update", "Windows Update", 2},
                                       {"spooler", "Bufor drukowania", 2},
                                       {"counters", "Liczniki wydajności", 2},
                                       {"registryDefaults", "Podstawowe zasady rejestru", 3},
                                       {"search", "Wyszukiwanie Windows", 1}}};

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the repair page is shown in English"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            ProgramDriver::machine().faults().add(
                platform::sim::Fault::programExit(QStringLiteral("sfc.exe"), QStringLiteral("/scannow"), 1));
            d.driver.window()->setProperty("selectedPage", 8);
        }
        return ProgramDriver::shown(d.page.root());
    });
    driver.addStep(QStringLiteral("without rights the full repair's confirmation warns"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(d.page.anywhere(QStringLiteral("repairFull")));
        if (!clicked)
            return d.driver.waitingFor(QStringLiteral("the full repair's card to click"));
        if (!popupOpen(d))
            return d.driver.waitingFor(QStringLiteral("the confirmation to open"));
        QQuickItem *icon = popupPart(d, QStringLiteral("repairConfirmIcon"));
        const qsizetype effects = ProgramDriver::findItems(d.driver.window()->contentItem(), QStringLiteral("effectRow")).size();
        if (!icon || icon->property("kind").toString() != QLatin1String("warning")
            || !ProgramDriver::shown(popupPart(d, QStringLiteral("repairRestoreHint")))
            || !ProgramDriver::shown(popupPart(d, QStringLiteral("repairAdminNote"))) || effects != 4)
            return d.driver.waitingFor(QStringLiteral("icon %1, restore hint %2, rights note %3, %4 effects")
                                           .arg(icon ? icon->property("kind").toString() : QStringLiteral("missing"))
                                           .arg(ProgramDriver::shown(popupPart(d, QStringLiteral("repairRestoreHint"))))
                                           .arg(ProgramDriver::shown(popupPart(d, QStringLiteral("repairAdminNote"))))
                                           .arg(effects));
        d.driver.shoot(QStringLiteral("repair-01-full-confirm-not-admin"));
        return true;
    });
    driver.addStep(QStringLiteral("Cancel closes it and nothing runs"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(popupPart(d, QStringLiteral("repairConfirmCancel")), false);
        if (!clicked || popupOpen(d))
            return false;
        if (d.driver.backend()->repairRunning() || !d.driver.backend()->repairResults().isEmpty())
            d.driver.fail(QStringLiteral("a cancelled confirmation ran the repair"));
        return true;
    });
    driver.addStep(QStringLiteral("elevated, the confirmed full repair runs"), [&d] {
        static int phase = 0;
        if (phase == 0) {
            ProgramDriver::elevateSession();
            phase = 1;
        }
        if (phase == 1 && d.page.click(d.page.anywhere(QStringLiteral("repairFull"))))
            phase = 2;
        if (phase == 2 && popupOpen(d)) {
            if (ProgramDriver::shown(popupPart(d, QStringLiteral("repairAdminNote"))))
                return false;
            if (d.page.click(popupPart(d, QStringLiteral("repairConfirmRun")), false))
                phase = 3;
        }
        return phase == 3 && !popupOpen(d);
    });
    driver.addStep(QStringLiteral("the three tools report, SFC's exit code as not-ok"), [&d] {
        if (d.driver.backend()->repairRunning())
            return false;
        const QStringList rows = resultRows(d);
        if (rows != QStringList{QStringLiteral("Obraz Windows (DISM)|ok"), QStringLiteral("Pliki systemowe (SFC)|warning"),
                                QStringLiteral("System plików (CHKDSK)|ok")})
            return false;
        const QList<QQuickItem *> items = ProgramDriver::findItems(d.page.root(), QStringLiteral("resultRow"));
        if (items.size() != 3)
            return false;
        if (items.at(1)->property("ok").toBool() || !items.at(0)->property("ok").toBool()
            || items.at(1)->property("title").toString() != QLatin1String("System files (SFC)")
            || items.at(1)->property("message").toString() != QLatin1String("Exit code: 1"))
            d.driver.fail(QStringLiteral("the SFC row reads %1 / %2").arg(items.at(1)->property("title").toString(),
                                                                         items.at(1)->property("message").toString()));
        d.page.scrollTo(items.first());
        d.driver.shoot(QStringLiteral("repair-02-full-results"));
        return true;
    });
    for (const QuickTool &tool : kTools) {
        const QString action = QLatin1String(tool.action);
        driver.addStep(QStringLiteral("the %1 tool runs through its confirmation").arg(action), [&d, tool, action] {
            static QHash<QString, int> phases;
            int &phase = phases[action];
            if (phase == 0 && !d.driver.backend()->repairRunning()
                && d.page.click(d.page.anywhere(QStringLiteral("repairTool-") + action)))
                phase = 1;
            if (phase == 1 && popupOpen(d)) {
                const int rows = ProgramDriver::findItems(d.driver.window()->contentItem(), QStringLiteral("effectRow")).size();
                if (rows != tool.effects)
                    return false;
                if (action == QLatin1String("registryDefaults"))
                    d.driver.shoot(QStringLiteral("repair-03-registry-confirm"));
                if (d.page.click(popupPart(d, QStringLiteral("repairConfirmRun")), false))
                    phase = 2;
            }
            if (phase != 2 || d.driver.backend()->repairRunning())
                return false;
            const QStringList rows = resultRows(d);
            return !rows.isEmpty() && rows.first().startsWith(QString::fromUtf8(tool.resultName) + QLatin1Char('|'));
        });
    }
    driver.addStep(QStringLiteral("the PRO check runs and shows its progress"), [&d] {
        static bool clicked = false;
        if (d.driver.firstPoll()) {
            // The check's size scan is held at the Recycle Bin until Cancel has been clicked: a
            // check that finished first would leave nothing to cancel.
            d.scanGate = ProgramDriver::machine().root() + QStringLiteral("/pro-check-gate");
            QFile(d.scanGate).open(QIODevice::WriteOnly);
            platform::sim::Fault hold;
            hold.facility = QStringLiteral("recycleBin");
            hold.op = QStringLiteral("query");
            hold.times = 1;
            hold.gate = d.scanGate;
            hold.hangMs = 10 * kPatienceMs;
            ProgramDriver::machine().faults().add(hold);
        }
        if (!clicked)
            clicked = d.page.click(d.page.anywhere(QStringLiteral("proRunButton")));
        QQuickItem *cancel = d.page.anywhere(QStringLiteral("proCancelButton"));
        if (!clicked || !d.driver.backend()->proOptimizing() || !ProgramDriver::shown(cancel))
            return false;
        const QString label = d.page.anywhere(QStringLiteral("proRunLabel"))->property("text").toString();
        if (!label.startsWith(QStringLiteral("PRO check… ")) || !label.endsWith(QLatin1String("/6")))
            d.driver.fail(QStringLiteral("the running label reads %1").arg(label));
        d.driver.shoot(QStringLiteral("repair-04-pro-running"));
        return true;
    });
    driver.addStep(QStringLiteral("Cancel check returns to idle"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(d.page.anywhere(QStringLiteral("proCancelButton")), false);
        if (!clicked || d.driver.backend()->proOptimizing() || ProgramDriver::shown(d.page.anywhere(QStringLiteral("proCancelButton"))))
            return false;
        QFile::remove(d.scanGate);
        return true;
    });
    driver.addStep(QStringLiteral("a full PRO check reports its eight rows"), [&d] {
        static bool clicked = false;
        if (!clicked)
            clicked = d.page.click(d.page.anywhere(QStringLiteral("proRunButton")));
        if (!clicked || d.driver.backend()->proOptimizing())
            return false;
        QQuickItem *card = d.page.anywhere(QStringLiteral("proReportCard"));
        if (!ProgramDriver::shown(card) || ProgramDriver::findItems(card, QStringLiteral("proReportRow")).size() != 8)
            return false;
        d.page.scrollTo(card);
        d.driver.shoot(QStringLiteral("repair-05-pro-report"));
        return true;
    }, 3 * kPatienceMs);
    driver.addStep(QStringLiteral("in Polish, the results and the full repair's confirmation"), [&d] {
        static int phase = 0;
        if (phase == 0) {
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
            phase = 1;
        }
        if (phase == 1) {
            const QList<QQuickItem *> items = ProgramDriver::findItems(d.page.root(), QStringLiteral("resultRow"));
            // The last tool run, the search service, stands first.
            if (items.isEmpty() || items.first()->property("title").toString() != QStringLiteral("Wyszukiwanie Windows"))
                return false;
            d.page.scrollTo(items.first());
            phase = 2;
            return false;
        }
        if (phase == 2) {
            d.driver.shoot(QStringLiteral("repair-06-polish-results"));
            phase = 3;
        }
        if (phase == 3 && d.page.click(d.page.anywhere(QStringLiteral("repairFull"))))
            phase = 4;
        QQuickItem *title = popupPart(d, QStringLiteral("repairConfirmTitle"));
        QQuickItem *cancel = popupPart(d, QStringLiteral("repairConfirmCancel"));
        if (phase != 4 || !popupOpen(d) || !title || title->property("text").toString() != QStringLiteral("Uruchomić „Pełna naprawa”?")
            || !cancel || !d.driver.steady(cancel))
            return false;
        d.driver.shoot(QStringLiteral("repair-07-polish-full-confirm"));
        d.driver.click(cancel);
        return true;
    });
    driver.addStep(QStringLiteral("cancelled, nothing runs"), [&d] {
        if (popupOpen(d))
            return false;
        if (d.driver.backend()->repairRunning())
            d.driver.fail(QStringLiteral("a cancelled confirmation ran the repair"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps,
                                       "PASS: the full repair and each quick tool run through their confirmations with their results, "
                                       "and the PRO check runs, cancels and reports");
}
