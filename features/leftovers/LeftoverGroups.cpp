#include "features/leftovers/LeftoverGroups.h"

#include "features/leftovers/LeftoverPath.h"

#include <QHash>
#include <QMap>
#include <QVariantMap>

#include <algorithm>

namespace {

const QStringList kindOrder{QStringLiteral("shader"), QStringLiteral("workshop"), QStringLiteral("download"),
                            QStringLiteral("folder")};

struct LeftoverGroup
{
    QString key;
    quint32 appId = 0;
    QString name;
    QString nameSource;
    qint64 bytes = 0;
    qint64 safeBytes = 0;
    qint64 folderBytes = 0;
    qint32 files = 0;
    bool installedElsewhere = false;
    QMap<QString, qint64> kindTotals;
    QList<const SteamLeftovers::Entry *> items;
};

QVariantMap itemMap(const SteamLeftovers::Entry &entry)
{
    return {
        {QStringLiteral("id"), entry.path},
        {QStringLiteral("path"), nativeSteamPath(entry.path)},
        {QStringLiteral("library"), nativeSteamPath(entry.library)},
        {QStringLiteral("drive"), driveOf(entry.path)},
        {QStringLiteral("kind"), entry.kind},
        {QStringLiteral("bytes"), double(entry.bytes)},
        {QStringLiteral("files"), entry.files},
        {QStringLiteral("safe"), entry.kind != QLatin1String("folder")},
        {QStringLiteral("isFile"), entry.isFile},
        {QStringLiteral("installedElsewhere"), entry.installedElsewhere},
        {QStringLiteral("incomplete"), entry.failedItems > 0},
    };
}

} // namespace

const QStringList &leftoverKindOrder()
{
    return kindOrder;
}

QString driveOf(const QString &path)
{
    const QString native = nativeSteamPath(path);
    if (native.size() >= 2 && native[1] == QLatin1Char(':'))
        return native.left(2).toUpper();
    return native.section(QLatin1Char('\\'), 0, 3);
}

QVariantList buildLeftoverGroups(const QList<SteamLeftovers::Entry> &entries)
{
    QList<LeftoverGroup> groups;
    QHash<QString, qsizetype> positions;
    for (const SteamLeftovers::Entry &entry : entries) {
        const QString key = entry.appId != 0 ? QStringLiteral("app:") + QString::number(entry.appId)
                                             : QStringLiteral("dir:") + pathKey(entry.path);
        auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            LeftoverGroup group;
            group.key = key;
            group.appId = entry.appId;
            groups.append(group);
            found = positions.insert(key, groups.size() - 1);
        }
        LeftoverGroup &group = groups[*found];
        if (group.name.isEmpty() && !entry.name.isEmpty()) {
            group.name = entry.name;
            group.nameSource = entry.nameSource;
        }
        group.bytes += entry.bytes;
        group.files += entry.files;
        group.kindTotals[entry.kind] += entry.bytes;
        if (entry.kind == QLatin1String("folder")) {
            group.folderBytes += entry.bytes;
            group.installedElsewhere = group.installedElsewhere || entry.installedElsewhere;
        } else {
            group.safeBytes += entry.bytes;
        }
        group.items.append(&entry);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const LeftoverGroup &a, const LeftoverGroup &b) { return a.bytes > b.bytes; });

    QVariantList result;
    for (LeftoverGroup &group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(),
                         [](const SteamLeftovers::Entry *a, const SteamLeftovers::Entry *b) {
                             const qsizetype ka = kindOrder.indexOf(a->kind);
                             const qsizetype kb = kindOrder.indexOf(b->kind);
                             if (ka != kb)
                                 return ka < kb;
                             return a->bytes > b->bytes;
                         });
        QVariantList items;
        for (const SteamLeftovers::Entry *entry : std::as_const(group.items))
            items.append(itemMap(*entry));
        QVariantMap kinds;
        QStringList kindList;
        for (const QString &kind : kindOrder) {
            if (!group.kindTotals.contains(kind))
                continue;
            kinds.insert(kind, double(group.kindTotals.value(kind)));
            kindList.append(kind);
        }
        result.append(QVariantMap{
            {QStringLiteral("key"), group.key},
            {QStringLiteral("appid"), int(group.appId)},
            {QStringLiteral("name"), group.name},
            {QStringLiteral("nameSource"), group.nameSource},
            {QStringLiteral("bytes"), double(group.bytes)},
            {QStringLiteral("safeBytes"), double(group.safeBytes)},
            {QStringLiteral("folderBytes"), double(group.folderBytes)},
            {QStringLiteral("files"), group.files},
            {QStringLiteral("kinds"), kinds},
            {QStringLiteral("kindList"), kindList},
            {QStringLiteral("hasFolder"), group.folderBytes > 0 || group.kindTotals.contains(QStringLiteral("folder"))},
            {QStringLiteral("installedElsewhere"), group.installedElsewhere},
            {QStringLiteral("items"), items},
        });
    }
    return result;
}
