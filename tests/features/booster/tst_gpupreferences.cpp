#include "features/booster/GpuPreferences.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using platform::RegHive;
using platform::RegValue;

// The per-game GPU preference: the adapters that count, the path and data rules, the states the
// page shows (junk values included), and switching a game and back, with the old value kept until
// it is safely in place again.
class TestGpuPreferences : public QObject
{
    Q_OBJECT

private slots:
    void usableAdapters();
    void acceptablePaths_data();
    void acceptablePaths();
    void highPerformanceData_data();
    void highPerformanceData();
    void states_data();
    void states();
    void viewOfTheGameLists();
    void setAndUndo_data();
    void setAndUndo();
    void setIgnoresWhatItMustNotTouch();
    void setFailureKeepsTheOldValue_data();
    void setFailureKeepsTheOldValue();
    void undoOutcomes_data();
    void undoOutcomes();
    void endedBetweenTheBackupAndTheWrite_data();
    void endedBetweenTheBackupAndTheWrite();
};

namespace {

const QString kKey = QLatin1String(kGpuPreferencesKey);
const QString kGame = QStringLiteral("C:\\Games\\Foo\\foo.exe");

// The machine's registry, with the chance to fail chosen calls: the n-th query, or every write.
class ScriptedRegistry final : public platform::Registry
{
public:
    explicit ScriptedRegistry(platform::Registry &inner)
        : m_inner(inner)
    {
    }

    int failQueryNumber = 0; // 1-based; 0: none
    bool failWrites = false;
    int writesAllowed = -1; // then every write fails; -1: no limit
    bool failDeletes = false;
    int queries = 0;

    long openKey(RegHive h, const QString &k, quint32 a, platform::RegView v) override { return m_inner.openKey(h, k, a, v); }
    long createKey(RegHive h, const QString &k, quint32 a, platform::RegView v, bool *c) override { return m_inner.createKey(h, k, a, v, c); }
    long queryValue(RegHive h, const QString &k, const QString &n, RegValue *value, platform::RegView v) override
    {
        if (++queries == failQueryNumber)
            return 5;
        return m_inner.queryValue(h, k, n, value, v);
    }
    long setValue(RegHive h, const QString &k, const QString &n, const RegValue &value, platform::RegView v) override
    {
        if (failWrites || writesAllowed == 0)
            return 5;
        if (writesAllowed > 0)
            --writesAllowed;
        return m_inner.setValue(h, k, n, value, v);
    }
    long deleteValue(RegHive h, const QString &k, const QString &n, platform::RegView v) override
    {
        return failDeletes ? 5 : m_inner.deleteValue(h, k, n, v);
    }
    long deleteKey(RegHive h, const QString &k, platform::RegView v) override { return m_inner.deleteKey(h, k, v); }
    long deleteTree(RegHive h, const QString &k, platform::RegView v) override { return m_inner.deleteTree(h, k, v); }
    long enumSubKeys(RegHive h, const QString &k, QStringList *n, platform::RegView v) override { return m_inner.enumSubKeys(h, k, n, v); }
    long enumValues(RegHive h, const QString &k, QList<platform::RegValueEntry> *n, platform::RegView v) override
    {
        return m_inner.enumValues(h, k, n, v);
    }

private:
    platform::Registry &m_inner;
};

bool neverGame(const QString &file)
{
    return file.compare(QLatin1String("steam.exe"), Qt::CaseInsensitive) == 0 || file.compare(QLatin1String("explorer.exe"), Qt::CaseInsensitive) == 0;
}

struct Fixture
{
    TestMachine machine;
    ScriptedRegistry registry{machine.sim().registry()};
    QVariantMap stored; // what the settings store holds
    bool saveFails = false;
    GpuPreferences prefs;
    QVariantList profiles;

