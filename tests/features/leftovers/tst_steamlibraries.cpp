#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/SteamLibraries.h"
#include "platform/Registry.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QTest>

// Steam's library list from the Steam root and both libraryfolders.vdf files, and the path and
// app-id rules every part of game leftovers compares with.
class TestSteamLibraries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pathKeys_data();
    void pathKeys();
    void appIds_data();
    void appIds();
    void smallTextFiles();
    void libraries_data();
    void libraries();
    void steamPathFromRegistry();

private:
    std::unique_ptr<TestMachine> m_machine;
};

using SteamFixture::Library;

namespace {

// Libraries as "path[ids]*" joined by " | "; * marks hasAppList.
QString describe(const QList<SteamLibrary> &libraries)
{
    QStringList parts;
    for (const SteamLibrary &library : libraries) {
        parts.append(library.path + QLatin1Char('[') + SteamFixture::idText(library.appIds) + QLatin1Char(']')
                     + (library.hasAppList ? QStringLiteral("*") : QString()));
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

void TestSteamLibraries::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestSteamLibraries::cleanupTestCase()
{
    m_machine.reset();
}

void TestSteamLibraries::pathKeys_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");

    QTest::newRow("messy") << "  D:\\Games\\\\SteamLibrary\\  " << "d:/games/steamlibrary";
    QTest::newRow("clean") << "d:/games/steamlibrary" << "d:/games/steamlibrary";
    QTest::newRow("drive root with backslash") << "C:\\" << "c:/";
    QTest::newRow("drive root") << "c:/" << "c:/";
    QTest::newRow("dot segments") << "C:/Steam/./a/../b" << "c:/steam/b";
    QTest::newRow("dot-dot stops at the root") << "C:/../../Steam" << "c:/steam";
    QTest::newRow("network share") << "\\\\NAS\\Games\\Lib\\" << "//nas/games/lib";
    QTest::newRow("unicode lower case") << "E:/ŻÓŁW" << "e:/żółw";
    QTest::newRow("empty") << "   " << "";
}

void TestSteamLibraries::pathKeys()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QCOMPARE(pathKey(path), key);
}

void TestSteamLibraries::appIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("id");

    QTest::newRow("440") << "440" << true << 440u;
    QTest::newRow("largest") << "4294967295" << true << 4294967295u;
    QTest::newRow("too large") << "4294967296" << false << 0u;
    QTest::newRow("eleven digits") << "00000000440" << false << 0u;
    QTest::newRow("leading zero") << "0440" << false << 0u;
    QTest::newRow("zero") << "0" << false << 0u;
    QTest::newRow("plus") << "+440" << false << 0u;
    QTest::newRow("space") << " 440" << false << 0u;
    QTest::newRow("letter O") << "44O" << false << 0u;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٤٤٠") << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
}

void TestSteamLibraries::appIds()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, id);
    quint32 out = 7;
    QCOMPARE(parseAppId(text, &out), ok);
    QCOMPARE(out, ok ? id : 7u);
}

void TestSteamLibraries::smallTextFiles()
{
    QString text;
    SteamFixture::writeFile(*m_machine, "C:\\t\\bom.vdf", QByteArray("\xEF\xBB\xBF\"a\" \"\xC3\xA9\xFF\""));
    QVERIFY(readSmallTextFile("C:/t/bom.vdf", text));
    QCOMPARE(text, QString::fromUtf8("\"a\" \"é") + QChar(0xFFFD) + QLatin1Char('"'));

    SteamFixture::writeFile(*m_machine, "C:\\t\\limit.vdf", QByteArray(steamTextFileLimit, ' '));
    QVERIFY(readSmallTextFile("C:/t/limit.vdf", text));
    SteamFixture::writeFile(*m_machine, "C:\\t\\over.vdf", QByteArray(steamTextFileLimit + 1, ' '));
    QVERIFY(!readSmallTextFile("C:/t/over.vdf", text));
    SteamFixture::writeFile(*m_machine, "C:\\t\\empty.vdf", QByteArray());
    QVERIFY(readSmallTextFile("C:/t/empty.vdf", text));
    QVERIFY(text.isEmpty());
    QVERIFY(!readSmallTextFile("C:/t/missing.vdf", text));
    // Paths that are not Windows paths are never read: nothing relative to the working folder.
    QVERIFY(!readSmallTextFile("t/bom.vdf", text));
}

