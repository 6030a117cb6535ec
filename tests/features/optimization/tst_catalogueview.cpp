#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "playbook/EngineProcess.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/OptimizationTestAccess.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using PlaybookTestSupport::writeFile;

// The catalogue as the pages see it: categories, one status word per tweak from a background probe
// that coalesces requests and drops answers a change made stale.
class TestCatalogueView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void publishesCategoriesAndStatuses();
    void requestsDuringAProbeMakeOneMore();
    void staleAnswerIsDropped();
    void answerReadBeforeARunIsDropped();
    void reloadKeepsKnownStatuses();
    void statusCommandThatDoesNotFinish();

private:
    QString status(const Backend &backend, const QString &id) const;
    void loadCatalogue(Backend &backend);
    // A Backend whose start-up work (a reload of the catalogue in the folder and its probe) is
    // over, so that the reloads and probes a test counts are its own; the test catalogue unless
    // another folder is named.
    std::unique_ptr<Backend> settledBackend(const QString &folder = QString());
    void setValue(const QString &name, quint32 value);

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<QTemporaryDir> m_root;
};

namespace {

QByteArray hkcuValue(const QString &name)
{
    return QStringLiteral("  - !registryValue: {path: 'HKCU\\Software\\Pacefire\\Test', value: '%1', data: '1', type: REG_DWORD}\n")
        .arg(name)
        .toUtf8();
}

// The one fault rule of the machine has fired.
bool faultUsedUp(const QString &machineRoot)
{
    QFile file(machineRoot + QStringLiteral("/faults.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray rules = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rules")).toArray();
    return !rules.isEmpty() && rules.first().toObject().value(QStringLiteral("times")).toInt() == 0;
}

} // namespace

void TestCatalogueView::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(writeFile(m_root->path(), QStringLiteral("privacy/a.yml"), "title: A\nactions:\n" + hkcuValue("A")));
    QVERIFY(writeFile(m_root->path(), QStringLiteral("networking/b.yml"), "title: B\nactions:\n" + hkcuValue("B")));
    QVERIFY(writeFile(m_root->path(), QStringLiteral("networking/c.yml"), "title: C\nactions:\n" + hkcuValue("C1") + hkcuValue("C2")));
    QVERIFY(writeFile(m_root->path(), QStringLiteral("qol/d.yml"), "title: D\nactions:\n  - !cmd: {command: 'echo d'}\n"));
    // The slow status command keeps a probe running long enough to ask for more meanwhile.
    QVERIFY(writeFile(m_root->path(), QStringLiteral("misc/e.yml"),
                      "title: E\nactions:\n  - !cmd: {command: 'echo e', statusCommand: 'slow e'}\n"));
    platform::sim::CommandResponse slow;
    slow.program = QStringLiteral("cmd.exe");
    slow.match = QStringLiteral("slow e");
    slow.delayMs = 400;
    m_machine->sim().commands().add(slow);
    platform::registry().createKey(platform::RegHive::CurrentUser, QStringLiteral("Software\\Pacefire\\Test"), platform::RegAccess::AllAccess);
}

QString TestCatalogueView::status(const Backend &backend, const QString &id) const
{
    for (const QVariant &entry : backend.playbookTweaks()) {
        if (entry.toMap().value(QStringLiteral("id")).toString() == id)
            return entry.toMap().value(QStringLiteral("status")).toString();
    }
    return QStringLiteral("<missing>");
}

void TestCatalogueView::loadCatalogue(Backend &backend)
{
    backend.engine().setCatalogueFolderForTesting(m_root->path());
    backend.reloadPlaybook();
    QVERIFY(OptimizationTestAccess::statusProbeRunning(backend));
}

std::unique_ptr<Backend> TestCatalogueView::settledBackend(const QString &folder)
{
    auto backend = std::make_unique<Backend>();
    backend->engine().setCatalogueFolderForTesting(folder.isEmpty() ? m_root->path() : folder);
    QSignalSpy started(backend.get(), &Backend::quickOptimizationChanged);
    const bool settled = started.wait(kPatienceMs)
        && QTest::qWaitFor([&] { return !OptimizationTestAccess::statusProbeRunning(*backend); }, kPatienceMs);
    if (!settled)
        qFatal("the start-up work did not end");
    return backend;
}

void TestCatalogueView::setValue(const QString &name, quint32 value)
{
    QCOMPARE(platform::registry().setValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Pacefire\\Test"), name,
                                           platform::RegValue::fromDword(value)),
             0L);
}

