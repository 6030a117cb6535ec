#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The one-click state record: its file, damaged files, the ownership ledger and what it tells the
// undo, the result and the notice after an interrupted run.
using OptimizationTestSupport::messages;

class TestQuickState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();
    void keyMapsAndOrder();
    void ledgerOfARecord();
    void pruningAndCompletion();
    void ledgerOutlivesADamagedStore();
    void changeCover_data();
    void changeCover();
    void resultOfARecord_data();
    void resultOfARecord();
    void ownershipOverRuns();
    void interruptedRunWaitsForTheCatalogue();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kMouse = QStringLiteral("qol.disable-mouse-accel");
const QString kDucking = QStringLiteral("qol.do-not-reduce-sounds");
const QString kSetup = QStringLiteral("privacy.cloud.disable-suggest-ways-to-finish-setup");
const QString kWidgets = QStringLiteral("qol.taskbar.disable-news-and-interests");
const QString kUsb = QStringLiteral("advanced.usb");

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

void record(Backend &b, const QStringList &keys)
{
    for (const QString &key : keys)
        QVERIFY(b.engine().recordSnapshot(key, PlaybookSnapshot{}));
}

} // namespace

void TestQuickState::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
}

void TestQuickState::damagedFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("cut short") << QByteArray(R"({"schemaVersion":2,"state":"fini)");
}

void TestQuickState::damagedFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    SettingsFile(QDir(appDataDir()).filePath("settings.ini")).setValue("auditLog", true);
    const auto write = [&] {
        QFile file(QuickTestSupport::quickStatePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write();
    {
        Backend b;
        // Loaded as no record at all…
        QVERIFY(QuickTestAccess::quickState(b).isEmpty());
        QVERIFY(b.quickOptimization().value("result").isNull());
        QVERIFY(QuickTestAccess::quickUndoableKeys(b).isEmpty());
    }
    // …but not lost: kept beside, with a record in the audit log.
    QVERIFY(!QFile::exists(QuickTestSupport::quickStatePath()));
    QFile kept(QuickTestSupport::quickStatePath() + ".bad");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
    const QStringList records = BackendTestAccess::auditLogLines().filter(" | state-file | ");
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.first().contains("quick_optimization.json.bad"), qPrintable(records.first()));
    // A second damaged file does not replace the first one.
    write();
    Backend again;
    QVERIFY(QFile::exists(QuickTestSupport::quickStatePath() + ".bad"));
    QVERIFY(QFile::exists(QuickTestSupport::quickStatePath() + ".2.bad"));
}

void TestQuickState::keyMapsAndOrder()
{
    QCOMPARE(orderQuickItemIds({"advanced.usb", "qol.disable-mouse-accel", "advanced.mmcss", "advanced.aspm", "not.an.item"}),
             (QStringList{"qol.disable-mouse-accel", "advanced.mmcss", "advanced.aspm", "advanced.usb"}));
    QCOMPARE(keyMapToJson({{"a", {}}, {"b", {"k"}}}), json(R"({"b":["k"]})"));
    // Elements of the wrong type read as empty; members without keys are left out.
    QCOMPARE(keyMapFromJson(json(R"({"a":["k",3],"b":[],"c":"k"})")), (QuickKeyMap{{"a", {"k", ""}}}));

    // One key once per item, the first source's copy first; ids outside the set never enter.
    QuickKeyMap merged;
    const auto all = [](const QString &) { return true; };
    mergeQuickKeys(all, merged, {{kMouse, {"k2", "k1"}}, {"plain.tweak", {"k3"}}});
    mergeQuickKeys(all, merged, {{kMouse, {"k1", "k1", "k4", ""}}});
    QCOMPARE(merged, (QuickKeyMap{{kMouse, {"k2", "k1", "k4"}}}));
}

