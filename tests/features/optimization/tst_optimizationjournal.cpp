#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/statefile/StateFileWriter.h"
#include "playbook/SnapshotKeys.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// The journal of the selective run and what a start makes of it: the applied-change state, the
// per-tweak status, and the offer to undo a run that a crash cut off.
using OptimizationTestSupport::messages;

class TestOptimizationJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void interruptedRunIsOfferedOnce();
    void interruptedRunWithNothingToUndo();
    void olderKeyStandsInForBothLists();
    void storedIdsAreFiltered();
    void doneFollowsTheState_data();
    void doneFollowsTheState();
    void lateRunningWrite();
    void unreadableJournal_data();
    void unreadableJournal();
    void performanceReportIsReadBack();
    void killedRunIsFoundAtTheNextStart();
    void stepThatFinishedAfterTheEventLoopCounts();

private:
    // A Backend with the catalogue loaded and a snapshot stored for each of the given tweaks.
    std::unique_ptr<Backend> startBackend(const QStringList &withSnapshots);

    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kFeed = QStringLiteral("privacy.disable-activity-feed");
const QString kPca = QStringLiteral("privacy.disable-pca");
const QString kPerfTrack = QStringLiteral("privacy.disable-perf-track");

void writeJournal(const QJsonObject &journal)
{
    QFile file(optimizationJournalPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(journal).toJson());
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QJsonObject readJournal()
{
    // The journal as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(optimizationJournalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject journal(const QString &state, const QStringList &completed, const QStringList &lastApplied)
{
    return {{QStringLiteral("state"), state},
            {QStringLiteral("completedTweakIds"), QJsonArray::fromStringList(completed)},
            {QStringLiteral("lastAppliedTweakIds"), QJsonArray::fromStringList(lastApplied)},
            {QStringLiteral("baseline"), QJsonObject{{QStringLiteral("cpuUsagePercent"), 0.5}}},
            {QStringLiteral("schemaVersion"), 2}};
}

} // namespace

void TestOptimizationJournal::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
}

std::unique_ptr<Backend> TestOptimizationJournal::startBackend(const QStringList &withSnapshots)
{
    auto backend = std::make_unique<Backend>();
    backend->reloadPlaybook();
    for (const QString &id : withSnapshots) {
        const PlaybookTweak *tweak = backend->engine().findTweak(id);
        if (!tweak)
            qFatal("no tweak %s", qPrintable(id));
        PlaybookSnapshot snapshot;
        snapshot.kind = QStringLiteral("RegistryValueAction");
        snapshot.capturedAt = QDateTime::currentDateTimeUtc();
        backend->engine().recordSnapshot(actionSnapshotKey(tweak->actions.first()), snapshot);
    }
    return backend;
}

void TestOptimizationJournal::interruptedRunIsOfferedOnce()
{
    writeJournal(journal(QStringLiteral("running"), {kFeed, kPca}, {kPca}));
    const auto backend = startBackend({kFeed, kPca});
    QSignalSpy posted(backend.get(), &Backend::notificationReady);
    QSignalSpy counted(backend.get(), &Backend::appliedChangesCountChanged);

    BackendTestAccess::recoverOptimizationJournal(*backend);

    QCOMPARE(backend->appliedChangesCount(), 2);
    QCOMPARE(counted.size(), 1);
    QCOMPARE(backend->taskStatus(), (QVariantMap{{kFeed, "done"}, {kPca, "done"}}));
    QVERIFY(!backend->optimizationDone());
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first(), (QVariantList{"optimization_recovery_available", "warning"}));
    QCOMPARE(backend->lastNotification(), QStringLiteral("optimization_recovery_available"));
    const QJsonObject rewritten = readJournal();
    QCOMPARE(rewritten.value("state").toString(), QStringLiteral("interrupted"));
    QCOMPARE(rewritten.value("completedTweakIds").toArray(), QJsonArray({kFeed, kPca}));
    QCOMPARE(rewritten.value("lastAppliedTweakIds").toArray(), QJsonArray({kPca}));
    QCOMPARE(rewritten.value("baseline").toObject().value("cpuUsagePercent").toDouble(), 0.5);
    QCOMPARE(rewritten.value("schemaVersion").toInt(), 2);

    // The next start restores the same state and says nothing.
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(posted.size(), 1);
    QCOMPARE(backend->appliedChangesCount(), 2);
}

