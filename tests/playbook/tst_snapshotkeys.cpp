#include "playbook/PlaybookAction.h"
#include "playbook/SnapshotKeys.h"
#include "tests/support/PlaybookTestSupport.h"

#include <QTest>

// Snapshot keys read back into the actions they name, strictly, and per-plan power keys reduce to
// the plan-free key of their action.
class TestSnapshotKeys : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refusedKeysLeaveTheActionAlone();
    void planFree_data();
    void planFree();
};

namespace {

const QString kPlan = QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e");
const QString kSub = QStringLiteral("238c9fa8-0aad-41ed-83f4-97be242c8f20");
const QString kSetting = QStringLiteral("29f6c1db-86da-48c5-9fdb-f2b67b1f44da");

} // namespace

void TestSnapshotKeys::parse_data()
{
    QTest::addColumn<QString>("key");
    // The parsed action as PlaybookTestSupport::describe shows it; empty when the key is refused.
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<int>("kind");

    QTest::newRow("value set") << "reg|HKLM\\Software\\X|Val|set" << "reg|HKLM\\Software\\X|Val|set=0:DWord" << 0;
    QTest::newRow("value delete") << "reg|HKLM\\Software\\X|Val|del" << "reg|HKLM\\Software\\X|Val|del" << 0;
    QTest::newRow("default value") << "reg|HKCU\\X||set" << "reg|HKCU\\X||set=0:DWord" << 0;
    QTest::newRow("last field in capitals") << "reg|HKLM\\Software\\X|Val|DEL" << "" << -1;
    QTest::newRow("last field another word") << "reg|HKLM\\Software\\X|Val|remove" << "" << -1;
    QTest::newRow("bar in a value name") << "reg|HKLM\\X|a|b|set" << "" << -1;
    QTest::newRow("key create") << "regkey|HKLM\\Software\\X|set" << "regkey|HKLM\\Software\\X|set" << 1;
    QTest::newRow("key, odd last field") << "regkey|HKLM\\Software\\X|add" << "" << -1;
    QTest::newRow("service") << "svc|DiagTrack" << "svc|DiagTrack=4" << 2;
    QTest::newRow("task") << "task|\\Microsoft\\Windows\\X" << "task|\\Microsoft\\Windows\\X=disable" << 3;
    QTest::newRow("command") << "cmd|qol/a.yml#3:cmd" << "cmd|qol/a.yml#3:cmd=" << 4;
    QTest::newRow("command id with a bar") << "cmd|x|y" << "cmd|x|y=" << 4;
    QTest::newRow("command without id") << "cmd|" << "cmd|=" << 4;
    QTest::newRow("power, plan-free") << "power|" + kSub + "|" + kSetting + "|ac" << "power|" + kSub + "|" + kSetting + "|ac" << 5;
    QTest::newRow("power, plan-free in capitals") << "power|" + kSub.toUpper() + "|" + kSetting + "|ac" << "" << -1;
    QTest::newRow("power, dc") << "power|" + kSub + "|" + kSetting + "|dc" << "" << -1;
    QTest::newRow("power, per plan") << "power|" + kPlan + "|" + kSub + "|" + kSetting + "|ac" << "power|" + kSub + "|" + kSetting + "|ac" << 5;
    QTest::newRow("power, plan not a GUID") << "power|balanced|" + kSub + "|" + kSetting + "|ac" << "" << -1;
    QTest::newRow("power, null plan") << "power|00000000-0000-0000-0000-000000000000|" + kSub + "|" + kSetting + "|ac" << "" << -1;
    QTest::newRow("power, plan in capitals") << "power|" + kPlan.toUpper() + "|" + kSub + "|" + kSetting + "|ac" << "" << -1;
    QTest::newRow("unknown word") << "file|C:\\x" << "" << -1;
    QTest::newRow("empty") << "" << "" << -1;
    QTest::newRow("service with two fields") << "svc|a|b" << "" << -1;
}

void TestSnapshotKeys::parse()
{
    QFETCH(QString, key);
    QFETCH(QString, parsed);
    QFETCH(int, kind);
    PlaybookAction action;
    const bool ok = parseSnapshotKey(key, &action);
    QCOMPARE(ok, kind >= 0);
    if (!ok)
        return;
    QCOMPARE(action.kind, kind);
    QCOMPARE(PlaybookTestSupport::describe(action), parsed);
    // Nothing but what the key names: such an action restores, it never applies.
    QVERIFY(action.data.isEmpty() && action.command.isEmpty() && action.revertCommand.isEmpty());
    QCOMPARE(action.powerAcValue, 0);
}

void TestSnapshotKeys::refusedKeysLeaveTheActionAlone()
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::Service;
    action.serviceName = QStringLiteral("kept");
    QVERIFY(!parseSnapshotKey(QStringLiteral("svc"), &action));
    QCOMPARE(action.serviceName, QStringLiteral("kept"));
    QVERIFY(parseSnapshotKey(QStringLiteral("svc|x"), nullptr));
}

void TestSnapshotKeys::planFree_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("per plan") << "power|p|s|t|ac" << "power|s|t|ac";
    QTest::newRow("plan-free already") << "power|s|t|ac" << "power|s|t|ac";
    QTest::newRow("another kind") << "svc|x" << "svc|x";
    QTest::newRow("prefix in capitals") << "Power|p|s|t|ac" << "Power|p|s|t|ac";
    QTest::newRow("last field not examined") << "power|p|s|t|dc" << "power|s|t|ac";
}

void TestSnapshotKeys::planFree()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(planFreeSnapshotKey(key), expected);
}

QTEST_GUILESS_MAIN(TestSnapshotKeys)
#include "tst_snapshotkeys.moc"
