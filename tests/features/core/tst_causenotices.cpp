#include "features/core/CauseNotices.h"

#include <QTest>

// The record of the causes told, step by step: within an action a cause is told once; outside
// one it is told again when it comes back, but not for a write of the moment it was told.
class TestCauseNotices : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void TestCauseNotices::steps_data()
{
    // Steps: "begin"; "claim <cause>"; "report <cause>" at rest, "during <cause>" while an
    // action runs; "held" (the causes of the reports held, told now); "seal" (the marks count
    // from 1 for each row); "settled <mark>"; "settling" (whether what was told waits to be
    // forgotten). What each step gives, in order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("gives");
    QTest::newRow("at rest: an echo dropped, the cause told again once its moment's writes are done")
        << QStringList{"report disk", "report disk", "settling", "seal", "report disk", "settling", "settled 1", "settling", "report disk"}
        << QStringList{"tell", "drop", "yes", "1", "drop", "yes", "", "no", "tell"};
    QTest::newRow("a cause told after the seal keeps every cause told")
        << QStringList{"report disk", "seal", "report folder", "settled 1", "report disk", "seal", "settled 2", "report disk", "report folder"}
        << QStringList{"tell", "1", "tell", "", "drop", "2", "", "tell", "tell"};
    QTest::newRow("an action begun before the writes are done keeps what it tells")
        << QStringList{"report disk", "seal", "begin", "settling", "claim disk", "settled 1", "during disk", "claim disk"}
        << QStringList{"tell", "1", "", "no", "told", "", "drop", "already"};
    QTest::newRow("the action's own message takes the cause; told again after its writes")
        << QStringList{"begin", "during disk", "claim disk", "held", "report disk", "seal", "settled 2", "report disk"}
        << QStringList{"", "hold", "told", "", "drop", "2", "", "tell"};
    QTest::newRow("reports held while the action ran are told once each at its end")
        << QStringList{"begin", "during disk", "during folder", "during disk", "settling", "held", "report folder"}
        << QStringList{"", "hold", "hold", "hold", "yes", "disk folder", "drop"};
}

void TestCauseNotices::steps()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, gives);
    CauseNotices notices;
    QStringList gave;
    for (const QString &step : std::as_const(steps)) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString cause = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("begin")) {
            notices.beginAction();
            gave << QString();
        } else if (verb == QLatin1String("claim")) {
            gave << (notices.claim(cause) ? QStringLiteral("told") : QStringLiteral("already"));
        } else if (verb == QLatin1String("report") || verb == QLatin1String("during")) {
            StateFileProblem problem;
            problem.kind = StateFileProblem::SaveFailed;
            problem.path = cause;
            const CauseNotices::Verdict verdict = notices.report(cause, problem, verb == QLatin1String("during"));
            gave << (verdict == CauseNotices::Verdict::Tell ? QStringLiteral("tell")
                     : verdict == CauseNotices::Verdict::Hold ? QStringLiteral("hold")
                                                              : QStringLiteral("drop"));
        } else if (verb == QLatin1String("held")) {
            QStringList paths;
            for (const StateFileProblem &problem : notices.takeHeld())
                paths << problem.path;
            gave << paths.join(QLatin1Char(' '));
        } else if (verb == QLatin1String("seal")) {
            gave << QString::number(notices.seal());
        } else if (verb == QLatin1String("settling")) {
            gave << (notices.settling() ? QStringLiteral("yes") : QStringLiteral("no"));
        } else if (verb == QLatin1String("settled")) {
            notices.settled(cause.toULongLong());
            gave << QString();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    QCOMPARE(gave, gives);
}

QTEST_APPLESS_MAIN(TestCauseNotices)

#include "tst_causenotices.moc"
