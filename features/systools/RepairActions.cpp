#include "features/systools/RepairActions.h"

#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "features/systools/SystemToolsScript.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qsizetype kMessageLimit = 300;
constexpr int kMaxBackupNames = 1000;

struct RepairAction
{
    const char *action;
    const char *name;
    const char *script;
};

const RepairAction kActions[] = {
    {"network", "Sieć i DNS", "repair-network"},
    {"spooler", "Bufor drukowania", "repair-spooler"},
    {"update", "Windows Update", "repair-update"},
    {"counters", "Liczniki wydajności", "repair-counters"},
    {"registryDefaults", "Podstawowe zasady rejestru", "repair-registry-defaults"},
    {"search", "Wyszukiwanie Windows", "repair-search"},
};

const RepairAction *findAction(const QString &action)
{
    for (const RepairAction &a : kActions) {
        if (action == QLatin1String(a.action))
            return &a;
    }
    return nullptr;
}

} // namespace

QString repairActionName(const QString &action)
{
    const RepairAction *a = findAction(action);
    return a ? QString::fromUtf8(a->name) : QString();
}

QString repairActionScript(const QString &action, const QString &backupFolder)
{
    const RepairAction *a = findAction(action);
    if (!a)
        return {};
    const QString script = systemToolsScript(QString::fromUtf8(a->script));
    if (action == QLatin1String("registryDefaults"))
        return script.arg(escapePowerShellSingleQuoted(backupFolder));
    return script;
}

QString createRepairBackupFolder(const QString &appData, const QDateTime &localNow)
{
    const QString base = QDir(appData).filePath(QStringLiteral("repair-backup/") + localNow.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QDir().mkpath(QFileInfo(base).path());
    for (int n = 1; n <= kMaxBackupNames; ++n) {
        const QString candidate = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        // mkdir fails on a folder that exists: the first name it creates is ours alone. The
        // script and the result row take it as Windows names it.
        if (QDir().mkdir(candidate))
            return platform::WinPath::shown(candidate);
    }
    return {};
}

QVariantMap repairActionRow(const QString &action, const QString &errorText, const QString &backupFolder)
{
    const QString error = errorText.trimmed();
    const bool ok = error.isEmpty();
    QVariantMap row{{QStringLiteral("name"), repairActionName(action)},
                    {QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("warning")},
                    {QStringLiteral("message"), ok ? QStringLiteral("Operacja została zakończona.") : scriptTextHead(error, kMessageLimit)}};
    if (ok && !backupFolder.isEmpty())
        row.insert(QStringLiteral("backup"), backupFolder);
    return row;
}
