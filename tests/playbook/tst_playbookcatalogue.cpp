#include "features/core/Backend.h"
#include "playbook/PlaybookCatalogue.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/TweakDocument.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

using PlaybookTestSupport::describe;
using PlaybookTestSupport::writeFile;

// The catalogue: the sample documents the program carries, how a document's place and content
// make a tweak, what is left out, and what Backend publishes of it.
class TestPlaybookCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void samples_data();
    void samples();
    void samplesReadAppliedOnceChanged();
    void samplesByBuild_data();
    void samplesByBuild();
    void documentsAndItems();
    void byCategory_data();
    void byCategory();
    void documentsOnDiskAreNeverRead();
    void documentRules_data();
    void documentRules();
    void idsAndLookup();
    void documentsLeftOut();
    void malformedDocumentsAreReported();
    void backendPublishesTheCatalogue();
    void backendWaitsForARunningChange();

private:
    void setBuild(int build);
    int tweakStatus(const PlaybookEngine &engine, const QString &id);

    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kHkcuValue = QStringLiteral("actions:\n  - !registryValue: {path: 'HKCU\\Software\\X', value: v, data: '1'}\n");

} // namespace

void TestPlaybookCatalogue::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

void TestPlaybookCatalogue::init()
{
    setBuild(22631);
}

void TestPlaybookCatalogue::setBuild(int build)
{
    QVERIFY(m_machine->sim().updateMachineFile([&](QJsonObject &m) {
        QJsonObject windows = m.value(QStringLiteral("windows")).toObject();
        windows.insert(QStringLiteral("build"), build);
        m.insert(QStringLiteral("windows"), windows);
        return true;
    }));
}

int TestPlaybookCatalogue::tweakStatus(const PlaybookEngine &engine, const QString &id)
{
    const PlaybookTweak *tweak = engine.findTweak(id);
    if (!tweak)
        return -1;
    QList<int> statuses;
    for (const PlaybookAction &action : tweak->actions)
        statuses.append(engine.probeAction(action));
    return combineTweakStatus(statuses);
}

void TestPlaybookCatalogue::samples_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("risk");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("needsRestorePoint");
    QTest::addColumn<int>("status");

    QTest::newRow("reserved storage") << "debloat.disable-reserved-storage" << "Disable Reserved Storage" << 9 << 2
                                      << QStringList{"cmd|debloat/disable-reserved-storage.yml#0:run=\"C:\\Windows\\System32\\DISM.exe\" "
                                                     "/Online /Set-ReservedStorageState /State:Disabled"}
                                      << true << int(TweakStatus::Unknown); // a command without a status command
    QTest::newRow("scheduled tasks") << "debloat.disable-scheduled-tasks" << "Disable Scheduled Tasks" << 9 << 2
                                     << QStringList{
                                            "task|\\Microsoft\\Windows\\Application Experience\\PcaPatchDbTask=disable",
                                            "task|\\Microsoft\\Windows\\AppxDeploymentClient\\UCPD velocity=disable",
                                            "task|\\Microsoft\\Windows\\DiskDiagnostic\\Microsoft-Windows-DiskDiagnosticDataCollector=disable",
                                            "task|\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator=disable",
                                            "task|\\Microsoft\\Windows\\Customer Experience Improvement Program\\UsbCeip=disable",
                                            "task|\\Microsoft\\Windows\\Flighting\\FeatureConfig\\UsageDataReporting=disable",
                                            "reg|HKLM\\System\\CurrentControlSet\\Control\\Ubpm|CriticalMaintenance_UsageDataReporting|del",
                                        }
                                     << true << int(TweakStatus::Default);
    QTest::newRow("LLMNR") << "networking.disable-llmnr" << "Disable LLMNR Protocol" << 8 << 3
                           << QStringList{"reg|HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows NT\\DNSClient|EnableMulticast|set=0:DWord"} << true
                           << int(TweakStatus::Default);
    QTest::newRow("activity feed") << "privacy.disable-activity-feed" << "Disable Activity Feed" << 0 << 3
                                   << QStringList{"reg|HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System|EnableActivityFeed|set=0:DWord"}
                                   << true << int(TweakStatus::Default);
    QTest::newRow("long paths") << "qol.explorer.enable-long-paths" << "Enable Long Paths" << 2 << 3
                                << QStringList{"reg|HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem|LongPathsEnabled|set=1:DWord"} << true
                                << int(TweakStatus::Default);
    QTest::newRow("menu delay") << "qol.shell.disable-menu-delay" << "Disable Menu Hover Delay" << 4 << 0
                                << QStringList{"reg|HKCU\\Control Panel\\Desktop|MenuShowDelay|set=0:String"} << false
                                << int(TweakStatus::Default);
    QTest::newRow("taskbar left") << "qol.taskbar.set-to-left" << "Set Taskbar to Align Left" << 3 << 0
                                  << QStringList{"reg|HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced|TaskbarAl|set=0:DWord"}
                                  << false << int(TweakStatus::Default);
}

