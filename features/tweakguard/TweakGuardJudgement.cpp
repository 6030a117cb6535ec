#include "features/tweakguard/TweakGuardJudgement.h"

#include <QSet>

#include <algorithm>

QHash<QString, QString> parseKeyValueList(const QStringList &list)
{
    QHash<QString, QString> pairs;
    for (const QString &entry : list) {
        const qsizetype split = entry.lastIndexOf(QLatin1Char('='));
        const QString key = split < 0 ? entry : entry.left(split);
        if (key.isEmpty())
            continue;
        pairs.insert(key, split < 0 ? QString() : entry.mid(split + 1));
    }
    return pairs;
}

QStringList TweakGuardJudgement::confirmedList() const
{
    QStringList list;
    for (const QString &id : kept)
        list.append(id + QLatin1Char('=') + fingerprints.value(id));
    return list;
}

TweakGuardJudgement judgeTweakGuard(const QList<TweakGuardEntry> &entries, const TweakGuardMemory &memory, bool rebaselineAll,
                                    const QString &currentBuild, qint64 now)
{
    TweakGuardJudgement j;
    const auto keep = [&j](const TweakGuardEntry &entry, QStringList &list) {
        j.kept.append(entry.id);
        j.fingerprints.insert(entry.id, entry.fingerprint);
        list.append(entry.id);
    };
    QSet<QString> visited;
    for (const TweakGuardEntry &entry : entries) {
        // A catalogue tweak wins over an advanced step of the same id.
        if (entry.id.isEmpty() || visited.contains(entry.id))
            continue;
        visited.insert(entry.id);
        if (!entry.guardable || !entry.snapshotted)
            continue;
        if (entry.status == QLatin1String("applied")) {
            keep(entry, j.working);
            continue;
        }
        // A change that is not in place stays guarded only when it was guarded with the same
        // definition; a tweak whose actions changed is not Windows' doing.
        const auto stored = memory.confirmed.constFind(entry.id);
        if (stored == memory.confirmed.cend() || stored.value() != entry.fingerprint)
            continue;
        const bool reverted = entry.status == QLatin1String("default") || entry.status == QLatin1String("modified");
        if (!reverted)
            keep(entry, j.unreadable);
        else if (!rebaselineAll && !memory.rebaselineIds.contains(entry.id))
            keep(entry, j.drift);
    }

    // A reverted change that cannot be read now stays remembered, so that it is not announced
    // again when it reads as reverted later.
    j.storedDrift = j.drift;
    for (const QString &id : memory.drift) {
        if (j.unreadable.contains(id) && !j.storedDrift.contains(id))
            j.storedDrift.append(id);
    }

    const qint64 since = memory.episode.sinceMs > 0 ? memory.episode.sinceMs : now;
    const bool newDrift = std::any_of(j.storedDrift.cbegin(), j.storedDrift.cend(), [&](const QString &id) { return !memory.drift.contains(id); });
    if (j.storedDrift.isEmpty()) {
        j.episode = {};
    } else if (newDrift) {
        if (!memory.lastBuild.isEmpty() && !currentBuild.isEmpty() && memory.lastBuild != currentBuild)
            j.episode = {memory.lastBuild, currentBuild, now};
        else
            j.episode = {QString(), QString(), memory.drift.isEmpty() ? now : since};
    } else {
        j.episode = {memory.episode.fromBuild, memory.episode.toBuild, since};
    }

    if (!j.storedDrift.isEmpty())
        j.dismissed = memory.dismissed;
    j.allDismissed = !j.drift.isEmpty() && !j.dismissed.isEmpty()
        && std::all_of(j.drift.cbegin(), j.drift.cend(), [&](const QString &id) { return j.dismissed.contains(id); });
    j.fresh = std::any_of(j.drift.cbegin(), j.drift.cend(), [&](const QString &id) { return !memory.notified.contains(id); });

    if (!j.drift.isEmpty())
        j.state = j.allDismissed ? QStringLiteral("dismissed") : QStringLiteral("drift");
    else
        j.state = j.guarded() > 0 ? QStringLiteral("ok") : QStringLiteral("none");
    return j;
}