    explicit Fixture(const QVariantMap &backups = {})
        : prefs(registry, backups, [this](const QVariantMap &saved) {
            if (saveFails)
                return false;
            stored = saved;
            return true;
        })
    {
        registry.createKey(RegHive::CurrentUser, kKey, platform::RegAccess::SetValue, platform::RegView::Native, nullptr);
        addGame(kGame);
    }
    void addGame(const QString &path)
    {
        const QString local = platform::WinPath::toLocal(path);
        QDir().mkpath(QFileInfo(local).path());
        QFile file(local);
        file.open(QIODevice::WriteOnly);
        file.write("MZ");
        profiles.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Foo")}, {QStringLiteral("exePath"), path}});
    }
    void setValue(const RegValue &value) { machine.sim().registry().setValue(RegHive::CurrentUser, kKey, kGame, value); }
    std::optional<QString> value()
    {
        RegValue v;
        if (machine.sim().registry().queryValue(RegHive::CurrentUser, kKey, kGame, &v) != 0)
            return std::nullopt;
        return v.toString();
    }
    GpuPreferences::SetOutcome set(const QString &path = kGame, int gpus = 2)
    {
        return prefs.setHighPerformance(path, profiles, {}, gpus, neverGame).outcome;
    }
};

platform::GpuAdapterDesc adapter(const QString &name, quint32 vendor, quint32 device, quint64 dedicated, quint64 shared,
                                 bool software = false)
{
    platform::GpuAdapterDesc a;
    a.description = name;
    a.vendorId = vendor;
    a.deviceId = device;
    a.dedicatedVideoMemory = dedicated;
    a.sharedSystemMemory = shared;
    a.software = software;
    return a;
}

} // namespace

void TestGpuPreferences::usableAdapters()
{
    const QList<platform::GpuAdapterDesc> adapters = {
        adapter(QStringLiteral("  Intel(R)   UHD Graphics "), 0x8086, 0x9bc4, 0, 1 << 30),
        adapter(QStringLiteral("NVIDIA GeForce RTX 4060 Laptop GPU"), 0x10DE, 0x28e0, 8ULL << 30, 0),
        adapter(QStringLiteral("NVIDIA GeForce RTX 4060 Laptop GPU"), 0x10DE, 0x28e0, 8ULL << 30, 0), // the same GPU again
        adapter(QStringLiteral("Microsoft Basic Render Driver"), 0x1414, 0x8c, 0, 1 << 30, true),
        adapter(QStringLiteral("Software adapter of a known vendor"), 0x10DE, 0x1, 1 << 20, 0, true),
        adapter(QStringLiteral("Adapter without memory"), 0x1002, 0x73bf, 0, 0),
        adapter(QStringLiteral("Other vendor"), 0x1234, 0x1, 1 << 30, 0),
        adapter(QStringLiteral("AMD Radeon 780M"), 0x1002, 0x15bf, 0, 1 << 30),
        adapter(QStringLiteral("Snapdragon X Elite"), 0x5143, 0x36, 0, 1 << 30),
    };
    QCOMPARE(usableGpuNames(adapters), (QStringList{QStringLiteral("Intel(R) UHD Graphics"), QStringLiteral("NVIDIA GeForce RTX 4060 Laptop GPU"),
                                                    QStringLiteral("AMD Radeon 780M"), QStringLiteral("Snapdragon X Elite")}));

    // From the machine: its one card.
    TestMachine machine;
    QCOMPARE(listHardwareGpus(), QStringList{QStringLiteral("NVIDIA GeForce RTX 4060")});
    machine.sim().simGraphics().setDxgiAvailable(false);
    QVERIFY(listHardwareGpus().isEmpty());
}

void TestGpuPreferences::acceptablePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("drive path") << QStringLiteral("C:\\Games\\foo.exe") << true;
    QTest::newRow("upper-case suffix") << QStringLiteral("D:\\G\\FOO.EXE") << true;
    QTest::newRow("non-ASCII drive letter") << QStringLiteral("Ż:\\g\\a.exe") << true;
    QTest::newRow("network path") << QStringLiteral("\\\\server\\games\\a.exe") << true;
    QTest::newRow("7 characters") << QStringLiteral("C:\\a.exe") << true;
    QTest::newRow("6 characters") << QStringLiteral("\\\\.exe") << false;
    QTest::newRow("1025 characters") << QStringLiteral("C:\\") + QString(1018, QLatin1Char('a')) + QStringLiteral(".exe") << false;
    QTest::newRow("1024 characters") << QStringLiteral("C:\\") + QString(1017, QLatin1Char('a')) + QStringLiteral(".exe") << true;
    QTest::newRow("relative") << QStringLiteral("Games\\foo.exe") << false;
    QTest::newRow("forward slash") << QStringLiteral("C:/Games/foo.exe") << false;
    QTest::newRow("double quote") << QStringLiteral("C:\\Ga\"mes\\foo.exe") << false;
    QTest::newRow("not an executable") << QStringLiteral("C:\\Games\\foo.bat") << false;
}

