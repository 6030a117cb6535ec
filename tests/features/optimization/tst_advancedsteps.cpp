#include "features/booster/PowerQueries.h"
#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "platform/Registry.h"
#include "tests/support/TestMachine.h"

#include <QTest>

using platform::sim::SimCpuSets;

// The built-in advanced steps: their records, the hybrid-processor variant of two of them, which
// of them apply to the machine, and the list the page shows.
class TestAdvancedSteps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void records();
    void actionData();
    void efficiencyClasses_data();
    void efficiencyClasses();
    void hybridVariant_data();
    void hybridVariant();
    void applicability_data();
    void applicability();
    void frozenAtFirstUse();
    void queue();
    void pageList();

private:
    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QUuid kBalanced(QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e"));
const QUuid kProcessor(QStringLiteral("54533251-82be-4824-96c1-47b60b740d00"));
const QUuid kDisk(QStringLiteral("0012ee47-9041-4b5d-9b77-535fba8b1442"));
const QUuid kMinStateClass1(QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964d"));
const QUuid kEppClass1(QStringLiteral("36687f9e-e3a5-4dbf-b1dc-15eb381c6864"));
const QUuid kNvmePrimary(QStringLiteral("fc95af4d-40e7-4b6d-835a-56d131dbc80e"));

// "<subgroup>/<setting>=<ac>" of each power action.
QStringList powerActions(const PlaybookTweak &step)
{
    QStringList lines;
    for (const PlaybookAction &a : step.actions)
        lines << a.powerSubgroup + QLatin1Char('/') + a.powerSetting + QLatin1Char('=') + QString::number(a.powerAcValue);
    return lines;
}

void setNvmeCount(const std::optional<quint32> &count)
{
    const QString key = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\stornvme\\Enum");
    if (count)
        platform::registry().setValue(platform::RegHive::LocalMachine, key, QStringLiteral("Count"), platform::RegValue::fromDword(*count));
    else
        platform::registry().deleteTree(platform::RegHive::LocalMachine, QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\stornvme"));
}

} // namespace

void TestAdvancedSteps::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->setElevated(true);
}

void TestAdvancedSteps::records()
{
    const QList<PlaybookTweak> steps = buildAdvancedStepTweaks(false);
    const QStringList words{"mmcss", "netthrottle", "fso", "hags", "aspm", "cpumin", "usb", "usb3lpm", "disksleep", "epp", "nvme"};
    const QList<int> actionCounts{4, 1, 3, 1, 1, 1, 1, 1, 1, 1, 2};
    const QList<int> moderate{2, 3, 5, 9};
    QCOMPARE(steps.size(), 11);
    for (int i = 0; i < steps.size(); ++i) {
        const PlaybookTweak &step = steps.at(i);
        QCOMPARE(step.id, QStringLiteral("advanced.") + words.at(i));
        QCOMPARE(advancedStepId(i), step.id);
        QCOMPARE(step.title, step.id);
        QCOMPARE(step.category, int(PlaybookCategory::Performance));
        QCOMPARE(step.risk, moderate.contains(i) ? int(PlaybookRisk::Moderate) : int(PlaybookRisk::Safe));
        QCOMPARE(step.actions.size(), actionCounts.at(i));
        QVERIFY(step.description.isEmpty() && step.source.isEmpty());
        for (const PlaybookAction &a : step.actions) {
            // Undo puts back what the engine recorded; no action carries revert data.
            QVERIFY(a.revertCommand.isEmpty() && !a.deleteValue);
        }
    }
    // The shared list is the same eleven records.
    QCOMPARE(advancedStepTweaks().size(), 11);
    QCOMPARE(advancedStepTweaks().at(10).id, QStringLiteral("advanced.nvme"));
}

void TestAdvancedSteps::actionData()
{
    const QList<PlaybookTweak> steps = buildAdvancedStepTweaks(false);
    const PlaybookAction &schedulingCategory = steps.at(0).actions.at(2);
    QCOMPARE(schedulingCategory.valueName, QStringLiteral("Scheduling Category"));
    QCOMPARE(schedulingCategory.valueType, int(RegistryValueKind::String));
    QCOMPARE(schedulingCategory.data, QByteArray("H\0i\0g\0h\0\0\0", 10));
    const PlaybookAction &throttling = steps.at(1).actions.at(0);
    QCOMPARE(throttling.path, QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile"));
    QCOMPARE(throttling.valueType, int(RegistryValueKind::DWord));
    QCOMPARE(throttling.data, QByteArray("\xff\xff\xff\xff", 4));
    QCOMPARE(steps.at(3).actions.at(0).data, QByteArray("\x02\0\0\0", 4));
    QCOMPARE(steps.at(2).actions.at(0).path, QStringLiteral("HKCU\\System\\GameConfigStore"));
    QCOMPARE(powerActions(steps.at(10)), (QStringList{"0012ee47-9041-4b5d-9b77-535fba8b1442/fc95af4d-40e7-4b6d-835a-56d131dbc80e=0",
                                                      "0012ee47-9041-4b5d-9b77-535fba8b1442/dbc9e238-6de9-49e3-92cd-8c2b4946b472=0"}));
    QCOMPARE(steps.at(4).actions.at(0).kind, int(PlaybookActionKind::PowerSetting));
}

void TestAdvancedSteps::efficiencyClasses_data()
{
    QTest::addColumn<QList<platform::CpuSet>>("sets");
    QTest::addColumn<bool>("functionPresent");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<bool>("expected");
    QTest::newRow("one kind of core") << SimCpuSets::uniformSets(16) << true << false << false;
    QTest::newRow("hybrid") << SimCpuSets::hybridSets(8, 8) << true << false << true;
    QTest::newRow("query missing") << SimCpuSets::hybridSets(8, 8) << false << false << false;
    QTest::newRow("query fails") << SimCpuSets::hybridSets(8, 8) << true << true << false;
}

void TestAdvancedSteps::efficiencyClasses()
{
    QFETCH(QList<platform::CpuSet>, sets);
    QFETCH(bool, functionPresent);
    QFETCH(bool, failing);
    QFETCH(bool, expected);
    m_machine->sim().simCpuSets().setCpuSets(sets);
    m_machine->sim().simCpuSets().setFunctionPresent(functionPresent);
    if (failing)
        m_machine->sim().faults().add({QStringLiteral("cpusets"), QStringLiteral("getSystemCpuSetInformation"), {}, 87, 0, 0, {}, {}, -1});
    QCOMPARE(queryCpuEfficiencyClasses(), expected);
}

void TestAdvancedSteps::hybridVariant_data()
{
    QTest::addColumn<bool>("efficiencyClasses");
    QTest::addColumn<bool>("planHasClass1");
    QTest::addColumn<int>("actions");
    QTest::newRow("one kind of core") << false << true << 1;
    QTest::newRow("hybrid, plan with class-1 settings") << true << true << 2;
    QTest::newRow("hybrid, plan without them") << true << false << 1;
}

void TestAdvancedSteps::hybridVariant()
{
    QFETCH(bool, efficiencyClasses);
    QFETCH(bool, planHasClass1);
    QFETCH(int, actions);
    if (planHasClass1) {
        m_machine->sim().simPower().setValues(kBalanced, kProcessor, kMinStateClass1, 5, 5);
        m_machine->sim().simPower().setValues(kBalanced, kProcessor, kEppClass1, 50, 50);
    }
    const QList<PlaybookTweak> steps = buildAdvancedStepTweaks(efficiencyClasses);
    const QStringList cpumin = powerActions(steps.at(5));
    const QStringList epp = powerActions(steps.at(9));
    QCOMPARE(cpumin.size(), actions);
    QCOMPARE(epp.size(), actions);
    // The class-0 action comes first; its twin carries the same value.
    QCOMPARE(cpumin.first(), QStringLiteral("54533251-82be-4824-96c1-47b60b740d00/893dee8e-2bef-41e0-89c6-b55d0929964c=100"));
    QCOMPARE(epp.first(), QStringLiteral("54533251-82be-4824-96c1-47b60b740d00/36687f9e-e3a5-4dbf-b1dc-15eb381c6863=0"));
    if (actions == 2) {
        QCOMPARE(cpumin.last(), QStringLiteral("54533251-82be-4824-96c1-47b60b740d00/893dee8e-2bef-41e0-89c6-b55d0929964d=100"));
        QCOMPARE(epp.last(), QStringLiteral("54533251-82be-4824-96c1-47b60b740d00/36687f9e-e3a5-4dbf-b1dc-15eb381c6864=0"));
    }
}

void TestAdvancedSteps::applicability_data()
{
    QTest::addColumn<std::optional<quint32>>("nvmeCount");
    QTest::addColumn<bool>("planWithNvmeSettings");
    QTest::addColumn<bool>("nvmeApplies");
    QTest::newRow("NVMe drive") << std::optional<quint32>(1) << true << true;
    QTest::newRow("drives behind another driver") << std::optional<quint32>() << true << false;
    QTest::newRow("no device on the driver") << std::optional<quint32>(0) << true << false;
    QTest::newRow("plan without the NVMe settings") << std::optional<quint32>(2) << false << false;
}

void TestAdvancedSteps::applicability()
{
    QFETCH(std::optional<quint32>, nvmeCount);
    QFETCH(bool, planWithNvmeSettings);
    QFETCH(bool, nvmeApplies);
    setNvmeCount(nvmeCount);
    if (!planWithNvmeSettings) {
        const QUuid plain(QStringLiteral("11111111-2222-3333-4444-555555555555"));
        m_machine->sim().simPower().addScheme(plain, QStringLiteral("Plain"));
        m_machine->sim().simPower().setActiveSchemeDirect(plain);
    }
    const QList<bool> flags = queryAdvancedStepApplicability();
    QCOMPARE(flags.size(), 11);
    for (int i = 0; i < 10; ++i)
        QVERIFY(flags.at(i));
    QCOMPARE(flags.at(10), nvmeApplies);
}

void TestAdvancedSteps::frozenAtFirstUse()
{
    // The first use on this default machine decides; later changes of the machine do not count
    // until the next start.
    QVERIFY(advancedStepApplicable(10));
    const int cpuminActions = int(advancedStepTweaks().at(5).actions.size());
    setNvmeCount(0);
    m_machine->sim().simCpuSets().setCpuSets(SimCpuSets::hybridSets(8, 8));
    m_machine->sim().simPower().setValues(kBalanced, kProcessor, kMinStateClass1, 5, 5);
    QVERIFY(advancedStepApplicable(10));
    QCOMPARE(int(advancedStepTweaks().at(5).actions.size()), cpuminActions);
    QVERIFY(!advancedStepApplicable(-1));
    QVERIFY(!advancedStepApplicable(11));
}

void TestAdvancedSteps::queue()
{
    const auto all = [](int) { return true; };
    const auto noNvme = [](int index) { return index != 10; };
    QCOMPARE(advancedStepQueue({3, 3, -1, 11, 10}, all), (QList<int>{3, 10}));
    QCOMPARE(advancedStepQueue({3, 3, -1, 11, 10}, noNvme), (QList<int>{3}));
    QCOMPARE(advancedStepQueue({-1, 11, 10}, noNvme), QList<int>());
}

void TestAdvancedSteps::pageList()
{
    Backend backend;
    const QVariantList steps = backend.property("advancedSteps").toList();
    QCOMPARE(steps.size(), 11);
    const QVariantMap first = steps.first().toMap();
    QCOMPARE(first, (QVariantMap{{"id", "mmcss"},
                                 {"nameKey", "adv.s.mmcss"},
                                 {"descKey", "adv.s.mmcss.d"},
                                 {"tooltipKey", "adv.s.mmcss.t"},
                                 {"iconKey", "gamepad"},
                                 {"risk", "low"},
                                 {"applicable", true},
                                 {"naKey", "adv.s.mmcss.na"}}));
    QCOMPARE(steps.at(9).toMap().value("risk").toString(), QStringLiteral("medium"));
    QCOMPARE(steps.at(10).toMap().value("naKey").toString(), QStringLiteral("adv.s.nvme.na"));
}

QTEST_GUILESS_MAIN(TestAdvancedSteps)
#include "tst_advancedsteps.moc"
#include "playbook/PlaybookEngine.h"
