#include "platform/WinPath.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QTest>

using namespace platform;

class TestWinPath : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void toLocalMatchesExistingFoldersWithoutCase();
    void toWindowsIsTheInverse();
    void longPaths_data();
    void longPaths();
};

void TestWinPath::shapes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("parent");
    QTest::newRow("drive path") << "c:/Windows//System32/" << true << "C:\\Windows\\System32" << "System32" << "C:\\Windows";
    QTest::newRow("drive root") << "C:\\" << true << "C:\\" << "" << "";
    QTest::newRow("file below root") << "C:\\x.txt" << true << "C:\\x.txt" << "x.txt" << "C:\\";
    QTest::newRow("drive-relative") << "C:x" << false << "C:x" << "x" << "";
    QTest::newRow("rooted without drive") << "\\Windows" << false << "\\Windows" << "Windows" << "";
    QTest::newRow("UNC") << "\\\\server\\share\\dir\\f" << true << "\\\\server\\share\\dir\\f" << "f" << "\\\\server\\share\\dir";
    QTest::newRow("relative") << "dir/file" << false << "dir\\file" << "file" << "dir";
}

void TestWinPath::shapes()
{
    QFETCH(QString, path);
    QFETCH(bool, absolute);
    QFETCH(QString, normalised);
    QFETCH(QString, fileName);
    QFETCH(QString, parent);
    QCOMPARE(WinPath::isAbsolute(path), absolute);
    QCOMPARE(WinPath::normalise(path), normalised);
    QCOMPARE(WinPath::fileName(path), fileName);
    QCOMPARE(WinPath::parent(path), parent);
}

void TestWinPath::toLocalMatchesExistingFoldersWithoutCase()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    const QString c = machine.root() + QStringLiteral("/C");
    QCOMPARE(WinPath::toLocal(QStringLiteral("c:\\WINDOWS\\system32")), c + QStringLiteral("/Windows/System32"));
    // Components that do not exist keep the case given.
    QCOMPARE(WinPath::toLocal(QStringLiteral("C:\\program files\\NewGame\\Game.exe")),
             c + QStringLiteral("/Program Files/NewGame/Game.exe"));
    QCOMPARE(WinPath::toLocal(QStringLiteral("C:\\Windows\\..\\ProgramData")), c + QStringLiteral("/ProgramData"));
    QCOMPARE(WinPath::toLocal(QStringLiteral("c:\\\\windows\\\\\\system32\\")), c + QStringLiteral("/Windows/System32"));
    QCOMPARE(WinPath::toLocal(QStringLiteral("D:\\Games")), QString());
    QCOMPARE(WinPath::toLocal(QStringLiteral("relative\\path")), QStringLiteral("relative\\path"));
    QVERIFY(WinPath::equals(QStringLiteral("c:/users/PLAYER"), QStringLiteral("C:\\Users\\Player\\")));
    QVERIFY(WinPath::startsWith(QStringLiteral("C:\\Windows\\Temp\\x"), QStringLiteral("c:\\windows")));
    QVERIFY(!WinPath::startsWith(QStringLiteral("C:\\WindowsApps"), QStringLiteral("C:\\Windows")));
}

void TestWinPath::toWindowsIsTheInverse()
{
    TestMachine machine;
    const QString local = machine.root() + QStringLiteral("/C/Users/Player/Desktop");
    QCOMPARE(WinPath::toWindows(local), QStringLiteral("C:\\Users\\Player\\Desktop"));
    QCOMPARE(WinPath::toWindows(machine.root() + QStringLiteral("/C")), QStringLiteral("C:\\"));
    QCOMPARE(WinPath::toWindows(QStringLiteral("/nonexistent/elsewhere")), QString());
    QCOMPARE(WinPath::toLocal(WinPath::toWindows(local)), local);
}

void TestWinPath::longPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // "C:\\" and 244 more characters: 247 in all.
    const QString name244 = QString(244, QLatin1Char('a'));
    QTest::newRow("247 characters pass") << QStringLiteral("C:/") + name244 << QStringLiteral("C:\\") + name244;
    QTest::newRow("248 get the prefix") << QStringLiteral("C:/") + name244 + QLatin1Char('b')
                                        << QStringLiteral("\\\\?\\C:\\") + name244 + QLatin1Char('b');
    const QString share = QStringLiteral("\\\\server\\share\\") + QString(284, QLatin1Char('x'));
    QTest::newRow("network path") << share << QStringLiteral("\\\\?\\UNC\\") + share.mid(2);
    const QString prefixed = QStringLiteral("\\\\?\\C:\\") + QString(300, QLatin1Char('y'));
    QTest::newRow("prefix kept") << prefixed << prefixed;
    QTest::newRow("dots resolved before counting") << QStringLiteral("C:/steam/../steam/./steamapps//common")
                                                   << QStringLiteral("C:\\steam\\steamapps\\common");
    QTest::newRow("drive root") << QStringLiteral("c:/") << QStringLiteral("c:\\");
    // Windows reads a run of separators as one, whatever the case of the path.
    QTest::newRow("runs of separators") << QStringLiteral("c:\\\\steamlibrary\\\\\\steamapps//Common\\") << QStringLiteral("c:\\steamlibrary\\steamapps\\Common");
    QTest::newRow("runs after a network path's start") << QStringLiteral("\\\\nas\\\\games\\x") << QStringLiteral("\\\\nas\\games\\x");
}

void TestWinPath::longPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdWString(WinPath::toLongPath(path)), expected);
    if (!expected.startsWith(QLatin1String("\\\\?\\")))
        QCOMPARE(WinPath::fullPath(path), expected);
}

QTEST_GUILESS_MAIN(TestWinPath)
#include "tst_winpath.moc"