void TestGpuPreferences::acceptablePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, acceptable);
    QCOMPARE(isAcceptableGpuExecutablePath(path), acceptable);
}

void TestGpuPreferences::highPerformanceData_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("preference");
    QTest::addColumn<QString>("written");
    QTest::newRow("no value") << QString() << -1 << QStringLiteral("GpuPreference=2;");
    QTest::newRow("other fields kept in order, preference last")
        << QStringLiteral("A=1;GpuPreference=1;SwapEffectUpgradeEnable=1;") << 1 << QStringLiteral("A=1;SwapEffectUpgradeEnable=1;GpuPreference=2;");
    QTest::newRow("spaces and case") << QStringLiteral(" gpupreference=2 ; X=3") << 2 << QStringLiteral("X=3;GpuPreference=2;");
    QTest::newRow("not a number") << QStringLiteral("GpuPreference=x;") << -1 << QStringLiteral("GpuPreference=2;");
    QTest::newRow("beyond 32 bits") << QStringLiteral("GpuPreference=99999999999;") << -1 << QStringLiteral("GpuPreference=2;");
    QTest::newRow("first preference decides") << QStringLiteral("GpuPreference=1;GpuPreference=2;") << 1 << QStringLiteral("GpuPreference=2;");
    QTest::newRow("empty parts dropped") << QStringLiteral(";;A=1;;") << -1 << QStringLiteral("A=1;GpuPreference=2;");
}

void TestGpuPreferences::highPerformanceData()
{
    QFETCH(QString, previous);
    QFETCH(int, preference);
    QFETCH(QString, written);
    QCOMPARE(gpuPreferenceNumber(previous), preference);
    QCOMPARE(highPerformanceGpuData(previous), written);
}

void TestGpuPreferences::states_data()
{
    QTest::addColumn<QVariant>("value"); // a RegValue, or nothing for no value
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("state");
    const auto text = [](const QString &s) { return QVariant::fromValue(RegValue::fromString(s)); };
    QTest::newRow("no value") << QVariant() << false << "off";
    QTest::newRow("high performance set in Windows") << text(QStringLiteral("GpuPreference=2;")) << false << "windows";
    QTest::newRow("power saving") << text(QStringLiteral("SwapEffectUpgradeEnable=1;GpuPreference=1;")) << false << "other";
    QTest::newRow("let Windows decide") << text(QStringLiteral("GpuPreference=0;")) << false << "off";
    QTest::newRow("junk number") << text(QStringLiteral("GpuPreference=x;")) << false << "off";
    QTest::newRow("no preference field") << text(QStringLiteral("SwapEffectUpgradeEnable=1;")) << false << "off";
    QTest::newRow("lower case with spaces") << text(QStringLiteral("  gpupreference=2  ")) << false << "windows";
    QTest::newRow("a number, not text") << QVariant::fromValue(RegValue::fromDword(2)) << false << "other";
    QTest::newRow("binary junk") << QVariant::fromValue(RegValue::fromBinary(QByteArray("\xff\xfe\x00", 3))) << false << "other";
    QTest::newRow("larger than 8192 bytes") << text(QStringLiteral("GpuPreference=2;") + QString(4090, QLatin1Char('x'))) << false << "other";
    QTest::newRow("8192 bytes with the terminator")
        << text(QStringLiteral("GpuPreference=2;") + QString(4079, QLatin1Char('x'))) << false << "windows";
    QTest::newRow("ours") << text(QStringLiteral("GpuPreference=2;")) << true << "ours";
    QTest::newRow("changed outside") << text(QStringLiteral("GpuPreference=1;")) << true << "changed";
    QTest::newRow("deleted outside") << QVariant() << true << "changed";
    QTest::newRow("unreadable with a backup") << QVariant::fromValue(RegValue::fromDword(2)) << true << "changed";
}

