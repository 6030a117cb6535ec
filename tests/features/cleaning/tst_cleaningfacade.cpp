#include "features/cleaning/CleaningController.h"
#include "features/core/Backend.h"
#include "platform/sim/SimGraphics.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// The cleaning feature as the window reaches it through the facade: size scans requested while
// one runs, the shader-cache suggestion across scans, restarts and a run that cleans a shader
// cache, the page's empty request, and no scan once the program quits.
class TestCleaningFacade : public QObject
{
    Q_OBJECT

private slots:
    void scanRequestsCoalesce();
    void shaderSuggestion();
    void emptyRequestIsTold();
    void noScanAfterQuit();
};

namespace {

void setDriver(TestMachine &machine, const char *version)
{
    platform::sim::SimGraphics::Adapter adapter;
    adapter.desc.vendorId = 0x10de;
    adapter.driverVersion = QLatin1String(version);
    machine.sim().simGraphics().setAdapters({adapter});
}

// One completed scan of the facade.
[[nodiscard]] bool scan(Backend &backend)
{
    QSignalSpy sizes(&backend, &Backend::cleanSizesChanged);
    backend.refreshCleanSizes();
    return QTest::qWaitFor([&] { return !backend.cleaningScanning(); }, kPatienceMs) && sizes.size() == 1;
}

} // namespace

void TestCleaningFacade::scanRequestsCoalesce()
{
    TestMachine machine;
    const QString cache = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Battle.net/Cache");
    QVERIFY(QDir().mkpath(cache));
    QFile file(cache + QStringLiteral("/a.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(3 * 1048576));
    file.close();

    Backend backend;
    QCOMPARE(backend.cleanSelectionMb({QStringLiteral("Cache Battle.net")}), 0.0);
    QSignalSpy scanning(&backend, &Backend::cleaningScanningChanged);
    QSignalSpy sizes(&backend, &Backend::cleanSizesChanged);
    // Three requests during one scan are served by exactly one more.
    for (int i = 0; i < 3; ++i)
        backend.refreshCleanSizes();
    QVERIFY(backend.cleaningScanning());
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cleaningScanning(), kPatienceMs);
    QCOMPARE(scanning.size(), 2);
    QCOMPARE(sizes.size(), 2);
    QCOMPARE(backend.cleanSizes().value(QStringLiteral("Cache Battle.net")).toDouble(), 3.0);
    QCOMPARE(backend.cleanSelectionMb({QStringLiteral("Cache Battle.net"), QStringLiteral("Cache DNS")}), 3.0);
    QCOMPARE(backend.cleanSelectionTrashMb({QStringLiteral("Cache Battle.net")}), 0.0);
    // The catalogue is the same table on every read.
    QCOMPARE(backend.cleanCatalogue().size(), 53);
    QCOMPARE(backend.cleanCatalogue(), backend.cleanCatalogue());
}

void TestCleaningFacade::shaderSuggestion()
{
    TestMachine machine;
    const QString seenKey = QStringLiteral("cleaning/gpuDriverSeen");
    setDriver(machine, "32.0.15.6094");
    {
        Backend backend;
        QSignalSpy suggested(&backend, &Backend::shaderResetSuggestedChanged);
        // The driver found first is the one the caches were built with.
        QVERIFY(scan(backend));
        QVERIFY(!backend.shaderResetSuggested());
        QCOMPARE(backend.settings().value(seenKey).toString(), QStringLiteral("10de:32.0.15.6094"));
        setDriver(machine, "32.0.15.7000");
        QVERIFY(scan(backend));
        QVERIFY(backend.shaderResetSuggested());
        QVERIFY(scan(backend));
        QCOMPARE(suggested.size(), 1);
    }
    {
        // Still suggested after a restart, until dismissed; the dismissal is kept.
        Backend backend;
        QVERIFY(!backend.shaderResetSuggested());
        QVERIFY(scan(backend));
        QVERIFY(backend.shaderResetSuggested());
        backend.dismissShaderResetSuggestion();
        QVERIFY(!backend.shaderResetSuggested());
        QCOMPARE(backend.settings().value(seenKey).toString(), QStringLiteral("10de:32.0.15.7000"));
        QVERIFY(scan(backend));
        QVERIFY(!backend.shaderResetSuggested());

        // A finished run that cleaned a shader cache takes the new driver as seen.
        setDriver(machine, "33.0.1.1");
        QVERIFY(scan(backend));
        QVERIFY(backend.shaderResetSuggested());
        backend.cleanSystemChecked({QStringLiteral("Shader Cache DirectX")}, {true});
        QVERIFY(backend.cleanWorking());
        QTRY_VERIFY_WITH_TIMEOUT(!backend.cleanWorking(), kPatienceMs);
        QVERIFY(!backend.shaderResetSuggested());
        QCOMPARE(backend.settings().value(seenKey).toString(), QStringLiteral("10de:33.0.1.1"));
        QTRY_VERIFY_WITH_TIMEOUT(!backend.cleaningScanning(), kPatienceMs);
    }
}

void TestCleaningFacade::emptyRequestIsTold()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy posted(&backend, &Backend::notificationReady);
    // Only the pairs count: the unpaired name is not cleaned.
    backend.cleanSystemChecked({QStringLiteral("Kosz"), QStringLiteral("Cache DNS")}, {false});
    QVERIFY(!backend.cleanWorking());
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.at(0), QVariantList({QStringLiteral("clean_nothing_selected"), QStringLiteral("warning")}));
    QCOMPARE(backend.lastNotification(), QStringLiteral("clean_nothing_selected"));
    // Nothing waits for a confirmation: these have no effect.
    backend.startClean();
    backend.cancelPendingClean();
    backend.cancelCleaning();
    QVERIFY(!backend.cleanWorking());
    QCOMPARE(backend.cleanProgress(), 0.0);
}

void TestCleaningFacade::noScanAfterQuit()
{
    TestMachine machine;
    Backend backend;
    backend.refreshCleanSizes();
    backend.refreshCleanSizes();
    BackendTestAccess::cleaning(backend).shutDown();
    // The running scan ends (cancelled or not) and the one asked for after it never starts.
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cleaningScanning(), kPatienceMs);
    QSignalSpy scanning(&backend, &Backend::cleaningScanningChanged);
    backend.refreshCleanSizes();
    QVERIFY(!backend.cleaningScanning());
    QCOMPARE(scanning.size(), 0);
}

QTEST_GUILESS_MAIN(TestCleaningFacade)
#include "tst_cleaningfacade.moc"
