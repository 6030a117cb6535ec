#include "features/leftovers/LeftoverRequests.h"

#include "features/leftovers/LeftoverPath.h"

#include <QSet>

#include <algorithm>

const QStringList &steamProcessNames()
{
    static const QStringList names{QStringLiteral("steam.exe"), QStringLiteral("steamwebhelper.exe")};
    return names;
}

QString judgeCleanRequest(const CleanRequestFacts &facts)
{
    if (facts.workerRunning || facts.otherWork)
        return QStringLiteral("busy");
    if (facts.gameActive)
        return QStringLiteral("gameRunning");
    if (facts.selectedEntries == 0)
        return QStringLiteral("nothing");
    if (facts.folderSelected && !facts.foldersConfirmed)
        return QStringLiteral("confirmFolders");
    if (facts.steamRunning)
        return QStringLiteral("steamRunning");
    return {};
}

QVariantMap cleanRefusalResult(const QString &code)
{
    if (code != QLatin1String("busy") && code != QLatin1String("gameRunning") && code != QLatin1String("steamRunning"))
        return {};
    return {{QStringLiteral("state"), QStringLiteral("refused")}, {QStringLiteral("code"), code}};
}

QList<SteamLeftovers::Entry> selectCleanEntries(const QList<SteamLeftovers::Entry> &entries, const QStringList &ids)
{
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    QList<SteamLeftovers::Entry> selected;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(selected),
                 [&](const SteamLeftovers::Entry &entry) { return wanted.contains(entry.path); });
    return selected;
}

bool progressUnchanged(double current, double next)
{
    const double a = 1.0 + current;
    const double b = 1.0 + next;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

QString explorerArguments(const SteamLeftovers::Entry &entry)
{
    // A quote cannot occur in a Windows path; one read from elsewhere must not end the argument
    // early and hand Explorer words of its own.
    if (entry.path.contains(QLatin1Char('"')))
        return {};
    const QString quoted = QLatin1Char('"') + nativeSteamPath(entry.path) + QLatin1Char('"');
    return entry.isFile ? QStringLiteral("/select,") + quoted : quoted;
}

QUrl storePageUrl(int appId)
{
    if (appId < 1)
        return {};
    return QUrl(QStringLiteral("https://store.steampowered.com/app/") + QString::number(appId));
}