void TestGpuPreferences::states()
{
    QFETCH(QVariant, value);
    QFETCH(bool, backup);
    QFETCH(QString, state);
    QVariantMap backups;
    if (backup) {
        backups.insert(kGame.toLower(), QVariantMap{{QStringLiteral("path"), kGame},
                                                    {QStringLiteral("hadValue"), false},
                                                    {QStringLiteral("written"), QStringLiteral("GpuPreference=2;")}});
    }
    Fixture f(backups);
    if (value.isValid())
        f.setValue(value.value<RegValue>());
    const GpuPreferences::View view = f.prefs.view(f.profiles, {}, 2, neverGame);
    QCOMPARE(view.states.value(kGame).toString(), state);
    QCOMPARE(view.entries.size(), backup ? 1 : 0);
    if (backup) {
        const QVariantMap entry = view.entries.first().toMap();
        QCOMPARE(entry.value(QStringLiteral("name")).toString(), QStringLiteral("foo"));
        QCOMPARE(entry.value(QStringLiteral("state")).toString(), state);
    }
}

void TestGpuPreferences::viewOfTheGameLists()
{
    Fixture f;
    const QVariantList scanned = {
        QVariantMap{{QStringLiteral("exePath"), QStringLiteral("C:/Games/Foo/foo.exe")}}, // another spelling: its own key
        QVariantMap{{QStringLiteral("exePath"), kGame}}, // already there from the profiles
        QVariantMap{{QStringLiteral("exePath"), QStringLiteral("C:\\Steam\\steam.exe")}}, // a launcher
        QVariantMap{{QStringLiteral("exePath"), QStringLiteral("foo.exe")}}, // no full path
        QVariantMap{{QStringLiteral("name"), QStringLiteral("no path")}},
    };
    GpuPreferences::View view = f.prefs.view(f.profiles, scanned, 2, neverGame);
    QCOMPARE(view.states, (QVariantMap{{kGame, QStringLiteral("off")}, {QStringLiteral("C:/Games/Foo/foo.exe"), QStringLiteral("off")}}));
    // One GPU: no states, whatever the games.
    view = f.prefs.view(f.profiles, scanned, 1, neverGame);
    QVERIFY(view.states.isEmpty());
}

void TestGpuPreferences::setAndUndo_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QString>("written");
    QTest::newRow("no value before") << QVariant() << QStringLiteral("GpuPreference=2;");
    QTest::newRow("a value with other fields")
        << QVariant(QStringLiteral("SwapEffectUpgradeEnable=1;GpuPreference=1;")) << QStringLiteral("SwapEffectUpgradeEnable=1;GpuPreference=2;");
}

void TestGpuPreferences::setAndUndo()
{
    QFETCH(QVariant, before);
    QFETCH(QString, written);
    Fixture f;
    if (before.isValid())
        f.setValue(RegValue::fromString(before.toString()));

    // The path as the page may spell it: slashes and another case find the game.
    QCOMPARE(f.set(QStringLiteral("c:/games/foo/FOO.exe")), GpuPreferences::SetOutcome::Done);
    QCOMPARE(f.value(), std::optional<QString>(written));
    const QVariantMap record = f.stored.value(kGame.toLower()).toMap();
    QCOMPARE(record.value(QStringLiteral("path")).toString(), kGame);
    QCOMPARE(record.value(QStringLiteral("hadValue")).toBool(), before.isValid());
    QCOMPARE(record.value(QStringLiteral("previous")).toString(), before.toString());
    QCOMPARE(f.prefs.view(f.profiles, {}, 2, neverGame).states.value(kGame).toString(), QStringLiteral("ours"));
    // A second set does nothing.
    QCOMPARE(f.set(), GpuPreferences::SetOutcome::Ignored);

    QCOMPARE(f.prefs.undo(QStringLiteral("C:/GAMES/Foo/foo.exe")), GpuPreferences::UndoOutcome::Restored);
    QCOMPARE(f.value(), before.isValid() ? std::optional<QString>(before.toString()) : std::nullopt);
    QVERIFY(f.stored.isEmpty());
    QCOMPARE(f.prefs.undo(kGame), GpuPreferences::UndoOutcome::Ignored);
}

