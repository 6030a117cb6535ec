#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFileWriter.h"
#include "playbook/PlaybookEngine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/UnprivilegedRun.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// settings.ini as the user leaves it when a power cut stops an editor's save of the README's hand
// edit (a vendorBaseUrl line under [General]), on a machine whose user opted out of usage
// analytics, automatic updates and the start with Windows. Cut at every byte, with the older
// good copy beside it or none, with the editor keeping the program's line ends or saving
// Windows' ones: at each start no opt-out is on and no Run value is written, no setting holds
// what a line the cut broke held, and every cut of more than the end line's break is told and
// kept aside. A last good copy whose write fails never stands in for the file a version behind.
class TestSettingsCuts : public QObject
{
    Q_OBJECT

private slots:
    void editCutAtEveryByte_data();
    void editCutAtEveryByte();
    void goodCopyThatCannotBeWritten();
    void goodCopyLeftBehind();
};

namespace {

const char kChild[] = "PACEFIRE_TEST_READ_ONLY_GOOD_COPY";
const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QByteArray kEndLine = "; Pacefire settings end: a file without this line counts as cut short";
const QByteArray kEditedLine = "vendorBaseUrl=https://127.0.0.1:8443";
const char *const kOptOuts[] = {"usageAnalytics", "autoUpdate", "autostart"};

QString appData(const QString &name)
{
    return QDir(appDataDir()).filePath(name);
}

QByteArray bytesOf(const QString &path)
{
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As the user's editor writes, once the program has gone: what the last start saved on its way
// out has reached the disk, and does not land over the edit later.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool runValueWritten()
{
    platform::RegValue value;
    return platform::registry().queryValue(platform::RegHive::CurrentUser, kRun, QStringLiteral("Pacefire"), &value)
        == platform::win32::Success;
}

// The README's edit: one line put under [General], nothing else touched.
QByteArray withEditedLine(QByteArray text)
{
    return text.replace("[General]\n", "[General]\n" + kEditedLine + '\n');
}

// The edit, saved by an editor that a power cut stops right after the theme's value, before the
// opt-outs' lines.
QByteArray editCutAfterTheme(const QByteArray &text)
{
    const QByteArray edited = withEditedLine(text);
    return edited.left(edited.indexOf('\n', edited.indexOf("\nappTheme=") + 1));
}

// Where the line of a setting ends in the text (its line break), -1 when the text has no such line.
qsizetype lineEnd(const QByteArray &text, const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QByteArray section = slash < 0 ? QByteArray("[General]") : '[' + key.left(slash).toUtf8() + ']';
    const qsizetype start = text.indexOf(section);
    const qsizetype line = start < 0 ? -1 : text.indexOf('\n' + key.mid(slash + 1).toUtf8() + '=', start);
    return line < 0 ? -1 : text.indexOf('\n', line + 1);
}

// The state-file problems the start recorded for the settings file.
QStringList settingsRecords()
{
    QStringList records;
    for (const QString &line : QString::fromUtf8(bytesOf(appData(QStringLiteral("audit.log")))).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("| state-file |")) && line.contains(QLatin1String("settings.ini")))
            records.append(line);
    }
    return records;
}

} // namespace

void TestSettingsCuts::editCutAtEveryByte_data()
{
    QTest::addColumn<bool>("goodCopy");
    QTest::addColumn<bool>("windowsLineEnds");
    QTest::newRow("older good copy beside") << true << false;
    QTest::newRow("no good copy") << false << false;
    QTest::newRow("Windows line ends, older good copy beside") << true << true;
    QTest::newRow("Windows line ends, no good copy") << false << true;
}

