#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

// The audit log: one masked, cut line per call while the setting is on, rotated above 2 MiB.
class TestAuditLog : public QObject
{
    Q_OBJECT

private slots:
    void switchedOffWritesNothing();
    void lineFormat();
    void masking_data();
    void masking();
    void fieldsAreCutTo300Characters();
    void rotationKeepsThreeGenerations();
    void failedRotationKeepsWritingAndWaitsAMinute();
    void farTooLargeGenerationsAreKeptAsideAndTold();
};

namespace {

constexpr qint64 kOversized = 2097153;

QString logPath(const QString &suffix = {})
{
    return QDir(appDataDir()).filePath(QStringLiteral("audit.log") + suffix);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString messageOf(const QString &line)
{
    return line.section(QStringLiteral(" | "), 2);
}

} // namespace

void TestAuditLog::switchedOffWritesNothing()
{
    TestMachine machine;
    Backend backend;
    backend.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("anything"));
    QVERIFY(!QFile::exists(logPath()));
}

void TestAuditLog::lineFormat()
{
    TestMachine machine;
    const qint64 now = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch();
    machine.sim().simClock().setManual(now, 1000);
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    backend.appendAuditLog(QStringLiteral("tweakguard:restore"), QStringLiteral("3 values restored"));
    QCOMPARE(BackendTestAccess::auditLogLines(), QStringList{QStringLiteral("2025-03-04T05:06:07 | tweakguard:restore | 3 values restored")});

    // Switched off, the file stays open but nothing more is written.
    backend.setSetting(QStringLiteral("auditLog"), false);
    backend.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("later"));
    QCOMPARE(BackendTestAccess::auditLogLines().size(), 1);
}

void TestAuditLog::masking_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bearer") << "Authorization: Bearer abc.def-123; next" << "Authorization: Bearer [REDACTED]; next";
    QTest::newRow("bearer, any case") << "BEARER   xyz" << "BEARER   [REDACTED]";
    QTest::newRow("json token") << R"({"token": "s3cr3t"})" << R"({token=[REDACTED]"})";
    QTest::newRow("session number") << "Session = 12345, user=x" << "Session=[REDACTED], user=x";
    QTest::newRow("end of a longer word") << "access_token=abc&x=1" << "access_token=[REDACTED]";
    QTest::newRow("code_verifier") << "code_verifier:'v1'" << "code_verifier=[REDACTED]'";
    QTest::newRow("sessionId is not a secret") << "sessionId=42" << "sessionId=42";
    // The support bundle's masking, which the log shares.
    QTest::newRow("basic credentials") << "Authorization: Basic dXNlcjpwYXNz" << "Authorization: Basic [REDACTED]";
    QTest::newRow("a signed address") << "GET https://cdn.example.com/p.zip?X-Amz-Signature=9f8e&key=AIza1&page=2"
                                      << "GET https://cdn.example.com/p.zip?X-Amz-Signature=[REDACTED]&key=[REDACTED]&page=2";
    QTest::newRow("tokens without a name") << "sync eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJqYW4ifQ.c2lnbmF0dXJl, push ghp_1A2b3C4d5E6f7G8h9I0j1K2l3M4n5O6p7Q8r"
                                           << "sync [REDACTED], push [REDACTED]";
    QTest::newRow("an address encoded twice") << "?login_hint=jan.kowalski%2540example.com" << "?login_hint=[EMAIL]";
}

void TestAuditLog::masking()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    TestMachine machine;
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    backend.appendAuditLog(QStringLiteral("Bearer t0k3n"), message);
    const QStringList written = BackendTestAccess::auditLogLines();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().section(QStringLiteral(" | "), 1, 1), QStringLiteral("Bearer [REDACTED]"));
    QCOMPARE(messageOf(written.first()), expected);
}

void TestAuditLog::fieldsAreCutTo300Characters()
{
    TestMachine machine;
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    const QString category(300, QLatin1Char('c'));
    const QString message = QString(300, QLatin1Char('m')) + QString(200, QLatin1Char('z'));
    backend.appendAuditLog(category, message);
    const QStringList written = BackendTestAccess::auditLogLines();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().section(QStringLiteral(" | "), 1, 1), category);
    QCOMPARE(messageOf(written.first()), QString(300, QLatin1Char('m')));

    // A cut through what the masking put in falls before it: no "[REDAC" that reads as a piece
    // of the credential.
    const QString lead = QString(290, QLatin1Char('m')) + QStringLiteral(" Bearer ");
    backend.appendAuditLog(QStringLiteral("schedule"), lead + QStringLiteral("abc123"));
    QCOMPARE(messageOf(BackendTestAccess::auditLogLines().value(1)), lead);
}