void TestGpuPreferences::setIgnoresWhatItMustNotTouch()
{
    Fixture f;
    f.addGame(QStringLiteral("C:\\Steam\\steam.exe"));
    QCOMPARE(f.set(QStringLiteral("C:\\Steam\\steam.exe")), GpuPreferences::SetOutcome::Ignored); // a launcher
    QCOMPARE(f.set(QStringLiteral("C:\\Other\\bar.exe")), GpuPreferences::SetOutcome::Ignored); // no known game
    QCOMPARE(f.set(kGame, 1), GpuPreferences::SetOutcome::Ignored); // one GPU
    QVERIFY(!f.value());

    // The game's file is gone: warned, nothing written.
    QFile::remove(platform::WinPath::toLocal(kGame));
    const auto missing = f.prefs.setHighPerformance(kGame, f.profiles, {}, 2, neverGame);
    QCOMPARE(missing.outcome, GpuPreferences::SetOutcome::FileMissing);
    QCOMPARE(GpuPreferences::notice(missing).en, QStringLiteral("Game file not found: ") + kGame);
    QVERIFY(!f.value());
    QVERIFY(f.stored.isEmpty());

    // Windows already asks for high performance: no backup, the value untouched.
    f.addGame(kGame);
    f.setValue(RegValue::fromString(QStringLiteral("GpuPreference=2;A=1;")));
    QCOMPARE(f.set(), GpuPreferences::SetOutcome::AlreadyWindows);
    QCOMPARE(f.value(), std::optional<QString>(QStringLiteral("GpuPreference=2;A=1;")));
    QVERIFY(f.stored.isEmpty());
}

void TestGpuPreferences::setFailureKeepsTheOldValue_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("hadValue");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("recordKept");
    QTest::newRow("value unreadable before") << "firstRead" << true << int(GpuPreferences::SetOutcome::Failed) << false;
    QTest::newRow("backup cannot be stored") << "save" << true << int(GpuPreferences::SetOutcome::Failed) << false;
    QTest::newRow("write refused") << "write" << true << int(GpuPreferences::SetOutcome::Failed) << false;
    // The read-back fails: the old value is written back, checked, and only then forgotten.
    QTest::newRow("read-back fails, old value put back") << "readBack" << true << int(GpuPreferences::SetOutcome::Failed) << false;
    QTest::newRow("read-back fails, new value deleted again") << "readBack" << false << int(GpuPreferences::SetOutcome::Failed) << false;
    // The old value cannot be put back: its only copy is kept for a later undo.
    QTest::newRow("read-back fails, value cannot be put back")
        << "readBackAndRestore" << true << int(GpuPreferences::SetOutcome::FailedKept) << true;
    QTest::newRow("read-back fails, value cannot be deleted")
        << "readBackAndRestore" << false << int(GpuPreferences::SetOutcome::FailedKept) << true;
}

void TestGpuPreferences::setFailureKeepsTheOldValue()
{
    QFETCH(QString, failure);
    QFETCH(bool, hadValue);
    QFETCH(int, outcome);
    QFETCH(bool, recordKept);
    Fixture f;
    const QString old = QStringLiteral("SwapEffectUpgradeEnable=1;GpuPreference=1;");
    if (hadValue)
        f.setValue(RegValue::fromString(old));
    if (failure == QLatin1String("firstRead"))
        f.registry.failQueryNumber = 1;
    else if (failure == QLatin1String("save"))
        f.saveFails = true;
    else if (failure == QLatin1String("write"))
        f.registry.failWrites = true;
    else
        f.registry.failQueryNumber = 2; // the read-back after the write
    if (failure == QLatin1String("readBackAndRestore")) {
        // The program's data goes in, but neither writing the old text back nor deleting works.
        f.registry.writesAllowed = 1;
        f.registry.failDeletes = true;
    }

    const auto result = f.prefs.setHighPerformance(kGame, f.profiles, {}, 2, neverGame);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(f.stored.contains(kGame.toLower()), recordKept);
    QCOMPARE(f.prefs.backups().contains(kGame.toLower()), recordKept);
    if (!recordKept)
        QCOMPARE(f.value(), hadValue ? std::optional<QString>(old) : std::nullopt);
    const BoosterNotice notice = GpuPreferences::notice(result);
    QCOMPARE(notice.type, QStringLiteral("error"));
    QCOMPARE(notice.en.contains(QLatin1String("Nothing was changed")), !recordKept);
}

