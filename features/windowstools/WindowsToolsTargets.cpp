#include "features/windowstools/WindowsToolsTargets.h"

#include "playbook/PlaybookTweak.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

QString canonicalRegistryPath(const QString &path)
{
    QString s = path.trimmed().replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    const qsizetype split = s.indexOf(QLatin1Char('\\'));
    QString root = (split < 0 ? s : s.left(split)).toUpper();
    if (root.endsWith(QLatin1Char(':')))
        root.chop(1);
    static const QHash<QString, QString> shortNames = {
        {QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKCU")},
        {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKCR")},
        {QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKLM")},
        {QStringLiteral("HKEY_USERS"), QStringLiteral("HKU")},
    };
    root = shortNames.value(root, root);
    return (root + (split < 0 ? QString() : s.mid(split))).toLower();
}

QList<RegistryTarget> parseWindowsToolsTargets(const QString &script)
{
    static const QRegularExpression variable(QStringLiteral("^\\$(\\w+)\\s*=\\s*'(HK[^']*)'"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression entry(QStringLiteral("@\\{\\s*Path\\s*=\\s*\\$(\\w+)\\s*;\\s*Name\\s*=\\s*'([^']*)'"),
                                          QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> paths;
    for (auto it = variable.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        paths.insert(match.captured(1).toLower(), match.captured(2));
    }
    QList<RegistryTarget> targets;
    for (auto it = entry.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString path = paths.value(match.captured(1).toLower());
        if (!path.isEmpty())
            targets.append({canonicalRegistryPath(path), match.captured(2)});
    }
    return targets;
}

const QList<RegistryTarget> &windowsToolsRegistryTargets()
{
    static const QList<RegistryTarget> targets = [] {
        QFile script(QStringLiteral(":/tools/windows-tools.ps1"));
        if (!script.open(QIODevice::ReadOnly))
            return QList<RegistryTarget>();
        return parseWindowsToolsTargets(QString::fromUtf8(script.readAll()));
    }();
    return targets;
}

bool tweakTouchesTarget(const PlaybookTweak &tweak, const QList<RegistryTarget> &targets)
{
    for (const PlaybookAction &action : tweak.actions) {
        const bool value = action.kind == PlaybookActionKind::RegistryValue;
        if (!value && action.kind != PlaybookActionKind::RegistryKey)
            continue;
        const QString path = canonicalRegistryPath(action.path);
        for (const RegistryTarget &target : targets) {
            if (target.path == path && (!value || target.name.compare(action.valueName, Qt::CaseInsensitive) == 0))
                return true;
        }
    }
    return false;
}