void TestSettingsCuts::editCutAtEveryByte()
{
    QFETCH(bool, goodCopy);
    QFETCH(bool, windowsLineEnds);
    TestMachine machine;
    QVERIFY(machine.isValid());
    const QString path = appData(QStringLiteral("settings.ini"));
    const QStringList compared{QStringLiteral("appLanguage"), QStringLiteral("appTheme"), QStringLiteral("usageAnalytics"),
                               QStringLiteral("autoUpdate"), QStringLiteral("autostart"), QStringLiteral("vendorBaseUrl"),
                               QStringLiteral("autoClicker/config"), QStringLiteral("autoClicker/totalClicks")};
    {
        // The user's machine: changed by the program, everything opted out of, an auto clicker
        // set up.
        Backend first;
        PlaybookSnapshot previous;
        previous.kind = QStringLiteral("ServiceAction");
        previous.originalValue = QStringLiteral("2");
        QVERIFY(first.engine().recordSnapshot(QStringLiteral("svc|DiagTrack"), previous));
        for (const char *key : kOptOuts)
            first.setSetting(QLatin1String(key), false);
        first.settings().setValue(QStringLiteral("autoClicker/config"), QStringLiteral(R"({"cps":12,"button":"left"})"));
        first.settings().setValue(QStringLiteral("autoClicker/totalClicks"), 4096);
        first.settings().flush();
    }
    QVERIFY(!runValueWritten());
    const QByteArray good = bytesOf(path + QStringLiteral(".good"));
    QCOMPARE(bytesOf(path), good);
    // What the edited file holds, as the first start left it and with the edit's line.
    QMap<QString, QString> written;
    {
        SettingsFile settings(path);
        for (const QString &key : compared)
            written.insert(key, settings.value(key).toString());
        written.insert(QStringLiteral("vendorBaseUrl"), QString::fromUtf8(kEditedLine.mid(14)));
    }
    QByteArray edited = withEditedLine(good);
    if (windowsLineEnds)
        edited.replace("\n", "\r\n");
    const qsizetype endLine = edited.indexOf(kEndLine);
    QVERIFY(endLine > 0 && lineEnd(edited, QStringLiteral("autoClicker/config")) > 0);

    // Each start logs what it tells; hundreds of them say nothing here.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (!message.contains(QLatin1String("settings.ini")))
            previous(type, context, message);
    });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

    for (qsizetype cut = 0; cut < edited.size(); ++cut) {
        const QByteArray left = edited.left(cut);
        const QString where = QStringLiteral("cut at %1 of %2 (\"%3\")").arg(cut).arg(edited.size()).arg(QString::fromUtf8(left.right(24)));
        QDir folder(appDataDir());
        for (const QString &name : folder.entryList({QStringLiteral("settings.ini*.bad"), QStringLiteral("audit.log*")}, QDir::Files))
            QVERIFY(folder.remove(name));
        QVERIFY(writeBytes(path, left));
        if (goodCopy)
            QVERIFY(writeBytes(path + QStringLiteral(".good"), good));
        else
            QFile::remove(path + QStringLiteral(".good"));

        Backend backend;
        // No opt-out is on, and the start with Windows is not registered.
        for (const char *key : kOptOuts)
            QVERIFY2(backend.settings().value(QLatin1String(key)).toString() == QLatin1String("false"), qPrintable(where + QLatin1String(key)));
        BackendTestAccess::syncAutostartAtStart(backend);
        QVERIFY2(!runValueWritten(), qPrintable(where));
        // A setting whose line the cut left whole holds what it wrote; one it took holds the good
        // copy's value, or, where no copy holds it, nothing of what the cut left of its line.
        for (const QString &key : compared) {
            const qsizetype end = lineEnd(edited, key);
            const bool whole = end >= 0 && end < cut;
            const bool inGoodCopy = goodCopy && key != QLatin1String("vendorBaseUrl");
            const QString value = backend.settings().value(key).toString();
            if (whole || inGoodCopy)
                QVERIFY2(value == written.value(key), qPrintable(QStringLiteral("%1: %2 is \"%3\"").arg(where, key, value)));
            else if (key == QLatin1String("vendorBaseUrl") || key.startsWith(QLatin1String("autoClicker/")))
                QVERIFY2(!backend.settings().contains(key), qPrintable(QStringLiteral("%1: %2 is \"%3\"").arg(where, key, value)));
        }
        // Told, and kept aside, unless the cut took no more than the end line's break; a partial
        // line is never read as a value to refuse. A report from a worker thread reaches the log
        // once the GUI thread takes it.
        if (!left.contains(kEndLine))
            (void)QTest::qWaitFor([] { return !settingsRecords().isEmpty(); }, kPatienceMs);
        const QStringList records = settingsRecords();
        QVERIFY2(std::none_of(records.cbegin(), records.cend(), [](const QString &r) { return r.contains(QLatin1String("could not be used")); }),
                 qPrintable(where + records.join(QLatin1Char('\n'))));
        if (left.contains(kEndLine)) {
            QVERIFY2(records.isEmpty(), qPrintable(where + records.join(QLatin1Char('\n'))));
            continue;
        }
        QVERIFY2(records.size() == 1, qPrintable(where + records.join(QLatin1Char('\n'))));
        if (cut > 0)
            QVERIFY2(bytesOf(path + QStringLiteral(".bad")) == left, qPrintable(where));
    }
}