void TestPlaybookCatalogue::samples()
{
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(int, category);
    QFETCH(int, risk);
    QFETCH(QStringList, actions);
    QFETCH(bool, needsRestorePoint);
    QFETCH(int, status);

    PlaybookEngine engine;
    QCOMPARE(engine.loadCatalogue(), 149);
    QCOMPARE(engine.catalogueRoot(), QStringLiteral(":/playbook/tweaks"));
    const PlaybookTweak *tweak = engine.findTweak(id);
    QVERIFY(tweak);
    for (const QString &problem : engine.catalogueProblems())
        QVERIFY2(!problem.contains(tweak->source.section(QLatin1Char('/'), -2)), qPrintable(problem));
    QCOMPARE(tweak->title, title);
    QVERIFY(!tweak->description.isEmpty());
    QCOMPARE(tweak->category, category);
    QCOMPARE(tweak->risk, risk);
    QCOMPARE(describe(tweak->actions), actions);
    QCOMPARE(tweak->unsupportedCount, 0);
    QCOMPARE(tweakNeedsRestorePoint(*tweak), needsRestorePoint);
    QVERIFY(tweakIsReversible(*tweak));
    QCOMPARE(tweakStatus(engine, id), status);
}

void TestPlaybookCatalogue::samplesReadAppliedOnceChanged()
{
    PlaybookEngine engine;
    QCOMPARE(engine.loadCatalogue(), 149);
    m_machine->setElevated(true);
    platform::Registry &reg = m_machine->sim().registry();
    reg.setValue(platform::RegHive::CurrentUser, QStringLiteral("Control Panel\\Desktop"), QStringLiteral("MenuShowDelay"),
                 platform::RegValue::fromString(QStringLiteral("0")));
    QCOMPARE(tweakStatus(engine, QStringLiteral("qol.shell.disable-menu-delay")), int(TweakStatus::Applied));

    const PlaybookTweak *tasks = engine.findTweak(QStringLiteral("debloat.disable-scheduled-tasks"));
    QVERIFY(tasks);
    // Half done is neither state.
    m_machine->sim().tasks().setEnabled(tasks->actions[0].taskPath, false);
    QCOMPARE(tweakStatus(engine, tasks->id), int(TweakStatus::Modified));
    for (const PlaybookAction &action : tasks->actions) {
        if (action.kind == PlaybookActionKind::ScheduledTask)
            m_machine->sim().tasks().setEnabled(action.taskPath, false);
    }
    reg.deleteValue(platform::RegHive::LocalMachine, QStringLiteral("System\\CurrentControlSet\\Control\\Ubpm"),
                    QStringLiteral("CriticalMaintenance_UsageDataReporting"));
    QCOMPARE(tweakStatus(engine, tasks->id), int(TweakStatus::Applied));
    m_machine->setElevated(false);
}

void TestPlaybookCatalogue::samplesByBuild_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("taskbarLeft");
    QTest::addColumn<int>("count");
    QTest::newRow("Windows 11 23H2") << 22631 << true << 149;
    // Build 22000 exactly: the one document that needs a later build drops out.
    QTest::newRow("Windows 11 21H2") << 22000 << true << 148;
    QTest::newRow("Windows 10 22H2") << 19045 << false << 138;
}

