#include "features/leftovers/LeftoverClassification.h"

#include "features/leftovers/LeftoverDisk.h"
#include "features/leftovers/LeftoverPath.h"

#include <QSet>
#include <QStringList>

namespace {

const QSet<qint64> &reservedAppIds()
{
    static const QSet<qint64> ids{7, 753, 760, 228980, 241100};
    return ids;
}

const QRegularExpression &illegalCharacters()
{
    static const QRegularExpression pattern(QStringLiteral("[<>:\"|?*\\\\/]"));
    return pattern;
}

const QRegularExpression &statePatchPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^state_([0-9]+)_[0-9]+\\.patch$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &appWorkshopPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^appworkshop_([0-9]+)\\.acf$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool is(const QString &part, const char *word)
{
    return part.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString slashed(const QString &path)
{
    QString text = path.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

} // namespace

bool isGameAppId(qint64 appId)
{
    // Ids are compared as signed 32-bit numbers: 2^31 and above are never games.
    return appId > 0 && appId <= std::numeric_limits<qint32>::max() && !reservedAppIds().contains(appId);
}

bool isValidFolderName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(illegalCharacters()))
        return false;
    return !is(name, "Steam Controller Configs") && !is(name, "Steamworks Shared");
}

bool captureAppId(const QString &name, const QRegularExpression &pattern, quint32 *appId)
{
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    quint32 id = 0;
    if (!parseAppId(match.captured(1), &id))
        return false;
    if (appId)
        *appId = id;
    return true;
}

bool matchStatePatchName(const QString &name, quint32 *appId)
{
    return captureAppId(name, statePatchPattern(), appId);
}

bool matchAppWorkshopName(const QString &name, quint32 *appId)
{
    return captureAppId(name, appWorkshopPattern(), appId);
}

bool classifyLeftoverPath(const QString &libraryRoot, const QString &path, QString *kind, quint32 *appId,
                          bool *isFile)
{
    const QString text = slashed(path);
    if (text.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QString root = cleanSteamPath(slashed(libraryRoot));
    const QString target = cleanSteamPath(text);
    if (root.isEmpty() || isRelativeSteamPath(root) || isRelativeSteamPath(target))
        return false;
    const QString prefix = root + (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
        + QStringLiteral("steamapps/");
    if (!target.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QStringList parts = target.mid(prefix.size()).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }

    QString foundKind;
    quint32 id = 0;
    bool file = false;
    if (parts.size() == 2 && is(parts[0], "shadercache") && parseAppId(parts[1], &id)) {
        foundKind = QStringLiteral("shader");
    } else if (parts.size() == 2 && (is(parts[0], "downloading") || is(parts[0], "temp")) && parseAppId(parts[1], &id)) {
        foundKind = QStringLiteral("download");
    } else if (parts.size() == 2 && is(parts[0], "downloading") && matchStatePatchName(parts[1], &id)) {
        foundKind = QStringLiteral("download");
        file = true;
    } else if (parts.size() == 3 && is(parts[0], "workshop")
               && (is(parts[1], "content") || is(parts[1], "downloads") || is(parts[1], "temp"))
               && parseAppId(parts[2], &id)) {
        foundKind = QStringLiteral("workshop");
    } else if (parts.size() == 2 && is(parts[0], "workshop") && matchAppWorkshopName(parts[1], &id)) {
        foundKind = QStringLiteral("workshop");
        file = true;
    } else if (parts.size() == 2 && is(parts[0], "common") && isValidFolderName(parts[1])) {
        foundKind = QStringLiteral("folder");
        id = 0;
    } else {
        return false;
    }
    if (foundKind != QLatin1String("folder") && !isGameAppId(id))
        return false;
    if (kind)
        *kind = foundKind;
    if (appId)
        *appId = id;
    *isFile = file;
    return true;
}

bool validateLeftoverPath(const LeftoverDisk &disk, const QString &libraryRoot, const QString &path)
{
    bool isFile = false;
    if (!classifyLeftoverPath(libraryRoot, path, nullptr, nullptr, &isFile))
        return false;
    const QString cleaned = cleanSteamPath(slashed(path));
    bool isDirectory = false;
    if (!isFile)
        return disk.guard(cleaned, &isDirectory) == LeftoverDisk::Guard::Clear && isDirectory;
    const QString folder = cleaned.left(cleaned.lastIndexOf(QLatin1Char('/')));
    if (disk.guard(folder, &isDirectory) != LeftoverDisk::Guard::Clear || !isDirectory)
        return false;
    quint32 attributes = 0;
    if (disk.attributes(cleaned, &attributes) != LeftoverDisk::Attributes::Read)
        return false;
    return (attributes & (LeftoverDisk::attributeDirectory | LeftoverDisk::attributeReparsePoint)) == 0;
}
