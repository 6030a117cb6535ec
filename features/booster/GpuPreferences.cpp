#include "features/booster/GpuPreferences.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"

#include <QFileInfo>
#include <QSet>

namespace {

using platform::RegHive;

constexpr qsizetype kMaxValueBytes = 8192;
const QString kPreferenceField = QStringLiteral("GpuPreference=");
// Set on a backup from its store until the program's value is written.
const QString kPending = QStringLiteral("pending");

QString keyPath()
{
    return QLatin1String(kGpuPreferencesKey);
}

QString nativePath(const QString &path)
{
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// "C:\Games\Foo\foo.exe" → "foo".
QString baseName(const QString &path)
{
    const QString file = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.left(dot) : file;
}

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

bool isPreferencePart(const QString &part)
{
    return part.startsWith(kPreferenceField, Qt::CaseInsensitive);
}

QVariantMap backupRecord(const QString &path, const GpuPreferenceBackup &backup)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("hadValue"), backup.hadValue},
            {QStringLiteral("previous"), backup.previous},
            {QStringLiteral("written"), backup.written}};
}

bool writeValue(platform::Registry &registry, const QString &name, const QString &data)
{
    return registry.createKey(RegHive::CurrentUser, keyPath(), platform::RegAccess::SetValue) == platform::win32::Success
        && registry.setValue(RegHive::CurrentUser, keyPath(), name, platform::RegValue::fromString(data)) == platform::win32::Success;
}

bool deleteValue(platform::Registry &registry, const QString &name)
{
    return registry.openKey(RegHive::CurrentUser, keyPath(), platform::RegAccess::SetValue) == platform::win32::Success
        && registry.deleteValue(RegHive::CurrentUser, keyPath(), name) == platform::win32::Success;
}

} // namespace

QStringList usableGpuNames(const QList<platform::GpuAdapterDesc> &adapters)
{
    static const QSet<quint32> vendors = {0x10DE, 0x1002, 0x1022, 0x8086, 0x5143};
    QStringList names;
    QSet<quint64> seen;
    for (const platform::GpuAdapterDesc &adapter : adapters) {
        if (adapter.software || (adapter.dedicatedVideoMemory == 0 && adapter.sharedSystemMemory == 0)
            || !vendors.contains(adapter.vendorId)) {
            continue;
        }
        const quint64 id = (quint64(adapter.vendorId) << 32) | adapter.deviceId;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        names.append(adapter.description.simplified());
    }
    return names;
}

QStringList listHardwareGpus()
{
    QList<platform::GpuAdapterDesc> adapters;
    platform::graphics().enumerateAdapters(&adapters);
    return usableGpuNames(adapters);
}

bool isAcceptableGpuExecutablePath(const QString &path)
{
    if (path.size() < 7 || path.size() > 1024 || !path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)
        || path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('"'))) {
        return false;
    }
    if (path.startsWith(QLatin1String("\\\\")))
        return true;
    return path.at(0).isLetter() && path.at(1) == QLatin1Char(':') && path.at(2) == QLatin1Char('\\');
}

int gpuPreferenceNumber(const QString &data)
{
    for (const QString &raw : data.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (!isPreferencePart(part))
            continue;
        bool ok = false;
        const int number = part.mid(kPreferenceField.size()).toInt(&ok, 10);
        return ok ? number : -1;
    }
    return -1;
}

QString highPerformanceGpuData(const QString &previous)
{
    QString data;
    for (const QString &raw : previous.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (!part.isEmpty() && !isPreferencePart(part))
            data += part + QLatin1Char(';');
    }
    return data + QStringLiteral("GpuPreference=2;");
}

GpuPreferenceBackup readGpuPreferenceBackup(const QVariantMap &stored)
{
    return {stored.value(QStringLiteral("hadValue")).toBool(), stored.value(QStringLiteral("previous")).toString(),
            stored.value(QStringLiteral("written")).toString()};
}

