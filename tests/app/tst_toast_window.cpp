// Runs the program's own start-up in this process on a fresh simulated machine, once in Polish
// and once in English, and looks at the toasts a user meets where a failure is told: the notice
// of a damaged restore-point interval record, read by the real reader as an elevated start reads
// it, shows its whole text, where the damaged file was kept at its end, in a box as tall as its
// lines; and the undo of a change whose scheduled task is gone since, which names "Windows Error
// Reporting", shows in the look of the type it was sent with (a warning), not as an error.

#include "features/core/Backend.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"
#include "playbook/PlaybookEngine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <utility>

namespace {

QString s_language;

struct Drive
{
    ProgramDriver driver;
    QString werTweak;
    // The type the service sent the undo's message with.
    QString undoType;
};

QObject *window(Drive &d)
{
    return d.driver.window();
}

// The toast on screen says the program's last notification and has settled in its place.
bool toastSays(Drive &d, const QString &message)
{
    QQuickItem *text = d.driver.item(QStringLiteral("toastText"));
    QQuickItem *box = d.driver.item(QStringLiteral("toastContainer"));
    return window(d)->property("toastVisible").toBool() && text && box && window(d)->property("toastMessage").toString() == message
        && d.driver.steady(box) && d.driver.steady(text);
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the window speaks %1").arg(s_language), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->setAppLanguage(s_language);
        return window(d)->property("lang").toString() == s_language;
    });

    driver.addStep(QStringLiteral("a damaged restore-point interval record is told whole"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            // What an earlier process left, cut short by a power cut; an elevated start reads it.
            ProgramDriver::elevateSession();
            QFile journal(restoreFrequencyJournalPath());
            if (!journal.open(QIODevice::WriteOnly) || journal.write("{\"existed\": tr") < 0) {
                d.driver.fail(QStringLiteral("cannot write %1").arg(restoreFrequencyJournalPath()));
                return true;
            }
            journal.close();
            QMetaObject::invokeMethod(window(d), "_closeToast");
            d.driver.expectWarning(QStringLiteral("restore_frequency_journal.json"));
            BackendTestAccess::recoverRestoreFrequency(*backend);
        }
        const QString kept = platform::WinPath::shown(restoreFrequencyJournalPath() + QStringLiteral(".bad"));
        const QString message = window(d)->property("toastMessage").toString();
        if (!message.contains(kept) || !toastSays(d, message))
            return d.driver.waitingFor(QStringLiteral("the toast that names %1").arg(kept));
        QQuickItem *text = d.driver.item(QStringLiteral("toastText"));
        QQuickItem *box = d.driver.item(QStringLiteral("toastContainer"));
        QObject *scroll = d.driver.part(QStringLiteral("toastScroll"));
        if (!message.endsWith(kept + QLatin1Char('.')))
            d.driver.fail(QStringLiteral("the notice does not end where the file was kept: %1").arg(message));
        if (text->property("truncated").toBool() || !scroll || scroll->property("scrolls").toBool() || !d.driver.toastShows(message))
            d.driver.fail(QStringLiteral("the toast cuts the notice short (%1 lines): %2").arg(text->property("lineCount").toInt()).arg(message));
        if (!qFuzzyCompare(box->height(), text->height() + 24) || box->mapToScene(QPointF(0, box->height())).y() > d.driver.window()->height())
            d.driver.fail(QStringLiteral("the toast is %1 px high for a text of %2 px").arg(box->height()).arg(text->height()));
        d.driver.shoot(QStringLiteral("toast-damaged-journal-%1").arg(s_language));
        return true;
    });

    driver.addStep(QStringLiteral("the Windows Error Reporting tweak is applied"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            for (const PlaybookTweak &tweak : backend->engine().tweaks()) {
                if (tweak.title == QLatin1String("Disable Windows Error Reporting"))
                    d.werTweak = tweak.id;
            }
            if (d.werTweak.isEmpty()) {
                d.driver.fail(QStringLiteral("the catalogue holds no Windows Error Reporting tweak"));
                return true;
            }
            BackendTestAccess::beginOptimization(*backend, {d.werTweak}, true, false);
        }
        return !backend->isOptimizing() && !backend->systemChangeRunning() && backend->appliedChangesCount() == 1;
    });
    driver.addStep(QStringLiteral("its undo, the scheduled task gone since, shows in the look of its type"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            QObject::connect(backend, &Backend::notificationReady, backend, [&d](const QString &message, const QString &type) {
                if (message.contains(QLatin1String("Windows Error Reporting")))
                    d.undoType = type;
            });
            // The task went with an update of Windows.
            ProgramDriver::machine().tasks().remove(QStringLiteral("\\Microsoft\\Windows\\Windows Error Reporting\\QueueReporting"));
            QMetaObject::invokeMethod(window(d), "_closeToast");
            backend->undoLastOptimization();
        }
        if (backend->undoWorking() || d.undoType.isEmpty() || !toastSays(d, backend->lastNotification()))
            return d.driver.waitingFor(QStringLiteral("the undo's toast"));
        // Not a failure of the undo: the tweak's name holds "Error", which says nothing of it.
        static const QHash<QString, std::pair<QString, QString>> looks = {
            {QStringLiteral("result"), {QStringLiteral("success"), QStringLiteral("check")}},
            {QStringLiteral("notice"), {QStringLiteral("info"), QStringLiteral("check")}},
            {QStringLiteral("warning"), {QStringLiteral("warning"), QStringLiteral("warning")}},
        };
        const QString type = window(d)->property("toastType").toString();
        QObject *icon = d.driver.part(QStringLiteral("toastIcon"));
        const QString kind = icon ? icon->property("kind").toString() : QString();
        if (!looks.contains(d.undoType) || looks.value(d.undoType) != std::pair(type, kind))
            d.driver.fail(QStringLiteral("the undo's toast, sent as %1, shows as %2 (%3): %4").arg(d.undoType, type, kind, backend->lastNotification()));
        d.driver.shoot(QStringLiteral("toast-undo-wer-%1").arg(s_language));
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    s_language = ProgramDriver::argumentValue(argc, argv, "--language=");
    if (!s_language.isEmpty())
        return ProgramDriver::drive<Drive>(argv[0], addSteps, "PASS: the toasts show each failure whole and in its own look");
    QCoreApplication app(argc, argv);
    for (const char *language : {"pl", "en"}) {
        if (!ProgramDriver::runAgain({QStringLiteral("--language=") + QLatin1String(language)}, 10 * kPatienceMs)) {
            std::fprintf(stderr, "FAIL: the drive in %s did not pass\n", language);
            return 1;
        }
    }
    std::printf("PASS: the toasts in Polish and English\n");
    return 0;
}