void TestOptimizationJournal::interruptedRunWithNothingToUndo()
{
    writeJournal(journal(QStringLiteral("running"), {kFeed}, {kFeed}));
    const auto backend = startBackend({});
    QSignalSpy posted(backend.get(), &Backend::notificationReady);
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(posted.size(), 0);
    QCOMPARE(backend->appliedChangesCount(), 0);
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("interrupted"));
}

void TestOptimizationJournal::olderKeyStandsInForBothLists()
{
    writeJournal({{QStringLiteral("state"), QStringLiteral("running")}, {QStringLiteral("appliedTweakIds"), QJsonArray({kFeed, kPca})}});
    const auto backend = startBackend({kFeed, kPca});
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(OptimizationTestAccess::completedTweakIds(*backend), (QStringList{kFeed, kPca}));
    QCOMPARE(OptimizationTestAccess::lastAppliedTweakIds(*backend), (QStringList{kFeed, kPca}));
    const QJsonObject rewritten = readJournal();
    QVERIFY(!rewritten.contains("appliedTweakIds"));
    QCOMPARE(rewritten.value("completedTweakIds").toArray(), QJsonArray({kFeed, kPca}));
    QCOMPARE(rewritten.value("lastAppliedTweakIds").toArray(), QJsonArray({kFeed, kPca}));
    // No baseline was stored: the rewrite holds an empty one.
    QCOMPARE(rewritten.value("baseline").toObject(), QJsonObject());
    QVERIFY(OptimizationTestAccess::optimizationBaseline(*backend).isEmpty());
}

void TestOptimizationJournal::storedIdsAreFiltered()
{
    // kPerfTrack has no snapshot left; "withdrawn.tweak" is no longer in the catalogue.
    writeJournal(journal(QStringLiteral("completed"), {kFeed, QString(), kFeed, QStringLiteral("withdrawn.tweak"), kPerfTrack},
                         {kPerfTrack, QStringLiteral("withdrawn.tweak"), kPerfTrack, QString()}));
    const auto backend = startBackend({kFeed});
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(OptimizationTestAccess::completedTweakIds(*backend), QStringList{kFeed});
    QCOMPARE(OptimizationTestAccess::lastAppliedTweakIds(*backend), QStringList{kPerfTrack});
    QCOMPARE(backend->taskStatus(), (QVariantMap{{kFeed, "done"}}));
}

void TestOptimizationJournal::doneFollowsTheState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("withSnapshot");
    QTest::addColumn<bool>("done");
    QTest::newRow("completed") << "completed" << true << true;
    QTest::newRow("completed, nothing kept") << "completed" << false << false;
    QTest::newRow("cancelled") << "cancelled" << true << false;
    QTest::newRow("interrupted") << "interrupted" << true << false;
}

void TestOptimizationJournal::doneFollowsTheState()
{
    QFETCH(QString, state);
    QFETCH(bool, withSnapshot);
    QFETCH(bool, done);
    writeJournal(journal(state, {kFeed}, {kFeed}));
    const auto backend = startBackend(withSnapshot ? QStringList{kFeed} : QStringList{});
    QSignalSpy doneChanged(backend.get(), &Backend::optimizationDoneChanged);
    QSignalSpy statusChanged(backend.get(), &Backend::taskStatusChanged);
    QSignalSpy posted(backend.get(), &Backend::notificationReady);
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(backend->optimizationDone(), done);
    QCOMPARE(doneChanged.size(), 1);
    QCOMPARE(statusChanged.size(), 1);
    QCOMPARE(posted.size(), 0);
    // A final state is left as it stands.
    QCOMPARE(readJournal().value("state").toString(), state);
}