GpuPreferenceValue readGpuPreferenceValue(platform::Registry &registry, const QString &executablePath)
{
    platform::RegValue value;
    const long result = registry.queryValue(RegHive::CurrentUser, keyPath(), executablePath, &value);
    if (result == platform::win32::FileNotFound || result == platform::win32::PathNotFound)
        return {GpuPreferenceValue::Status::Absent, {}};
    // Only text is read (RRF_RT_REG_SZ): another type, like an oversized value, counts as unreadable.
    if (result != platform::win32::Success || value.type != platform::RegType::Sz || value.data.size() > kMaxValueBytes)
        return {GpuPreferenceValue::Status::Unreadable, {}};
    return {GpuPreferenceValue::Status::Read, value.toString()};
}

QString classifyGpuPreference(const GpuPreferenceValue &value, const GpuPreferenceBackup *backup)
{
    if (backup)
        return value.status == GpuPreferenceValue::Status::Read && value.data == backup->written ? QStringLiteral("ours")
                                                                                               : QStringLiteral("changed");
    switch (value.status) {
    case GpuPreferenceValue::Status::Absent:
        return QStringLiteral("off");
    case GpuPreferenceValue::Status::Unreadable:
        return QStringLiteral("other");
    case GpuPreferenceValue::Status::Read:
        break;
    }
    const int preference = gpuPreferenceNumber(value.data);
    return preference == 2 ? QStringLiteral("windows") : preference == 1 ? QStringLiteral("other") : QStringLiteral("off");
}

GpuPreferences::GpuPreferences(platform::Registry &registry, const QVariantMap &backups, SaveBackups save)
    : m_registry(registry)
    , m_backups(backups)
    , m_save(std::move(save))
{
    settlePendingBackups();
}

void GpuPreferences::settlePendingBackups()
{
    bool settled = false;
    for (auto it = m_backups.begin(); it != m_backups.end();) {
        QVariantMap record = it.value().toMap();
        if (!record.value(kPending).toBool()) {
            ++it;
            continue;
        }
        settled = true;
        const QString path = record.value(QStringLiteral("path")).toString();
        const GpuPreferenceBackup backup = readGpuPreferenceBackup(record);
        // The program ended between the backup and the write: nothing of it is on the machine,
        // and the backup goes. Otherwise it is an ordinary backup: of the program's value, or of
        // one changed since.
        if (isAcceptableGpuExecutablePath(path) && matchesBefore(path, backup)) {
            it = m_backups.erase(it);
            continue;
        }
        record.remove(kPending);
        it.value() = record;
        ++it;
    }
    if (settled)
        m_save(m_backups);
}

GpuPreferences::View GpuPreferences::view(const QVariantList &profiles, const QVariantList &scannedGames, int hardwareGpuCount,
                                          const NeverGame &neverGame) const
{
    View view;
    if (hardwareGpuCount > 1) {
        for (const QVariantList *list : {&profiles, &scannedGames}) {
            for (const QVariant &game : *list) {
                const QString path = game.toMap().value(QStringLiteral("exePath")).toString();
                const QString native = nativePath(path);
                if (view.states.contains(path) || !isAcceptableGpuExecutablePath(native) || neverGame(fileName(native)))
                    continue;
                const QVariant stored = m_backups.value(native.toLower());
                const GpuPreferenceBackup backup = readGpuPreferenceBackup(stored.toMap());
                const bool hasBackup = !stored.toMap().isEmpty();
                view.states.insert(path, classifyGpuPreference(readGpuPreferenceValue(m_registry, native), hasBackup ? &backup : nullptr));
            }
        }
    }
    for (auto it = m_backups.cbegin(); it != m_backups.cend(); ++it) {
        const QVariantMap record = it.value().toMap();
        const QString path = record.value(QStringLiteral("path")).toString();
        if (!isAcceptableGpuExecutablePath(path))
            continue;
        const GpuPreferenceBackup backup = readGpuPreferenceBackup(record);
        view.entries.append(QVariantMap{{QStringLiteral("exePath"), path},
                                        {QStringLiteral("name"), baseName(path)},
                                        {QStringLiteral("state"), classifyGpuPreference(readGpuPreferenceValue(m_registry, path), &backup)}});
    }
    return view;
}

