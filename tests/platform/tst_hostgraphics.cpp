#include "platform/HostGraphics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>

using namespace platform;

// Whether the host draws OpenGL on its processor: read from a device folder laid out as a test
// needs, and from this host's own /dev, which the reader must take as it is.
class TestHostGraphics : public QObject
{
    Q_OBJECT

private slots:
    void devices_data();
    void devices();
    void forcedSoftware();
    void thisHost();
};

void TestHostGraphics::devices_data()
{
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<bool>("software");
    QTest::newRow("no graphics device") << QStringList() << true;
    QTest::newRow("a render node") << QStringList{"dri/renderD128", "dri/card0"} << false;
    QTest::newRow("a display node only") << QStringList{"dri/card0"} << true;
    QTest::newRow("NVIDIA's own driver") << QStringList{"nvidiactl", "nvidia0"} << false;
}

void TestHostGraphics::devices()
{
    QFETCH(QStringList, nodes);
    QFETCH(bool, software);
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    for (const QString &node : nodes) {
        QVERIFY(QDir(dev.path()).mkpath(QFileInfo(node).path()));
        // Character devices in the real /dev; a FIFO is the special file a test may make.
        QVERIFY2(mkfifo(QFile::encodeName(dev.filePath(node)).constData(), 0600) == 0, qPrintable(node));
    }
    QCOMPARE(HostGraphics::rendersInSoftware(HostGraphics::readFacts(dev.path())), software);
}

void TestHostGraphics::forcedSoftware()
{
    QTemporaryDir dev;
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("dri")));
    QVERIFY(mkfifo(QFile::encodeName(dev.filePath(QStringLiteral("dri/renderD128"))).constData(), 0600) == 0);
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QVERIFY(HostGraphics::rendersInSoftware(HostGraphics::readFacts(dev.path())));
    qputenv("LIBGL_ALWAYS_SOFTWARE", "0");
    QVERIFY(!HostGraphics::rendersInSoftware(HostGraphics::readFacts(dev.path())));
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
    QVERIFY(!HostGraphics::rendersInSoftware(HostGraphics::readFacts(dev.path())));
}

void TestHostGraphics::thisHost()
{
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
    const HostGraphics::Facts facts = HostGraphics::readFacts();
    // The real reader agrees with what the kernel lists.
    const bool renderNode = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    QCOMPARE(facts.renderNode, renderNode);
    QCOMPARE(facts.nvidiaDevice, QFile::exists(QStringLiteral("/dev/nvidiactl")));
}

QTEST_GUILESS_MAIN(TestHostGraphics)
#include "tst_hostgraphics.moc"
