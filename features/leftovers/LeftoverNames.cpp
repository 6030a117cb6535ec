#include "features/leftovers/LeftoverNames.h"

#include "features/leftovers/AppInfoCache.h"
#include "features/leftovers/LeftoverClassification.h"
#include "features/leftovers/LeftoverPath.h"
#include "platform/Machine.h"
#include "platform/Registry.h"

#include <QStringList>

int nameSourceRank(const QString &source)
{
    static const QStringList order{QStringLiteral("appinfo"), QStringLiteral("registry"),
                                   QStringLiteral("gamesCache"), QStringLiteral("folder")};
    const qsizetype rank = order.indexOf(source);
    return rank < 0 ? 99 : int(rank);
}

void resolveLeftoverNames(QList<SteamLeftovers::Entry> &entries, const AppInfoIndex &appInfo,
                          const QHash<QString, QString> &gamesCacheNames, const RegistryNameLookup &registryLookup)
{
    const QString folderKind = QStringLiteral("folder");
    for (SteamLeftovers::Entry &entry : entries) {
        if (entry.kind != folderKind || entry.appId != 0)
            continue;
        const quint32 id = appInfo.appIdByFolder.value(entry.folderName.trimmed().toLower(), 0);
        if (id != 0 && isGameAppId(id))
            entry.appId = id;
    }

    QHash<quint32, QString> registryNames;
    for (SteamLeftovers::Entry &entry : entries) {
        QString name;
        QString source;
        if (entry.appId != 0) {
            const QString cached = appInfo.namesById.value(entry.appId);
            if (!cached.isEmpty()) {
                name = cached;
                source = QStringLiteral("appinfo");
            } else if (registryLookup) {
                auto known = registryNames.constFind(entry.appId);
                if (known == registryNames.constEnd())
                    known = registryNames.insert(entry.appId, registryLookup(entry.appId));
                if (!known->isEmpty()) {
                    name = *known;
                    source = QStringLiteral("registry");
                }
            }
        }
        if (name.isEmpty() && entry.kind == folderKind) {
            const QString cached = gamesCacheNames.value(pathKey(entry.path));
            if (!cached.isEmpty()) {
                name = cached;
                source = QStringLiteral("gamesCache");
            } else {
                name = entry.folderName;
                source = QStringLiteral("folder");
            }
        }
        entry.name = name.trimmed();
        entry.nameSource = entry.name.isEmpty() ? QString() : source;
    }

    QHash<quint32, qsizetype> best;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const SteamLeftovers::Entry &entry = entries[i];
        if (entry.appId == 0 || entry.name.isEmpty())
            continue;
        auto known = best.find(entry.appId);
        if (known == best.end())
            best.insert(entry.appId, i);
        else if (nameSourceRank(entry.nameSource) < nameSourceRank(entries[*known].nameSource))
            *known = i;
    }
    for (SteamLeftovers::Entry &entry : entries) {
        const auto known = best.constFind(entry.appId);
        if (entry.appId == 0 || known == best.constEnd())
            continue;
        const SteamLeftovers::Entry &source = std::as_const(entries)[*known];
        entry.name = source.name;
        entry.nameSource = source.nameSource;
    }
}

QString uninstallDisplayName(quint32 appId)
{
    if (!platform::Machine::isInstalled())
        return {};
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App ")
        + QString::number(appId);
    for (const platform::RegView view : {platform::RegView::Native, platform::RegView::Wow64_32}) {
        platform::RegValue value;
        if (platform::registry().queryValue(platform::RegHive::LocalMachine, key, QStringLiteral("DisplayName"), &value,
                                            view) != 0)
            continue;
        if (value.type != platform::RegType::Sz && value.type != platform::RegType::ExpandSz)
            continue;
        const QString name = value.toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return {};
}