void TestOptimizationJournal::lateRunningWrite()
{
    const auto backend = startBackend({});
    BackendTestAccess::writeOptimizationJournal(*backend, QStringLiteral("running"));
    QVERIFY(!QFile::exists(optimizationJournalPath()));
    *OptimizationTestAccess::optimizationRunActive(*backend) = true;
    BackendTestAccess::writeOptimizationJournal(*backend, QStringLiteral("running"));
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("running"));
    QVERIFY(QFile::remove(optimizationJournalPath()));
    *OptimizationTestAccess::optimizationRunActive(*backend) = false;
    OptimizationTestAccess::lastAppliedTweakIds(*backend) = QStringList{kFeed};
    BackendTestAccess::writeOptimizationJournal(*backend, QStringLiteral("running"));
    const QJsonObject written = readJournal();
    QCOMPARE(written.value("lastAppliedTweakIds").toArray(), QJsonArray({kFeed}));
    QVERIFY(written.value("updatedAt").toString().endsWith(QLatin1Char('Z')));
}

void TestOptimizationJournal::unreadableJournal_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"state\": \"running\", ");
    QTest::newRow("an array") << QByteArray("[\"running\"]");
}

void TestOptimizationJournal::unreadableJournal()
{
    QFETCH(QByteArray, content);
    writeRaw(optimizationJournalPath(), content);
    const auto backend = startBackend({kFeed});
    QSignalSpy doneChanged(backend.get(), &Backend::optimizationDoneChanged);
    QSignalSpy statusChanged(backend.get(), &Backend::taskStatusChanged);
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(doneChanged.size() + statusChanged.size(), 0);
    QCOMPARE(backend->appliedChangesCount(), 0);
    // Kept beside, whole.
    QVERIFY(!QFile::exists(optimizationJournalPath()));
    QFile file(optimizationJournalPath() + QStringLiteral(".bad"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestOptimizationJournal::performanceReportIsReadBack()
{
    writeJournal(journal(QStringLiteral("completed"), {kFeed}, {kFeed}));
    writeRaw(performanceReportPath(), "{\"generatedAt\": \"2025-01-02T03:04:05Z\", \"schemaVersion\": 1}");
    auto backend = startBackend({kFeed});
    QSignalSpy reported(backend.get(), &Backend::performanceReportChanged);
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(backend->lastPerformanceReport().value("generatedAt").toString(), QStringLiteral("2025-01-02T03:04:05Z"));

    // A malformed report is ignored; the journal is read all the same.
    writeRaw(performanceReportPath(), "not a report");
    backend = startBackend({kFeed});
    QSignalSpy reportedAgain(backend.get(), &Backend::performanceReportChanged);
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(reportedAgain.size(), 0);
    QVERIFY(backend->lastPerformanceReport().isEmpty());
    QVERIFY(backend->optimizationDone());

    // A run of this process that ended before the settling keeps its own report: the settling
    // reads only what an earlier process left.
    BackendTestAccess::buildPerformanceReport(*backend);
    const QString generated = backend->lastPerformanceReport().value("generatedAt").toString();
    writeRaw(performanceReportPath(), "{\"generatedAt\": \"2025-01-02T03:04:05Z\", \"schemaVersion\": 1}");
    QSignalSpy reportedAfterRun(backend.get(), &Backend::performanceReportChanged);
    BackendTestAccess::recoverOptimizationJournal(*backend);
    QCOMPARE(reportedAfterRun.size(), 0);
    QCOMPARE(backend->lastPerformanceReport().value("generatedAt").toString(), generated);
}

void TestOptimizationJournal::killedRunIsFoundAtTheNextStart()
{
    // Four tweaks of the current user; the third one's change takes half a minute, time to kill
    // the program in the middle of its run.
    const QStringList tweaks{QStringLiteral("qol.best-wallpaper-quality"), QStringLiteral("qol.explorer.open-to-this-pc"),
                             QStringLiteral("qol.explorer.use-compact-mode"), QStringLiteral("qol.disable-resume")};
    m_machine->sim().faults().add({QStringLiteral("registry"), QStringLiteral("setValue"),
                                   QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\UseCompactMode"), 0,
                                   30000, 0, {}, {}, 1});
    QProcess helper;
    helper.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/optimization_kill_helper"));
    helper.setArguments({QStringLiteral("--machine-root=") + m_machine->root(), QStringLiteral("--tweaks=") + tweaks.join(QLatin1Char(','))});
    helper.setProcessEnvironment(m_machine->sim().childProcessEnvironment());
    helper.setChildProcessModifier([] { ::setpgid(0, 0); });
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start();
    QVERIFY(helper.waitForStarted(kPatienceMs));
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            helper.waitForReadyRead(50);
            output += helper.readAll();
            return output.contains("step 2 working");
        },
        kPatienceMs));
    const pid_t group = pid_t(helper.processId());
    ::kill(-group, SIGKILL);
    QVERIFY(helper.waitForFinished(kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessGroup::isAlive(group), kPatienceMs);
    QVERIFY2(!output.split('\n').contains("done"), output.constData());
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("running"));

    // The next start finds the interrupted run: two tweaks applied and undoable.
    auto backend = std::make_unique<Backend>();
    QSignalSpy posted(backend.get(), &Backend::notificationReady);
    BackendTestAccess::runStartupRecovery(*backend);
    QCOMPARE(backend->appliedChangesCount(), 2);
    QCOMPARE(backend->taskStatus(), (QVariantMap{{tweaks[0], "done"}, {tweaks[1], "done"}}));
    QVERIFY(messages(posted).contains(QStringLiteral("optimization_recovery_available")));
    QVERIFY(backend->canUndo());
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("interrupted"));

    // And the start after that has nothing more to say about it.
    backend = std::make_unique<Backend>();
    QSignalSpy postedAgain(backend.get(), &Backend::notificationReady);
    BackendTestAccess::runStartupRecovery(*backend);
    QVERIFY(!messages(postedAgain).contains(QStringLiteral("optimization_recovery_available")));
    QCOMPARE(backend->appliedChangesCount(), 2);
}

