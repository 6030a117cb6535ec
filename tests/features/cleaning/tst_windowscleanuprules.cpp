#include "features/cleaning/CleanupHandlerCatalogue.h"
#include "features/cleaning/HandlerTask.h"
#include "features/cleaning/RecycleBinEmpty.h"
#include "features/cleaning/WindowsCleanup.h"
#include "features/cleaning/WindowsCleanupWorker.h"
#include "features/core/AppPaths.h"

#include <QDir>
#include <QTest>

using platform::HResult;
namespace hr = platform::hresult;

// The Disk Cleanup decisions that need no machine: which handlers are offered, how a handler's
// answers become an item's state, the purge result and the Recycle Bin's empty.
class TestWindowsCleanupRules : public QObject
{
    Q_OBJECT

private slots:
    void offeredHandlers_data();
    void offeredHandlers();
    void handlerTable();
    void exclusionKeysIgnoreCase();
    void stateVocabulary();
    void settingsFileIsTheApplications();
    void initializeAnswers_data();
    void initializeAnswers();
    void spaceUsedAnswers_data();
    void spaceUsedAnswers();
    void purgeAnswers();
    void volumeRoot_data();
    void volumeRoot();
    void purgeResultCountsEachItemOnce();
    void purgeResultWithoutReports();
    void recycleBinEmpty_data();
    void recycleBinEmpty();
};

void TestWindowsCleanupRules::offeredHandlers_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("nothing installed") << QStringList() << QStringList();
    QTest::newRow("case and blanks do not matter")
        << QStringList{QStringLiteral("  language pack "), QStringLiteral("OLD CHKDSK FILES")}
        << QStringList{QStringLiteral("chkdsk"), QStringLiteral("languagePack")};
    QTest::newRow("table order, not the registry's")
        << QStringList{QStringLiteral("RetailDemo Offline Content"), QStringLiteral("Previous Installations")}
        << QStringList{QStringLiteral("previousInstallations"), QStringLiteral("retailDemo")};
    QTest::newRow("covered and unknown handlers are never offered")
        << QStringList{QStringLiteral("Temporary Files"), QStringLiteral("Update Cleanup"), QStringLiteral("User file versions"),
                       QStringLiteral("BranchCache"), QStringLiteral("Setup Log Files")}
        << QStringList{QStringLiteral("setupLogs")};
    QTest::newRow("a name twice gives one item")
        << QStringList{QStringLiteral("Setup Log Files"), QStringLiteral("setup log files")} << QStringList{QStringLiteral("setupLogs")};
}

void TestWindowsCleanupRules::offeredHandlers()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, ids);
    QStringList offered;
    for (const KnownHandler &handler : listCleanupHandlers(installed))
        offered.append(handler.id);
    QCOMPARE(offered, ids);
}

void TestWindowsCleanupRules::handlerTable()
{
    QStringList keys;
    for (const KnownHandler &handler : knownHandlers())
        keys.append(handler.key);
    const QList<KnownHandler> all = listCleanupHandlers(keys);
    QCOMPARE(all.size(), 14);
    QHash<QString, KnownHandler> byId;
    for (const KnownHandler &handler : all)
        byId.insert(handler.id, handler);
    QCOMPARE(byId.size(), 14);
    // Dropping unused language resources is worth a second look; Feedback Hub's archive is not.
    QCOMPARE(byId.value(QStringLiteral("languagePack")).risk, 1);
    QCOMPARE(byId.value(QStringLiteral("feedbackHub")).risk, 0);
    QCOMPARE(byId.value(QStringLiteral("previousInstallations")).risk, 2);
    QCOMPARE(byId.value(QStringLiteral("driverPackages")).icon, QStringLiteral("chip"));
    QCOMPARE(coveredHandlers().value(QStringLiteral("update cleanup")), QStringLiteral("dism"));
    QCOMPARE(coveredHandlers().value(QStringLiteral("thumbnail cache")), QStringLiteral("Pamięć miniatur"));
}

