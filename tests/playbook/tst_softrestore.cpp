#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/PowerSettings.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SoftRestore.h"
#include "platform/Win32Error.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// Soft restore files: their names, their content for the catalogue and the machine's state, and
// applying them back.
class TestSoftRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileNames_data();
    void fileNames();
    void writtenAndAppliedBack();
    void rowsAreMatchedByKey();
    void powerGoesBackIntoItsPlan();

private:
    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<QTemporaryDir> m_catalogue;
    std::unique_ptr<PlaybookEngine> m_engine;
};

namespace {

const QString kKey = QStringLiteral("Software\\Pacefire Test");
const qint64 kNow = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC).toMSecsSinceEpoch();

QString stringValue(const QString &name)
{
    RegValue value;
    if (registry().queryValue(RegHive::CurrentUser, kKey, name, &value) != win32::Success)
        return QStringLiteral("absent");
    return value.type == RegType::Sz ? value.toString() : QString::number(value.toDword());
}

bool keyExists(const QString &name)
{
    return registry().openKey(RegHive::CurrentUser, kKey + QLatin1Char('\\') + name, RegAccess::Read) == win32::Success;
}

QJsonObject tweakElement(const QJsonObject &file, const QString &id)
{
    for (const QJsonValue &tweak : file.value(QStringLiteral("tweaks")).toArray()) {
        if (tweak[QStringLiteral("id")].toString() == id)
            return tweak.toObject();
    }
    return {};
}

QList<SoftRestoreAction> rowsOf(const QJsonObject &tweak)
{
    QList<SoftRestoreAction> rows;
    for (const QJsonValue &row : tweak.value(QStringLiteral("actions")).toArray())
        rows.append(SoftRestoreAction::fromJson(row.toObject()));
    return rows;
}

QStringList errorsOf(const PlaybookResult &result)
{
    QStringList lines;
    for (const ActionOutcome &outcome : result.errors)
        lines.append(outcome.target + QStringLiteral(": ") + outcome.message);
    return lines;
}

} // namespace

void TestSoftRestore::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_machine->sim().simClock().setManual(kNow, 1000);
    QCOMPARE(registry().createKey(RegHive::CurrentUser, kKey + QStringLiteral("\\Existing"), RegAccess::Write), win32::Success);
    QCOMPARE(registry().setValue(RegHive::CurrentUser, kKey, QStringLiteral("s"), RegValue::fromString(QStringLiteral("Hello World"))),
             win32::Success);
    sim::CommandResponse on;
    on.program = QStringLiteral("cmd.exe");
    on.match = QStringLiteral("^tweak on$");
    m_machine->sim().commands().add(on);

    m_catalogue = std::make_unique<QTemporaryDir>();
    const QByteArray path = "'HKCU\\" + kKey.toUtf8();
    QVERIFY(PlaybookTestSupport::writeFile(m_catalogue->path(), QStringLiteral("qol/values.yml"),
                                           "title: Values\nactions:\n"
                                           "  - !registryValue: {path: " + path + "', value: 'v', data: '1'}\n"
                                           "  - !registryValue: {path: " + path + "', value: 's', data: 'Hello', type: REG_SZ}\n"));
    QVERIFY(PlaybookTestSupport::writeFile(m_catalogue->path(), QStringLiteral("qol/command.yml"),
                                           "title: Command\nactions:\n  - !cmd: {command: 'tweak on', revertCommand: 'tweak off'}\n"));
    QVERIFY(PlaybookTestSupport::writeFile(m_catalogue->path(), QStringLiteral("qol/keys.yml"),
                                           "title: Keys\nactions:\n"
                                           "  - !registryKey: {path: " + path + "\\Made', operation: add}\n"
                                           "  - !registryKey: {path: " + path + "\\Existing', operation: delete}\n"));
    m_engine = std::make_unique<PlaybookEngine>();
    m_engine->setCatalogueFolderForTesting(m_catalogue->path());
    QCOMPARE(m_engine->loadCatalogue(), 3);
}

void TestSoftRestore::cleanup()
{
    m_engine.reset();
    m_catalogue.reset();
    m_machine.reset();
}

void TestSoftRestore::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // the same name again within the same second
    const QString stamp = QDateTime::fromMSecsSinceEpoch(kNow).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString sixty = QString(60, QLatin1Char('x'));
    QTest::newRow("forbidden characters") << "a/b:c*?\"<>|\\d" << stamp + "-a_b_c_______d.json" << stamp + "-a_b_c_______d-1.json";
    QTest::newRow("blank") << "   " << stamp + "-restore.json" << stamp + "-restore-1.json";
    QTest::newRow("long") << sixty << stamp + "-" + sixty.left(48) + ".json" << stamp + "-" + sixty.left(40) + "-1.json";
    QTest::newRow("automatic") << "Pacefire before optimization" << stamp + "-Pacefire before optimization.json"
                               << stamp + "-Pacefire before optimization-1.json";
}