void TestPlaybookCatalogue::samplesByBuild()
{
    QFETCH(int, build);
    QFETCH(bool, taskbarLeft);
    QFETCH(int, count);
    setBuild(build);
    PlaybookEngine engine;
    QCOMPARE(engine.loadCatalogue(), count);
    QCOMPARE(engine.findTweak(QStringLiteral("qol.taskbar.set-to-left")) != nullptr, taskbarLeft);
}

void TestPlaybookCatalogue::documentsAndItems()
{
    // The documents as written, counted apart from the reader: per folder, and their action
    // items by tag and form (a flow item has its keys in braces on the header line).
    static const QRegularExpression flowItem(QStringLiteral("^\\s*-\\s*!(?<tag>[A-Za-z]+)\\s*:\\s*\\{.*\\}\\s*(#.*)?$"));
    static const QRegularExpression blockItem(QStringLiteral("^\\s*-\\s*!(?<tag>[A-Za-z]+)\\s*:\\s*(#.*)?$"));
    static const QRegularExpression blockScalarCommand(QStringLiteral("^\\s+command\\s*:\\s*[|>]"));
    QMap<QString, int> folders;
    QMap<QString, int> tags;
    QMap<QString, int> topLevel;
    int block = 0;
    int flow = 0;
    int blockScalars = 0;
    QDirIterator it(QStringLiteral(":/playbook/tweaks"), {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        folders[QFileInfo(path).path().mid(qstrlen(":/playbook/tweaks/"))] += 1;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QString builds = topLevelValue(text, QStringLiteral("builds"));
        if (!builds.isNull())
            topLevel[QStringLiteral("builds ") + builds] += 1;
        if (!topLevelValue(text, QStringLiteral("onUpgrade")).isNull())
            topLevel[QStringLiteral("onUpgrade")] += 1;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QLatin1Char('#')))
                continue;
            if (const QRegularExpressionMatch m = flowItem.match(line); m.hasMatch()) {
                tags[m.captured(u"tag")] += 1;
                ++flow;
            } else if (const QRegularExpressionMatch m = blockItem.match(line); m.hasMatch()) {
                tags[m.captured(u"tag")] += 1;
                ++block;
            }
            if (blockScalarCommand.match(line).hasMatch())
                ++blockScalars;
        }
    }
    const QMap<QString, int> expectedFolders{
        {"debloat", 5}, {"misc", 8}, {"networking", 2}, {"networking/shares", 3}, {"performance", 9}, {"performance/system", 3},
        {"privacy", 21}, {"privacy/advertising", 2}, {"privacy/apps", 2}, {"privacy/cloud", 3}, {"privacy/telemetry", 6},
        {"scripts", 6}, {"qol", 25}, {"qol/appearance", 2}, {"qol/ease-of-access", 4}, {"qol/explorer", 22},
        {"qol/explorer/add-context-menus", 3}, {"qol/explorer/remove-context-menus", 9}, {"qol/shell", 11},
        {"qol/startup-shutdown", 4}, {"qol/system", 2}, {"qol/taskbar", 11}, {"qol/windows-update", 5}, {"security", 2},
    };
    QCOMPARE(folders, expectedFolders);
    QCOMPARE(std::accumulate(folders.cbegin(), folders.cend(), 0), 170);
    const QMap<QString, int> expectedTags{
        {"registryValue", 346}, {"registryKey", 28}, {"run", 21}, {"cmd", 15}, {"powerShell", 13},
        {"scheduledTask", 8}, {"service", 1}, {"taskKill", 3}, {"appx", 1}, {"file", 1},
    };
    QCOMPARE(tags, expectedTags);
    QCOMPARE(block + flow, 437);
    QCOMPARE(block, 361);
    QCOMPARE(flow, 76);
    QCOMPARE(blockScalars, 6);
    const QMap<QString, int> expectedTopLevel{{"builds [ '>=22000' ]", 11}, {"builds [ '>22000' ]", 1}, {"onUpgrade", 1}};
    QCOMPARE(topLevel, expectedTopLevel);
}

