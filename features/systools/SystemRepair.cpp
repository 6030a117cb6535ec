#include "features/systools/SystemRepair.h"

#include "features/core/ScriptText.h"
#include "features/systools/SystemToolsScript.h"

#include <QStringList>
#include <QVariantMap>

namespace {

constexpr qsizetype kMessageLimit = 300;

// The script prints the name and the message; they are kept as a page can show them.
QVariantMap repairRow(const QString &name, const QString &status, const QString &message)
{
    return {{QStringLiteral("name"), scriptTextHead(name)},
            {QStringLiteral("status"), scriptTextHead(status)},
            {QStringLiteral("message"), scriptTextHead(message, kMessageLimit)}};
}

} // namespace

QString systemRepairScript(bool applyRepairs)
{
    return systemToolsScript(QStringLiteral("system-repair"))
        .arg(applyRepairs ? QStringLiteral("/RestoreHealth") : QStringLiteral("/CheckHealth"),
             applyRepairs ? QStringLiteral("/scannow") : QStringLiteral("/verifyonly"));
}

QVariantList parseSystemRepairOutput(const QString &output, const QString &errorText)
{
    QVariantList rows;
    QString unfinished;
    for (const QString &raw : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("START|"))) {
            unfinished = line.mid(6).trimmed();
            continue;
        }
        if (!line.startsWith(QLatin1String("RESULT|")))
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() < 4)
            continue;
        const QString name = fields[1].trimmed();
        rows.append(repairRow(name, fields[2].trimmed(), fields.mid(3).join(QLatin1Char('|')).trimmed()));
        if (name == unfinished)
            unfinished.clear();
    }
    // The tool that was running when the time-out struck still shows, as not finished.
    if (!unfinished.isEmpty())
        rows.append(repairRow(unfinished, QStringLiteral("warning"), QStringLiteral("timeout")));
    if (rows.isEmpty()) {
        const QString error = errorText.trimmed();
        rows.append(repairRow(QStringLiteral("Narzędzia naprawcze Windows"), QStringLiteral("error"),
                              error.isEmpty() ? QStringLiteral("Nie udało się zakończyć skanowania. Uruchom aplikację jako administrator.")
                                              : error));
    }
    return rows;
}
