#include "platform/statefile/StateFile.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Patience.h"
#include "tests/support/UnprivilegedRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <latch>

#include <sys/stat.h>

// The state-file rule itself: names kept aside, routine saves held back, reports made once, the
// process's reporter, reads that fail for a reason that may pass tried again (in a process for
// which permissions bite), and the ordered writer's promises: saves off the caller's thread, in order,
// a read never overtaking a save, only the newest content of a file written.
class TestStateFile : public QObject
{
    Q_OBJECT

private slots:
    void keeperRules();
    void membersReadersRead_data();
    void membersReadersRead();
    void processReporter();
    void readsWaitForSaves();
    void writerKeepsOrder();
    void passingFailuresAreTriedAgain_data();
    void passingFailuresAreTriedAgain();
    void writesOnAFullDisk_data();
    void writesOnAFullDisk();
};

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child run where permissions bite: reads "<folder>/state.json" (mode 000, its own file)
// and prints what became of it. "passes": the file is made readable again before the first new
// try, as when an antivirus lets go of it.
int readAsChild(const QString &folder, const QString &mode)
{
    const QString path = folder + QStringLiteral("/state.json");
    int tries = 1;
    StateFile::setReadRetryHookForTesting([&](const QString &, int attempt) {
        tries = attempt;
        if (mode == QLatin1String("passes") && attempt == 2)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    });
    QStringList reports;
    StateFile file(path);
    file.setReporter([&reports](const StateFileProblem &problem) { reports.append(QFileInfo(problem.keptAs).fileName()); });
    QByteArray bytes;
    const StateFile::ReadStatus status = file.read(&bytes);
    std::printf("status=%d bytes=%s tries=%d reports=%s\n", int(status), bytes.constData(), tries, qPrintable(reports.join(QLatin1Char(','))));
    return 0;
}

} // namespace

void TestStateFile::keeperRules()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    QList<StateFileProblem> reports;
    StateFile file(path, 1000);
    file.setReporter([&reports](const StateFileProblem &problem) { reports.append(problem); });

    QByteArray bytes;
    QCOMPARE(file.read(&bytes), StateFile::ReadStatus::Absent);
    writeBytes(path, "[1");
    QJsonDocument document;
    QCOMPARE(file.readJson(StateFile::JsonShape::Array, &document), StateFile::ReadStatus::Damaged);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().kind, StateFileProblem::Damaged);
    QCOMPARE(reports.first().keptAs, path + QStringLiteral(".bad"));
    QCOMPARE(bytesOf(path + QStringLiteral(".bad")), QByteArray("[1"));
    // Held: the same content written again at exit does not appear; a change does.
    QVERIFY(file.held());
    QVERIFY(file.save("[]", StateFile::Save::Routine).wait().ok);
    QVERIFY(!QFile::exists(path));
    QVERIFY(file.save("[2]").wait().ok);
    QVERIFY(!file.held());
    QCOMPARE(bytesOf(path), QByteArray("[2]"));

    // Kept files are numbered, never replaced; a file above the limit is not read at all.
    writeBytes(path, QByteArray(1001, 'x'));
    QCOMPARE(file.read(&bytes), StateFile::ReadStatus::Damaged);
    QVERIFY(bytes.isEmpty());
    QCOMPARE(reports.last().kind, StateFileProblem::TooLarge);
    QCOMPARE(reports.last().keptAs, path + QStringLiteral(".2.bad"));
    QCOMPARE(bytesOf(path + QStringLiteral(".bad")), QByteArray("[1"));

    // What still reads is used, and a copy of the whole is kept.
    writeBytes(path, "partly");
    QCOMPARE(file.read(&bytes), StateFile::ReadStatus::Read);
    file.setPartlyDamaged(QStringLiteral("test"));
    QCOMPARE(reports.last().kind, StateFileProblem::PartlyDamaged);
    QCOMPARE(bytesOf(path), QByteArray("partly"));
    QCOMPARE(bytesOf(path + QStringLiteral(".3.bad")), QByteArray("partly"));

    // A failed save is told once, until a save succeeds again.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    const qsizetype before = reports.size();
    QVERIFY(!file.save("[3]").wait().ok);
    QVERIFY(!file.save("[4]").wait().ok);
    QCOMPARE(reports.size(), before + 1);
    QCOMPARE(reports.last().kind, StateFileProblem::SaveFailed);
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(file.save("[5]").wait().ok);
    QVERIFY(QDir().mkpath(path + QStringLiteral(".new")));
    QVERIFY(QFile::remove(path) && QDir().rename(path + QStringLiteral(".new"), path));
    QVERIFY(!file.save("[6]").wait().ok);
    QCOMPARE(reports.size(), before + 2);

    // A pipe in its place would never end a read: it is kept aside unread.
    const QString pipe = dir.filePath(QStringLiteral("pipe.json"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    StateFile piped(pipe);
    piped.setReporter([&reports](const StateFileProblem &problem) { reports.append(problem); });
    QCOMPARE(piped.read(&bytes), StateFile::ReadStatus::Damaged);
    QCOMPARE(reports.last().keptAs, pipe + QStringLiteral(".bad"));
    // The same for a file that is only appended to: opening a pipe to append waits for a reader.
    const QString log = dir.filePath(QStringLiteral("audit.log"));
    QVERIFY(::mkfifo(QFile::encodeName(log).constData(), 0600) == 0);
    StateFile appended(log);
    appended.setReporter([&reports](const StateFileProblem &problem) { reports.append(problem); });
    QVERIFY(!appended.withinSize());
    QCOMPARE(reports.last().keptAs, log + QStringLiteral(".bad"));
    QVERIFY(!QFileInfo(log + QStringLiteral(".bad")).isFile() && QFileInfo::exists(log + QStringLiteral(".bad")));
    // A listing hands what is in a file's place to the reader, pipes and folders too.
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("b.json"))).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("c.json"))));
    writeBytes(dir.filePath(QStringLiteral("a.json")), "{}");
    QStringList listed;
    for (const QFileInfo &entry : StateFile::entries(dir.path(), {QStringLiteral("?.json")}, QDir::Name))
        listed.append(entry.fileName());
    QCOMPARE(listed, (QStringList{QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("c.json")}));
    // Only the start of a file that is sound when short is read.
    const QString padded = dir.filePath(QStringLiteral("padded.json"));
    writeBytes(padded, "{}" + QByteArray(5000, ' '));
    StateFile start(padded);
    QCOMPARE(start.readStart(&bytes, 10), StateFile::ReadStatus::Read);
    QCOMPARE(bytes, QByteArray("{}        "));
}