void TestCatalogueView::publishesCategoriesAndStatuses()
{
    setValue(QStringLiteral("A"), 1);
    setValue(QStringLiteral("C1"), 1);
    // Start-up loads an empty catalogue, so that nothing of the test's is known before it loads.
    QTemporaryDir empty;
    const auto settled = settledBackend(empty.path());
    Backend &backend = *settled;
    QSignalSpy changed(&backend, &Backend::playbookChanged);
    loadCatalogue(backend);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(backend.playbookCount(), 5);

    QVariantList categories;
    for (const auto &[key, label, count] : std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"all", "All", 5}, {"misc", "Misc", 1}, {"network", "Network", 2}, {"privacy", "Privacy", 1}, {"qol", "Quality of Life", 1}}) {
        categories.append(QVariantMap{{"key", key}, {"label", label}, {"count", count}});
    }
    QCOMPARE(backend.playbookCategories(), categories);

    // Before the probe has answered every tweak is unknown.
    QCOMPARE(status(backend, QStringLiteral("privacy.a")), QStringLiteral("unknown"));
    QCOMPARE(backend.playbookTweakStatus(QStringLiteral("privacy.a")), (QVariantMap{{"status", "unknown"}, {"id", "privacy.a"}}));

    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(status(backend, QStringLiteral("privacy.a")), QStringLiteral("applied"));
    QCOMPARE(status(backend, QStringLiteral("networking.b")), QStringLiteral("default"));
    QCOMPARE(status(backend, QStringLiteral("networking.c")), QStringLiteral("modified"));
    QCOMPARE(status(backend, QStringLiteral("qol.d")), QStringLiteral("unknown")); // no status command
    QCOMPARE(status(backend, QStringLiteral("misc.e")), QStringLiteral("applied"));
    QCOMPARE(backend.playbookTweakStatus(QStringLiteral("networking.c")), (QVariantMap{{"status", "modified"}, {"id", "networking.c"}}));
    QCOMPARE(backend.playbookTweakStatus(QStringLiteral("no.such.tweak")), (QVariantMap{{"status", "unknown"}}));
}

void TestCatalogueView::requestsDuringAProbeMakeOneMore()
{
    const auto settled = settledBackend();
    Backend &backend = *settled;
    QSignalSpy changed(&backend, &Backend::playbookChanged);
    loadCatalogue(backend);
    const int first = OptimizationTestAccess::statusGeneration(backend);
    QuickTestAccess::setQuickPlanRefreshPending(backend, true);
    for (int i = 0; i < 5; ++i)
        BackendTestAccess::refreshPlaybookStatuses(backend);
    // A reload while the probe runs asks for one as well.
    backend.reloadPlaybook();
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    QCOMPARE(OptimizationTestAccess::statusGeneration(backend), first + 1);
    QVERIFY(!QuickTestAccess::quickPlanRefreshPending(backend));
    QCOMPARE(status(backend, QStringLiteral("networking.b")), QStringLiteral("default"));
    // The two reloads published; the probes found nothing new and published nothing.
    QCOMPARE(changed.size(), 2);
}

void TestCatalogueView::staleAnswerIsDropped()
{
    setValue(QStringLiteral("B"), 1);
    const auto settled = settledBackend();
    Backend &backend = *settled;
    QCOMPARE(status(backend, QStringLiteral("networking.b")), QStringLiteral("applied"));
    // B is taken back; the next probe reads that, then hangs a second on reading C1: time for an
    // outside tool to put B in place again.
    setValue(QStringLiteral("B"), 0);
    platform::sim::Fault hang;
    hang.facility = QStringLiteral("registry");
    hang.op = QStringLiteral("queryValue");
    hang.target = QStringLiteral("HKCU\\Software\\Pacefire\\Test\\C1");
    hang.hangMs = 1000;
    hang.times = 1;
    m_machine->sim().faults().add(hang);
    QStringList seen;
    connect(&backend, &Backend::playbookChanged, this, [&] { seen.append(status(backend, QStringLiteral("networking.b"))); });
    backend.reloadPlaybook();
    QTRY_VERIFY_WITH_TIMEOUT(faultUsedUp(m_machine->root()), kPatienceMs);
    setValue(QStringLiteral("B"), 1);
    OptimizationTestAccess::markStatusesStale(backend);
    BackendTestAccess::refreshPlaybookStatuses(backend);
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    // Only the reload published; the stale "default" never showed.
    QCOMPARE(seen, QStringList{"applied"});
    QCOMPARE(backend.playbookTweakStatus(QStringLiteral("networking.b")).value("status").toString(), QStringLiteral("applied"));
}

