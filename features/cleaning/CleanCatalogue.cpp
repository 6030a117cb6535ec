#include "features/cleaning/CleanCatalogue.h"

#include "features/cleaning/CleanLocations.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kSelectionMarker = QStringLiteral("__initialized__");

// Fields: danger, needsConfirm, shader, perBrowser, action, blocking processes.
QHash<QString, CleanCatalogueEntry> buildTable()
{
    return {
        {QStringLiteral("Pliki tymczasowe"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Kosz"), {false, false, false, false, QStringLiteral("recycleBin"), {}}},
        {QStringLiteral("Pamięć miniatur"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache ikon"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Pliki dziennika"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Stare pliki tymczasowe Windows"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Pamięć podręczna sterowników"), {false, false, true, false, QString(), {}}},
        {QStringLiteral("Windows Update"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Prefetch i indeksowanie"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Raporty błędów"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Instalacje tymczasowe"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache DISM"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache Delivery Optimization"), {false, false, false, false, QStringLiteral("deliveryOptimization"), {}}},
        {QStringLiteral("Logi Windows Defender"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache przeglądarek"), {false, false, false, true, QString(), {}}},
        {QStringLiteral("Cache Chrome"), {false, false, false, false, QString(), {QStringLiteral("chrome.exe")}}},
        {QStringLiteral("Cache Edge"), {false, false, false, false, QString(), {QStringLiteral("msedge.exe")}}},
        {QStringLiteral("Cache Firefox"), {false, false, false, false, QString(), {QStringLiteral("firefox.exe")}}},
        {QStringLiteral("Cache Opera"), {false, false, false, false, QString(), {QStringLiteral("opera.exe")}}},
        {QStringLiteral("Cache Brave"), {false, false, false, false, QString(), {QStringLiteral("brave.exe")}}},
        {QStringLiteral("Historia przeglądarek"), {true, false, false, true, QString(), {}}},
        {QStringLiteral("Ciasteczka przeglądarek"), {true, false, false, true, QString(), {}}},
        {QStringLiteral("Pełne czyszczenie przeglądarek"), {true, false, false, true, QString(), {}}},
        {QStringLiteral("Shader Cache DirectX"), {false, false, true, false, QString(), {}}},
        {QStringLiteral("Shader Cache NVIDIA/AMD"), {false, false, true, false, QString(), {}}},
        {QStringLiteral("Cache Steam"), {false, false, false, false, QString(), {QStringLiteral("steam.exe"), QStringLiteral("steamwebhelper.exe")}}},
        {QStringLiteral("Logi Epic Games"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache Epic Games"), {false, false, false, false, QString(), {QStringLiteral("EpicGamesLauncher.exe"), QStringLiteral("EpicWebHelper.exe")}}},
        {QStringLiteral("Cache Origin/EA"), {false, false, false, false, QString(), {QStringLiteral("EADesktop.exe"), QStringLiteral("Origin.exe")}}},
        {QStringLiteral("Cache Ubisoft Connect"), {false, false, false, false, QString(), {QStringLiteral("UbisoftConnect.exe"), QStringLiteral("upc.exe")}}},
        {QStringLiteral("Cache Battle.net"), {false, false, false, false, QString(), {QStringLiteral("Battle.net.exe")}}},
        {QStringLiteral("Cache GOG Galaxy"), {false, false, false, false, QString(), {QStringLiteral("GalaxyClient.exe")}}},
        {QStringLiteral("Riot Vanguard cache"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache Minecraft Launcher"), {false, false, false, false, QString(), {QStringLiteral("MinecraftLauncher.exe"), QStringLiteral("Minecraft.exe")}}},
        {QStringLiteral("Cache Discord"), {false, false, false, false, QString(), {QStringLiteral("Discord.exe")}}},
        {QStringLiteral("Cache Spotify"), {false, false, false, false, QString(), {QStringLiteral("Spotify.exe")}}},
        {QStringLiteral("Cache Teams"), {false, false, false, false, QString(), {QStringLiteral("Teams.exe"), QStringLiteral("ms-teams.exe")}}},
        {QStringLiteral("Cache Slack"), {false, false, false, false, QString(), {QStringLiteral("slack.exe")}}},
        {QStringLiteral("Cache Zoom"), {false, false, false, false, QString(), {QStringLiteral("Zoom.exe")}}},
        {QStringLiteral("Cache VSCode"), {false, false, false, false, QString(), {QStringLiteral("Code.exe")}}},
        {QStringLiteral("Cache Adobe"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache OBS Studio"), {false, false, false, false, QString(), {QStringLiteral("obs64.exe"), QStringLiteral("obs32.exe")}}},
        {QStringLiteral("Cache Java"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Cache OneDrive"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Folder Pobrane"), {true, true, false, false, QStringLiteral("downloads"), {}}},
        {QStringLiteral("Crash dumpy"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Zrzuty LiveKernelReports"), {false, false, false, false, QString(), {}}},
        {QStringLiteral("Historia PowerShell"), {true, false, false, false, QString(), {}}},
        {QStringLiteral("Historia wyszukiwania Windows"), {true, false, false, false, QString(), {}}},
        {QStringLiteral("Ostatnio otwierane pliki"), {true, false, false, false, QString(), {}}},
        {QStringLiteral("Historia URL uruchomień"), {true, false, false, false, QStringLiteral("runHistory"), {}}},
        {QStringLiteral("Historia RDP"), {true, false, false, false, QString(), {QStringLiteral("mstsc.exe")}}},
        {QStringLiteral("Cache DNS"), {false, false, false, false, QStringLiteral("dns"), {}}},
    };
}

} // namespace

const QHash<QString, CleanCatalogueEntry> &cleanCatalogueTable()
{
    static const QHash<QString, CleanCatalogueEntry> table = buildTable();
    return table;
}

bool isKnownNonShaderCleanItem(const QString &name)
{
    const auto &table = cleanCatalogueTable();
    const auto it = table.constFind(name);
    return it != table.cend() && !it->shader;
}

bool isUnattendedCleanItem(const QString &name)
{
    static const QSet<QString> unattended{
        QStringLiteral("Pliki tymczasowe"), QStringLiteral("Kosz"), QStringLiteral("Pamięć miniatur"),
        QStringLiteral("Cache przeglądarek"), QStringLiteral("Raporty błędów"), QStringLiteral("Cache Delivery Optimization"),
        QStringLiteral("Cache Minecraft Launcher"), QStringLiteral("Cache OneDrive"), QStringLiteral("Cache Discord"),
    };
    if (!unattended.contains(name))
        return false;
    const auto &table = cleanCatalogueTable();
    const auto it = table.constFind(name);
    return it != table.cend() && !it->danger && !it->needsConfirm && !it->shader;
}

QStringList::iterator dropUnknownCleanKeys(QStringList::iterator first, QStringList::iterator last)
{
    return std::stable_partition(first, last, [](const QString &key) {
        return key == kSelectionMarker || isKnownNonShaderCleanItem(key);
    });
}

QVariantMap buildCleanCatalogueMap()
{
    QVariantMap map;
    const auto &table = cleanCatalogueTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QList<CleanLocation> locations = cleanLocationsFor(it.key());
        const auto admin = std::count_if(locations.cbegin(), locations.cend(), [](const CleanLocation &l) { return l.needsAdmin; });
        bool needsAdmin = admin > 0;
        bool adminOnly = !locations.isEmpty() && admin == locations.size();
        if (it->action == QLatin1String("deliveryOptimization"))
            needsAdmin = adminOnly = true;
        map.insert(it.key(), QVariantMap{{QStringLiteral("danger"), it->danger},
                                         {QStringLiteral("needsConfirm"), it->needsConfirm},
                                         {QStringLiteral("shader"), it->shader},
                                         {QStringLiteral("needsAdmin"), needsAdmin},
                                         {QStringLiteral("adminOnly"), adminOnly}});
    }
    return map;
}
