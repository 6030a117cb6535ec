// A hand edit of settings.ini that a power cut stops: the program runs once on a fresh simulated
// machine, where the user chooses Polish and turns off usage analytics, automatic updates and the
// start with Windows, and quits. Then settings.ini is edited as the README tells the user to, a line
// "vendorBaseUrl=…" put under [General], and the editor's save is cut short after the theme's
// line, before the opt-outs' lines. The second start keeps every opt-out off (the last good copy
// holds them), writes no Run value, uses the line the edit put in, tells the cut once (a toast,
// and its record of state-file problems), keeps the cut file aside whole and signs the file again
// without the line the cut broke.

#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/VendorTestServer.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

QString s_machineRoot;
const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

struct Drive
{
    ProgramDriver driver;
    std::unique_ptr<VendorTestServer> server;
    QByteArray line;
    QByteArray cut;
};

QString profilePath(const QString &name)
{
    return s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/") + name;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool runValueWritten()
{
    platform::RegValue value;
    return platform::registry().queryValue(platform::RegHive::CurrentUser, kRun, QStringLiteral("Pacefire"), &value)
        == platform::win32::Success;
}

void firstStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the user chooses Polish and opts out"), [&d] {
        Backend *backend = d.driver.backend();
        backend->setAppLanguage(QStringLiteral("pl"));
        for (const char *key : {"usageAnalytics", "autoUpdate", "autostart"})
            backend->setSetting(QLatin1String(key), false);
        return true;
    });
    d.driver.addStep(QStringLiteral("the opt-outs are on disk, with no Run value"), [&d] {
        const QByteArray text = bytesOf(profilePath(QStringLiteral("settings.ini")));
        for (const QByteArray line : {"usageAnalytics=false\n", "autoUpdate=false\n", "autostart=false\n"}) {
            if (!text.contains(line))
                return d.driver.waitingFor(QStringLiteral("%1 in settings.ini").arg(QString::fromUtf8(line.trimmed())));
        }
        if (runValueWritten())
            return d.driver.waitingFor(QStringLiteral("the Run value to go"));
        return true;
    });
}

void secondStart(Drive &d)
{
    // The service the edited line names answers as the vendor's would.
    d.server = std::make_unique<VendorTestServer>();
    QString error;
    if (!d.server->start(&error)) {
        d.driver.fail(error);
        return;
    }
    d.line = "vendorBaseUrl=" + d.server->baseUrl().toString().toUtf8();
    // What the program logs of the cut is what this start is about.
    d.driver.expectWarning(QStringLiteral("settings.ini"));
    // The edit, as the README has it, and the end of the file as the cut leaves it: right after
    // the theme's value, with the opt-outs' lines (sorted after it) gone.
    QByteArray text = bytesOf(profilePath(QStringLiteral("settings.ini")));
    const qsizetype theme = text.indexOf("\nappTheme=");
    if (!text.contains("[General]\n") || theme < 0 || text.indexOf("\nusageAnalytics=") < theme || text.indexOf("\nautoUpdate=") < theme
        || text.indexOf("\nautostart=") < theme) {
        d.driver.fail(QStringLiteral("the first start left another file: %1").arg(QString::fromUtf8(text)));
        return;
    }
    text.replace("[General]\n", "[General]\n" + d.line + '\n');
    d.cut = text.left(text.indexOf('\n', text.indexOf("\nappTheme=") + 1));
    QFile file(profilePath(QStringLiteral("settings.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(d.cut) != d.cut.size())
        return d.driver.fail(QStringLiteral("cannot edit settings.ini"));
    file.close();

    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("every opt-out stays off and no Run value is written"), [&d] {
        Backend *backend = d.driver.backend();
        for (const char *key : {"usageAnalytics", "autoUpdate", "autostart"}) {
            const QString value = backend->settings().value(QLatin1String(key)).toString();
            if (value != QLatin1String("false"))
                d.driver.fail(QStringLiteral("%1 is %2 after the cut").arg(QLatin1String(key), value));
        }
        // What the start does with the start-with-Windows switch, now rather than after its delay.
        BackendTestAccess::syncAutostartAtStart(*backend);
        if (runValueWritten())
            d.driver.fail(QStringLiteral("the Run value was written"));
        if ("vendorBaseUrl=" + backend->settings().value(QStringLiteral("vendorBaseUrl")).toByteArray() != d.line)
            d.driver.fail(QStringLiteral("the line the edit put in before the cut is not used"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the cut shows as a toast"), [&d] {
        QQuickWindow *window = d.driver.window();
        const QQuickItem *toast = d.driver.item(QStringLiteral("toastContainer"));
        const QQuickItem *bar = d.driver.item(QStringLiteral("customTitleBar"));
        const QString message = window->property("toastMessage").toString();
        if (!toast || !bar || !window->property("toastVisible").toBool() || !message.contains(QLatin1String("settings.ini"))
            || !qFuzzyCompare(toast->y(), bar->mapToScene(QPointF(0, bar->height())).y() + 16))
            return d.driver.waitingFor(QStringLiteral("the cut's toast in place: %1").arg(message));
        d.driver.shoot(QStringLiteral("settings-cut-toast"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the cut is told once, and kept aside"), [&d] {
        const QByteArray record = bytesOf(profilePath(QStringLiteral("audit.log")));
        if (!record.contains("The file settings.ini was cut short"))
            return d.driver.waitingFor(QStringLiteral("the cut in the record of state-file problems: %1").arg(QString::fromUtf8(record)));
        if (record.count("The file settings.ini was cut short") != 1)
            d.driver.fail(QStringLiteral("the cut was told more than once: %1").arg(QString::fromUtf8(record)));
        if (bytesOf(profilePath(QStringLiteral("settings.ini.bad"))) != d.cut)
            d.driver.fail(QStringLiteral("the cut file was not kept aside whole"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the file is signed again, the opt-outs and the edit in it"), [&d] {
        const QByteArray now = bytesOf(profilePath(QStringLiteral("settings.ini")));
        for (const QByteArray &line : {QByteArray("usageAnalytics=false\n"), QByteArray("autoUpdate=false\n"), QByteArray("autostart=false\n"),
                                      d.line + '\n'}) {
            if (!now.contains(line))
                return d.driver.waitingFor(QStringLiteral("%1 in settings.ini: %2").arg(QString::fromUtf8(line.trimmed()), QString::fromUtf8(now)));
        }
        if (!now.endsWith("; Pacefire settings end: a file without this line counts as cut short\n"))
            return d.driver.waitingFor(QStringLiteral("the end line: %1").arg(QString::fromUtf8(now)));
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    return ProgramDriver::driveTwoStarts<Drive>(argc, argv, firstStart, "PASS: the first start left the opt-outs", secondStart,
                                                "PASS: the second start kept them after the cut", 280000,
                                                "PASS: a hand edit of settings.ini cut short turns no opt-out on");
}