void TestSteamLibraries::libraries_data()
{
    QTest::addColumn<QByteArray>("primary");
    QTest::addColumn<QByteArray>("secondary");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    const QByteArray none;
    QTest::newRow("no list files") << none << none << true << "C:/Steam[]";
    QTest::newRow("root listed in other case and backslashes")
        << SteamFixture::libraryFolders({{"c:\\STEAM\\", {440, 570}}}) << none << true << "c:/STEAM[440,570]*";
    QTest::newRow("old layout")
        << SteamFixture::libraryFolders({{"C:\\Steam", {}}, {"D:\\SteamLibrary", {}}}, true) << none << true
        << "C:/Steam[] | D:/SteamLibrary[]";
    QTest::newRow("union across files, primary form wins")
        << SteamFixture::libraryFolders({{"C:\\Steam", {}}, {"D:\\Lib", {10}}})
        << SteamFixture::libraryFolders({{"C:\\Steam", {}}, {"d:\\LIB\\", {20}}, {"E:\\Only", {}, false}}) << true
        << "C:/Steam[]* | D:/Lib[10,20]* | E:/Only[]";
    QTest::newRow("same library twice in the primary")
        << SteamFixture::libraryFolders({{"D:\\Lib", {1}}, {"d:/lib", {2}}}) << none << true
        << "C:/Steam[] | d:/lib[1,2]*";
    QTest::newRow("app keys in canonical form only")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"D:\\\\L\" \"apps\" { \"0\" \"1\" \"007\" \"1\" "
                      "\"7\" \"1\" \"4294967295\" \"1\" \"4294967296\" \"1\" } } }")
        << none << true << "C:/Steam[] | D:/L[7,4294967295]*";
    QTest::newRow("odd keys and paths skipped")
        << QByteArray("\"libraryfolders\" { \"12345\" \"D:\\\\A\" \"ab\" \"D:\\\\B\" \"1\" \"Games\" \"2\" \"\" "
                      "\"3\" { \"path\" { } } \"4\" \"D:x\" \"5\" { \"PATH\" \"D:\\\\C\" \"apps\" \"1\" } }")
        << none << true << "C:/Steam[] | D:/C[]";
    QTest::newRow("truncated primary") << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"D:\\\\L\"") << none
                                       << false << "C:/Steam[]";
    QTest::newRow("primary without the block") << QByteArray("\"other\" { }") << none << false << "C:/Steam[]";
    QTest::newRow("truncated secondary")
        << SteamFixture::libraryFolders({{"D:\\Lib", {5}}}) << QByteArray("\"libraryfolders\" { \"0\" {") << true
        << "C:/Steam[] | D:/Lib[5]*";
    QTest::newRow("hostile nesting")
        << ("\"libraryfolders\" { \"0\" { \"path\" \"D:\\\\L\" " + QByteArray("\"k\" {").repeated(70)
            + QByteArray("}").repeated(72))
        << none << false << "C:/Steam[]";
    QTest::newRow("non-UTF-8 path kept as text")
        << QByteArray("\"libraryfolders\" { \"0\" { \"path\" \"D:\\\\G\xFF\" } }") << none << true
        << QString("C:/Steam[] | D:/G") + QChar(0xFFFD) + "[]";
}

void TestSteamLibraries::libraries()
{
    QFETCH(QByteArray, primary);
    QFETCH(QByteArray, secondary);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    SteamFixture::removeFolder(*m_machine, "C:\\Steam");
    SteamFixture::makeFolder(*m_machine, "C:\\Steam");
    if (!primary.isNull())
        SteamFixture::writeFile(*m_machine, "C:\\Steam\\steamapps\\libraryfolders.vdf", primary);
    if (!secondary.isNull())
        SteamFixture::writeFile(*m_machine, "C:\\Steam\\config\\libraryfolders.vdf", secondary);
    QList<SteamLibrary> libraries;
    QCOMPARE(readSteamLibraries(QStringLiteral("C:/Steam"), libraries), ok);
    QCOMPARE(describe(libraries), expected);
}

void TestSteamLibraries::steamPathFromRegistry()
{
    auto &registry = m_machine->sim().registry();
    QCOMPARE(readSteamPath(), QString());
    QCOMPARE(registry.createKey(platform::RegHive::CurrentUser, "Software\\Valve\\Steam", platform::RegAccess::AllAccess), 0);
    registry.setValue(platform::RegHive::CurrentUser, "Software\\Valve\\Steam", "SteamPath",
                      platform::RegValue::fromDword(1));
    QCOMPARE(readSteamPath(), QString());
    registry.setValue(platform::RegHive::CurrentUser, "Software\\Valve\\Steam", "SteamPath",
                      platform::RegValue::fromString("c:\\program files (x86)\\steam"));
    QCOMPARE(readSteamPath(), QStringLiteral("c:/program files (x86)/steam"));
}

QTEST_GUILESS_MAIN(TestSteamLibraries)
#include "tst_steamlibraries.moc"