// The program asked to quit (SIGTERM) mid-tweak: the event loop ends, and the tweak in flight
// finishes on its thread while the backend waits for it, so its result never reaches the run's
// bookkeeping or the journal. The next start counts it from the machine and the records.
void TestOptimizationJournal::stepThatFinishedAfterTheEventLoopCounts()
{
    const QStringList tweaks{QStringLiteral("qol.best-wallpaper-quality"), QStringLiteral("qol.explorer.open-to-this-pc")};
    QTemporaryDir gates;
    const QString gate = gates.filePath(QStringLiteral("second-tweak"));
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    m_machine->sim().faults().add(PlaybookTestSupport::heldCall(
        QStringLiteral("registry"), QStringLiteral("setValue"),
        QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\LaunchTo"), gate));
    auto backend = std::make_unique<Backend>();
    backend->reloadPlaybook();
    QSignalSpy steps(backend.get(), &Backend::optimizationStep);
    BackendTestAccess::beginOptimization(*backend, tweaks, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(steps.contains(QVariantList({1, QStringLiteral("working")})), kPatienceMs);
    // The loop ends here: the held change goes on, and the backend's end waits for it.
    QVERIFY(QFile::remove(gate));
    backend.reset();
    StateFileWriter::instance().flush();
    QCOMPARE(readJournal().value("completedTweakIds").toArray(), QJsonArray({tweaks[0]}));

    backend = std::make_unique<Backend>();
    BackendTestAccess::runStartupRecovery(*backend);
    QTRY_COMPARE_WITH_TIMEOUT(backend->appliedChangesCount(), 2, kPatienceMs);
    QCOMPARE(backend->taskStatus(), (QVariantMap{{tweaks[0], "done"}, {tweaks[1], "done"}}));
    QVERIFY(!backend->optimizationDone());
    QCOMPARE(readJournal().value("completedTweakIds").toArray(), QJsonArray({tweaks[0], tweaks[1]}));
    QCOMPARE(readJournal().value("state").toString(), QStringLiteral("interrupted"));
}

QTEST_GUILESS_MAIN(TestOptimizationJournal)
#include "tst_optimizationjournal.moc"
#include "playbook/PlaybookEngine.h"