bool GpuPreferences::matchesBefore(const QString &target, const GpuPreferenceBackup &backup)
{
    const GpuPreferenceValue now = readGpuPreferenceValue(m_registry, target);
    return backup.hadValue ? now.status == GpuPreferenceValue::Status::Read && now.data == backup.previous
                           : now.status == GpuPreferenceValue::Status::Absent;
}

bool GpuPreferences::putBack(const QString &target, const GpuPreferenceBackup &backup)
{
    if (matchesBefore(target, backup))
        return true;
    if (backup.hadValue)
        writeValue(m_registry, target, backup.previous);
    else
        deleteValue(m_registry, target);
    return matchesBefore(target, backup);
}

GpuPreferences::SetResult GpuPreferences::setHighPerformance(const QString &exePath, const QVariantList &profiles,
                                                             const QVariantList &scannedGames, int hardwareGpuCount,
                                                             const NeverGame &neverGame)
{
    const QString wanted = nativePath(exePath);
    QString target;
    for (const QVariantList *list : {&profiles, &scannedGames}) {
        for (const QVariant &game : *list) {
            const QString path = nativePath(game.toMap().value(QStringLiteral("exePath")).toString());
            if (path.compare(wanted, Qt::CaseInsensitive) == 0 && isAcceptableGpuExecutablePath(path) && !neverGame(fileName(path))) {
                target = path;
                break;
            }
        }
        if (!target.isEmpty())
            break;
    }
    if (target.isEmpty())
        return {};
    const QString key = target.toLower();
    if (hardwareGpuCount < 2 || m_backups.contains(key))
        return {SetOutcome::Ignored, target};
    if (!QFileInfo(platform::WinPath::toLocal(target)).isFile())
        return {SetOutcome::FileMissing, target};

    const GpuPreferenceValue before = readGpuPreferenceValue(m_registry, target);
    if (before.status == GpuPreferenceValue::Status::Unreadable)
        return {SetOutcome::Failed, target};
    GpuPreferenceBackup backup;
    backup.hadValue = before.status == GpuPreferenceValue::Status::Read;
    backup.previous = before.data;
    if (backup.hadValue && gpuPreferenceNumber(backup.previous) == 2)
        return {SetOutcome::AlreadyWindows, target};
    backup.written = highPerformanceGpuData(backup.previous);

    // The backup is stored before the registry changes, so a crash cannot lose the old value. It
    // is marked pending until the write is done, so that the next start can tell a write that
    // never happened from a value changed outside the program.
    QVariantMap pending = backupRecord(target, backup);
    pending.insert(kPending, true);
    m_backups.insert(key, pending);
    if (!m_save(m_backups)) {
        m_backups.remove(key);
        m_save(m_backups);
        return {SetOutcome::Failed, target};
    }
    const bool written = writeValue(m_registry, target, backup.written);
    if (written) {
        const GpuPreferenceValue after = readGpuPreferenceValue(m_registry, target);
        if (after.status == GpuPreferenceValue::Status::Read && after.data == backup.written) {
            // Should this save fail, the next start finds the program's value and settles it.
            m_backups.insert(key, backupRecord(target, backup));
            m_save(m_backups);
            return {SetOutcome::Done, target};
        }
    }
    // Whatever the key holds now, the record goes only once the old value is back: otherwise
    // its only copy would be lost while the registry may still hold the program's data.
    if (!putBack(target, backup))
        return {SetOutcome::FailedKept, target};
    m_backups.remove(key);
    m_save(m_backups);
    return {SetOutcome::Failed, target};
}

