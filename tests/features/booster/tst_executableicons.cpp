#include "features/booster/ExecutableIconProvider.h"
#include "platform/WinPath.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

// The icons of game executables: the edge asked for, the path of an image source (a network path
// is never reached), extraction with its fallback, scaling, and the cache.
class TestExecutableIcons : public QObject
{
    Q_OBJECT

private slots:
    void edge_data();
    void edge();
    void paths_data();
    void paths();
    void iconsFromTheShell();
    void networkPathIsNeverReached();
    void cacheEvictsTheLeastRecentlyUsed();
};

namespace {

QString source(const QString &windowsPath)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(windowsPath));
}

void writeExe(const QString &windowsPath)
{
    const QString local = platform::WinPath::toLocal(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    file.open(QIODevice::WriteOnly);
    file.write("MZ");
}

} // namespace

void TestExecutableIcons::edge_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<int>("edge");
    QTest::newRow("no source size") << QSize(-1, -1) << 96;
    QTest::newRow("48 by 48") << QSize(48, 48) << 48;
    QTest::newRow("300 by 20") << QSize(300, 20) << 256;
    QTest::newRow("8 by 8") << QSize(8, 8) << 16;
    QTest::newRow("0 by 0") << QSize(0, 0) << 16;
    QTest::newRow("50 by -1") << QSize(50, -1) << 96;
}

void TestExecutableIcons::edge()
{
    QFETCH(QSize, requested);
    QFETCH(int, edge);
    QCOMPARE(ExecutableIconProvider::iconEdge(requested), edge);
}

void TestExecutableIcons::paths_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    QTest::newRow("encoded colon, slashes and spaces") << QStringLiteral("C%3A%2FGames%2FMy%20Game%2Fgame.exe")
                                                      << QStringLiteral("C:\\Games\\My Game\\game.exe");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("network share") << source(QStringLiteral("\\\\server\\share\\game.exe")) << QString();
    QTest::newRow("network share, forward slashes") << QStringLiteral("%2F%2Fserver%2Fshare%2Fgame.exe") << QString();
    QTest::newRow("device namespace") << source(QStringLiteral("\\\\?\\UNC\\server\\share\\game.exe")) << QString();
    QTest::newRow("relative") << QStringLiteral("game.exe") << QString();
    QTest::newRow("drive-relative") << QStringLiteral("C%3Agame.exe") << QString();
}

void TestExecutableIcons::paths()
{
    QFETCH(QString, id);
    QFETCH(QString, path);
    QCOMPARE(ExecutableIconProvider::iconPath(id), path);
}

void TestExecutableIcons::iconsFromTheShell()
{
    TestMachine machine;
    auto &shell = machine.sim().simShell();
    const QString big = QStringLiteral("C:\\Games\\Big\\big.exe");
    const QString small = QStringLiteral("C:\\Games\\Small\\small.exe");
    const QString bare = QStringLiteral("C:\\Games\\Bare\\bare.exe");
    writeExe(big);
    writeExe(small);
    writeExe(bare);
    shell.setExecutableIcon(big, 256, 256, 0xffcc3300);
    shell.setExecutableIcon(small, 32, 32, 0xff0033cc);
    ExecutableIconProvider provider;
    QSize size;

    // Scaled down to the edge, never up.
    QImage image = provider.requestImage(source(big), &size, QSize(-1, -1));
    QCOMPARE(size, QSize(96, 96));
    QCOMPARE(image.pixel(10, 10), 0xffcc3300u);
    QCOMPARE(provider.requestImage(source(small), &size, QSize(96, 96)).size(), QSize(32, 32));
    QCOMPARE(size, QSize(32, 32));

    // The same file at another edge is another entry; the same edge again comes from memory, even
    // once the file is gone.
    QCOMPARE(provider.requestImage(source(big), &size, QSize(48, 48)).size(), QSize(48, 48));
    const int calls = shell.iconCalls();
    QFile::remove(platform::WinPath::toLocal(big));
    QCOMPARE(provider.requestImage(source(big), &size, QSize(48, 48)).size(), QSize(48, 48));
    QCOMPARE(shell.iconCalls(), calls);

    // A file without an icon of its own gets the shell's icon for its type.
    image = provider.requestImage(source(bare), &size, QSize(48, 48));
    QCOMPARE(size, QSize(32, 32));
    QVERIFY(!image.isNull());

    // Missing files and empty ids give a null image, asked again each time.
    QVERIFY(provider.requestImage(source(QStringLiteral("C:\\Games\\none.exe")), &size, QSize(48, 48)).isNull());
    QCOMPARE(size, QSize(0, 0));
    QVERIFY(provider.requestImage(QString(), &size, QSize(48, 48)).isNull());
    writeExe(QStringLiteral("C:\\Games\\none.exe"));
    QVERIFY(!provider.requestImage(source(QStringLiteral("C:\\Games\\none.exe")), &size, QSize(48, 48)).isNull());
}

void TestExecutableIcons::networkPathIsNeverReached()
{
    TestMachine machine;
    // A share the machine could reach, holding an executable with an icon.
    const QString shared = QStringLiteral("\\\\attacker\\share\\game.exe");
    writeExe(shared);
    QVERIFY(QFileInfo::exists(platform::WinPath::toLocal(shared)));
    machine.sim().simShell().setExecutableIcon(shared, 32, 32, 0xff00ff00);
    ExecutableIconProvider provider;
    QSize size(1, 1);
    QVERIFY(provider.requestImage(source(shared), &size, QSize(48, 48)).isNull());
    QCOMPARE(size, QSize(0, 0));
    QCOMPARE(machine.sim().simShell().iconCalls(), 0);
}

void TestExecutableIcons::cacheEvictsTheLeastRecentlyUsed()
{
    TestMachine machine;
    auto &shell = machine.sim().simShell();
    // 256-pixel icons cost 256 KiB each: 96 fit in 24 MiB.
    for (int i = 0; i < 97; ++i) {
        const QString path = QStringLiteral("C:\\Games\\G%1\\g.exe").arg(i);
        writeExe(path);
        shell.setExecutableIcon(path, 256, 256, 0xff000000 | quint32(i));
    }
    ExecutableIconProvider provider;
    QSize size;
    for (int i = 0; i < 96; ++i)
        QVERIFY(!provider.requestImage(source(QStringLiteral("C:\\Games\\G%1\\g.exe").arg(i)), &size, QSize(256, 256)).isNull());
    // G0 is asked again (now the most recent); the 97th icon pushes out G1, the least recent.
    provider.requestImage(source(QStringLiteral("C:\\Games\\G0\\g.exe")), &size, QSize(256, 256));
    provider.requestImage(source(QStringLiteral("C:\\Games\\G96\\g.exe")), &size, QSize(256, 256));
    const int calls = shell.iconCalls();
    provider.requestImage(source(QStringLiteral("C:\\Games\\G0\\g.exe")), &size, QSize(256, 256));
    QCOMPARE(shell.iconCalls(), calls);
    provider.requestImage(source(QStringLiteral("C:\\Games\\G1\\g.exe")), &size, QSize(256, 256));
    QVERIFY(shell.iconCalls() > calls);
}

QTEST_MAIN(TestExecutableIcons)
#include "tst_executableicons.moc"
