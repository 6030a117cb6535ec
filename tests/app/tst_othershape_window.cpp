// Files of another shape from the user's side, across two starts on one simulated machine. The
// first start makes two settings restore points, moves the taskbar to the left (which backs up
// TaskbarAl), and Windows gets three restore points of its own. Between the starts a settings
// point, the taskbar's backup and the machine's restorepoints.json each become a JSON object of
// other members, as another program or an edit leaves them. The second start tells each of them
// once and keeps it aside (restorepoints.json as a copy, the machine's file staying where its
// other programs meet it), lists only the sound point, offers no undo of the taskbar, whose
// setting stays as it is, and never says that settings were restored. The sound point's file
// deleted after the page listed it, its restore says that the file is missing and nothing was
// restored.

#include "features/core/Backend.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace {

QString s_machineRoot;

const QString kAdvanced = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
const QByteArray kOtherShape = R"({"unexpected": true})";
// What the second start says of each file of another shape, in English.
const QStringList kTold{QStringLiteral("(settings restore point) could not be read"),
                        QStringLiteral("(Windows setting backup) could not be read"),
                        QStringLiteral("Windows cannot read the file restorepoints.json (Windows restore points)")};

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("recRoot"), QStringLiteral("recScroll")};
    QSet<QString> told;
    QString soundKey;
};

QString appData()
{
    return s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire");
}

// The settings points' files, by the point's name in them.
QString pointFile(const QString &name)
{
    const QDir folder(appData() + QStringLiteral("/Restores"));
    const QStringList files = folder.entryList({QStringLiteral("*-") + name + QStringLiteral(".json")}, QDir::Files);
    return files.size() == 1 ? folder.filePath(files.first()) : QString();
}

QString backupFile()
{
    return appData() + QStringLiteral("/WindowsTools/taskbarLeft.json");
}

QString restorePointsFile()
{
    return s_machineRoot + QStringLiteral("/restorepoints.json");
}

WindowsTools *tools(Drive &d)
{
    return d.driver.contextObject<WindowsTools>("windowsTools");
}

std::optional<quint32> taskbarAlignment()
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, kAdvanced, QStringLiteral("TaskbarAl"), &value) != 0)
        return std::nullopt;
    return value.toDword();
}

// The texts of the toasts the window shows now.
QStringList toastTexts(Drive &d)
{
    QStringList texts;
    QQuickItem *container = d.driver.item(QStringLiteral("toastContainer"));
    if (!ProgramDriver::shown(container))
        return texts;
    for (QQuickItem *toast : ProgramDriver::findItems(container, QStringLiteral("toastText"))) {
        if (toast->isVisible())
            texts.append(toast->property("text").toString().remove(QChar(0x200b)));
    }
    return texts;
}

// Notes what the toasts say, and fails the drive on a restore said to be done.
void watchToasts(Drive &d)
{
    for (const QString &text : toastTexts(d)) {
        if (text == QLatin1String("Saved settings restored"))
            d.driver.fail(QStringLiteral("a restore was said to be done"));
        for (const QString &told : kTold) {
            if (text.contains(told))
                d.told.insert(told);
        }
    }
}

// How many times the audit log records the telling of a file.
int recordsNaming(const QString &fileName)
{
    QFile log(appData() + QStringLiteral("/audit.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int records = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (line.contains("| state-file |") && line.contains(fileName.toUtf8()))
            ++records;
    }
    return records;
}

QList<QQuickItem *> cards(Drive &d)
{
    return d.page.shownAll(QStringLiteral("pointCard"));
}

QQuickItem *cardOf(Drive &d, const QString &key)
{
    return d.page.shownWith(QStringLiteral("pointCard"), "pointKey", key);
}

void firstStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("two settings points, the taskbar on the left and three Windows points"), [&d] {
        Backend *backend = d.driver.backend();
        WindowsTools *windowsTools = tools(d);
        if (!backend || !backend->playbookLoaded() || !windowsTools)
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            auto &points = ProgramDriver::machine().restorePoints();
            for (int day = 3; day >= 1; --day)
                points.addPoint(QStringLiteral("Windows point %1").arg(day), QDateTime::currentDateTimeUtc().addDays(-day));
            windowsTools->run(QStringLiteral("taskbarLeft"), true);
        }
        if (backend->restoreWorking() || windowsTools->busy())
            return d.driver.waitingFor(QStringLiteral("the work asked for"));
        for (const QString &name : {QStringLiteral("Sound point"), QStringLiteral("Another shape")}) {
            if (pointFile(name).isEmpty()) {
                backend->createSoftRestorePoint(name, QString());
                return d.driver.waitingFor(name);
            }
        }
        if (!QFileInfo::exists(backupFile()) || taskbarAlignment() != 0u)
            d.driver.fail(QStringLiteral("the taskbar was not moved with a backup: %1").arg(windowsTools->statusCode()));
        if (ProgramDriver::machine().restorePoints().points().size() != 3)
            d.driver.fail(QStringLiteral("Windows did not keep its three points"));
        return true;
    });
}