void TestPlaybookCatalogue::byCategory_data()
{
    // Documents by category, and how many of them the catalogue holds on each build.
    QTest::addColumn<int>("build");
    QTest::addColumn<QList<int>>("counts"); // privacy, performance, explorer, taskbar, interface, network, debloat,
                                            // security, qol, scripts, misc
    QTest::newRow("documents") << 0 << QList<int>{34, 12, 34, 11, 17, 5, 5, 2, 36, 6, 8};
    QTest::newRow("Windows 11 x64") << 22631 << QList<int>{33, 11, 29, 11, 17, 4, 5, 2, 34, 1, 2};
    QTest::newRow("Windows 10 x64") << 19045 << QList<int>{33, 11, 27, 7, 15, 4, 5, 2, 31, 1, 2};
}

void TestPlaybookCatalogue::byCategory()
{
    QFETCH(int, build);
    QFETCH(QList<int>, counts);
    const QList<int> categories{PlaybookCategory::Privacy, PlaybookCategory::Performance, PlaybookCategory::Explorer,
                                PlaybookCategory::Taskbar, PlaybookCategory::Interface, PlaybookCategory::Network,
                                PlaybookCategory::Debloat, PlaybookCategory::Security, PlaybookCategory::Qol,
                                PlaybookCategory::Scripts, PlaybookCategory::Misc};
    QMap<int, int> found;
    if (build == 0) {
        QDirIterator it(QStringLiteral(":/playbook/tweaks"), {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found[tweakCategoryFromPath(it.next().mid(qstrlen(":/playbook/tweaks/")))] += 1;
    } else {
        setBuild(build);
        PlaybookEngine engine;
        engine.loadCatalogue();
        for (const PlaybookTweak &tweak : engine.tweaks())
            found[tweak.category] += 1;
    }
    QList<int> actual;
    for (const int category : categories)
        actual.append(found.take(category));
    QCOMPARE(actual, counts);
    QVERIFY(found.isEmpty());
}

void TestPlaybookCatalogue::documentsOnDiskAreNeverRead()
{
    // Planted catalogue folders in the working folder and three levels above it.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString evil = QStringLiteral("actions:\n  - !cmd: {command: 'format C:', statusCommand: x}\n");
    QVERIFY(writeFile(base.path(), QStringLiteral("playbook/tweaks/misc/planted-above.yml"), evil.toUtf8()));
    const QString work = base.path() + QStringLiteral("/a/b/c");
    QVERIFY(writeFile(work, QStringLiteral("playbook/tweaks/misc/planted.yml"), evil.toUtf8()));
    QVERIFY(writeFile(work, QStringLiteral("Configuration/tweaks/misc/planted-config.yml"), evil.toUtf8()));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));

    PlaybookEngine engine;
    const int count = engine.loadCatalogue();
    QStringList ids;
    for (const PlaybookTweak &tweak : engine.tweaks())
        ids.append(tweak.id);
    QCOMPARE(count, 149);
    QVERIFY(!ids.join(QLatin1Char(' ')).contains(QLatin1String("planted")));

    // Without a catalogue where the program keeps it there is no catalogue at all.
    engine.setCatalogueFolderForTesting(base.path() + QStringLiteral("/missing"));
    QCOMPARE(engine.loadCatalogue(), 0);
    QCOMPARE(engine.catalogueRoot(), QString());
    QVERIFY(engine.tweaks().isEmpty());
    QVERIFY(QDir::setCurrent(previous));
}