void TestStateFile::membersReadersRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem");
    // What the reader declares: "tweaks" it cannot do without, "name" a text when it is there.
    QTest::newRow("both") << QByteArray(R"({"tweaks": [], "name": "x", "other": 1})") << QString();
    QTest::newRow("without the optional one") << QByteArray(R"({"tweaks": []})") << QString();
    QTest::newRow("another file's object") << QByteArray(R"({"unexpected": true})") << QStringLiteral("it does not hold \"tweaks\"");
    QTest::newRow("the required one missing") << QByteArray(R"({"name": "x"})") << QStringLiteral("it does not hold \"tweaks\"");
    QTest::newRow("of another type") << QByteArray(R"({"tweaks": {}})") << QStringLiteral("its \"tweaks\" is not an array");
    QTest::newRow("null in an optional one") << QByteArray(R"({"tweaks": [], "name": null})") << QStringLiteral("its \"name\" is not a text");
}

// A JSON state file of another shape is damage like any other: its reader says which members it
// reads, and one that lacks them, holds them of another type or holds none of them is refused.
void TestStateFile::membersReadersRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);
    const StateFile::JsonMembers members{{QStringLiteral("tweaks"), QJsonValue::Array, true}, {QStringLiteral("name"), QJsonValue::String}};
    QJsonDocument document;
    QString why;
    QCOMPARE(StateFile::parseJson(json, StateFile::JsonShape::Object, &document, &why, members), problem.isEmpty());
    QCOMPARE(why, problem);

    // Without a required member, an object of none of them is another file's; an empty one holds
    // nothing to misread.
    const StateFile::JsonMembers optional{{QStringLiteral("points"), QJsonValue::Array}, {QStringLiteral("nextSequence"), QJsonValue::Double}};
    QVERIFY(StateFile::holdsMembers(QJsonObject(), optional, &why));
    QVERIFY(StateFile::holdsMembers(QJsonObject{{QStringLiteral("nextSequence"), 4}}, optional, &why));
    QVERIFY(!StateFile::holdsMembers(QJsonObject{{QStringLiteral("unexpected"), true}}, optional, &why));
    QCOMPARE(why, QStringLiteral("it holds none of \"points\", \"nextSequence\", so it is not such a file"));

    // Read from disk, it is kept aside and told as damaged.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("point.json"));
    writeBytes(path, json);
    QList<StateFileProblem> reports;
    StateFile file(path);
    file.setReporter([&reports](const StateFileProblem &reported) { reports.append(reported); });
    QCOMPARE(file.readJson(StateFile::JsonShape::Object, &document, members),
             problem.isEmpty() ? StateFile::ReadStatus::Read : StateFile::ReadStatus::Damaged);
    QCOMPARE(reports.size(), problem.isEmpty() ? 0 : 1);
    QCOMPARE(QFileInfo::exists(path + QStringLiteral(".bad")), !problem.isEmpty());
}

