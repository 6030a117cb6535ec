#include "features/leftovers/SteamLibraries.h"

#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/VdfText.h"
#include "platform/Machine.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace {

bool isLibraryKey(const QString &key)
{
    if (key.isEmpty() || key.size() > 4)
        return false;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The libraries one libraryfolders.vdf lists, in its order; false when the file is unusable.
bool collectLibraries(const QString &file, QList<SteamLibrary> &found)
{
    QString text;
    if (!readSmallTextFile(file, text))
        return false;
    VdfNode root;
    if (!parseVdfText(text, root))
        return false;
    const VdfNode *folders = findVdfChild(root, QStringLiteral("libraryfolders"), true);
    if (!folders)
        return false;
    for (const VdfNode &child : folders->children) {
        if (!isLibraryKey(child.key))
            continue;
        SteamLibrary library;
        QString pathText;
        if (!child.isObject) {
            pathText = child.value;
        } else {
            if (const VdfNode *pathNode = findVdfChild(child, QStringLiteral("path"), false))
                pathText = pathNode->value;
            if (const VdfNode *apps = findVdfChild(child, QStringLiteral("apps"), true)) {
                library.hasAppList = true;
                for (const VdfNode &app : apps->children) {
                    quint32 id = 0;
                    if (parseAppId(app.key, &id))
                        library.appIds.insert(id);
                }
            }
        }
        pathText = pathText.trimmed();
        pathText.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (pathText.isEmpty() || isRelativeSteamPath(pathText))
            continue;
        library.path = pathText;
        found.append(library);
    }
    return true;
}

} // namespace

QString decodeSteamText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool readSmallTextFile(const QString &path, QString &out)
{
    QFile file(localSteamPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > steamTextFileLimit)
        return false;
    out = decodeSteamText(file.read(steamTextFileLimit));
    return true;
}

bool readSteamLibraries(const QString &steamRoot, QList<SteamLibrary> &libraries)
{
    libraries.clear();
    libraries.append(SteamLibrary{cleanSteamPath(steamRoot), {}, false});
    // Each library's place in the list by its key: a list of thousands of libraries is read in
    // one pass, not compared pair by pair.
    QHash<QString, qsizetype> places;
    places.insert(pathKey(libraries.first().path), 0);
    const QString files[2] = {steamRoot + QStringLiteral("/steamapps/libraryfolders.vdf"),
                              steamRoot + QStringLiteral("/config/libraryfolders.vdf")};
    for (int index = 0; index < 2; ++index) {
        const bool primary = index == 0;
        if (!steamPathExists(files[index]))
            continue;
        QList<SteamLibrary> found;
        if (!collectLibraries(files[index], found))
            return !primary;
        for (const SteamLibrary &library : std::as_const(found)) {
            const QString key = pathKey(library.path);
            const auto place = places.constFind(key);
            if (place == places.cend()) {
                places.insert(key, libraries.size());
                libraries.append(SteamLibrary{cleanSteamPath(library.path), library.appIds, library.hasAppList});
                continue;
            }
            SteamLibrary *record = &libraries[*place];
            record->appIds.unite(library.appIds);
            record->hasAppList = record->hasAppList || library.hasAppList;
            // The primary list's written form of a path is the one Steam itself uses.
            if (primary)
                record->path = cleanSteamPath(library.path);
        }
    }
    return true;
}

QString readSteamPath()
{
    if (!platform::Machine::isInstalled())
        return {};
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"),
                                        QStringLiteral("SteamPath"), &value) != 0)
        return {};
    if (value.type != platform::RegType::Sz && value.type != platform::RegType::ExpandSz)
        return {};
    QString path = value.toString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool steamPathExists(const QString &path)
{
    const QString local = localSteamPath(path);
    return !local.isEmpty() && QFileInfo::exists(local);
}

bool steamPathIsDirectory(const QString &path)
{
    const QString local = localSteamPath(path);
    return !local.isEmpty() && QFileInfo(local).isDir();
}