void TestWindowsCleanupRules::exclusionKeysIgnoreCase()
{
    QHash<QString, QString> exclusions;
    addHandlerExclusion(exclusions, "Recycle Bin", "Kosz");
    addHandlerExclusion(exclusions, "recycle bin", "Pliki tymczasowe");
    QCOMPARE(exclusions.size(), 1);
    QCOMPARE(exclusions.value(QStringLiteral("recycle bin")), QStringLiteral("Pliki tymczasowe"));
}

void TestWindowsCleanupRules::stateVocabulary()
{
    for (const char *state : {"ready", "unknown"})
        QVERIFY(isSelectableState(QLatin1String(state)));
    for (const char *state : {"pending", "empty", "", "Ready", "purged"})
        QVERIFY(!isSelectableState(QLatin1String(state)));
    for (const char *state : {"ready", "unknown", "empty", "needsAdmin", "failed", "cancelled", "timeout"})
        QVERIFY(isScanOutcomeState(QLatin1String(state)));
    for (const char *state : {"pending", "scanning", "purged", "nothing", "purgeFailed", "purgeCancelled", "purgeTimeout",
                              "purgeSkipped"})
        QVERIFY(!isScanOutcomeState(QLatin1String(state)));
}

void TestWindowsCleanupRules::settingsFileIsTheApplications()
{
    // Wherever the application keeps its data, even without APPDATA.
    const QByteArray appData = qgetenv("APPDATA");
    for (const bool withAppData : {true, false}) {
        if (withAppData)
            qputenv("APPDATA", QDir::tempPath().toUtf8());
        else
            qunsetenv("APPDATA");
        QCOMPARE(windowsCleanupSettingsPath(), QDir(appDataDir()).filePath(QStringLiteral("settings.ini")));
    }
    if (appData.isNull())
        qunsetenv("APPDATA");
    else
        qputenv("APPDATA", appData);
}

void TestWindowsCleanupRules::initializeAnswers_data()
{
    QTest::addColumn<HResult>("result");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("state");

    QTest::newRow("S_OK goes on") << hr::Ok << false << true << QString();
    QTest::newRow("cancel wins over S_OK") << hr::Ok << true << true << "cancelled";
    QTest::newRow("cancel wins over a failure") << hr::Fail << true << false << "cancelled";
    QTest::newRow("S_FALSE elevated: nothing to do") << hr::False << false << true << "empty";
    QTest::newRow("S_FALSE not elevated: rights missing") << hr::False << false << false << "needsAdmin";
    QTest::newRow("E_ABORT elevated") << hr::Abort << false << true << "empty";
    QTest::newRow("E_ABORT not elevated") << hr::Abort << false << false << "needsAdmin";
    QTest::newRow("access denied even elevated") << hr::AccessDenied << false << true << "needsAdmin";
    QTest::newRow("any other failure") << hr::Fail << false << true << "failed";
    QTest::newRow("another success code") << HResult(2) << false << true << "failed";
}

void TestWindowsCleanupRules::initializeAnswers()
{
    QFETCH(HResult, result);
    QFETCH(bool, cancelled);
    QFETCH(bool, elevated);
    QFETCH(QString, state);
    QCOMPARE(initializeOutcome(result, cancelled, elevated), state);
}