void TestSoftRestore::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString path = softRestoreFilePath(name);
    QCOMPARE(QFileInfo(path).path(), QDir(engineDataDir()).filePath(QStringLiteral("Restores")));
    QCOMPARE(QFileInfo(path).fileName(), first);
    QVERIFY(PlaybookTestSupport::writeFile(QFileInfo(path).path(), first, "{}"));
    QCOMPARE(QFileInfo(softRestoreFilePath(name)).fileName(), second);
}

void TestSoftRestore::writtenAndAppliedBack()
{
    QJsonObject before = m_engine->softRestoreJson(QStringLiteral("Before"), QString());
    QCOMPARE(before.value(QStringLiteral("version")).toInt(), 2);
    QCOMPARE(before.value(QStringLiteral("savedAtUtc")).toString(), QStringLiteral("2025-03-01T14:05:09Z"));
    QCOMPARE(before.value(QStringLiteral("machineName")).toString(), QStringLiteral("GAMING-PC"));
    QCOMPARE(before.value(QStringLiteral("name")).toString(), QStringLiteral("Before"));
    QVERIFY(!before.contains(QStringLiteral("notes")));
    QCOMPARE(m_engine->softRestoreJson(QString(), QStringLiteral("n")).value(QStringLiteral("notes")).toString(), QStringLiteral("n"));

    const QJsonObject values = tweakElement(before, QStringLiteral("qol.values"));
    QCOMPARE(values.value(QStringLiteral("name")).toString(), QStringLiteral("Values"));
    QCOMPARE(values.value(QStringLiteral("category")).toString(), QStringLiteral("qol"));
    QCOMPARE(values.value(QStringLiteral("status")).toString(), QStringLiteral("default"));
    const QJsonArray valueRows = values.value(QStringLiteral("actions")).toArray();
    QCOMPARE(valueRows.at(0).toObject(),
             (QJsonObject{{QStringLiteral("key"), QStringLiteral("reg|HKCU\\Software\\Pacefire Test|v|set")},
                          {QStringLiteral("kind"), QStringLiteral("RegistryValue")},
                          {QStringLiteral("target"), QStringLiteral("HKCU\\Software\\Pacefire Test\\v")},
                          {QStringLiteral("value"), QJsonValue::Null},
                          {QStringLiteral("exists"), false},
                          {QStringLiteral("restorable"), true}}));
    QCOMPARE(valueRows.at(1)[QStringLiteral("value")].toString(), QStringLiteral("Hello World"));
    QCOMPARE(valueRows.at(1)[QStringLiteral("valueKind")].toString(), QStringLiteral("String"));
    const QJsonObject command = tweakElement(before, QStringLiteral("qol.command"));
    QCOMPARE(command.value(QStringLiteral("status")).toString(), QStringLiteral("unknown"));
    QCOMPARE(command.value(QStringLiteral("actions"))[0].toObject().value(QStringLiteral("restorable")), QJsonValue(false));
    QVERIFY(command.value(QStringLiteral("actions"))[0].toObject().value(QStringLiteral("value")).isNull());
    const QJsonArray keyRows = tweakElement(before, QStringLiteral("qol.keys")).value(QStringLiteral("actions")).toArray();
    QVERIFY(keyRows.at(0)[QStringLiteral("value")].isNull() && !keyRows.at(0)[QStringLiteral("exists")].toBool());
    QCOMPARE(keyRows.at(1)[QStringLiteral("value")].toString(), QStringLiteral("1"));
    QVERIFY(keyRows.at(1)[QStringLiteral("exists")].toBool());

    // Written as the restore jobs write it, and read back from the file.
    const QString path = softRestoreFilePath(QStringLiteral("Before"));
    QVERIFY(PlaybookTestSupport::writeFile(QFileInfo(path).path(), QFileInfo(path).fileName(), QJsonDocument(before).toJson(QJsonDocument::Indented)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    before = QJsonDocument::fromJson(file.readAll()).object();

    for (const PlaybookTweak &tweak : m_engine->tweaks())
        QVERIFY(m_engine->applyTweak(tweak).isClean());
    QCOMPARE(tweakElement(m_engine->softRestoreJson(QString(), QString()), QStringLiteral("qol.values"))[QStringLiteral("status")].toString(),
             QStringLiteral("applied"));
    QCOMPARE(stringValue(QStringLiteral("v")), QStringLiteral("1"));
    QVERIFY(keyExists(QStringLiteral("Made")) && !keyExists(QStringLiteral("Existing")));

    QStringList progress;
    const auto restore = [&](const QString &id) {
        return applySoftRestoreActions(*m_engine->findTweak(id), rowsOf(tweakElement(before, id)),
                                       [&progress](const QString &m) { progress.append(m); });
    };
    const PlaybookResult valuesBack = restore(QStringLiteral("qol.values"));
    QCOMPARE(valuesBack.okCount, 2);
    QVERIFY(valuesBack.isClean());
    QCOMPARE(stringValue(QStringLiteral("v")), QStringLiteral("absent"));
    QCOMPARE(stringValue(QStringLiteral("s")), QStringLiteral("Hello World"));
    const PlaybookResult commandBack = restore(QStringLiteral("qol.command"));
    QCOMPARE(commandBack.okCount, 0); // commands never run
    QVERIFY(commandBack.isClean());
    // A key that existed and was deleted cannot come back; the other action is still restored.
    const PlaybookResult keysBack = restore(QStringLiteral("qol.keys"));
    QCOMPARE(keysBack.okCount, 1);
    QCOMPARE(errorsOf(keysBack), QStringList{QStringLiteral("HKCU\\Software\\Pacefire Test\\Existing: restore failed")});
    QVERIFY(!keyExists(QStringLiteral("Made")));
    QCOMPARE(progress, (QStringList{QStringLiteral("Restoring: HKCU\\Software\\Pacefire Test\\v"), QStringLiteral("Restoring: HKCU\\Software\\Pacefire Test\\s"),
                                    QStringLiteral("Restoring: HKCU\\Software\\Pacefire Test\\Made"),
                                    QStringLiteral("Restoring: HKCU\\Software\\Pacefire Test\\Existing")}));
    QCOMPARE(keysBack.newCount + valuesBack.newCount, 0);
    QVERIFY(!m_engine->snapshotKeys().isEmpty()); // the snapshot store is not touched

    // What matches the recorded state is left alone: letter case and blanks do not count; a key
    // recorded as absent and absent now is handed over all the same, and there is nothing to do.
    QCOMPARE(registry().setValue(RegHive::CurrentUser, kKey, QStringLiteral("s"), RegValue::fromString(QStringLiteral(" HELLO WORLD "))),
             win32::Success);
    progress.clear();
    QCOMPARE(restore(QStringLiteral("qol.values")).okCount, 0);
    QCOMPARE(stringValue(QStringLiteral("s")), QStringLiteral(" HELLO WORLD "));
    QCOMPARE(restore(QStringLiteral("qol.keys")).okCount, 1);
    QCOMPARE(progress.size(), 2);
}

void TestSoftRestore::rowsAreMatchedByKey()
{
    const PlaybookTweak values = *m_engine->findTweak(QStringLiteral("qol.values"));
    SoftRestoreAction row;
    row.key = actionSnapshotKey(values.actions.at(1));
    row.kind = QStringLiteral("RegistryValue");
    row.value = QStringLiteral("first");
    row.valueKind = QStringLiteral("String");
    row.exists = true;
    SoftRestoreAction later = row;
    later.value = QStringLiteral("later");
    SoftRestoreAction notRestorable = row;
    notRestorable.key = actionSnapshotKey(values.actions.at(0));
    notRestorable.restorable = false;
    SoftRestoreAction stranger = row;
    stranger.key = QStringLiteral("reg|HKCU\\Elsewhere|x|set");
    const PlaybookResult result = applySoftRestoreActions(values, {row, later, notRestorable, stranger, SoftRestoreAction()});
    QCOMPARE(result.okCount, 1);
    QCOMPARE(stringValue(QStringLiteral("s")), QStringLiteral("later"));
    QCOMPARE(stringValue(QStringLiteral("v")), QStringLiteral("absent"));

    // Absent members read as the readers' defaults.
    const SoftRestoreAction read = SoftRestoreAction::fromJson(QJsonObject{{QStringLiteral("key"), QStringLiteral("k")}});
    QVERIFY(read.restorable && !read.exists && read.value.isEmpty() && read.kind.isEmpty());
}

void TestSoftRestore::powerGoesBackIntoItsPlan()
{
    const QUuid balanced = PlaybookTestSupport::kBalanced;
    const QUuid high = PlaybookTestSupport::kHighPerformance;
    const PlaybookAction sleep = PlaybookTestSupport::sleepAction(0);
    PlaybookTweak tweak;
    tweak.actions = {sleep};
    SoftRestoreAction row;
    row.key = actionSnapshotKey(sleep);
    row.kind = QStringLiteral("PowerSetting");
    row.value = powerPlanText(balanced) + QStringLiteral("|3");
    row.valueKind = QStringLiteral("PowerAC");
    row.exists = true;
    m_machine->sim().simPower().setActiveSchemeDirect(high);
    QCOMPARE(applySoftRestoreActions(tweak, {row}).okCount, 1);
    QCOMPARE(*m_machine->sim().simPower().acValue(balanced, QUuid(sleep.powerSubgroup), QUuid(sleep.powerSetting)), 3u);
    QCOMPARE(*m_machine->sim().simPower().acValue(high, QUuid(sleep.powerSubgroup), QUuid(sleep.powerSetting)), 0u);
}

QTEST_GUILESS_MAIN(TestSoftRestore)
#include "tst_softrestore.moc"
