#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "platform/Registry.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/QuickTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

// A one-click run killed at every save of its state file: the next start finds it interrupted,
// knows exactly which changes it owns, and its undo offers those and nothing a manual
// optimization recorded.
using OptimizationTestSupport::messages;

class TestQuickCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAtEverySave();
};

namespace {

const QString kDucking = QStringLiteral("qol.do-not-reduce-sounds");
const QStringList kItems{"qol.disable-mouse-accel", kDucking, "advanced.netthrottle"};

// The values the run's owned items change, as they are before the run.
QList<QByteArray> ownedTargets()
{
    QList<QByteArray> values;
    const auto read = [&](platform::RegHive hive, const QString &key, const QString &name) {
        platform::RegValue value;
        values.append(platform::registry().queryValue(hive, key, name, &value) == 0 ? value.data : QByteArray("missing"));
    };
    for (const char *name : {"MouseSpeed", "MouseThreshold1", "MouseThreshold2"})
        read(platform::RegHive::CurrentUser, "Control Panel\\Mouse", QLatin1String(name));
    read(platform::RegHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
         "NetworkThrottlingIndex");
    return values;
}

// A fresh machine on which a manual optimization recorded the ducking value, which Windows then
// put back; the snapshot keys of that record.
QStringList prepare(TestMachine &machine)
{
    machine.setElevated(true);
    OptimizationTestSupport::allowRestorePoints(machine);
    const QString audio = QStringLiteral("Software\\Microsoft\\Multimedia\\Audio");
    platform::RegValue before;
    const bool existed = platform::registry().queryValue(platform::RegHive::CurrentUser, audio, "UserDuckingPreference", &before) == 0;
    Backend b;
    b.setSetting("restoreBeforeChanges", false);
    b.reloadPlaybook();
    b.startOptimizationChecked({kDucking});
    if (!QTest::qWaitFor([&] { return !b.isOptimizing() && !b.optimizationPreflight(); }, kPatienceMs))
        return {};
    b.setSetting("restoreBeforeChanges", true);
    if (existed)
        platform::registry().setValue(platform::RegHive::CurrentUser, audio, "UserDuckingPreference", before);
    else
        platform::registry().deleteValue(platform::RegHive::CurrentUser, audio, "UserDuckingPreference");
    return b.engine().snapshotKeys();
}

ProcessGroup::Run runHelper(TestMachine &machine, int killAfterSave)
{
    return ProcessGroup::runToEnd(QStringLiteral("quick_crash_helper"),
                                  {QStringLiteral("--machine-root=") + machine.root(), QStringLiteral("--items=") + kItems.join(QLatin1Char(',')),
                                   QStringLiteral("--kill-after-save=%1").arg(killAfterSave)},
                                  machine.sim().childProcessEnvironment());
}

QSet<QString> keysOf(const QuickKeyMap &map)
{
    QSet<QString> keys;
    for (const QStringList &list : map)
        keys.unite(QSet<QString>(list.cbegin(), list.cend()));
    return keys;
}

} // namespace

void TestQuickCrash::killedAtEverySave()
{
    int saves = 0;
    {
        TestMachine machine;
        QVERIFY(!prepare(machine).isEmpty());
        const ProcessGroup::Run full = runHelper(machine, 0);
        QVERIFY2(!full.killed && full.output.contains("done "), full.output.constData());
        saves = full.output.mid(full.output.lastIndexOf("done ") + 5).trimmed().toInt();
        // Start, protection, its end, two stages, two saves per item, the finish.
        QCOMPARE(saves, 12);
    }

    for (int killAt = 1; killAt <= saves; ++killAt) {
        TestMachine machine;
        const QStringList manualKeys = prepare(machine);
        QCOMPARE(manualKeys.size(), 1);
        const QList<QByteArray> before = ownedTargets();
        const ProcessGroup::Run run = runHelper(machine, killAt);
        QVERIFY2(run.killed, run.output.constData());
        QVERIFY(run.groupGone);
        QVERIFY(run.output.trimmed().endsWith(QByteArray("saved ") + QByteArray::number(killAt)));
        const QJsonObject left = QuickTestSupport::storedQuickState();
        // A save the writer had not begun gives way to a newer one of the same file, so on a busy
        // machine the last saves may reach the disk as one: the state left is then the newer one.
        const QString leftState = left.value("state").toString();
        QVERIFY2(leftState == QLatin1String("running") || leftState == QLatin1String("finished"), qPrintable(leftState));
        if (killAt == saves)
            QCOMPARE(leftState, QStringLiteral("finished"));
        const bool cut = leftState == QLatin1String("running");

        Backend b;
        BackendTestAccess::setLanguage(b, "en");
        QSignalSpy posted(&b, &Backend::notificationReady);
        BackendTestAccess::runStartupRecovery(b);
        const QJsonObject state = QuickTestSupport::storedQuickState();
        QCOMPARE(state.value("state").toString(), cut ? QStringLiteral("interrupted") : QStringLiteral("finished"));
        if (cut) {
            QCOMPARE(b.quickOptimization().value("result").toMap().value("reason").toString(), QStringLiteral("interrupted"));
            QVERIFY(!messages(posted).filter("The one-click optimization did not finish").isEmpty());
            // Its notice is the only one: the general notice of an interrupted run would point
            // to the undo of every change, the manual ones included.
            QVERIFY(!posted.contains(QVariantList{QStringLiteral("optimization_recovery_available"), QStringLiteral("warning")}));
        }

        // Owned: every change of the planned items the run recorded, never the manual record.
        QSet<QString> expected;
        for (const QString &id : kItems) {
            const int step = quickStepIndex(id);
            const PlaybookTweak &tweak = step >= 0 ? advancedStepTweaks().at(step) : *b.engine().findTweak(id);
            for (const QString &key : b.engine().snapshotKeysOf(tweak)) {
                if (!manualKeys.contains(key))
                    expected.insert(key);
            }
        }
        const QuickKeyMap ledger = QuickTestAccess::quickUndoableKeys(b);
        QCOMPARE(keysOf(ledger), expected);
        QCOMPARE(keysOf(keyMapFromJson(state.value("ownedKeys"))), expected);
        QCOMPARE(b.engine().snapshotKeys().size(), expected.size() + 1);
        // The applied items are all among the owners.
        for (const QJsonValue &id : state.value("applied").toArray()) {
            if (id.toString() != kDucking)
                QVERIFY(ledger.contains(id.toString()));
        }
        // What the undo would take back: exactly the owned keys.
        QSet<QString> offered;
        for (const auto &entry : BackendTestAccess::quickUndoEntries(b))
            offered.unite(QSet<QString>(entry.second.cbegin(), entry.second.cend()));
        QCOMPARE(offered, expected);
        QCOMPARE(b.canUndoQuick(), !expected.isEmpty());

        // The undo takes back what the run owns, and leaves the manual record alone.
        b.undoQuickOptimization();
        QTRY_VERIFY_WITH_TIMEOUT(!b.undoWorking(), kPatienceMs);
        QCOMPARE(b.engine().snapshotKeys(), manualKeys);
        QCOMPARE(ownedTargets(), before);
        QVERIFY(!b.canUndoQuick());
    }
}

QTEST_GUILESS_MAIN(TestQuickCrash)
#include "tst_quickcrash.moc"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"