void TestAuditLog::rotationKeepsThreeGenerations()
{
    TestMachine machine;
    writeFile(logPath(), QByteArray(kOversized, 'a'));
    writeFile(logPath(QStringLiteral(".1")), "one\n");
    writeFile(logPath(QStringLiteral(".2")), "two\n");
    writeFile(logPath(QStringLiteral(".3")), "three\n");
    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    backend.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("fresh"));

    QCOMPARE(QFileInfo(logPath(QStringLiteral(".1"))).size(), kOversized);
    QCOMPARE(BackendTestAccess::auditLogLines(QStringLiteral(".2")), QStringList{QStringLiteral("one")});
    QCOMPARE(BackendTestAccess::auditLogLines(QStringLiteral(".3")), QStringList{QStringLiteral("two")});
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".4"))));
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".rotating"))));
    const QStringList current = BackendTestAccess::auditLogLines();
    QCOMPARE(current.size(), 1);
    QCOMPARE(messageOf(current.first()), QStringLiteral("fresh"));
}

void TestAuditLog::failedRotationKeepsWritingAndWaitsAMinute()
{
    TestMachine machine;
    machine.sim().simClock().setManual(QDateTime::currentMSecsSinceEpoch(), 1000);
    writeFile(logPath(), QByteArray(kOversized - 1, 'a') + '\n');
    // Something in the way of the temporary name: the log cannot be moved aside.
    const QString obstacle = logPath(QStringLiteral(".rotating"));
    QVERIFY(QDir().mkpath(obstacle));
    writeFile(obstacle + QStringLiteral("/busy"), "x");

    Backend backend;
    backend.setSetting(QStringLiteral("auditLog"), true);
    backend.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("first"));
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".1"))));
    QCOMPARE(messageOf(BackendTestAccess::auditLogLines().constLast()), QStringLiteral("first"));

    // The way is clear again, but no rotation is tried within the minute.
    QVERIFY(QDir(obstacle).removeRecursively());
    machine.sim().simClock().advance(60000);
    backend.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("second"));
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".1"))));
    QCOMPARE(messageOf(BackendTestAccess::auditLogLines().constLast()), QStringLiteral("second"));

    machine.sim().simClock().advance(1);
    backend.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("third"));
    const QStringList rotated = BackendTestAccess::auditLogLines(QStringLiteral(".1"));
    QCOMPARE(messageOf(rotated.constLast()), QStringLiteral("second"));
    QCOMPARE(BackendTestAccess::auditLogLines().size(), 1);
    QCOMPARE(messageOf(BackendTestAccess::auditLogLines().constFirst()), QStringLiteral("third"));
}

// A log far above the size rotation keeps it to (600 MB left by an earlier version, say) is no
// log to append to or to keep rotating: at the start, with the log off and nothing to write, it
// is kept aside whole and told, and the log starts afresh.
void TestAuditLog::farTooLargeGenerationsAreKeptAsideAndTold()
{
    TestMachine machine;
    constexpr qint64 kHuge = 600LL * 1024 * 1024;
    for (const QString &suffix : {QString(), QStringLiteral(".2")}) {
        QFile file(logPath(suffix));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kHuge)); // sparse: nothing is written
    }
    writeFile(logPath(QStringLiteral(".1")), "one\n");

    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 2, kPatienceMs);
    QStringList messages;
    for (const QList<QVariant> &call : std::as_const(posted))
        messages.append(call.first().toString());
    QVERIFY2(messages.filter(QStringLiteral("The file audit.log (audit log) is far larger than it can be")).size() == 1, qPrintable(messages.join('\n')));
    QVERIFY2(messages.filter(QStringLiteral("The file audit.log.2 (older part of the audit log) is far larger")).size() == 1,
             qPrintable(messages.join('\n')));
    for (const QString &suffix : {QString(), QStringLiteral(".2")})
        QCOMPARE(QFileInfo(logPath(suffix + QStringLiteral(".bad"))).size(), kHuge);
    QCOMPARE(BackendTestAccess::auditLogLines(QStringLiteral(".1")), QStringList{QStringLiteral("one")});
    QVERIFY(!QFile::exists(logPath(QStringLiteral(".2"))));
    // The log in place holds only what was told, on record.
    const QStringList current = BackendTestAccess::auditLogLines();
    QCOMPARE(current.size(), 2);
    QVERIFY(QFileInfo(logPath()).size() < 4096);
}

QTEST_GUILESS_MAIN(TestAuditLog)
#include "tst_auditlog.moc"