// A probe that read the machine before a run changed it answers after the run has ended: its
// answer is dropped, and the run's own count of applied changes stands until the machine is read
// again.
void TestCatalogueView::answerReadBeforeARunIsDropped()
{
    m_machine->setElevated(true);
    const auto settled = settledBackend();
    Backend &backend = *settled;
    QCOMPARE(status(backend, QStringLiteral("privacy.a")), QStringLiteral("default"));
    // The next probe reads A and B, then waits on C1 until the test lets it go on.
    QTemporaryDir gates;
    const QString gate = gates.filePath(QStringLiteral("probe"));
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    m_machine->sim().faults().add(PlaybookTestSupport::heldCall(QStringLiteral("registry"), QStringLiteral("queryValue"),
                                                                QStringLiteral("HKCU\\Software\\Pacefire\\Test\\C1"), gate));
    BackendTestAccess::refreshPlaybookStatuses(backend);
    QTRY_VERIFY_WITH_TIMEOUT(faultUsedUp(m_machine->root()), kPatienceMs);

    BackendTestAccess::beginOptimization(backend, {QStringLiteral("privacy.a"), QStringLiteral("networking.b")}, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!backend.isOptimizing() && !backend.systemChangeRunning(), kPatienceMs);
    QCOMPARE(backend.appliedChangesCount(), 2);
    QList<int> counts;
    connect(&backend, &Backend::appliedChangesCountChanged, this, [&] { counts.append(backend.appliedChangesCount()); });
    QStringList seen;
    connect(&backend, &Backend::playbookChanged, this, [&] { seen.append(status(backend, QStringLiteral("privacy.a"))); });

    QVERIFY(QFile::remove(gate));
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    QCOMPARE(counts, QList<int>());
    QVERIFY2(!seen.contains(QStringLiteral("default")), qPrintable(seen.join(QLatin1Char(','))));
    QCOMPARE(status(backend, QStringLiteral("privacy.a")), QStringLiteral("applied"));
    QCOMPARE(status(backend, QStringLiteral("networking.b")), QStringLiteral("applied"));
    QCOMPARE(backend.appliedChangesCount(), 2);
}

void TestCatalogueView::reloadKeepsKnownStatuses()
{
    setValue(QStringLiteral("A"), 1);
    const auto settled = settledBackend();
    Backend &backend = *settled;
    QCOMPARE(status(backend, QStringLiteral("privacy.a")), QStringLiteral("applied"));
    QVERIFY(writeFile(m_root->path(), QStringLiteral("misc/f.yml"), "title: F\nactions:\n" + hkcuValue("F")));
    backend.reloadPlaybook();
    QCOMPARE(status(backend, QStringLiteral("privacy.a")), QStringLiteral("applied"));
    QCOMPARE(status(backend, QStringLiteral("misc.f")), QStringLiteral("unknown"));
    QTRY_COMPARE_WITH_TIMEOUT(status(backend, QStringLiteral("misc.f")), QStringLiteral("default"), kPatienceMs);
}

void TestCatalogueView::statusCommandThatDoesNotFinish()
{
    // The engine gives up on the status command and says so by throwing; the probe reads the
    // tweak as unknown and goes on with the others.
    const EngineProcessLimits previous = engineProcessLimits();
    EngineProcessLimits limits = previous;
    limits.finishMs = 200;
    setEngineProcessLimits(limits);
    m_machine->sim().commands().clear();
    platform::sim::CommandResponse hang;
    hang.program = QStringLiteral("cmd.exe");
    hang.match = QStringLiteral("slow e");
    hang.hang = true;
    m_machine->sim().commands().add(hang);
    const auto settled = settledBackend();
    Backend &backend = *settled;
    loadCatalogue(backend);
    QTRY_VERIFY_WITH_TIMEOUT(!OptimizationTestAccess::statusProbeRunning(backend), kPatienceMs);
    setEngineProcessLimits(previous);
    QCOMPARE(status(backend, QStringLiteral("misc.e")), QStringLiteral("unknown"));
    QCOMPARE(status(backend, QStringLiteral("networking.b")), QStringLiteral("default"));
}

QTEST_GUILESS_MAIN(TestCatalogueView)
#include "tst_catalogueview.moc"
#include "playbook/PlaybookEngine.h"