void TestGpuPreferences::undoOutcomes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("recordKept");
    QTest::addColumn<QVariant>("valueAfter");
    const QString ours = QStringLiteral("A=1;GpuPreference=2;");
    QTest::newRow("changed in Windows' settings") << "changed" << int(GpuPreferences::UndoOutcome::ChangedOutside) << false
                                                 << QVariant(QStringLiteral("A=1;GpuPreference=1;"));
    QTest::newRow("deleted outside") << "deleted" << int(GpuPreferences::UndoOutcome::ChangedOutside) << false << QVariant();
    QTest::newRow("unreadable") << "unreadable" << int(GpuPreferences::UndoOutcome::Failed) << true << QVariant(ours);
    QTest::newRow("write back refused") << "writeFails" << int(GpuPreferences::UndoOutcome::Failed) << true << QVariant(ours);
}

void TestGpuPreferences::undoOutcomes()
{
    QFETCH(QString, change);
    QFETCH(int, outcome);
    QFETCH(bool, recordKept);
    QFETCH(QVariant, valueAfter);
    Fixture f;
    f.setValue(RegValue::fromString(QStringLiteral("A=1;GpuPreference=1;")));
    QCOMPARE(f.set(), GpuPreferences::SetOutcome::Done);
    if (change == QLatin1String("changed"))
        f.setValue(RegValue::fromString(QStringLiteral("A=1;GpuPreference=1;")));
    else if (change == QLatin1String("deleted"))
        f.machine.sim().registry().deleteValue(RegHive::CurrentUser, kKey, kGame);
    else if (change == QLatin1String("unreadable"))
        f.registry.failQueryNumber = f.registry.queries + 1;
    else
        f.registry.failWrites = true;

    const auto result = f.prefs.undo(kGame);
    QCOMPARE(int(result), outcome);
    QCOMPARE(f.stored.contains(kGame.toLower()), recordKept);
    QCOMPARE(f.value(), valueAfter.isValid() ? std::optional<QString>(valueAfter.toString()) : std::nullopt);
    QVERIFY(!GpuPreferences::notice(result).en.isEmpty());
}

void TestGpuPreferences::endedBetweenTheBackupAndTheWrite_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("state");
    QTest::newRow("no value before, never written") << QVariant() << false << "off";
    QTest::newRow("a value before, never written") << QVariant(QStringLiteral("A=1;GpuPreference=1;")) << false << "other";
    QTest::newRow("written, the mark not cleared") << QVariant() << true << "ours";
}

// The program ends after storing the backup, before (or just after) writing the value: the next
// start does not claim a change outside Pacefire for a value it never wrote.
void TestGpuPreferences::endedBetweenTheBackupAndTheWrite()
{
    QFETCH(QVariant, before);
    QFETCH(bool, written);
    QFETCH(QString, state);
    Fixture f;
    if (before.isValid())
        f.setValue(RegValue::fromString(before.toString()));
    // The store as the first save leaves it: what a crash right after it would leave behind.
    QVariantMap atCrash;
    GpuPreferences running(f.registry, {}, [&atCrash](const QVariantMap &saved) {
        if (atCrash.isEmpty())
            atCrash = saved;
        return true;
    });
    QCOMPARE(running.setHighPerformance(kGame, f.profiles, {}, 2, neverGame).outcome, GpuPreferences::SetOutcome::Done);
    if (!written) {
        if (before.isValid())
            f.setValue(RegValue::fromString(before.toString()));
        else
            f.machine.sim().registry().deleteValue(RegHive::CurrentUser, kKey, kGame);
    }

    GpuPreferences next(f.registry, atCrash, [&f](const QVariantMap &saved) {
        f.stored = saved;
        return true;
    });
    QCOMPARE(next.view(f.profiles, {}, 2, neverGame).states.value(kGame).toString(), state);
    QCOMPARE(next.backups().contains(kGame.toLower()), written);
    QCOMPARE(f.stored.contains(kGame.toLower()), written);
    if (written)
        QCOMPARE(next.undo(kGame), GpuPreferences::UndoOutcome::Restored);
    QCOMPARE(f.value(), before.isValid() ? std::optional<QString>(before.toString()) : std::nullopt);
}

QTEST_GUILESS_MAIN(TestGpuPreferences)
#include "tst_gpupreferences.moc"
