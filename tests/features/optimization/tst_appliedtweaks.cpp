#include "features/optimization/AppliedTweaks.h"

#include <QTest>

// Which tweaks count as applied, from the machine's word for each and what the records hold.
class TestAppliedTweaks : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void order();
};

void TestAppliedTweaks::rule_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("counts");
    QTest::newRow("in place and on record") << "applied" << true << false << true;
    QTest::newRow("the machine cannot tell, every action on record") << "unknown" << true << true << true;
    QTest::newRow("the machine cannot tell, records lost") << "unknown" << false << true << false;
    QTest::newRow("records lost, the machine says in place") << "applied" << false << true << true;
    QTest::newRow("in place but never on record: the user's own values") << "applied" << false << false << false;
    QTest::newRow("put back by a restore") << "default" << true << true << false;
    QTest::newRow("half put back") << "modified" << true << true << false;
}

void TestAppliedTweaks::rule()
{
    QFETCH(QString, status);
    QFETCH(bool, recorded);
    QFETCH(bool, listed);
    QFETCH(bool, counts);
    const QStringList previous = listed ? QStringList{QStringLiteral("t")} : QStringList();
    QCOMPARE(appliedTweakIds(previous, {{QStringLiteral("t"), status, recorded, listed}}).contains(QStringLiteral("t")), counts);
}

void TestAppliedTweaks::order()
{
    // Those counted before keep their order; newly counted ones follow in catalogue order; an id
    // the catalogue no longer has is gone.
    const QList<AppliedTweakFacts> catalogue{
        {QStringLiteral("a"), QStringLiteral("applied"), true, false},
        {QStringLiteral("b"), QStringLiteral("applied"), true, true},
        {QStringLiteral("c"), QStringLiteral("default"), true, true},
        {QStringLiteral("d"), QStringLiteral("applied"), true, true},
    };
    QCOMPARE(appliedTweakIds({QStringLiteral("d"), QStringLiteral("withdrawn"), QStringLiteral("c"), QStringLiteral("b")}, catalogue),
             (QStringList{QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("a")}));
}

QTEST_GUILESS_MAIN(TestAppliedTweaks)
#include "tst_appliedtweaks.moc"