void TestPlaybookCatalogue::documentRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("risk");
    QTest::addColumn<bool>("needsRestorePoint");
    QTest::addColumn<bool>("reversible");

    const QString hklm = QStringLiteral("actions:\n  - !registryValue: {path: 'HKLM\\SOFTWARE\\X', value: v, data: '1'}\n");
    const QString lowerHkcu = QStringLiteral("actions:\n  - !registryValue: {path: 'hkcu\\Software\\X', value: v, data: '1'}\n");
    QTest::newRow("in the root") << "root.yml" << kHkcuValue << 13 << 0 << false << true;
    QTest::newRow("directly in qol") << "qol/visual-effects.yml" << kHkcuValue << 11 << 0 << false << true;
    QTest::newRow("qol security") << "qol/security/x.yml" << kHkcuValue << 10 << 3 << false << true;
    QTest::newRow("bcdedit") << "qol/bcdedit-tweaks.yml" << kHkcuValue << 11 << 3 << false << true;
    QTest::newRow("uac") << "qol/system/no-uac-dim.yml" << kHkcuValue << 11 << 3 << false << true;
    QTest::newRow("security") << "security/x.yml" << kHkcuValue << 10 << 3 << false << true;
    QTest::newRow("shell") << "qol/shell/x.yml" << kHkcuValue << 4 << 0 << false << true;
    QTest::newRow("appearance") << "qol/appearance/x.yml" << kHkcuValue << 4 << 0 << false << true;
    QTest::newRow("ease of access") << "qol/ease-of-access/x.yml" << kHkcuValue << 4 << 0 << false << true;
    QTest::newRow("explorer subfolder") << "qol/explorer/add-context-menus/x.yml" << kHkcuValue << 2 << 0 << false << true;
    QTest::newRow("shares") << "networking/shares/x.yml" << hklm << 8 << 3 << true << true;
    QTest::newRow("current user in lower case") << "privacy/x.yml" << lowerHkcu << 0 << 0 << false << true;
    QTest::newRow("machine-wide value") << "privacy/y.yml" << hklm << 0 << 3 << true << true;
    QTest::newRow("debloat by folder despite its actions")
        << "debloat/disable-scheduled-tasks.yml"
        << "actions:\n  - !scheduledTask: {path: '\\X'}\n  - !registryValue: {path: 'HKLM\\S\\Y', value: v, operation: delete}\n" << 9 << 2
        << true << true;
    QTest::newRow("scripts") << "scripts/x.yml" << kHkcuValue << 12 << 2 << false << true;
    QTest::newRow("service") << "performance/svc.yml" << "actions:\n  - !service: {name: SysMain, operation: disable}\n" << 1 << 3 << true << true;
    QTest::newRow("key created") << "misc/key.yml" << "actions:\n  - !registryKey: {path: 'HKCU\\K', operation: create}\n" << 13 << 3 << true
                                 << true;
    QTest::newRow("key deleted") << "misc/key.yml" << "actions:\n  - !registryKey: {path: 'HKCU\\K'}\n" << 13 << 3 << true << false;
    QTest::newRow("command without revert") << "misc/cmd.yml" << "actions:\n  - !cmd: {command: 'x', revert: '  '}\n" << 13 << 3 << true << false;
    QTest::newRow("command with revert") << "misc/cmd.yml" << "actions:\n  - !cmd: {command: 'x', revert: 'y'}\n" << 13 << 3 << true << true;
}

void TestPlaybookCatalogue::documentRules()
{
    QFETCH(QString, path);
    QFETCH(QString, content);
    QFETCH(int, category);
    QFETCH(int, risk);
    QFETCH(bool, needsRestorePoint);
    QFETCH(bool, reversible);
    QTemporaryDir root;
    QVERIFY(writeFile(root.path(), path, content.toUtf8()));
    PlaybookEngine engine;
    engine.setCatalogueFolderForTesting(root.path());
    QCOMPARE(engine.loadCatalogue(), 1);
    const PlaybookTweak &tweak = engine.tweaks().first();
    QCOMPARE(tweak.source, path);
    QCOMPARE(tweak.category, category);
    QCOMPARE(tweak.risk, risk);
    QCOMPARE(tweakNeedsRestorePoint(tweak), needsRestorePoint);
    QCOMPARE(tweakIsReversible(tweak), reversible);
}

