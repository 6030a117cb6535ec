// Restore points from the user's side: runs the program's own start-up in this process on a
// fresh simulated machine whose System Protection is off and which holds one Windows restore
// point, and drives the real window. The recovery page, opened, reads the protection once (the
// red pill) and, without administrator rights, lists no Windows point. A settings snapshot is
// made from the hero card; a Windows point asked for without administrator rights brings the
// restart offer and makes nothing; elevated, with System Protection on, the new point appears
// beside the earlier one and the banner counts down. The chips filter the
// cards and say how many they leave. A changed setting comes back when the snapshot is restored
// after its confirmation, with no "created" banner; a Windows point's confirmation warns of the
// restart and hands the point to System Restore. Deleting the snapshot, confirmed, removes its
// card and its file; Windows points offer no delete. Any QML warning fails the test. With
// PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state there.

#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "playbook/SoftRestore.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>

namespace {

// A setting of the built-in catalogue that a settings snapshot records.
const QString kMouseKey = QStringLiteral("Control Panel\\Mouse");
const QString kMouseValue = QStringLiteral("MouseSpeed");

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("recRoot"), QStringLiteral("recScroll")};
    int seededSequence = 0;
    int createdSequence = 0;
    QString snapshotKey;
    QString mouseBefore;
    std::unique_ptr<QSignalSpy> refreshes;
};

QList<QQuickItem *> cards(Drive &d)
{
    return d.page.shownAll(QStringLiteral("pointCard"));
}

QQuickItem *cardOf(Drive &d, const QString &key)
{
    return d.page.shownWith(QStringLiteral("pointCard"), "pointKey", key);
}

// A filter chip: the chips' repeater makes them, so they are found through the item tree.
QQuickItem *chip(Drive &d, const char *key)
{
    return ProgramDriver::findItem(d.page.root(), QStringLiteral("recChip_") + QLatin1String(key));
}

// Clicks a part of a card once the card stands still in view.
bool clickInCard(Drive &d, QQuickItem *card, const QString &name)
{
    QQuickItem *target = card ? ProgramDriver::findItem(card, name) : nullptr;
    if (!target || !target->isVisible())
        return false;
    d.page.scrollTo(card);
    if (!d.driver.steady(target))
        return false;
    d.driver.click(target);
    return true;
}

QString mouseSpeed()
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, kMouseKey, kMouseValue, &value) != 0)
        return {};
    return value.toString();
}