void TestWindowsCleanupRules::spaceUsedAnswers_data()
{
    QTest::addColumn<HResult>("result");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("state");
    QTest::addColumn<qint64>("bytes");

    const quint64 allOnes = platform::kVolumeCacheAllOnes;
    QTest::newRow("a size") << hr::Ok << quint64(5000) << false << false << "ready" << qint64(5000);
    QTest::newRow("no size") << hr::Ok << allOnes << false << true << "unknown" << qint64(-1);
    QTest::newRow("0 elevated") << hr::Ok << quint64(0) << false << true << "empty" << qint64(0);
    QTest::newRow("0 not elevated") << hr::Ok << quint64(0) << false << false << "needsAdmin" << qint64(0);
    QTest::newRow("access denied") << hr::AccessDenied << quint64(10) << false << true << "needsAdmin" << qint64(-1);
    QTest::newRow("failure") << hr::Fail << quint64(10) << false << true << "failed" << qint64(-1);
    QTest::newRow("S_FALSE is no answer") << hr::False << quint64(10) << false << true << "failed" << qint64(-1);
    QTest::newRow("a size that reads negative") << hr::Ok << (quint64(1) << 63) << false << true << "failed" << qint64(-1);
    QTest::newRow("all ones but one") << hr::Ok << allOnes - 1 << false << true << "failed" << qint64(-1);
    QTest::newRow("largest size") << hr::Ok << quint64(std::numeric_limits<qint64>::max()) << false << true << "ready"
                                  << std::numeric_limits<qint64>::max();
    QTest::newRow("cancelled keeps a size") << hr::Ok << quint64(77) << true << true << "cancelled" << qint64(77);
    QTest::newRow("cancelled without a size") << hr::Ok << allOnes << true << true << "cancelled" << qint64(-1);
    QTest::newRow("cancelled by the handler") << hr::Abort << quint64(77) << true << true << "cancelled" << qint64(-1);
}

void TestWindowsCleanupRules::spaceUsedAnswers()
{
    QFETCH(HResult, result);
    QFETCH(quint64, size);
    QFETCH(bool, cancelled);
    QFETCH(bool, elevated);
    QFETCH(QString, state);
    QFETCH(qint64, bytes);
    const auto [gotState, gotBytes] = spaceUsedOutcome(result, size, cancelled, elevated);
    QCOMPARE(gotState, state);
    QCOMPARE(gotBytes, bytes);
}

void TestWindowsCleanupRules::purgeAnswers()
{
    QCOMPARE(purgeOutcome(hr::Ok, false), QStringLiteral("purged"));
    QCOMPARE(purgeOutcome(hr::Ok, true), QStringLiteral("purged"));
    QCOMPARE(purgeOutcome(hr::Abort, true), QStringLiteral("purgeCancelled"));
    QCOMPARE(purgeOutcome(hr::Abort, false), QStringLiteral("purgeFailed"));
    QCOMPARE(purgeOutcome(hr::False, false), QStringLiteral("purgeFailed"));
    QCOMPARE(purgeStateOfScanState(QStringLiteral("empty")), QStringLiteral("nothing"));
    QCOMPARE(purgeStateOfScanState(QStringLiteral("cancelled")), QStringLiteral("purgeCancelled"));
    for (const char *state : {"needsAdmin", "failed", "timeout"})
        QCOMPARE(purgeStateOfScanState(QLatin1String(state)), QStringLiteral("purgeFailed"));
}

void TestWindowsCleanupRules::volumeRoot_data()
{
    QTest::addColumn<QString>("windowsDirectory");
    QTest::addColumn<QString>("root");
    QTest::newRow("C") << "C:\\Windows" << "C:\\";
    QTest::newRow("another drive") << "D:\\WINDOWS" << "D:\\";
    QTest::newRow("unknown") << QString() << "C:\\";
    QTest::newRow("no backslash") << "E:/Windows" << "C:\\";
    QTest::newRow("network path") << "\\\\server\\share\\Windows" << "C:\\";
}

void TestWindowsCleanupRules::volumeRoot()
{
    QFETCH(QString, windowsDirectory);
    QFETCH(QString, root);
    QCOMPARE(volumeRootOf(windowsDirectory), root);
}

namespace {

WindowsCleanup::Item item(const char *id, const char *state, qint64 freed, qint64 reported)
{
    WindowsCleanup::Item i;
    i.id = QLatin1String(id);
    i.state = QLatin1String(state);
    i.freedBytes = freed;
    i.reportedBytes = reported;
    return i;
}

} // namespace

