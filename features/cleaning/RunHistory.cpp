#include "features/cleaning/RunHistory.h"

#include "features/cleaning/SystemToolPath.h"
#include "features/core/AppPaths.h"
#include "features/core/ProcessRunner.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/Win32Error.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kRunMru = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU");
constexpr int kExportTimeoutMs = 15000;

bool isHistoryValue(const QString &name)
{
    if (name.size() == 1 && name[0].unicode() < 128 && name[0].isLetter())
        return true;
    return name.compare(QLatin1String("MRUList"), Qt::CaseInsensitive) == 0;
}

// Each clean writes a backup; older ones would pile up in the application-data folder.
void removeOlderBackups(const QString &folder, const QString &kept)
{
    const QFileInfoList backups = QDir(folder).entryInfoList({QStringLiteral("runmru-*.reg")}, QDir::Files);
    for (const QFileInfo &backup : backups) {
        if (backup.fileName() != kept)
            QFile::remove(backup.absoluteFilePath());
    }
}

} // namespace

CleanItemResult cleanRunHistory()
{
    CleanItemResult result;
    platform::Registry &registry = platform::registry();
    const auto hkcu = platform::RegHive::CurrentUser;
    if (registry.openKey(hkcu, kRunMru, platform::RegAccess::QueryValue | platform::RegAccess::SetValue) != platform::win32::Success)
        return result;
    QList<platform::RegValueEntry> values;
    if (registry.enumValues(hkcu, kRunMru, &values) != platform::win32::Success)
        return result;
    QStringList taken;
    for (const platform::RegValueEntry &value : values) {
        if (isHistoryValue(value.name))
            taken.append(value.name);
    }
    if (taken.isEmpty())
        return result;

    const QString folder = appDataDir();
    const QString name = QStringLiteral("runmru-%1.reg")
                             .arg(platform::clock().currentDateTimeUtc().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString backup = folder + QLatin1Char('/') + name;
    const QString target = platform::WinPath::shown(backup);
    const ProcessResult exported = runProcessBlocking(
        systemToolPath("reg.exe"),
        {QStringLiteral("export"), QStringLiteral("HKCU\\") + kRunMru, target, QStringLiteral("/y")}, kExportTimeoutMs, nullptr);
    const QFileInfo written(backup);
    if (!exported.normalExit || exported.exitCode != 0 || !written.isFile() || written.size() <= 0) {
        result.detail = QStringLiteral("RunMRU backup was not written; nothing deleted");
        result.failed = true;
        return result;
    }
    removeOlderBackups(folder, name);
    for (const QString &value : taken) {
        if (registry.deleteValue(hkcu, kRunMru, value) != platform::win32::Success)
            ++result.denied;
    }
    result.detail = QStringLiteral("backup: ") + QDir::fromNativeSeparators(backup);
    return result;
}