GpuPreferences::UndoOutcome GpuPreferences::undo(const QString &exePath)
{
    const QString key = nativePath(exePath).toLower();
    if (!m_backups.contains(key))
        return UndoOutcome::Ignored;
    const QVariantMap record = m_backups.value(key).toMap();
    const QString path = record.value(QStringLiteral("path")).toString();
    if (!isAcceptableGpuExecutablePath(path))
        return UndoOutcome::Ignored;
    const GpuPreferenceBackup backup = readGpuPreferenceBackup(record);

    UndoOutcome outcome = UndoOutcome::Failed;
    const GpuPreferenceValue now = readGpuPreferenceValue(m_registry, path);
    if (now.status == GpuPreferenceValue::Status::Absent) {
        outcome = UndoOutcome::ChangedOutside;
    } else if (now.status == GpuPreferenceValue::Status::Read && now.data != backup.written) {
        outcome = UndoOutcome::ChangedOutside;
    } else if (now.status == GpuPreferenceValue::Status::Read && !backup.hadValue) {
        outcome = deleteValue(m_registry, path) ? UndoOutcome::Restored : UndoOutcome::Failed;
    } else if (now.status == GpuPreferenceValue::Status::Read) {
        const bool restored = writeValue(m_registry, path, backup.previous);
        const GpuPreferenceValue back = readGpuPreferenceValue(m_registry, path);
        outcome = restored && back.status == GpuPreferenceValue::Status::Read && back.data == backup.previous ? UndoOutcome::Restored
                                                                                                           : UndoOutcome::Failed;
    }
    if (outcome != UndoOutcome::Failed) {
        m_backups.remove(key);
        m_save(m_backups);
    }
    return outcome;
}

BoosterNotice GpuPreferences::notice(const SetResult &result)
{
    switch (result.outcome) {
    case SetOutcome::Ignored:
        return {};
    case SetOutcome::FileMissing:
        return {QStringLiteral("warning"), QStringLiteral("Nie znaleziono pliku gry: %1").arg(result.target),
                QStringLiteral("Game file not found: %1").arg(result.target)};
    case SetOutcome::AlreadyWindows:
        return {QStringLiteral("success"), QStringLiteral("Windows ma już ustawiony wysoką wydajność dla tej gry."),
                QStringLiteral("Windows already uses high performance for this game.")};
    case SetOutcome::Done:
        return {QStringLiteral("success"), QStringLiteral("Ustawiono GPU o wysokiej wydajności. Zadziała po następnym uruchomieniu gry."),
                QStringLiteral("High-performance GPU set. It applies the next time the game starts.")};
    case SetOutcome::Failed:
        return {QStringLiteral("error"), QStringLiteral("Nie udało się zmienić ustawienia GPU tej gry. Nic nie zostało zmienione."),
                QStringLiteral("Could not change this game's GPU setting. Nothing was changed.")};
    case SetOutcome::FailedKept:
        break;
    }
    return {QStringLiteral("error"),
            QStringLiteral("Nie udało się zmienić ustawienia GPU tej gry ani przywrócić poprzedniego. Pacefire zachowuje poprzednie "
                           "ustawienie – spróbuj je przywrócić później."),
            QStringLiteral("Could not change this game's GPU setting, nor put the previous one back. Pacefire keeps the previous "
                           "setting – try restoring it later.")};
}

BoosterNotice GpuPreferences::notice(UndoOutcome outcome)
{
    switch (outcome) {
    case UndoOutcome::Ignored:
        return {};
    case UndoOutcome::Restored:
        return {QStringLiteral("success"), QStringLiteral("Przywrócono poprzednie ustawienie GPU tej gry."),
                QStringLiteral("The game's previous GPU setting is back.")};
    case UndoOutcome::ChangedOutside:
        return {QStringLiteral("warning"), QStringLiteral("Ustawienie GPU zmieniono poza Pacefire, więc zostało bez zmian."),
                QStringLiteral("The GPU setting was changed outside Pacefire, so it was left as it is.")};
    case UndoOutcome::Failed:
        break;
    }
    return {QStringLiteral("error"), QStringLiteral("Nie udało się przywrócić ustawienia GPU tej gry."),
            QStringLiteral("Could not restore this game's GPU setting.")};
}