// A keeper without a reporter of its own (a file read in passing, the simulated machine's files)
// tells the process's reporter; one with its own tells only that.
void TestStateFile::processReporter()
{
    QTemporaryDir dir;
    QStringList told;
    StateFile::setProcessReporter([&told](const StateFileProblem &problem) { told.append(QFileInfo(problem.path).fileName()); });
    StateFile(dir.filePath(QStringLiteral("passing.json"))).setDamaged(QStringLiteral("test"));
    StateFile own(dir.filePath(QStringLiteral("own.json")));
    QStringList ownReports;
    own.setReporter([&ownReports](const StateFileProblem &problem) { ownReports.append(QFileInfo(problem.path).fileName()); });
    own.setDamaged(QStringLiteral("test"));
    StateFile::setProcessReporter({});
    StateFile(dir.filePath(QStringLiteral("untold.json"))).setDamaged(QStringLiteral("test"));
    QCOMPARE(told, QStringList{QStringLiteral("passing.json")});
    QCOMPARE(ownReports, QStringList{QStringLiteral("own.json")});
}

// The caller does not wait for the disk, but a read of the file in this process sees what was
// saved before it.
void TestStateFile::readsWaitForSaves()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    StateFile file(path);
    for (int i = 0; i < 50; ++i)
        file.save(QByteArray::number(i));
    StateFile reader(path);
    QByteArray bytes;
    QCOMPARE(reader.read(&bytes), StateFile::ReadStatus::Read);
    QCOMPARE(bytes, QByteArray("49"));
}

// Writes reach the disk in the order they were asked for, even when a newer content of a file is
// asked for later: a replacement with other writes after it still reaches the disk before them.
// One that is the last asked for gives way to a newer one of the same file, whose outcome those
// who waited for it get.
void TestStateFile::writerKeepsOrder()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.json"));
    const QString second = dir.filePath(QStringLiteral("second.json"));
    StateFileWriter &writer = StateFileWriter::instance();
    std::latch held(1);
    // Holds the writer while the rest is asked for.
    writer.run(first, [&held](QString *) {
        held.wait();
        return true;
    });
    int replacementsOfFirst = 0;
    const auto counted = [&replacementsOfFirst](const StateFileWriter::Outcome &) { ++replacementsOfFirst; };
    const StateFileWriter::Ticket early = writer.replace(first, "early", counted);
    QByteArray seen;
    writer.run(second, [&](QString *) {
        seen = bytesOf(first);
        return true;
    });
    QByteArray seenByMiddle;
    const StateFileWriter::Ticket middle = writer.replace(first, "middle", [&](const StateFileWriter::Outcome &) {
        ++replacementsOfFirst;
        seenByMiddle = bytesOf(first);
    });
    const StateFileWriter::Ticket late = writer.replace(first, "late", counted);
    QVERIFY(!early.isDone());
    held.count_down();
    QVERIFY(early.wait().ok);
    QVERIFY(middle.wait().ok);
    QVERIFY(late.wait().ok);
    // The job asked after the early save saw it; the middle one gave way to the late one.
    QCOMPARE(seen, QByteArray("early"));
    QCOMPARE(seenByMiddle, QByteArray("late"));
    QCOMPARE(bytesOf(first), QByteArray("late"));
    QCOMPARE(replacementsOfFirst, 3);
    writer.flush();
    QVERIFY(!QFileInfo::exists(first + QStringLiteral(".new")));
}

void TestStateFile::passingFailuresAreTriedAgain_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    // Read on the second try: nothing is kept aside, nothing reported.
    QTest::newRow("denied for a moment") << "passes" << "status=1 bytes=[7] tries=2 reports=";
    // Denied at every try: kept aside after the last one, and reported.
    QTest::newRow("denied for good") << "stays" << "status=2 bytes= tries=5 reports=state.json.bad";
}