void secondStart(Drive &d)
{
    // As another program or an edit leaves them: valid JSON objects, of other members.
    for (const QString &path : {pointFile(QStringLiteral("Another shape")), backupFile(), restorePointsFile()}) {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(kOtherShape) != kOtherShape.size()) {
            d.driver.fail(QStringLiteral("cannot write over %1").arg(path));
            return;
        }
        d.driver.expectWarning(QFileInfo(path).fileName());
    }
    const QString otherPoint = pointFile(QStringLiteral("Another shape"));

    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("each file of another shape is told"), [&d] {
        watchToasts(d);
        if (d.told.size() < kTold.size())
            return d.driver.waitingFor(QStringLiteral("told so far: %1").arg(QStringList(d.told.values()).join(QStringLiteral("; "))));
        return true;
    });
    d.driver.addStep(QStringLiteral("once, each kept aside"), [&d, otherPoint] {
        watchToasts(d);
        for (const QString &path : {otherPoint, backupFile(), restorePointsFile()}) {
            if (recordsNaming(QFileInfo(path).fileName()) != 1)
                return d.driver.waitingFor(QStringLiteral("one record of %1, not %2").arg(path).arg(recordsNaming(QFileInfo(path).fileName())));
            QFile kept(path + QStringLiteral(".bad"));
            if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != kOtherShape)
                d.driver.fail(QStringLiteral("%1 was not kept aside").arg(path));
        }
        if (QFileInfo::exists(otherPoint) || QFileInfo::exists(backupFile()) || !QFileInfo::exists(restorePointsFile()))
            d.driver.fail(QStringLiteral("a file of another shape stayed in use, or the machine's own file went"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the taskbar's undo is not offered, and its setting stays"), [&d] {
        watchToasts(d);
        WindowsTools *windowsTools = tools(d);
        if (windowsTools->inventory().value(QStringLiteral("backups")).toList().contains(QStringLiteral("taskbarLeft")))
            return d.driver.waitingFor(QStringLiteral("the backups without taskbarLeft"));
        if (taskbarAlignment() != 0u)
            d.driver.fail(QStringLiteral("the taskbar's setting changed"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the restore points list the sound point alone"), [&d] {
        watchToasts(d);
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 5);
        QQuickItem *root = d.page.root();
        if (!root || !root->isVisible() || !root->property("_initialScanDone").toBool())
            return d.driver.waitingFor(QStringLiteral("the recovery page"));
        const QList<QQuickItem *> shown = cards(d);
        if (shown.size() != 1)
            return d.driver.waitingFor(QStringLiteral("one card, not %1").arg(shown.size()));
        const QVariantMap point = shown.first()->property("point").toMap();
        if (point.value(QStringLiteral("name")).toString() != QLatin1String("Sound point"))
            d.driver.fail(QStringLiteral("the page lists %1").arg(point.value(QStringLiteral("name")).toString()));
        d.soundKey = shown.first()->property("pointKey").toString();
        d.driver.shoot(QStringLiteral("othershape-01-sound-point-alone"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the sound point's restore asks first"), [&d] {
        watchToasts(d);
        QQuickItem *card = cardOf(d, d.soundKey);
        if (!card)
            return d.driver.waitingFor(QStringLiteral("the sound point's card"));
        QQuickItem *dialog = ProgramDriver::findItem(card, QStringLiteral("confirmRestoreDialog"));
        if (ProgramDriver::shown(dialog))
            return dialog->opacity() == 1.0 || d.driver.waitingFor(QStringLiteral("the confirmation faded in"));
        QQuickItem *restore = ProgramDriver::findItem(card, QStringLiteral("pointRestore"));
        d.page.scrollTo(card);
        if (d.driver.steady(restore))
            d.driver.click(restore);
        return d.driver.waitingFor(QStringLiteral("the restore's confirmation"));
    });
    d.driver.addStep(QStringLiteral("its file deleted meanwhile, the restore says that it is missing and nothing was restored"), [&d] {
        watchToasts(d);
        if (d.driver.firstPoll()) {
            if (!QFile::remove(pointFile(QStringLiteral("Sound point"))))
                d.driver.fail(QStringLiteral("cannot delete the sound point's file"));
            QQuickItem *dialog = ProgramDriver::findItem(cardOf(d, d.soundKey), QStringLiteral("confirmRestoreDialog"));
            d.driver.click(ProgramDriver::findItem(dialog, QStringLiteral("confirmYes")));
        }
        if (!d.driver.toastShows(QStringLiteral("The settings restore file is missing, so nothing was restored.")))
            return d.driver.waitingFor(QStringLiteral("the toast"));
        d.driver.shoot(QStringLiteral("othershape-02-file-missing"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the point leaves the list"), [&d] {
        watchToasts(d);
        return cards(d).isEmpty() || d.driver.waitingFor(QStringLiteral("no card"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    return ProgramDriver::driveTwoStarts<Drive>(argc, argv, firstStart, "PASS: the first start made the points and the backup", secondStart,
                                                "PASS: the second start told the files of another shape and restored nothing",
                                                280000, "PASS: JSON state files of another shape are told, kept aside and never restored from");
}