void TestSettingsCuts::goodCopyThatCannotBeWritten()
{
    if (const QString why = UnprivilegedRun::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString folder = UnprivilegedRun::makeFolder(QStringLiteral("read-only-good-copy"));
    QVERIFY(!folder.isEmpty());
    QProcessEnvironment environment = UnprivilegedRun::environmentIn(folder);
    environment.insert(QLatin1String(kChild), QStringLiteral("1"));
    QString output;
    const int status = UnprivilegedRun::run(QCoreApplication::applicationFilePath(), {QStringLiteral("goodCopyLeftBehind")}, environment,
                                            &output, 8 * kPatienceMs);
    QVERIFY2(status == 0 && !output.contains(QLatin1String("SKIP   : TestSettingsCuts::goodCopyLeftBehind(")), qPrintable(output));
}

// Where file permissions bite: the last good copy is read-only (as a copy a backup program put
// back may be), so that no write replaces it. The user opts out; then the README's edit is cut
// short before the opt-outs' lines. The copy the failed writes left at the first start's
// defaults never stands in for them, and its failed write is told.
void TestSettingsCuts::goodCopyLeftBehind()
{
    if (!qEnvironmentVariableIsSet(kChild))
        QSKIP("runs in the child of goodCopyThatCannotBeWritten");
    TestMachine machine;
    QVERIFY(machine.isValid());
    const QString path = appData(QStringLiteral("settings.ini"));
    {
        Backend first;
        first.settings().flush();
    }
    QVERIFY(bytesOf(path + QStringLiteral(".good")).contains("usageAnalytics=true\n"));
    QVERIFY(QFile::setPermissions(path + QStringLiteral(".good"), QFileDevice::ReadOwner | QFileDevice::ReadUser));
    {
        Backend backend;
        BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
        QSignalSpy posted(&backend, &Backend::notificationReady);
        for (const char *key : kOptOuts)
            backend.setSetting(QLatin1String(key), false);
        backend.settings().flush();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(posted.cbegin(), posted.cend(),
                                             [](const QList<QVariant> &message) {
                                                 return message.first().toString().startsWith(
                                                     QLatin1String("The last good copy of the settings (settings.ini.good) could not be saved"));
                                             }),
                                 kPatienceMs);
    }
    QVERIFY(!runValueWritten());
    QVERIFY(writeBytes(path, editCutAfterTheme(bytesOf(path))));

    Backend backend;
    for (const char *key : kOptOuts)
        QCOMPARE(backend.settings().value(QLatin1String(key)).toString(), QStringLiteral("false"));
    BackendTestAccess::syncAutostartAtStart(backend);
    QVERIFY(!runValueWritten());
}

QTEST_GUILESS_MAIN(TestSettingsCuts)
#include "tst_settingscuts.moc"
