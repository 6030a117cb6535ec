#include "features/leftovers/LeftoverClassification.h"
#include "features/leftovers/MachineLeftoverDisk.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QTest>

// Which paths are leftovers of a library, from their text, and which still are on disk.
class TestLeftoverClassification : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void gameIdsAndNames();
    void validate();
};

void TestLeftoverClassification::classify_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    // "kind id file", or empty when refused.
    QTest::addColumn<QString>("result");

    const QString lib = QStringLiteral("C:/Steam");
    QTest::newRow("shader, any case") << lib << "c:\\steam\\SteamApps\\ShaderCache\\440" << "shader 440 0";
    QTest::newRow("trailing slash") << lib << "C:/Steam/steamapps/shadercache/440/" << "shader 440 0";
    QTest::newRow("shader cache itself") << lib << "C:/Steam/steamapps/shadercache" << "";
    QTest::newRow("one level too deep") << lib << "C:/Steam/steamapps/shadercache/440/x" << "";
    QTest::newRow("dot-dot anywhere") << lib << "C:/Steam/steamapps/common/../shadercache/440" << "";
    QTest::newRow("dot-dot resolving to a leftover") << lib << "C:/Steam/x/../steamapps/shadercache/440" << "";
    QTest::newRow("drive-root library") << "D:/" << "D:/steamapps/shadercache/440" << "shader 440 0";
    QTest::newRow("drive-root library with backslash") << "D:\\" << "d:\\SteamApps\\temp\\12" << "download 12 0";
    QTest::newRow("empty root") << "" << "C:/Steam/steamapps/shadercache/440" << "";
    QTest::newRow("relative root") << "Steam" << "Steam/steamapps/shadercache/440" << "";
    QTest::newRow("relative path") << lib << "steamapps/shadercache/440" << "";
    QTest::newRow("other library") << lib << "C:/SteamX/steamapps/shadercache/440" << "";
    QTest::newRow("reserved id") << lib << "C:/Steam/steamapps/shadercache/753" << "";
    QTest::newRow("leading zero") << lib << "C:/Steam/steamapps/shadercache/0440" << "";
    QTest::newRow("id above signed range") << lib << "C:/Steam/steamapps/shadercache/4294967295" << "";
    QTest::newRow("largest game id") << lib << "C:/Steam/steamapps/shadercache/2147483647" << "shader 2147483647 0";
    QTest::newRow("downloading") << lib << "C:/Steam/steamapps/downloading/440" << "download 440 0";
    QTest::newRow("state patch") << lib << "C:/Steam/steamapps/downloading/state_440_1.patch" << "download 440 1";
    QTest::newRow("state patch, upper case") << lib << "C:/Steam/steamapps/DOWNLOADING/State_440_1.PATCH"
                                             << "download 440 1";
    QTest::newRow("state patch, bad number") << lib << "C:/Steam/steamapps/downloading/state_440_x.patch" << "";
    QTest::newRow("state patch, other suffix") << lib << "C:/Steam/steamapps/downloading/state_440_1.patch.tmp"
                                               << "";
    QTest::newRow("workshop content") << lib << "C:/Steam/steamapps/workshop/content/440" << "workshop 440 0";
    QTest::newRow("workshop downloads") << lib << "C:/Steam/steamapps/Workshop/Downloads/440" << "workshop 440 0";
    QTest::newRow("workshop temp") << lib << "C:/Steam/steamapps/workshop/temp/440" << "workshop 440 0";
    QTest::newRow("workshop manifest") << lib << "C:/Steam/steamapps/workshop/appworkshop_440.acf"
                                       << "workshop 440 1";
    QTest::newRow("workshop manifest too deep") << lib << "C:/Steam/steamapps/workshop/appworkshop_440.acf/x" << "";
    QTest::newRow("install folder") << lib << "C:/Steam/steamapps/common/SomeGame" << "folder 0 0";
    QTest::newRow("Steamworks Shared") << lib << "C:/Steam/steamapps/common/Steamworks Shared" << "";
    QTest::newRow("controller configs") << lib << "C:/Steam/steamapps/common/STEAM CONTROLLER CONFIGS" << "";
    QTest::newRow("blank folder name") << lib << "C:/Steam/steamapps/common/   " << "";
    QTest::newRow("other place") << lib << "C:/Steam/steamapps/compatdata/440" << "";
    QTest::newRow("network library") << "//nas/games" << "\\\\NAS\\Games\\steamapps\\shadercache\\10"
                                     << "shader 10 0";
}