void TestWindowsCleanupRules::purgeResultCountsEachItemOnce()
{
    const QList<WindowsCleanup::Item> items = {
        item("a", "purged", 100, 90),         item("b", "purgeFailed", -1, -1), item("c", "nothing", 0, 0),
        item("d", "purgeTimeout", -1, 5),      item("e", "purgeSkipped", -1, -1), item("f", "purging", 10, 10),
        item("g", "ready", -1, 1000),          item("h", "purgeCancelled", 3, 2),
    };
    // A repeated id, an id without an item and an item still in a run state count nothing more.
    const QStringList runIds = {"a", "a", "b", "c", "d", "e", "f", "h", "zz"};
    const QVariantMap result = purgeResultMap(items, runIds, 4096, true, true);
    QCOMPARE(result.value("purged").toInt(), 1);
    QCOMPARE(result.value("failed").toInt(), 1);
    QCOMPARE(result.value("nothing").toInt(), 1);
    QCOMPARE(result.value("timedOut").toInt(), 1);
    QCOMPARE(result.value("skipped").toInt(), 1);
    QCOMPARE(result.value("cancelled").toInt(), 1);
    QCOMPARE(result.value("reportedBytes").toDouble(), 97.0);
    QCOMPARE(result.value("measuredBytes").toDouble(), 4096.0);
    QCOMPARE(result.value("wasCancelled").toBool(), true);
    QCOMPARE(result.value("stillRunning").toBool(), true);
    QStringList ids;
    for (const QVariant &entry : result.value("items").toList())
        ids.append(entry.toMap().value("id").toString());
    QCOMPARE(ids, (QStringList{"a", "b", "c", "d", "e", "h"}));
    QCOMPARE(result.value("items").toList().first().toMap().value("freedBytes").toDouble(), 100.0);
}

void TestWindowsCleanupRules::purgeResultWithoutReports()
{
    const QVariantMap result = purgeResultMap({item("a", "purgeFailed", -1, -1)}, {"a"}, -1, false, false);
    QCOMPARE(result.value("reportedBytes").toDouble(), -1.0);
    QCOMPARE(result.value("measuredBytes").toDouble(), -1.0);
    QCOMPARE(purgeResultMap({}, {}, -1, false, false).value("items").toList().size(), 0);
}

void TestWindowsCleanupRules::recycleBinEmpty_data()
{
    QTest::addColumn<std::optional<qint64>>("before");
    QTest::addColumn<HResult>("result");
    QTest::addColumn<std::optional<qint64>>("after");
    QTest::addColumn<qint64>("freed");
    QTest::addColumn<bool>("failed");

    const std::optional<qint64> none;
    QTest::newRow("emptied") << std::optional<qint64>(5000000) << hr::Ok << none << qint64(5000000) << false;
    QTest::newRow("emptied, size unknown before") << none << hr::Ok << none << qint64(0) << false;
    QTest::newRow("already empty: Windows reports a failure") << std::optional<qint64>(0) << hr::Unexpected
                                                              << std::optional<qint64>(0) << qint64(0) << false;
    QTest::newRow("failure leaving up to 1 MB") << std::optional<qint64>(9000000) << hr::Fail
                                                << std::optional<qint64>(1048576) << qint64(9000000) << false;
    QTest::newRow("failure leaving more") << std::optional<qint64>(9000000) << hr::Fail << std::optional<qint64>(1048577)
                                          << qint64(0) << true;
    QTest::newRow("failure that cannot be checked") << std::optional<qint64>(9000000) << hr::AccessDenied << none << qint64(0)
                                                    << true;
}

void TestWindowsCleanupRules::recycleBinEmpty()
{
    QFETCH(std::optional<qint64>, before);
    QFETCH(HResult, result);
    QFETCH(std::optional<qint64>, after);
    QFETCH(qint64, freed);
    QFETCH(bool, failed);
    const RecycleBinEmptyOutcome outcome = judgeRecycleBinEmpty(before, result, after);
    QCOMPARE(outcome.freedBytes, freed);
    QCOMPARE(outcome.failed, failed);
    QCOMPARE(outcome.detail.isEmpty(), !failed);
    if (failed)
        QCOMPARE(outcome.detail, QStringLiteral("SHEmptyRecycleBin 0x%1").arg(quint32(result), 8, 16, QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TestWindowsCleanupRules)
#include "tst_windowscleanuprules.moc"