void TestQuickState::ledgerOfARecord()
{
    Backend b;
    record(b, {"k1", "k2", "k3", "k4"});
    QJsonObject state = json(R"({"schemaVersion":2,"state":"finished",
        "earlierKeys":{"qol.disable-mouse-accel":["k1","k2"],"plain.tweak":["k3"]},
        "ownedKeys":{"qol.disable-mouse-accel":["k2","k1","k1"],"advanced.usb":["k4","kGone"]}})");
    QuickTestAccess::setQuickState(b, state);
    const QuickKeyMap ledger{{kUsb, {"k4"}}, {kMouse, {"k1", "k2"}}};
    QCOMPARE(QuickTestAccess::quickUndoableKeys(b), ledger);

    // Another schema, no state, or a run in progress: nothing to undo through the ledger.
    state.insert("schemaVersion", 1);
    QuickTestAccess::setQuickState(b, state);
    QVERIFY(QuickTestAccess::quickUndoableKeys(b).isEmpty());
    state.insert("schemaVersion", 2);
    state.remove("state");
    QuickTestAccess::setQuickState(b, state);
    QVERIFY(QuickTestAccess::quickUndoableKeys(b).isEmpty());
    state.insert("state", "finished");
    QuickTestAccess::setQuickState(b, state);
    *BackendTestAccess::flag(b, "quickOptimizing") = true;
    QVERIFY(QuickTestAccess::quickUndoableKeys(b).isEmpty());
    *BackendTestAccess::flag(b, "quickOptimizing") = false;

    // The undo gets one entry per item, advanced steps first, each newest key first.
    const auto entries = BackendTestAccess::quickUndoEntries(b);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0), (std::pair<QString, QStringList>{kUsb, {"k4"}}));
    QCOMPARE(entries.at(1), (std::pair<QString, QStringList>{kMouse, {"k2", "k1"}}));
}

void TestQuickState::pruningAndCompletion()
{
    Backend b;
    b.setSetting("auditLog", true);
    record(b, {"k1"});
    const QJsonObject state = json(R"({"schemaVersion":2,"state":"finished","updatedAt":"then",
        "ownedIds":["advanced.usb"],"ownedKeys":{"advanced.usb":["k1","kGone"]},"changeKeys":{"advanced.usb":["k1"]}})");
    QuickTestAccess::setQuickState(b, state);
    BackendTestAccess::pruneQuickKeys(b);
    QJsonObject stored = QuickTestSupport::storedQuickState();
    QCOMPARE(stored.value("ownedKeys").toObject(), json(R"({"advanced.usb":["k1"]})"));
    // What the run did stays described.
    QCOMPARE(stored.value("ownedIds").toArray(), QJsonArray{"advanced.usb"});
    QVERIFY(QFile::remove(QuickTestSupport::quickStatePath()));
    // Nothing to drop: nothing written.
    BackendTestAccess::pruneQuickKeys(b);
    QVERIFY(!QFile::exists(QuickTestSupport::quickStatePath()));

    // A ledger that is complete already is only saved, and logged nowhere.
    BackendTestAccess::updateQuickOwnership(b);
    stored = QuickTestSupport::storedQuickState();
    QVERIFY(stored.value("updatedAt").toString() != QLatin1String("then"));
    QCOMPARE(stored.value("ownedKeys").toObject(), json(R"({"advanced.usb":["k1"]})"));
    QVERIFY(BackendTestAccess::auditLogLines().filter("owned=").isEmpty());
}