void TestStateFile::passingFailuresAreTriedAgain()
{
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    const QString unavailable = UnprivilegedRun::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    const QString folder = UnprivilegedRun::makeFolder(QStringLiteral("unreadable-") + mode);
    QVERIFY(!folder.isEmpty());
    QString output;
    const QProcessEnvironment environment = UnprivilegedRun::environmentIn(folder);
    // The child writes its own file, then makes it unreadable to itself.
    QCOMPARE(UnprivilegedRun::run(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=write"), folder}, environment, &output), 0);
    QCOMPARE(UnprivilegedRun::run(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=") + mode, folder}, environment, &output,
                                  kPatienceMs),
             0);
    QVERIFY2(output.contains(expected), qPrintable(output));
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/state.json.bad")), mode == QLatin1String("stays"));
}

// On a disk that is really full (a small tmpfs, filled), nothing written replaces a good file or
// is left beside it, whether the write fails at once, after part of it (a short write), or only
// when the bytes held back are written out; the failure is told as a full disk to the caller and
// to the keeper's reporter; an append is cut back to where it was; and once space is freed every
// write goes through again.
void TestStateFile::writesOnAFullDisk_data()
{
    QTest::addColumn<qint64>("leftFree");
    QTest::addColumn<int>("size");
    QTest::newRow("small write, no room") << qint64(0) << 100;
    QTest::newRow("short write") << qint64(8 * 1024) << 64 * 1024;
    QTest::newRow("large write, no room") << qint64(0) << 300 * 1024;
}

void TestStateFile::writesOnAFullDisk()
{
    QFETCH(qint64, leftFree);
    QFETCH(int, size);
    if (!FullDisk::isolated()) {
        if (const QString why = FullDisk::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QString output;
        const int status = FullDisk::runTestFunction(QStringLiteral("writesOnAFullDisk:%1").arg(QString::fromLatin1(QTest::currentDataTag())), &output,
                                                     4 * kPatienceMs);
        QVERIFY2(status == 0 && output.contains(QLatin1String("PASS   : TestStateFile::writesOnAFullDisk(")), qPrintable(output));
        return;
    }
    QTemporaryDir dir;
    FullDisk disk(dir.filePath(QStringLiteral("disk")), 512 * 1024);
    QVERIFY(disk.isValid());
    const QString path = disk.folder() + QStringLiteral("/state.json");
    const QString journalPath = disk.folder() + QStringLiteral("/state.journal");
    QVERIFY(StateFileWriter::replaceNow(path, "good"));
    QVERIFY(StateFileWriter::replaceNow(journalPath, "head\n"));
    QFile journal(journalPath);
    QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    const QStringList before = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(disk.fill(leftFree));
    const QStringList filled = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden);
    const QByteArray bytes(size, 'x');

    StateFileWriter::Outcome outcome;
    QVERIFY(!StateFileWriter::replaceNow(path, bytes, &outcome));
    QVERIFY2(outcome.diskFull, qPrintable(outcome.error));
    QCOMPARE(bytesOf(path), QByteArray("good"));
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), filled);

    // Through the ordered writer and a keeper: the caller's ticket and the reporter both say so.
    QList<StateFileProblem> reports;
    StateFile keeper(path);
    keeper.setReporter([&reports](const StateFileProblem &problem) { reports.append(problem); });
    const StateFileWriter::Outcome saved = keeper.save(bytes).wait();
    QVERIFY(!saved.ok);
    QVERIFY(saved.diskFull);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().kind, StateFileProblem::SaveFailed);
    QVERIFY(reports.first().diskFull);
    QCOMPARE(bytesOf(path), QByteArray("good"));

    // An append that does not reach the disk leaves nothing of itself in front of the next one.
    // (One larger than a block: a small one may still fit in the room the file's last block has.)
    outcome = {};
    QVERIFY(!StateFileWriter::appendNow(journal, QByteArray(64 * 1024, 'r'), &outcome));
    QVERIFY(outcome.diskFull);
    QCOMPARE(bytesOf(journalPath), QByteArray("head\n"));
    outcome = {};
    QVERIFY(!StateFileWriter::roomFor(disk.folder(), 64 * 1024, &outcome));
    QVERIFY(outcome.diskFull);
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), filled);

    disk.free();
    QVERIFY(StateFileWriter::replaceNow(path, bytes));
    QCOMPARE(bytesOf(path), bytes);
    QVERIFY(StateFileWriter::appendNow(journal, "next\n", nullptr));
    QCOMPARE(bytesOf(journalPath), QByteArray("head\nnext\n"));
    QVERIFY(StateFileWriter::roomFor(disk.folder(), 64 * 1024, nullptr));
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), before);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1).startsWith(QLatin1String("--child="))) {
        const QString mode = arguments.at(1).mid(8);
        const QString folder = arguments.at(2);
        if (mode == QLatin1String("write")) {
            const QString path = folder + QStringLiteral("/state.json");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("[7]") != 3)
                return 1;
            file.close();
            return QFile::setPermissions(path, {}) ? 0 : 1;
        }
        return readAsChild(folder, mode);
    }
    TestStateFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statefile.moc"
