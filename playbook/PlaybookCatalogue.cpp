#include "playbook/PlaybookCatalogue.h"

#include "playbook/TweakDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool hasKind(const QList<PlaybookAction> &actions, std::initializer_list<int> kinds)
{
    return std::any_of(actions.cbegin(), actions.cend(), [&](const PlaybookAction &a) {
        return std::find(kinds.begin(), kinds.end(), a.kind) != kinds.end();
    });
}

} // namespace

QString tweakIdFromPath(const QString &relativePath)
{
    QString id = relativePath;
    if (id.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive))
        id.chop(4);
    return id.replace(QLatin1Char('/'), QLatin1Char('.')).replace(QLatin1Char('\\'), QLatin1Char('.')).toLower();
}

int tweakCategoryFromPath(const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString first = parts.value(0).toLower();
    const QString second = parts.value(1).toLower();
    if (first == QLatin1String("privacy"))
        return PlaybookCategory::Privacy;
    if (first == QLatin1String("performance"))
        return PlaybookCategory::Performance;
    if (first == QLatin1String("networking"))
        return PlaybookCategory::Network;
    if (first == QLatin1String("debloat"))
        return PlaybookCategory::Debloat;
    if (first == QLatin1String("security"))
        return PlaybookCategory::Security;
    if (first == QLatin1String("scripts"))
        return PlaybookCategory::Scripts;
    if (first != QLatin1String("qol"))
        return PlaybookCategory::Misc;
    if (second == QLatin1String("explorer"))
        return PlaybookCategory::Explorer;
    if (second == QLatin1String("taskbar"))
        return PlaybookCategory::Taskbar;
    if (second == QLatin1String("shell") || second == QLatin1String("appearance") || second == QLatin1String("ease-of-access"))
        return PlaybookCategory::Interface;
    if (second == QLatin1String("security"))
        return PlaybookCategory::Security;
    return PlaybookCategory::Qol;
}

int tweakRiskOf(const QString &relativePath, const QList<PlaybookAction> &actions)
{
    const QString path = QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower();
    if (path.contains(QLatin1String("/security/")) || path.startsWith(QLatin1String("security/"))
        || path.contains(QLatin1String("bcdedit")) || path.contains(QLatin1String("uac"))) {
        return PlaybookRisk::High;
    }
    if (path.startsWith(QLatin1String("debloat/")) || path.startsWith(QLatin1String("scripts/")))
        return PlaybookRisk::Moderate;
    if (hasKind(actions, {PlaybookActionKind::RegistryKey, PlaybookActionKind::Service, PlaybookActionKind::ScheduledTask,
                          PlaybookActionKind::Command})) {
        return PlaybookRisk::High;
    }
    const bool machineWide = std::any_of(actions.cbegin(), actions.cend(), [](const PlaybookAction &a) {
        return a.kind == PlaybookActionKind::RegistryValue
            && (a.path.startsWith(QLatin1String("HKLM\\"), Qt::CaseInsensitive) || a.path.startsWith(QLatin1String("HKCR\\"), Qt::CaseInsensitive)
                || a.path.startsWith(QLatin1String("HKU\\"), Qt::CaseInsensitive));
    });
    return machineWide ? PlaybookRisk::High : PlaybookRisk::Safe;
}

PlaybookTweak loadTweakFile(const QString &filePath, const QString &rootPath, QStringList *problems)
{
    const auto report = [problems](const QString &problem) {
        if (problems)
            problems->append(problem);
    };
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report(QStringLiteral("cannot be opened: %1").arg(file.errorString()));
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        // Mangled text could hand wrong data to the registry or a command: the document is left out.
        report(QStringLiteral("is not valid UTF-8 text"));
        return {};
    }
    if (text.trimmed().isEmpty()) {
        report(QStringLiteral("is empty"));
        return {};
    }
    // Documents saved with CR line ends have their top-level keys on lines of their own too.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const QString relativePath = QDir(rootPath).relativeFilePath(filePath).replace(QLatin1Char('\\'), QLatin1Char('/'));

    QHash<QString, QString> documentKeys;
    for (const char *key : {"option", "builds", "cpuArch", "exeDir"}) {
        const QString value = topLevelValue(text, QLatin1String(key));
        if (!value.isEmpty())
            documentKeys.insert(QLatin1String(key), value);
    }
    if (itemApplicability(documentKeys) != Applicability::Applicable)
        return {};

    PlaybookTweak tweak;
    tweak.actions = readTweakActions(text, relativePath, &tweak.unsupportedCount, problems);
    if (tweak.actions.isEmpty())
        return {};
    tweak.id = tweakIdFromPath(relativePath);
    tweak.title = topLevelValue(text, QStringLiteral("title")).trimmed();
    if (tweak.title.isEmpty())
        tweak.title = QFileInfo(filePath).completeBaseName();
    tweak.description = topLevelValue(text, QStringLiteral("description")).trimmed();
    if (tweak.description.isEmpty())
        tweak.description = tweak.title;
    tweak.category = tweakCategoryFromPath(relativePath);
    tweak.risk = tweakRiskOf(relativePath, tweak.actions);
    tweak.source = relativePath;
    return tweak;
}

bool tweakNeedsRestorePoint(const PlaybookTweak &tweak)
{
    return std::any_of(tweak.actions.cbegin(), tweak.actions.cend(), [](const PlaybookAction &a) {
        if (a.kind == PlaybookActionKind::RegistryValue)
            return !a.path.startsWith(QLatin1String("HKCU\\"), Qt::CaseInsensitive);
        return a.kind == PlaybookActionKind::RegistryKey || a.kind == PlaybookActionKind::Service
            || a.kind == PlaybookActionKind::ScheduledTask || a.kind == PlaybookActionKind::Command
            || a.kind == PlaybookActionKind::PowerSetting;
    });
}

bool tweakIsReversible(const PlaybookTweak &tweak)
{
    return std::none_of(tweak.actions.cbegin(), tweak.actions.cend(), [](const PlaybookAction &a) {
        return (a.kind == PlaybookActionKind::Command && a.revertCommand.trimmed().isEmpty())
            || (a.kind == PlaybookActionKind::RegistryKey && a.deleteValue);
    });
}
