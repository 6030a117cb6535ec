// The session history: what the loader takes from session-history.json (a broken file included),
// the newest twenty in front, and clearing that does not let the old sessions come back when the
// file cannot be deleted.
#include "features/booster/GameSessionReport.h"
#include "features/booster/SessionHistory.h"
#include "platform/Win32Error.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using PlaybookTestSupport::fault;

class TestSessionHistory : public QObject
{
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
    void newestTwentyFirst();
    void unwritableFileKeepsTheEntry();
    void clearing();
    void clearingWhenTheFileCannotBeDeleted();
};

namespace {

QVariantMap report(const QString &game, qint64 seconds)
{
    return buildGameSessionReport({{"game", game}, {"seconds", seconds}});
}

QByteArray historyText(int sessions, const QByteArray &extra = {})
{
    QByteArray text = "{\"version\":1,\"sessions\":[" + extra;
    for (int i = 0; i < sessions; ++i)
        text += (i > 0 || !extra.isEmpty() ? "," : "") + QByteArray("{\"game\":\"Game ") + QByteArray::number(i) + "\",\"seconds\":60}";
    return text + "]}";
}

} // namespace

void TestSessionHistory::loads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("entries");
    using S = SessionHistory::LoadStatus;
    QTest::newRow("three") << historyText(3) << int(S::Loaded) << 3;
    QTest::newRow("twenty-five: the first twenty") << historyText(25) << int(S::Loaded) << 20;
    QTest::newRow("nameless and non-object entries left out") << historyText(2, "{\"game\":\"  \"},5,\"x\"") << int(S::Loaded) << 2;
    QTest::newRow("no sessions member") << QByteArray("{\"version\":1}") << int(S::Damaged) << 0;
    QTest::newRow("an array") << QByteArray("[{\"game\":\"x\"}]") << int(S::Damaged) << 0;
    QTest::newRow("not JSON") << QByteArray("{\"sessions\":[") << int(S::Damaged) << 0;
    QTest::newRow("above 1 MiB") << historyText(2) + QByteArray(SessionHistory::kMaxFileBytes, ' ') << int(S::Damaged) << 0;
}

void TestSessionHistory::loads()
{
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QFETCH(int, entries);
    QTemporaryDir dir;
    const QString path = dir.filePath("session-history.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    SessionHistory history(path);
    QCOMPARE(int(history.load()), status);
    QCOMPARE(history.entries().size(), entries);
    if (entries > 0) {
        QCOMPARE(history.entries().first().toMap().value("game").toString(), QStringLiteral("Game 0"));
        QCOMPARE(history.entries().first().toMap().size(), 16);
    }
    QCOMPARE(int(SessionHistory(dir.filePath("none.json")).load()), int(SessionHistory::LoadStatus::Absent));
}

void TestSessionHistory::newestTwentyFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/session-history.json");
    SessionHistory history(path);
    for (int i = 0; i < 21; ++i)
        QVERIFY(history.add(report(QStringLiteral("Game %1").arg(i), 60 + i)));
    QCOMPARE(history.entries().size(), 20);
    QCOMPARE(history.entries().first().toMap().value("game").toString(), QStringLiteral("Game 20"));
    QCOMPARE(history.entries().last().toMap().value("game").toString(), QStringLiteral("Game 1"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\n    \"sessions\""));
    const QJsonObject stored = QJsonDocument::fromJson(text).object();
    QCOMPARE(stored.value("version").toInt(), 1);
    QCOMPARE(stored.value("sessions").toArray().size(), 20);
    QCOMPARE(stored.value("sessions").toArray().first().toObject().value("game").toString(), QStringLiteral("Game 20"));
    SessionHistory reread(path);
    QCOMPARE(reread.load(), SessionHistory::LoadStatus::Loaded);
    QCOMPARE(reread.entries(), history.entries());
}

void TestSessionHistory::unwritableFileKeepsTheEntry()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session-history.json");
    QVERIFY(QDir().mkpath(path));
    SessionHistory history(path);
    QVERIFY(!history.add(report("Apex", 60)));
    QCOMPARE(history.entries().size(), 1);
}

void TestSessionHistory::clearing()
{
    TestMachine machine;
    const QString path = QDir(machine.root()).filePath("session-history.json");
    SessionHistory history(path);
    QVERIFY(history.clear()); // nothing to delete
    QVERIFY(history.add(report("Apex", 60)));
    QVERIFY(history.clear());
    QVERIFY(history.entries().isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestSessionHistory::clearingWhenTheFileCannotBeDeleted()
{
    TestMachine machine;
    const QString path = QDir(machine.root()).filePath("session-history.json");
    {
        SessionHistory history(path);
        QVERIFY(history.add(report("Apex", 60)));
        QVERIFY(history.add(report("Dota 2", 90)));
        machine.sim().faults().add(fault(QStringLiteral("file"), QStringLiteral("delete"), platform::win32::SharingViolation, path));
        QVERIFY(history.clear());
        QVERIFY(history.entries().isEmpty());
    }
    // The next start finds no session.
    QVERIFY(QFile::exists(path));
    SessionHistory next(path);
    QCOMPARE(next.load(), SessionHistory::LoadStatus::Loaded);
    QVERIFY(next.entries().isEmpty());

    // Neither the delete nor the write: the caller learns it.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    SessionHistory blocked(path);
    QVERIFY(!blocked.clear());
}

QTEST_GUILESS_MAIN(TestSessionHistory)
#include "tst_sessionhistory.moc"