void TestPlaybookCatalogue::idsAndLookup()
{
    QTemporaryDir root;
    QVERIFY(writeFile(root.path(), QStringLiteral("qol/shell/Show-More-Pins.YML"), kHkcuValue.toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/Dup.yml"), ("title: Upper\n" + kHkcuValue).toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/dup.yml"), ("title: Lower\n" + kHkcuValue).toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/untitled.yml"), kHkcuValue.toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/titled.yml"), ("title:\ndescription: Described\n" + kHkcuValue).toUtf8()));
    PlaybookEngine engine;
    engine.setCatalogueFolderForTesting(root.path());
    QCOMPARE(engine.loadCatalogue(), 5);

    const PlaybookTweak *pins = engine.findTweak(QStringLiteral("qol.shell.show-more-pins"));
    QVERIFY(pins);
    QCOMPARE(pins->source, QStringLiteral("qol/shell/Show-More-Pins.YML"));
    QVERIFY(!engine.findTweak(QStringLiteral("QOL.SHELL.SHOW-MORE-PINS")));

    // Both documents stay in the list; the id finds the one loaded last.
    int dups = 0;
    QString last;
    for (const PlaybookTweak &tweak : engine.tweaks()) {
        if (tweak.id == QLatin1String("misc.dup")) {
            ++dups;
            last = tweak.title;
        }
    }
    QCOMPARE(dups, 2);
    QCOMPARE(engine.findTweak(QStringLiteral("misc.dup"))->title, last);

    const PlaybookTweak *untitled = engine.findTweak(QStringLiteral("misc.untitled"));
    QCOMPARE(untitled->title, QStringLiteral("untitled"));
    QCOMPARE(untitled->description, QStringLiteral("untitled"));
    // A title with nothing after its colon takes the next line.
    QCOMPARE(engine.findTweak(QStringLiteral("misc.titled"))->title, QStringLiteral("description: Described"));
}

void TestPlaybookCatalogue::documentsLeftOut()
{
    QTemporaryDir root;
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/win11.yml"), ("builds: [ '>=22000' ]\n" + kHkcuValue).toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/after-22000.yml"), ("builds: [ '>22000' ]\n" + kHkcuValue).toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/arm.yml"), ("cpuArch: Arm64\n" + kHkcuValue).toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/option.yml"), ("option: 'x'\n" + kHkcuValue).toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/exedir.yml"),
                      "actions:\n  - !powerShell: {command: 'x', exeDir: true}\n  - !cmd: {command: 'y', exeDir: 'yes', option: z}\n"));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/not-yml.yaml"), kHkcuValue.toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/.hidden.yml"), kHkcuValue.toUtf8()));
    PlaybookEngine engine;
    engine.setCatalogueFolderForTesting(root.path());

    setBuild(22000);
    QCOMPARE(engine.loadCatalogue(), 1);
    QVERIFY(engine.findTweak(QStringLiteral("misc.win11")));
    setBuild(19045);
    QCOMPARE(engine.loadCatalogue(), 0);
    setBuild(22631);
    QCOMPARE(engine.loadCatalogue(), 2);
    // Documents made for other machines are not faults.
    QCOMPARE(engine.catalogueProblems(), QStringList());
}

void TestPlaybookCatalogue::malformedDocumentsAreReported()
{
    QTemporaryDir root;
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/a-good.yml"), kHkcuValue.toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/b-latin1.yml"), "title: Caf\xe9\n" + kHkcuValue.toUtf8()));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/c-empty.yml"), " \n\n"));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/d-two-lines.yml"), "actions:\n  - !registryValue: {path: 'HKCU\\X',\n      value: v, data: 1}\n"));
    QVERIFY(writeFile(root.path(), QStringLiteral("misc/e-partly.yml"),
                      ("actions:\n  - !registryValue: {path: 'HKCU\\Y', value: v, data: '1'}\n"
                       "  - !registryKey: {path: 'HKLM\\', operation: delete}\n")));
    PlaybookEngine engine;
    engine.setCatalogueFolderForTesting(root.path());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlaybookEngine: tweak document misc/b-latin1.yml: ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlaybookEngine: tweak document misc/c-empty.yml: ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlaybookEngine: tweak document misc/d-two-lines.yml: ")));
    // The item the builder passes over is listed below but not logged.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("e-partly")));
    QCOMPARE(engine.loadCatalogue(), 2);
    QCOMPARE(engine.catalogueProblems(), (QStringList{
                                             "misc/b-latin1.yml: is not valid UTF-8 text",
                                             "misc/c-empty.yml: is empty",
                                             "misc/d-two-lines.yml: line 2 looks like an action item but is not one",
                                             "misc/e-partly.yml: item 1 (!registryKey) not built: the path names a whole registry hive",
                                         }));
    // Only what could be read is in the catalogue: the refused hive deletion is not.
    const PlaybookTweak *partly = engine.findTweak(QStringLiteral("misc.e-partly"));
    QVERIFY(partly);
    QCOMPARE(partly->actions.size(), 1);
    QCOMPARE(partly->unsupportedCount, 1);
}

