#pragma once

#include "features/booster/BoosterNotice.h"
#include "platform/Graphics.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace platform {
class Registry;
}

// The per-game graphics preference Windows keeps for the current user
// (HKCU\Software\Microsoft\DirectX\UserGpuPreferences, one text value per executable path, such as
// "SwapEffectUpgradeEnable=1;GpuPreference=2;"), switched to the high-performance GPU for a game
// and back, never losing the value Windows had before.

inline constexpr char kGpuPreferencesKey[] = "Software\\Microsoft\\DirectX\\UserGpuPreferences";
// The settings key of the backups: lower-case executable path → {path, hadValue, previous, written},
// with pending true from the moment the backup is stored until the program's value is written.
inline constexpr char kGpuPreferenceBackupsKey[] = "gpuPreferenceBackups";

// The names of the usable graphics adapters, in enumeration order: hardware adapters with memory
// of their own or shared, of NVIDIA, AMD, Intel or Qualcomm, each GPU once (by vendor and device).
QStringList usableGpuNames(const QList<platform::GpuAdapterDesc> &adapters);
// The same from the machine's adapters; runs on a worker thread.
QStringList listHardwareGpus();

// 7 to 1024 characters, ending in ".exe" in any case, without "/" or a double quote, starting
// with a drive ("C:\") or "\\".
bool isAcceptableGpuExecutablePath(const QString &path);
// The number after "GpuPreference=" in the first such part of the data; -1 without one or when it
// is no 32-bit number.
int gpuPreferenceNumber(const QString &data);
// The data with every part kept in its order but the preference, and "GpuPreference=2;" last.
QString highPerformanceGpuData(const QString &previous);

// One stored backup.
struct GpuPreferenceBackup
{
    bool hadValue = false;
    QString previous;
    QString written;
};
GpuPreferenceBackup readGpuPreferenceBackup(const QVariantMap &stored);

// A value of the key as the program reads it: text only, at most 8192 bytes.
struct GpuPreferenceValue
{
    enum class Status { Absent, Unreadable, Read };
    Status status = Status::Absent;
    QString data;
};
GpuPreferenceValue readGpuPreferenceValue(platform::Registry &registry, const QString &executablePath);

// "ours", "changed", "windows", "other" or "off".
QString classifyGpuPreference(const GpuPreferenceValue &value, const GpuPreferenceBackup *backup);

// The backups and the operations that own every write to the key. Runs on the GUI thread.
class GpuPreferences
{
public:
    // Stores the whole backup map and flushes it; false when the store reports an error.
    using SaveBackups = std::function<bool(const QVariantMap &backups)>;
    // Whether an executable's file name is a launcher, shell or system process.
    using NeverGame = std::function<bool(const QString &fileName)>;

    GpuPreferences(platform::Registry &registry, const QVariantMap &backups, SaveBackups save);

    const QVariantMap &backups() const { return m_backups; }

    // What the page shows: a state per known game's executable (keyed by its exePath as the list
    // spells it; none with fewer than two GPUs) and one entry per backup {exePath, name, state}.
    struct View
    {
        QVariantMap states;
        QVariantList entries;
        bool operator==(const View &) const = default;
    };
    View view(const QVariantList &profiles, const QVariantList &scannedGames, int hardwareGpuCount, const NeverGame &neverGame) const;

    enum class SetOutcome {
        Ignored, // not a known game, fewer than two GPUs, or already switched: no message
        FileMissing,
        AlreadyWindows, // Windows already asks for high performance: no backup
        Done,
        Failed, // nothing changed
        FailedKept, // the old value could not be put back: its backup stays for a later undo
    };
    struct SetResult
    {
        SetOutcome outcome = SetOutcome::Ignored;
        QString target; // the value name, as the game list spells the path
    };
    SetResult setHighPerformance(const QString &exePath, const QVariantList &profiles, const QVariantList &scannedGames,
                                 int hardwareGpuCount, const NeverGame &neverGame);

    enum class UndoOutcome { Ignored, Restored, ChangedOutside, Failed };
    UndoOutcome undo(const QString &exePath);

    // The message of an outcome; empty type for none.
    static BoosterNotice notice(const SetResult &result);
    static BoosterNotice notice(UndoOutcome outcome);

private:
    // A backup still marked pending at construction: dropped when the value is as it was before
    // (the write never happened), else kept as an ordinary backup.
    void settlePendingBackups();
    bool matchesBefore(const QString &target, const GpuPreferenceBackup &backup);
    bool putBack(const QString &target, const GpuPreferenceBackup &backup);

    platform::Registry &m_registry;
    QVariantMap m_backups;
    SaveBackups m_save;
};
