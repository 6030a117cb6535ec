// A setting edited by hand, as the README tells the user to: the program runs once on a fresh
// simulated machine and quits; then settings.ini is edited in a text editor's way, a line
// "vendorBaseUrl=<the test's HTTPS service>" put under [General], and the program starts again.
// The second start uses the address (its first analytics batch reaches the test's service on
// 127.0.0.1, its certificate authority trusted through the CA list), says nothing of a damaged
// file, keeps nothing aside, and signs the edited file again with the line in it.

#include "features/core/Backend.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/VendorTestServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

QString s_machineRoot;

struct Drive
{
    ProgramDriver driver;
    std::unique_ptr<VendorTestServer> server;
    QString line;
};

QString settingsPath()
{
    return s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini");
}

QByteArray settingsText()
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Signed whole by the program: the digest of its first line is that of the settings below it, up
// to its last line.
bool signedWhole(const QByteArray &text)
{
    const QByteArray start = "; Pacefire settings sha256=";
    const qsizetype first = text.indexOf('\n');
    const qsizetype last = text.lastIndexOf('\n', text.size() - 2);
    if (!text.startsWith(start) || first < 0 || last < first || !text.mid(last + 1).startsWith("; Pacefire settings end"))
        return false;
    return text.mid(start.size(), first - start.size())
        == QCryptographicHash::hash(text.mid(first + 1, last - first), QCryptographicHash::Sha256).toHex();
}

void firstStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the settings are on disk"), [&d] {
        if (!settingsText().contains("[General]"))
            return d.driver.waitingFor(QStringLiteral("settings.ini"));
        return true;
    });
}

void secondStart(Drive &d)
{
    d.server = std::make_unique<VendorTestServer>();
    QString error;
    if (!d.server->start(&error)) {
        d.driver.fail(error);
        return;
    }
    d.server->route("/api/v1/analytics/events", [](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, "{}", {{"Content-Type", "application/json"}}};
    });
    // The edit, as a text editor makes it: one line put in, nothing else touched.
    d.line = QStringLiteral("vendorBaseUrl=") + d.server->baseUrl().toString();
    QByteArray text = settingsText();
    if (!text.contains("[General]\n")) {
        d.driver.fail(QStringLiteral("the first start left no [General] section: %1").arg(QString::fromUtf8(text)));
        return;
    }
    text.replace("[General]\n", "[General]\n" + d.line.toUtf8() + '\n');
    QFile file(settingsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        d.driver.fail(QStringLiteral("cannot edit settings.ini"));
        return;
    }
    file.close();

    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the program sends to the address set by hand"), [&d] {
        if (d.server->requestsTo("/api/v1/analytics/events").isEmpty())
            return d.driver.waitingFor(QStringLiteral("the first analytics batch at %1").arg(d.server->baseUrl().toString()));
        return true;
    });
    d.driver.addStep(QStringLiteral("the edit is kept and signed again, with nothing told of damage"), [&d] {
        const QByteArray now = settingsText();
        if (!now.contains(d.line.toUtf8() + '\n') || !signedWhole(now))
            return d.driver.waitingFor(QStringLiteral("the file signed again with the edited line: %1").arg(QString::fromUtf8(now)));
        if (QFileInfo::exists(settingsPath() + QStringLiteral(".bad")))
            d.driver.fail(QStringLiteral("the edited file was kept aside as damaged"));
        if (d.driver.backend()->lastNotification().contains(QLatin1String("settings.ini")))
            d.driver.fail(QStringLiteral("the edit was told as damage: ") + d.driver.backend()->lastNotification());
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    return ProgramDriver::driveTwoStarts<Drive>(argc, argv, firstStart, "PASS: the first start left its settings", secondStart,
                                                "PASS: the second start used the address set by hand", 280000,
                                                "PASS: a setting edited by hand in settings.ini is used at the next start");
}