void TestLeftoverClassification::classify()
{
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(QString, result);

    QString kind = QStringLiteral("untouched");
    quint32 appId = 99;
    bool isFile = true;
    const bool accepted = classifyLeftoverPath(root, path, &kind, &appId, &isFile);
    QCOMPARE(accepted, !result.isEmpty());
    if (accepted)
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(kind).arg(appId).arg(int(isFile)), result);
    else
        QCOMPARE(kind, QStringLiteral("untouched"));
}

void TestLeftoverClassification::gameIdsAndNames()
{
    for (const qint64 id : {7, 753, 760, 228980, 241100, 0, -1})
        QVERIFY2(!isGameAppId(id), qPrintable(QString::number(id)));
    QVERIFY(isGameAppId(440));
    QVERIFY(!isGameAppId(2147483648LL));
    QVERIFY(!isValidFolderName(QStringLiteral("A:B")));
    QVERIFY(!isValidFolderName(QStringLiteral("..")));
    QVERIFY(!isValidFolderName(QStringLiteral("a?")));
    QVERIFY(isValidFolderName(QStringLiteral("Half-Life 2")));
    quint32 id = 0;
    QVERIFY(matchAppWorkshopName(QStringLiteral("AppWorkshop_570.ACF"), &id));
    QCOMPARE(id, 570u);
    QVERIFY(!matchAppWorkshopName(QStringLiteral("appworkshop_0570.acf"), &id));
}

void TestLeftoverClassification::validate()
{
    TestMachine machine;
    QVERIFY(machine.isValid());
    const MachineLeftoverDisk disk;
    const QString lib = QStringLiteral("C:/Steam");
    SteamFixture::writeFile(machine, "C:\\Steam\\steamapps\\shadercache\\440\\a.bin", "x");
    SteamFixture::writeFile(machine, "C:\\Steam\\steamapps\\downloading\\state_440_1.patch", "x");
    SteamFixture::makeFolder(machine, "C:\\Steam\\steamapps\\downloading\\state_440_2.patch");
    SteamFixture::makeFolder(machine, "C:\\Elsewhere\\570");
    QVERIFY(QFile::link(machine.local("C:\\Elsewhere\\570"), machine.local("C:\\Steam\\steamapps\\shadercache") + "/570"));
    SteamFixture::writeFile(machine, "C:\\Real\\steamapps\\shadercache\\10\\a.bin", "x");
    QVERIFY(QFile::link(machine.local("C:\\Real"), machine.local("C:\\") + "/Linked"));

    QVERIFY(validateLeftoverPath(disk, lib, "C:/Steam/steamapps/shadercache/440"));
    QVERIFY(validateLeftoverPath(disk, lib, "C:\\Steam\\SteamApps\\downloading\\state_440_1.patch"));
    QVERIFY(!validateLeftoverPath(disk, lib, "C:/Steam/steamapps/shadercache/570")); // a junction
    QVERIFY(!validateLeftoverPath(disk, lib, "C:/Steam/steamapps/downloading/state_440_2.patch")); // a folder now
    QVERIFY(!validateLeftoverPath(disk, lib, "C:/Steam/steamapps/shadercache/730")); // gone
    QVERIFY(!validateLeftoverPath(disk, "C:/Linked", "C:/Linked/steamapps/shadercache/10")); // below a link
    QVERIFY(validateLeftoverPath(disk, "C:/Real", "C:/Real/steamapps/shadercache/10"));
}

QTEST_GUILESS_MAIN(TestLeftoverClassification)
#include "tst_leftoverclassification.moc"