bool bannerShown(Drive &d)
{
    QObject *banner = d.driver.part(QStringLiteral("successBanner"));
    return banner && banner->property("showSuccess").toBool();
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the machine: System Protection off, one Windows point"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        backend->setAppLanguage(QStringLiteral("en"));
        // Turning System Protection off takes administrator rights; the program itself runs without.
        auto &points = ProgramDriver::machine().restorePoints();
        ProgramDriver::machine().simSystem().setElevationOverride(1);
        if (points.disableProtection(QLatin1Char('C')) != 0)
            d.driver.fail(QStringLiteral("System Protection could not be turned off"));
        ProgramDriver::machine().simSystem().setElevationOverride(0);
        d.seededSequence = points.addPoint(QStringLiteral("Before the graphics driver"), QDateTime::currentDateTimeUtc().addDays(-2));
        d.mouseBefore = mouseSpeed();
        if (d.mouseBefore.isEmpty())
            d.driver.fail(QStringLiteral("the machine has no mouse speed to change"));
        d.refreshes = std::make_unique<QSignalSpy>(backend, &Backend::restorePointsChanged);
        return true;
    });
    driver.addStep(QStringLiteral("the page reads the protection once: off; without rights no Windows point is listed"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 5);
        QQuickItem *root = d.page.root();
        if (!root || !root->isVisible() || !root->property("_initialScanDone").toBool() || d.refreshes->isEmpty())
            return false;
        if (ProgramDriver::textOf(d.driver.part(QStringLiteral("protPillText"))) != QLatin1String("System protection disabled"))
            return false;
        if (!ProgramDriver::shown(d.driver.part(QStringLiteral("recAdminWarning"))))
            d.driver.fail(QStringLiteral("a user without administrator rights is not told about Windows points"));
        if (!cards(d).isEmpty() || !ProgramDriver::shown(d.driver.part(QStringLiteral("recEmptyState"))))
            d.driver.fail(QStringLiteral("Windows points are listed without administrator rights"));
        d.driver.shoot(QStringLiteral("recovery-01-protection-off"));
        return true;
    });
    driver.addStep(QStringLiteral("the page loaded once"), [&d] {
        // The shell's own start-up listing may have run too; the page asks once more, once.
        if (d.refreshes->count() > 2)
            d.driver.fail(QStringLiteral("the list was read %1 times").arg(d.refreshes->count()));
        return true;
    });
    driver.addStep(QStringLiteral("SOFT RESTORE makes a settings snapshot, the banner says so"), [&d] {
        if (d.driver.firstPoll()) {
            d.page.scrollTo(nullptr);
            d.driver.click(d.driver.item(QStringLiteral("createBtnMa")));
        }
        Backend *backend = d.driver.backend();
        QQuickItem *close = d.driver.item(QStringLiteral("closeSuccessMa"));
        if (backend->restoreWorking() || !bannerShown(d) || !d.driver.steady(close))
            return false;
        for (QQuickItem *card : cards(d)) {
            if (card->property("isSoft").toBool())
                d.snapshotKey = card->property("pointKey").toString();
        }
        if (d.snapshotKey.isEmpty())
            return false;
        if (!QFile::exists(d.snapshotKey.mid(5)))
            d.driver.fail(QStringLiteral("the snapshot's file is missing"));
        d.driver.shoot(QStringLiteral("recovery-02-snapshot-made"));
        d.driver.click(close);
        return true;
    });
    driver.addStep(QStringLiteral("the banner closes"), [&d] { return !bannerShown(d); });
    driver.addStep(QStringLiteral("HARD RESTORE without administrator rights offers the restart and makes nothing"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(d.driver.item(QStringLiteral("hardCreateMa")));
        if (!ProgramDriver::shown(d.driver.part(QStringLiteral("adminElevateDialog"))))
            return false;
        if (ProgramDriver::machine().restorePoints().points().size() != 1 || bannerShown(d))
            d.driver.fail(QStringLiteral("a Windows point was made without administrator rights"));
        d.driver.shoot(QStringLiteral("recovery-03-restart-offer"));
        d.driver.part(QStringLiteral("adminElevateDialog"))->setProperty("visible", false);
        return true;
    });
    driver.addStep(QStringLiteral("elevated, with protection on, the Windows point appears and the banner counts down"), [&d] {
        if (d.driver.firstPoll()) {
            // The session is elevated, so the Windows programs the service starts are too.
            ProgramDriver::machine().updateMachineFile([](QJsonObject &m) {
                QJsonObject session = m.value(QStringLiteral("session")).toObject();
                session.insert(QStringLiteral("elevated"), true);
                m.insert(QStringLiteral("session"), session);
                return true;
            });
            ProgramDriver::machine().simSystem().setElevationOverride(-1);
            if (ProgramDriver::machine().restorePoints().enableProtection(QLatin1Char('C')) != 0)
                d.driver.fail(QStringLiteral("System Protection could not be turned on"));
            d.driver.click(d.driver.item(QStringLiteral("hardCreateMa")));
        }
        const auto points = ProgramDriver::machine().restorePoints().points();
        if (points.size() != 2 || d.driver.backend()->restoreWorking() || !bannerShown(d))
            return false;
        d.createdSequence = points.last().sequence;
        QQuickItem *card = cardOf(d, QStringLiteral("hard:%1").arg(d.createdSequence));
        QObject *bar = d.driver.part(QStringLiteral("countdownBar"));
        if (!card || !bar || bar->property("width").toReal() >= 40)
            return false;
        if (!cardOf(d, QStringLiteral("hard:%1").arg(d.seededSequence)))
            return false;
        if (ProgramDriver::findItem(card, QStringLiteral("pointDelete"))->isVisible())
            d.driver.fail(QStringLiteral("a Windows point offers a delete"));
        if (ProgramDriver::textOf(ProgramDriver::findItem(card, QStringLiteral("pointName"))) != QLatin1String("Pacefire Hard Restore"))
            d.driver.fail(QStringLiteral("the new point is named %1")
                              .arg(ProgramDriver::textOf(ProgramDriver::findItem(card, QStringLiteral("pointName")))));
        d.driver.shoot(QStringLiteral("recovery-04-windows-point-made"));
        return true;
    });
    driver.addStep(QStringLiteral("protection reads on once the point is made"), [&d] {
        return ProgramDriver::textOf(d.driver.part(QStringLiteral("protPillText"))) == QLatin1String("System protection enabled")
               && ProgramDriver::textOf(d.driver.part(QStringLiteral("recTotalBadge"))) == QLatin1String("3");
    });
    driver.addStep(QStringLiteral("the Windows chip shows the two Windows points"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(chip(d, "hard"));
        if (cards(d).size() != 2 || ProgramDriver::textOf(d.driver.part(QStringLiteral("recShownCount"))) != QLatin1String("2 shown"))
            return false;
        for (QQuickItem *card : cards(d)) {
            if (!card->property("isHard").toBool())
                d.driver.fail(QStringLiteral("a snapshot shows under the Windows chip"));
        }
        d.driver.shoot(QStringLiteral("recovery-05-windows-chip"));
        return true;
    });
    driver.addStep(QStringLiteral("the settings chip shows the snapshot"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(chip(d, "soft"));
        return cards(d).size() == 1 && cardOf(d, d.snapshotKey)
               && ProgramDriver::textOf(d.driver.part(QStringLiteral("recShownCount"))) == QLatin1String("1 shown");
    });
    driver.addStep(QStringLiteral("restoring the snapshot asks first"), [&d] {
        if (d.driver.firstPoll()) {
            platform::registry().setValue(platform::RegHive::CurrentUser, kMouseKey, kMouseValue, platform::RegValue::fromString(QStringLiteral("17")));
            d.driver.click(chip(d, "all"));
        }
        // The banner of the Windows point goes first, so that a banner after the restore could
        // only be the restore's.
        QQuickItem *card = cardOf(d, d.snapshotKey);
        QQuickItem *dialog = card ? ProgramDriver::findItem(card, QStringLiteral("confirmRestoreDialog")) : nullptr;
        if (ProgramDriver::shown(dialog))
            return dialog->opacity() == 1.0;
        if (!bannerShown(d) && card)
            clickInCard(d, card, QStringLiteral("pointRestore"));
        return false;
    });
    driver.addStep(QStringLiteral("the confirmation shows the snapshot's date; Restore puts the setting back"), [&d] {
        QQuickItem *card = cardOf(d, d.snapshotKey);
        QQuickItem *dialog = card ? ProgramDriver::findItem(card, QStringLiteral("confirmRestoreDialog")) : nullptr;
        if (d.driver.firstPoll()) {
            if (!ProgramDriver::shown(dialog))
                d.driver.fail(QStringLiteral("no confirmation before the restore"));
            const QString detail = ProgramDriver::textOf(ProgramDriver::findItem(dialog, QStringLiteral("confirmDetail")));
            if (detail != card->property("point").toMap().value(QStringLiteral("date")).toString() || detail.isEmpty())
                d.driver.fail(QStringLiteral("the confirmation reads %1").arg(detail));
            d.driver.shoot(QStringLiteral("recovery-06-restore-confirmation"));
            d.driver.click(ProgramDriver::findItem(dialog, QStringLiteral("confirmYes")));
        }
        Backend *backend = d.driver.backend();
        if (backend->restoreWorking() || mouseSpeed() != d.mouseBefore)
            return false;
        if (bannerShown(d))
            d.driver.fail(QStringLiteral("a restore reads as \"Point created successfully\""));
        return true;
    });
    driver.addStep(QStringLiteral("a Windows point's confirmation warns of the restart and starts System Restore"), [&d] {
        QQuickItem *card = cardOf(d, QStringLiteral("hard:%1").arg(d.seededSequence));
        if (!card)
            return false;
        QQuickItem *dialog = ProgramDriver::findItem(card, QStringLiteral("confirmRestoreDialog"));
        if (!ProgramDriver::shown(dialog)) {
            clickInCard(d, card, QStringLiteral("pointRestore"));
            return false;
        }
        // The confirmation fades in; the shot waits for it.
        if (dialog->opacity() < 1.0)
            return false;
        if (ProgramDriver::textOf(ProgramDriver::findItem(dialog, QStringLiteral("confirmDetail")))
            != QLatin1String("Your PC will restart immediately. Save your work first."))
            d.driver.fail(QStringLiteral("no restart warning before a Windows restore"));
        d.driver.shoot(QStringLiteral("recovery-07-windows-restore-warning"));
        d.driver.click(ProgramDriver::findItem(dialog, QStringLiteral("confirmYes")));
        return true;
    });
    driver.addStep(QStringLiteral("System Restore has the point for the next restart"), [&d] {
        const auto pending = ProgramDriver::machine().restorePoints().pendingRestore();
        return !d.driver.backend()->restoreWorking() && pending && *pending == d.seededSequence && !bannerShown(d);
    });
    driver.addStep(QStringLiteral("deleting the snapshot asks first, then its card and file are gone"), [&d] {
        QQuickItem *card = cardOf(d, d.snapshotKey);
        if (!card) {
            const bool gone = !QFile::exists(d.snapshotKey.mid(5));
            if (gone)
                d.driver.shoot(QStringLiteral("recovery-09-snapshot-deleted"));
            return gone && ProgramDriver::textOf(d.driver.part(QStringLiteral("recTotalBadge"))) == QLatin1String("2");
        }
        QQuickItem *dialog = ProgramDriver::findItem(card, QStringLiteral("confirmDeleteDialog"));
        if (!ProgramDriver::shown(dialog)) {
            clickInCard(d, card, QStringLiteral("pointDelete"));
            return false;
        }
        if (dialog->opacity() < 1.0)
            return false;
        if (!QFile::exists(d.snapshotKey.mid(5)))
            d.driver.fail(QStringLiteral("the file went before the confirmation"));
        d.driver.shoot(QStringLiteral("recovery-08-delete-confirmation"));
        d.driver.click(ProgramDriver::findItem(dialog, QStringLiteral("confirmYes")));
        return false;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps,
                                       "PASS: restore points listed with System Protection, made of both kinds, filtered, "
                                       "restored and deleted after their confirmations; no unexplained QML warning");
}
