#include "features/restore/AdvancedUndoPlan.h"

#include <QTest>

// What "Undo advanced" takes back, from the records the store holds for the advanced steps'
// targets: who made each record, and whether a catalogue tweak changes that target too.
class TestAdvancedUndoPlan : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
};

namespace {

// Steps in table order, each "<step id>:<change> <change>…", a change "<key>/<recorded for>" with
// "+" after it when a catalogue action has its target; "-" records nothing made it.
AdvancedUndoInputs inputsOf(const QStringList &steps)
{
    AdvancedUndoInputs inputs;
    for (const QString &step : steps) {
        AdvancedUndoInputs::Step entry;
        entry.id = step.section(QLatin1Char(':'), 0, 0);
        for (QString change : step.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool catalogue = change.endsWith(QLatin1Char('+'));
            if (catalogue)
                change.chop(1);
            const QString recordedFor = change.section(QLatin1Char('/'), 1);
            entry.changes.append({change.section(QLatin1Char('/'), 0, 0), recordedFor == QLatin1String("-") ? QString() : recordedFor,
                                  catalogue});
        }
        inputs.steps.append(entry);
    }
    return inputs;
}

QString planText(const QList<std::pair<QString, QStringList>> &plan)
{
    QStringList entries;
    for (const auto &[id, keys] : plan)
        entries.append(id + QLatin1Char('=') + keys.join(QLatin1Char(',')));
    return entries.join(QLatin1Char(';'));
}

} // namespace

void TestAdvancedUndoPlan::plan_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("plan");
    QTest::newRow("nothing recorded") << QStringList{"advanced.mmcss:", "advanced.hags:"} << "";
    // Steps last first, the actions of each last first.
    QTest::newRow("an advanced run's records")
        << QStringList{"advanced.mmcss:a/advanced.mmcss b/advanced.mmcss", "advanced.netthrottle:", "advanced.hags:h/advanced.hags"}
        << "advanced.hags=h;advanced.mmcss=b,a";
    // The catalogue's multimedia tweak writes the step's values: its records are its own undo's.
    QTest::newRow("a catalogue tweak's records of shared targets")
        << QStringList{"advanced.mmcss:a/performance.config-mmcss+ b/performance.config-mmcss+", "advanced.netthrottle:n/performance.config-mmcss+"}
        << "";
    QTest::newRow("an advanced run's record of a shared target") << QStringList{"advanced.netthrottle:n/advanced.netthrottle+"}
                                                                   << "advanced.netthrottle=n";
    // An earlier version kept no maker: a target no catalogue tweak changes is the step's, one it
    // changes is left to the normal undo, which takes it back with that tweak.
    QTest::newRow("an earlier version's records") << QStringList{"advanced.mmcss:g/- a/-+", "advanced.hags:h/-"}
                                                  << "advanced.hags=h;advanced.mmcss=g";
    // Nothing else would take it back: a tweak the catalogue no longer has, or a catalogue that
    // did not load.
    QTest::newRow("a record of a target no catalogue tweak changes") << QStringList{"advanced.hags:h/qol.removed-tweak"}
                                                                     << "advanced.hags=h";
    QTest::newRow("one step, its own and a tweak's records")
        << QStringList{"advanced.mmcss:g/advanced.mmcss a/performance.config-mmcss+ s/advanced.mmcss+"} << "advanced.mmcss=s,g";
}

void TestAdvancedUndoPlan::plan()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, plan);
    QCOMPARE(planText(buildAdvancedUndoPlan(inputsOf(steps))), plan);
}

QTEST_GUILESS_MAIN(TestAdvancedUndoPlan)
#include "tst_advancedundoplan.moc"
