#include "features/cleaning/CleanTargetSets.h"

#include <QtTest>

namespace {

CleanLocation loc(const QString &path, const QStringList &patterns = {}, int age = 0, bool recursive = true)
{
    CleanLocation l;
    l.path = path;
    l.patterns = patterns;
    l.minAgeDays = age;
    l.recursive = recursive;
    return l;
}

} // namespace

class TestCleanTargetSets : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void sums_data();
    void sums();
};

void TestCleanTargetSets::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << locationKey(loc(QStringLiteral("C:\\Windows\\Temp\\"), {QStringLiteral("*.LOG"), QStringLiteral("*.tmp")}, 7))
                             << QStringLiteral("c:/windows/temp|*.log;*.tmp|7|r");
    QTest::newRow("patterns trimmed, repeated, reordered")
        << locationKey(loc(QStringLiteral("c:/windows/temp"), {QStringLiteral(" *.tmp "), QStringLiteral("*.log"), QStringLiteral("*.TMP"), QStringLiteral(" ")}, 7))
        << QStringLiteral("c:/windows/temp|*.log;*.tmp|7|r");
    QTest::newRow("negative age is no age") << locationKey(loc(QStringLiteral("/xy//"), {}, -4, false)) << QStringLiteral("/xy||0|f");
    QTest::newRow("drive root keeps its slash") << locationKey(loc(QStringLiteral("C:/"))) << QStringLiteral("c:/||0|r");
}

void TestCleanTargetSets::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(key, expected);
}

void TestCleanTargetSets::sums_data()
{
    QTest::addColumn<QList<CleanLocation>>("set");
    QTest::addColumn<double>("mb");

    const QString p = QStringLiteral("c:/p");
    const QString sub = QStringLiteral("c:/p/sub");
    const QStringList log{QStringLiteral("*.log")};
    QTest::newRow("same location in other spellings counts once")
        << QList<CleanLocation>{loc(p), loc(QStringLiteral("C:\\P\\")), loc(QStringLiteral("c:/p//"))} << 100.0;
    QTest::newRow("recursive parent covers a subfolder") << QList<CleanLocation>{loc(p), loc(sub)} << 100.0;
    QTest::newRow("non-recursive parent covers nothing below") << QList<CleanLocation>{loc(p, {}, 0, false), loc(sub)} << 105.0;
    QTest::newRow("no patterns covers patterns") << QList<CleanLocation>{loc(p), loc(p, log)} << 100.0;
    QTest::newRow("*.log covers *.log below") << QList<CleanLocation>{loc(p, log), loc(sub, log)} << 20.0;
    QTest::newRow("*.log does not cover all files below") << QList<CleanLocation>{loc(p, log), loc(sub)} << 45.0;
    QTest::newRow("*.log does not cover *.log and *.tmp")
        << QList<CleanLocation>{loc(p, log), loc(sub, {QStringLiteral("*.log"), QStringLiteral("*.tmp")})} << 27.0;
    QTest::newRow("no age covers 7 days, not the other way") << QList<CleanLocation>{loc(p, {}, 7), loc(p)} << 100.0;
    QTest::newRow("3 days covers 7 days, not the other way") << QList<CleanLocation>{loc(p, {}, 7), loc(p, {}, 3)} << 40.0;
    QTest::newRow("7 days covers 14 days") << QList<CleanLocation>{loc(p, {}, 7), loc(p, {}, 14)} << 50.0;
    QTest::newRow("no age covers every age") << QList<CleanLocation>{loc(p), loc(p, {}, 3), loc(p, {}, 7), loc(p, {}, 14)} << 100.0;
    QTest::newRow("drive root covers a folder on it") << QList<CleanLocation>{loc(QStringLiteral("C:/")), loc(QStringLiteral("c:/temp"))} << 1.0;
    QTest::newRow("overlaps not detected count in full") << QList<CleanLocation>{loc(p, {QStringLiteral("*")}), loc(p, log)} << 34.0;
    QTest::newRow("unmeasured location counts 0") << QList<CleanLocation>{loc(QStringLiteral("c:/unknown"))} << 0.0;
    QTest::newRow("empty set") << QList<CleanLocation>{} << 0.0;
}

void TestCleanTargetSets::sums()
{
    QFETCH(QList<CleanLocation>, set);
    QFETCH(double, mb);
    const QHash<QString, double> sizes{
        {QStringLiteral("c:/p||0|r"), 100.0},
        {QStringLiteral("c:/p||0|f"), 80.0},
        {QStringLiteral("c:/p/sub||0|r"), 25.0},
        {QStringLiteral("c:/p|*.log|0|r"), 20.0},
        {QStringLiteral("c:/p/sub|*.log|0|r"), 5.0},
        {QStringLiteral("c:/p/sub|*.log;*.tmp|0|r"), 7.0},
        {QStringLiteral("c:/p||7|r"), 50.0},
        {QStringLiteral("c:/p||3|r"), 40.0},
        {QStringLiteral("c:/p||14|r"), 30.0},
        {QStringLiteral("c:/||0|r"), 1.0},
        {QStringLiteral("c:/temp||0|r"), 9.0},
        {QStringLiteral("c:/p|*|0|r"), 14.0},
    };
    QCOMPARE(uniqueLocationsMb(set, &sizes), mb);
    QCOMPARE(uniqueLocationsMb(set, nullptr), 0.0);
}

QTEST_GUILESS_MAIN(TestCleanTargetSets)
#include "tst_cleantargetsets.moc"
