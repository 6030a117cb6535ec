#include "tests/support/Patience.h"
#include "tests/support/ProcessGroup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>

// The very first start sets up the simulated machine, file by file. A start killed with SIGKILL
// at any moment of that leaves a machine the next start makes whole: the same state files,
// registry values, services, scheduled tasks, power plans and folders as a machine set up in one
// go, never a half-made machine used as it stands.
class TestMachineSetupCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedDuringTheFirstStart();
};

namespace {

const QString kHelper = QStringLiteral("machine_setup_helper");

// Every member of a JSON value by its path, without the data (which holds what differs from one
// machine to the next: a volume's id, the boot time).
void shapeOf(const QJsonValue &value, const QString &path, QStringList *members)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            members->append(path + QLatin1Char('/') + it.key());
            shapeOf(it.value(), path + QLatin1Char('/') + it.key(), members);
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            shapeOf(array.at(i), path + QStringLiteral("[%1]").arg(i), members);
    }
}

// What the machine in root holds, but its data: its state files with their members, and what its
// drive holds. Scratch files a killed write left (a state file's temporary copy, a link not yet
// renamed into place) hold nothing of the machine and are left out.
QStringList machineShape(const QString &root)
{
    QStringList lines;
    for (const QFileInfo &info : QDir(root).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            lines.append(info.fileName() + QStringLiteral(" unreadable"));
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        lines.append(info.fileName());
        shapeOf(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), info.fileName(), &lines);
    }
    QDirIterator it(root + QStringLiteral("/C"), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList drive;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".new")))
            drive.append(path.mid(root.size()));
    }
    drive.sort();
    return lines + drive;
}

// Whether the machine's setup ran to its end: only its last write gives the description its
// schema version.
bool setUpWhole(const QString &root)
{
    QFile file(root + QStringLiteral("/machine.json"));
    return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).object().contains(QStringLiteral("schemaVersion"));
}

bool waitFor(const std::function<bool()> &state)
{
    const QDeadlineTimer deadline(4 * kPatienceMs);
    while (!state() && !deadline.hasExpired())
        QThread::usleep(100);
    return state();
}

bool startToTheEnd(const QString &root)
{
    const ProcessGroup::Run run = ProcessGroup::runToEnd(kHelper, {QStringLiteral("--machine-root=") + root},
                                                         QProcessEnvironment::systemEnvironment());
    return run.output.contains("done") && run.groupGone;
}

} // namespace

void TestMachineSetupCrash::killedDuringTheFirstStart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString reference = folder.filePath(QStringLiteral("reference"));
    QVERIFY(startToTheEnd(reference));
    const QStringList whole = machineShape(reference);
    QVERIFY(whole.contains(QStringLiteral("services.json")) && whole.contains(QStringLiteral("tasks.json"))
            && whole.contains(QStringLiteral("power.json")));

    // Killed as each of its state files, and its drive, first appears: moments all through the
    // setup, each taken from what the setup has done, not from a time.
    QStringList moments = QDir(reference).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    moments.prepend(QStringLiteral("C"));
    int halfMade = 0;
    for (const QString &moment : std::as_const(moments)) {
        const QString root = folder.filePath(QStringLiteral("killed at ") + moment);
        QProcess helper;
        QVERIFY(ProcessGroup::start(helper, kHelper, {QStringLiteral("--machine-root=") + root}, QProcessEnvironment::systemEnvironment()));
        const pid_t group = pid_t(helper.processId());
        QVERIFY2(waitFor([&] { return QFileInfo::exists(root + QLatin1Char('/') + moment) || helper.state() == QProcess::NotRunning; }),
                 qPrintable(moment));
        ::kill(-group, SIGKILL);
        QVERIFY(helper.waitForFinished(kPatienceMs));
        QVERIFY(waitFor([group] { return !ProcessGroup::isAlive(group); }));
        if (!setUpWhole(root))
            ++halfMade;

        // The next start, and the one after it, find the machine whole.
        QVERIFY2(startToTheEnd(root), qPrintable(moment));
        QCOMPARE(machineShape(root).join(QLatin1Char('\n')).replace(root, QString()), whole.join(QLatin1Char('\n')));
        QVERIFY(setUpWhole(root));
    }
    // The kills met the setup half done (the last moments may come once it has ended).
    QVERIFY2(halfMade > 0, qPrintable(QString::number(halfMade)));
}

QTEST_GUILESS_MAIN(TestMachineSetupCrash)
#include "tst_machinesetupcrash.moc"