// A store that failed to read says nothing about which changes are the one-click run's: the
// ledger stays as it is, and the state file is not rewritten at start.
void TestQuickState::ledgerOutlivesADamagedStore()
{
    const QByteArray ledger = R"({"schemaVersion":2,"state":"finished","updatedAt":"then",
        "ownedIds":["advanced.usb"],"ownedKeys":{"advanced.usb":["k1","k2"]},"changeKeys":{"advanced.usb":["k1","k2"]}})";
    QDir().mkpath(appDataDir());
    for (const auto &[name, content] : {std::pair{QStringLiteral("quick_optimization.json"), ledger},
                                        std::pair{QStringLiteral("playbook_snapshots.json"), QByteArray("KWDL-DPAPI-v1:damaged")}}) {
        QFile file(QDir(appDataDir()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Backend b;
    BackendTestAccess::pruneQuickKeys(b);
    QFile file(QuickTestSupport::quickStatePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ledger);
    QCOMPARE(QuickTestAccess::quickState(b).value("ownedKeys").toObject(), json(R"({"advanced.usb":["k1","k2"]})"));
}

void TestQuickState::changeCover_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("cover");
    QTest::newRow("no recorded change") << kWidgets << "none";
    QTest::newRow("all in the ledger") << kUsb << "quick";
    QTest::newRow("none in the ledger") << kDucking << "manual";
    QTest::newRow("some in the ledger") << kMouse << "quick+manual";
    QTest::newRow("recorded change gone") << kSetup << "none";
}

void TestQuickState::changeCover()
{
    QFETCH(QString, id);
    QFETCH(QString, cover);
    Backend b;
    record(b, {"k1", "k2", "k3", "k4"});
    QuickTestAccess::setQuickState(b, json(R"({"schemaVersion":2,"state":"finished",
        "ownedKeys":{"advanced.usb":["k1"],"qol.disable-mouse-accel":["k2"]},
        "changeKeys":{"advanced.usb":["k1"],"qol.disable-mouse-accel":["k2","k3"],"qol.do-not-reduce-sounds":["k4"],
                      "privacy.cloud.disable-suggest-ways-to-finish-setup":["kGone"]}})"));
    QCOMPARE(QuickTestAccess::quickChangeCover(b, id, QuickTestAccess::quickUndoableKeys(b)), cover);
}

void TestQuickState::resultOfARecord_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QVariantMap>("expected"); // result keys, and "outcome" of the mouse row
    QTest::newRow("finish time missing")
        << QByteArray(R"({"schemaVersion":2,"state":"finished","reason":"done","startedAt":"2025-01-02T03:04:05"})")
        << QVariantMap{{"at", "2025-01-02T03:04:05"}, {"reason", "done"}, {"effect", "now"}, {"restorePoint", "none"}};
    QTest::newRow("interrupted")
        << QByteArray(R"({"schemaVersion":2,"state":"interrupted","reason":"cancelled","planned":["qol.disable-mouse-accel"]})")
        << QVariantMap{{"reason", "interrupted"}, {"interrupted", true}, {"notReached", 1}, {"outcome", "notReached"}};
    QTest::newRow("failed and applied")
        << QByteArray(R"({"schemaVersion":2,"state":"finished","applied":["qol.disable-mouse-accel"],"failed":["qol.disable-mouse-accel"]})")
        << QVariantMap{{"failed", 1}, {"applied", 0}, {"failedNameKeys", QStringList{"qopt.i.mouse"}}, {"outcome", "failed"}};
    QTest::newRow("changes undone elsewhere")
        << QByteArray(R"({"schemaVersion":2,"state":"finished","applied":["qol.disable-mouse-accel"],"ownedIds":["qol.disable-mouse-accel"],
                          "ownedKeys":{"qol.disable-mouse-accel":["kGone"]},"changeKeys":{"qol.disable-mouse-accel":["kGone"]}})")
        << QVariantMap{{"applied", 1}, {"undone", true}, {"undoEarlierOnly", false}, {"outcome", "reverted"}};
    QTest::newRow("recorded by a manual optimization")
        << QByteArray(R"({"schemaVersion":2,"state":"finished","applied":["qol.disable-mouse-accel"],"earlierIds":["advanced.usb"],
                          "earlierKeys":{"advanced.usb":["k1"]},"changeKeys":{"qol.disable-mouse-accel":["k2"]}})")
        << QVariantMap{{"undoEarlierOnly", true}, {"undoEarlierCause", "manual"}, {"outcome", "applied"}, {"manualRecord", true}};
    // The run's own change is undone; the other applied one stays through a manual optimization's
    // record, which this run's undo never takes back: nothing of the run is left to undo.
    QTest::newRow("own changes undone, a manual record stays")
        << QByteArray(R"({"schemaVersion":2,"state":"finished","reason":"done","applied":["qol.disable-mouse-accel","advanced.usb"],
                          "ownedIds":["advanced.usb"],"ownedKeys":{"advanced.usb":["kGone"]},
                          "changeKeys":{"advanced.usb":["kGone"],"qol.disable-mouse-accel":["k2"]}})")
        << QVariantMap{{"applied", 2}, {"undone", true}, {"undoEarlierOnly", false}, {"outcome", "applied"}, {"manualRecord", true}};
    QTest::newRow("nothing applied, earlier run undoable")
        << QByteArray(R"({"schemaVersion":2,"state":"finished","reason":"cancelled","restorePointMade":true,
                          "restorePointName":"Pacefire before optimization","earlierIds":["advanced.usb"],"earlierKeys":{"advanced.usb":["k1"]}})")
        << QVariantMap{{"undoEarlierOnly", true}, {"undoEarlierCause", "nothing"}, {"restorePointMade", true}, {"restorePointName", ""}};
    QTest::newRow("older schema")
        << QByteArray(R"({"schemaVersion":1,"state":"finished","applied":["qol.disable-mouse-accel"],"ownedIds":["qol.disable-mouse-accel"],
                          "ownedKeys":{"qol.disable-mouse-accel":["k2"]}})")
        << QVariantMap{{"undone", false}, {"undoEarlierOnly", false}, {"undoEarlierCause", ""}, {"outcome", "applied"}};
}