void TestPlaybookCatalogue::backendPublishesTheCatalogue()
{
    Backend backend;
    QSignalSpy changed(&backend, &Backend::playbookChanged);
    QCOMPARE(backend.playbookLoaded(), false);
    QVERIFY(QMetaObject::invokeMethod(&backend, "reloadPlaybook"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(backend.playbookLoaded());
    QCOMPARE(backend.playbookCount(), 149);
    QCOMPARE(backend.playbookPath(), QStringLiteral(":/playbook/tweaks"));

    QVariantMap first;
    for (const QVariant &entry : backend.playbookTweaks()) {
        if (entry.toMap().value(QStringLiteral("id")).toString() == QLatin1String("debloat.disable-reserved-storage"))
            first = entry.toMap();
    }
    QCOMPARE(first.value(QStringLiteral("id")).toString(), QStringLiteral("debloat.disable-reserved-storage"));
    QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Disable Reserved Storage"));
    QCOMPARE(first.value(QStringLiteral("category")).toString(), QStringLiteral("debloat"));
    QCOMPARE(first.value(QStringLiteral("categoryDisplay")).toString(), QStringLiteral("Debloat"));
    QCOMPARE(first.value(QStringLiteral("risk")).toString(), QStringLiteral("moderate"));
    QCOMPARE(first.value(QStringLiteral("actionCount")).toLongLong(), 1);
    QCOMPARE(first.value(QStringLiteral("reversible")).toBool(), true);
    QCOMPARE(first.value(QStringLiteral("needsRestorePoint")).toBool(), true);
    QCOMPARE(first.value(QStringLiteral("status")).toString(), QStringLiteral("unknown"));

    QMap<QString, int> categories;
    for (const QVariant &entry : backend.playbookCategories()) {
        const QVariantMap map = entry.toMap();
        categories.insert(map.value(QStringLiteral("key")).toString(), map.value(QStringLiteral("count")).toInt());
    }
    // The catalogue by category on Windows 11 x64.
    const QMap<QString, int> expected{{"all", 149}, {"privacy", 33}, {"performance", 11}, {"explorer", 29},
                                      {"taskbar", 11}, {"interface", 17}, {"network", 4}, {"debloat", 5},
                                      {"security", 2}, {"qol", 34}, {"scripts", 1}, {"misc", 2}};
    QCOMPARE(categories, expected);
}

void TestPlaybookCatalogue::backendWaitsForARunningChange()
{
    Backend backend;
    QSignalSpy changed(&backend, &Backend::playbookChanged);
    *BackendTestAccess::flag(backend, QStringLiteral("undoWorking")) = true;
    backend.reloadPlaybook();
    // Neither this call nor the start-up recovery's (at 750 ms) loads while the undo runs.
    QVERIFY(!changed.wait(1000));
    QCOMPARE(backend.playbookCount(), 0);
    // The refused calls try again every 1.5 s until the undo has ended.
    *BackendTestAccess::flag(backend, QStringLiteral("undoWorking")) = false;
    QVERIFY(changed.wait(kPatienceMs));
    QCOMPARE(backend.playbookCount(), 149);
}

QTEST_GUILESS_MAIN(TestPlaybookCatalogue)
#include "tst_playbookcatalogue.moc"