void TestQuickState::resultOfARecord()
{
    QFETCH(QByteArray, state);
    QFETCH(QVariantMap, expected);
    Backend b;
    record(b, {"k1", "k2"});
    QuickTestAccess::setQuickState(b, QJsonDocument::fromJson(state).object());
    const QVariantMap result = b.quickOptimization().value("result").toMap();
    QCOMPARE(result.size(), 19);
    QVariantMap mouse;
    for (const QVariant &item : result.value("items").toList()) {
        if (item.toMap().value("id") == kMouse)
            mouse = item.toMap();
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = it.key() == "outcome" || it.key() == "manualRecord" ? mouse.value(it.key()) : result.value(it.key());
        QVERIFY2(actual == it.value(), qPrintable(it.key() + ": " + actual.toString()));
    }

    // Dismissed, also across a restart, until the next run.
    QSignalSpy changed(&b, &Backend::quickOptimizationChanged);
    b.dismissQuickOptimizationResult();
    b.dismissQuickOptimizationResult();
    QCOMPARE(changed.size(), 2);
    QVERIFY(b.quickOptimization().value("result").toMap().value("dismissed").toBool());
    QVERIFY(QuickTestSupport::storedQuickState().value("dismissed").toBool());
}

void TestQuickState::ownershipOverRuns()
{
    // What one-click runs own, next to what a manual optimization recorded and what failed.
    OptimizationTestSupport::allowRestorePoints(*m_machine);
    const auto b = QuickTestSupport::readyBackend();
    QVERIFY(b);
    b->setSetting("restoreBeforeChanges", false);
    const QString audio = QStringLiteral("Software\\Microsoft\\Multimedia\\Audio");
    platform::RegValue ducking;
    const bool duckingExisted = platform::registry().queryValue(platform::RegHive::CurrentUser, audio, "UserDuckingPreference", &ducking) == 0;

    // A manual optimization records the ducking value; Windows then puts it back.
    b->startOptimizationChecked({kDucking});
    QTRY_VERIFY_WITH_TIMEOUT(!b->isOptimizing(), kPatienceMs);
    const QStringList manualKeys = b->engine().snapshotKeysOf(*b->engine().findTweak(kDucking));
    QCOMPARE(manualKeys.size(), 1);
    if (duckingExisted)
        platform::registry().setValue(platform::RegHive::CurrentUser, audio, "UserDuckingPreference", ducking);
    else
        platform::registry().deleteValue(platform::RegHive::CurrentUser, audio, "UserDuckingPreference");
    // One item fails.
    m_machine->sim().faults().add({"registry", "setValue",
                                   "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\UserProfileEngagement\\ScoobeSystemSettingEnabled",
                                   5, 0, 0, {}, {}, -1});
    b->refreshQuickOptimizationPlan();
    QVERIFY(QuickTestSupport::waitForPlan(*b));
    QTRY_COMPARE_WITH_TIMEOUT(b->quickOptimizationPlan().value("manualRecords").toInt(), 1, kPatienceMs);

    QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
    QSignalSpy posted(b.get(), &Backend::notificationReady);
    b->startQuickOptimization({kMouse, kDucking, kSetup});
    QVERIFY(finished.wait(kPatienceMs));
    QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("reason").toString(), QStringLiteral("partial"));
    QCOMPARE(state.value("applied").toArray(), (QJsonArray{kMouse, kDucking}));
    QCOMPARE(state.value("failed").toArray(), QJsonArray{kSetup});
    // The run owns what it recorded, not the manual record, not the failed item.
    QCOMPARE(state.value("ownedIds").toArray(), QJsonArray{kMouse});
    QVERIFY(messages(posted).contains("One-click optimization: applied from the set: 2, failed: 1 (details on the Optimization card). Run it "
                                      "again – it skips what is already in place. Some changes take effect after you sign out."));
    QuickKeyMap ledger = QuickTestAccess::quickUndoableKeys(*b);
    QCOMPARE(QuickTestAccess::quickChangeCover(*b, kDucking, ledger), QStringLiteral("manual"));
    QCOMPARE(QuickTestAccess::quickChangeCover(*b, kMouse, ledger), QStringLiteral("quick"));
    QVariantMap outcomes;
    QVariantMap manual;
    for (const QVariant &item : finished.first().first().toMap().value("items").toList()) {
        outcomes.insert(item.toMap().value("id").toString(), item.toMap().value("outcome"));
        manual.insert(item.toMap().value("id").toString(), item.toMap().value("manualRecord"));
    }
    QCOMPARE(outcomes.value(kSetup).toString(), QStringLiteral("failed"));
    QCOMPARE(manual.value(kDucking).toBool(), true);
    QCOMPARE(manual.value(kMouse).toBool(), false);

    // A second run carries the first run's keys forward and adds its own.
    m_machine->sim().faults().clear();
    b->refreshQuickOptimizationPlan();
    QVERIFY(QuickTestSupport::waitForPlan(*b));
    b->startQuickOptimization({kSetup, kWidgets});
    QVERIFY(finished.wait(kPatienceMs));
    state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("earlierIds").toArray(), QJsonArray{kMouse});
    QCOMPARE(state.value("ownedIds").toArray(), (QJsonArray{kSetup, kWidgets}));
    ledger = QuickTestAccess::quickUndoableKeys(*b);
    QCOMPARE(ledger.keys(), (QStringList{kSetup, kMouse, kWidgets}));
    // Newest first, and never the manual record.
    const auto entries = BackendTestAccess::quickUndoEntries(*b);
    QStringList undoOrder;
    for (const auto &entry : entries) {
        undoOrder.append(entry.first);
        for (const QString &key : manualKeys)
            QVERIFY(!entry.second.contains(key));
    }
    QCOMPARE(undoOrder, (QStringList{kSetup, kWidgets, kMouse}));
    QVERIFY(b->canUndoQuick());

    // One undo takes back both runs' changes; the manual record stays for its own undo.
    b->undoQuickOptimization();
    QTRY_VERIFY_WITH_TIMEOUT(!b->undoWorking(), kPatienceMs);
    QCOMPARE(b->engine().snapshotKeys(), manualKeys);
    QVERIFY(!b->canUndoQuick());
    QVERIFY(b->canUndo());
}

void TestQuickState::interruptedRunWaitsForTheCatalogue()
{
    // A run that applied its item, left as a process killed right after that item would have left
    // it; the next start cannot load the catalogue at first.
    {
        const auto b = QuickTestSupport::readyBackend();
        QVERIFY(b);
        b->setSetting("restoreBeforeChanges", false);
        QSignalSpy finished(b.get(), &Backend::quickOptimizationFinished);
        b->startQuickOptimization({kMouse});
        QVERIFY(finished.wait(kPatienceMs));
    }
    QJsonObject running = QuickTestSupport::storedQuickState();
    running.insert("state", "running");
    running.insert("stage", "catalogue");
    running.insert("applied", QJsonArray{kMouse});
    for (const char *field : {"reason", "ownedKeys", "ownedIds", "changeKeys", "notReached", "finishedAt", "effect"})
        running.remove(QLatin1String(field));
    {
        QFile file(QuickTestSupport::quickStatePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(running).toJson());
    }

    QTemporaryDir emptyCatalogue;
    Backend b;
    BackendTestAccess::setLanguage(b, "en");
    b.engine().setCatalogueFolderForTesting(emptyCatalogue.path());
    QSignalSpy posted(&b, &Backend::notificationReady);
    BackendTestAccess::runStartupRecovery(b);
    QVERIFY(!b.playbookLoaded());
    QJsonObject state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("state").toString(), QStringLiteral("interrupted"));
    // Without the catalogue its tweaks' changes cannot be told: the ledger waits.
    QVERIFY(!state.contains("ownedKeys"));
    QCOMPARE(posted.size(), 0);

    b.engine().setCatalogueFolderForTesting(QString());
    b.reloadPlaybook();
    state = QuickTestSupport::storedQuickState();
    QCOMPARE(state.value("ownedIds").toArray(), QJsonArray{kMouse});
    QCOMPARE(messages(posted), QStringList{"The one-click optimization did not finish because Pacefire was closed. You can undo the "
                                           "applied changes on the Optimization card; running it again skips what is already in place."});
    QCOMPARE(QuickTestAccess::quickUndoableKeys(b).keys(), QStringList{kMouse});
    QVERIFY(b.canUndoQuick());
}

QTEST_GUILESS_MAIN(TestQuickState)
#include "tst_quickstate.moc"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"
