#include "features/cleaning/CleanLocations.h"

#include "features/cleaning/BrowserCaches.h"
#include "features/cleaning/CleanTargetPaths.h"
#include "features/cleaning/DirectoryListing.h"
#include "features/core/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

namespace FileAttribute = platform::FileAttribute;

const QStringList kAll;

// The folders every location is built from, read once per lookup. A base that is not an
// absolute path (Windows' "C:/Windows" fallback on a machine without it) stays empty.
struct Bases
{
    QString local;
    QString roaming;
    QString programData;
    QString windows;
    QString temp;
    QString home;
};

QString absoluteOrEmpty(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) ? path : QString();
}

class LocationList
{
public:
    // A location below a base; nothing when the base is missing.
    LocationList &add(const QString &base, const char *relative, const QStringList &patterns = kAll, int minAgeDays = 0,
                      bool recursive = true, bool needsAdmin = false)
    {
        if (base.isEmpty())
            return *this;
        CleanLocation location;
        location.path = base + QLatin1String(relative);
        location.patterns = patterns;
        location.minAgeDays = minAgeDays;
        location.recursive = recursive;
        location.needsAdmin = needsAdmin;
        m_list.append(location);
        return *this;
    }
    LocationList &admin(const QString &base, const char *relative, const QStringList &patterns = kAll, int minAgeDays = 0,
                        bool recursive = true)
    {
        return add(base, relative, patterns, minAgeDays, recursive, true);
    }
    LocationList &append(const QList<CleanLocation> &locations)
    {
        m_list += locations;
        return *this;
    }
    QList<CleanLocation> take() { return std::move(m_list); }

private:
    QList<CleanLocation> m_list;
};

// Entries of the Temp folder that look like installer leftovers, links left out. Any program
// names its files there, so they are listed by the machine's own file functions, whose names
// lead back to the files whatever bytes they hold.
QList<CleanLocation> installerLeftovers(const QString &temp)
{
    static const QRegularExpression words(QStringLiteral("setup|install|msiexec"), QRegularExpression::CaseInsensitiveOption);
    QList<CleanLocation> out;
    if (temp.isEmpty())
        return out;
    const QString folder = QDir::cleanPath(QFileInfo(temp).absoluteFilePath());
    for (const DirectoryItem &entry : listDirectory(folder)) {
        if (!words.match(entry.name).hasMatch() || (entry.attributes & (FileAttribute::ReparsePoint | FileAttribute::Device)))
            continue;
        CleanLocation location;
        location.path = folder + QLatin1Char('/') + entry.name;
        location.minAgeDays = 7;
        out.append(location);
    }
    return out;
}

QList<CleanLocation> steamCaches()
{
    QStringList paths;
    const QString steam = steamInstallDir();
    if (!steam.isEmpty())
        paths.append(steam + QStringLiteral("/appcache"));
    for (const char *variable : {"ProgramFiles(x86)", "ProgramW6432"}) {
        const QString programs = envDir(variable);
        if (!programs.isEmpty())
            paths.append(programs + QStringLiteral("/Steam/appcache"));
    }
    return locationsFromDirs(paths);
}

QStringList cookieFiles(const QString &roaming)
{
    QStringList files = profileSubdirs({QStringLiteral("Network/Cookies"), QStringLiteral("Network/Cookies-journal"),
                                        QStringLiteral("Cookies"), QStringLiteral("Cookies-journal")});
    for (const QString &profile : firefoxProfileDirs(roaming)) {
        for (const char *name : {"/cookies.sqlite", "/cookies.sqlite-wal", "/cookies.sqlite-shm"})
            files.append(profile + QLatin1String(name));
    }
    return files;
}

QList<CleanLocation> fullBrowserClean(const QString &roaming)
{
    QStringList paths = cookieFiles(roaming);
    paths += browserCacheDirs();
    paths += profileSubdirs({QStringLiteral("Sessions"), QStringLiteral("Session Storage")});
    for (const QString &profile : firefoxProfileDirs(roaming)) {
        paths.append(profile + QStringLiteral("/sessionstore.jsonlz4"));
        paths.append(profile + QStringLiteral("/sessionstore-backups"));
    }
    return locationsFromDirs(paths);
}

QList<CleanLocation> locationsOf(const QString &key, const Bases &b)
{
    const QStringList logs{QStringLiteral("*.log")};
    LocationList l;
    // Group "basic".
    if (key == QStringLiteral("Pliki tymczasowe"))
        return l.add(b.temp, "", kAll, 7).take();
    if (key == QStringLiteral("Pamięć miniatur"))
        return l.add(b.local, "/Microsoft/Windows/Explorer", {QStringLiteral("thumbcache_*.db")}, 0, false).take();
    if (key == QStringLiteral("Cache ikon"))
        return l.add(b.local, "/Microsoft/Windows/Explorer", {QStringLiteral("iconcache_*.db")}, 0, false).add(b.local, "/IconCache.db").take();
    if (key == QStringLiteral("Pliki dziennika"))
        return l.add(b.temp, "", logs, 7, false).admin(b.windows, "/Logs", kAll, 14).take();
    // Group "system".
    if (key == QStringLiteral("Stare pliki tymczasowe Windows"))
        return l.admin(b.windows, "/Temp", kAll, 7).take();
    if (key == QStringLiteral("Pamięć podręczna sterowników"))
        return l.add(b.local, "/NVIDIA/DXCache").take();
    if (key == QStringLiteral("Windows Update"))
        return l.admin(b.windows, "/SoftwareDistribution/Download", kAll, 10).take();
    if (key == QStringLiteral("Prefetch i indeksowanie"))
        return l.admin(b.windows, "/Prefetch", {QStringLiteral("*.pf")}, 30, false).take();
    if (key == QStringLiteral("Raporty błędów"))
        return l.add(b.local, "/Microsoft/Windows/WER")
            .admin(b.programData, "/Microsoft/Windows/WER/ReportArchive")
            .admin(b.programData, "/Microsoft/Windows/WER/ReportQueue")
            .admin(b.programData, "/Microsoft/Windows/WER/Temp")
            .take();
    if (key == QStringLiteral("Instalacje tymczasowe"))
        return installerLeftovers(b.temp);
    if (key == QStringLiteral("Cache DISM"))
        return l.admin(b.windows, "/Logs/CBS", {QStringLiteral("*.log"), QStringLiteral("*.cab")}, 14, false).take();
    if (key == QStringLiteral("Cache Delivery Optimization"))
        return l.admin(b.windows, "/ServiceProfiles/NetworkService/AppData/Local/Microsoft/Windows/DeliveryOptimization/Cache")
            .admin(b.windows, "/SoftwareDistribution/DeliveryOptimization")
            .take();
    if (key == QStringLiteral("Logi Windows Defender"))
        return l.admin(b.programData, "/Microsoft/Windows Defender/Support", kAll, 14, false).take();
    if (key == QStringLiteral("Zrzuty LiveKernelReports"))
        return l.admin(b.windows, "/LiveKernelReports", {QStringLiteral("*.dmp")}).take();
    // Group "browsers".
    if (key == QStringLiteral("Cache przeglądarek"))
        return locationsFromDirs(browserCacheDirs());
    if (key == QStringLiteral("Cache Chrome"))
        return browserCacheLocations(QStringLiteral("/Google/Chrome/"));
    if (key == QStringLiteral("Cache Edge"))
        return browserCacheLocations(QStringLiteral("/Microsoft/Edge/"));
    if (key == QStringLiteral("Cache Firefox"))
        return browserCacheLocations(QStringLiteral("/Mozilla/Firefox/"));
    if (key == QStringLiteral("Cache Opera"))
        return browserCacheLocations(QStringLiteral("/Opera Software/"));
    if (key == QStringLiteral("Cache Brave"))
        return browserCacheLocations(QStringLiteral("/BraveSoftware/"));
    if (key == QStringLiteral("Historia przeglądarek"))
        return locationsFromDirs(profileSubdirs({QStringLiteral("History"), QStringLiteral("History-journal")}));
    if (key == QStringLiteral("Ciasteczka przeglądarek"))
        return locationsFromDirs(cookieFiles(b.roaming));
    if (key == QStringLiteral("Pełne czyszczenie przeglądarek"))
        return fullBrowserClean(b.roaming);
    // Group "gaming".
    if (key == QStringLiteral("Shader Cache DirectX"))
        return l.add(b.local, "/D3DSCache").take();
    if (key == QStringLiteral("Shader Cache NVIDIA/AMD"))
        return l.add(b.local, "/NVIDIA/GLCache")
            .add(b.local, "/AMD/DxCache")
            .add(b.local, "/AMD/DxcCache")
            .add(b.local, "/AMD/GLCache")
            .add(b.local, "/AMD/VkCache")
            .take();
    if (key == QStringLiteral("Cache Steam"))
        return steamCaches();
    if (key == QStringLiteral("Logi Epic Games"))
        return l.add(b.local, "/EpicGamesLauncher/Saved/Logs").take();
    if (key == QStringLiteral("Cache Epic Games"))
        return locationsFromDirs(epicWebCacheDirs());
    if (key == QStringLiteral("Cache Origin/EA"))
        return l.add(b.local, "/Origin/cache").add(b.local, "/Electronic Arts/EA Desktop/Cache").take();
    if (key == QStringLiteral("Cache Ubisoft Connect"))
        return l.add(b.local, "/Ubisoft Game Launcher/cache").take();
    if (key == QStringLiteral("Cache Battle.net"))
        return l.add(b.local, "/Battle.net/Cache").take();
    if (key == QStringLiteral("Cache GOG Galaxy"))
        return l.add(b.local, "/GOG.com/Galaxy/Cache").take();
    if (key == QStringLiteral("Riot Vanguard cache"))
        return l.add(b.local, "/Riot Vanguard/Logs").take();
    if (key == QStringLiteral("Cache Minecraft Launcher"))
        return l.add(b.roaming, "/.minecraft/webcache")
            .add(b.roaming, "/.minecraft/webcache2")
            .add(b.local, "/Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Roaming/.minecraft/webcache")
            .add(b.local, "/Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Roaming/.minecraft/webcache2")
            .take();
    // Group "apps".
    if (key == QStringLiteral("Cache Discord"))
        return l.add(b.roaming, "/discord/Cache").add(b.roaming, "/discord/Code Cache").add(b.roaming, "/discord/GPUCache").take();
    if (key == QStringLiteral("Cache Spotify"))
        return l.add(b.roaming, "/Spotify/Data/storage/cache").take();
    if (key == QStringLiteral("Cache Teams"))
        return l.add(b.roaming, "/Microsoft/Teams/Cache").add(b.local, "/Microsoft/Teams/Cache").take();
    if (key == QStringLiteral("Cache Slack"))
        return l.add(b.roaming, "/Slack/Cache").add(b.roaming, "/Slack/Code Cache").take();
    if (key == QStringLiteral("Cache Zoom"))
        return l.add(b.roaming, "/Zoom/data/cache").take();
    if (key == QStringLiteral("Cache VSCode"))
        return l.add(b.roaming, "/Code/Cache").add(b.roaming, "/Code/CachedData").add(b.roaming, "/Code/Code Cache").take();
    if (key == QStringLiteral("Cache Adobe"))
        return l.add(b.roaming, "/Adobe/Cache").take();
    if (key == QStringLiteral("Cache OBS Studio"))
        return l.add(b.roaming, "/obs-studio/plugin_config/obs-browser/Cache")
            .add(b.roaming, "/obs-studio/plugin_config/obs-browser/Code Cache")
            .add(b.roaming, "/obs-studio/plugin_config/obs-browser/GPUCache")
            .add(b.roaming, "/obs-studio/browser_plugins/cache")
            .take();
    if (key == QStringLiteral("Cache Java"))
        return l.add(b.home, "/AppData/LocalLow/Sun/Java/Deployment/cache").add(b.roaming, "/Sun/Java/Deployment/cache").take();
    if (key == QStringLiteral("Cache OneDrive"))
        return l.add(b.local, "/Microsoft/OneDrive/logs", kAll, 14).add(b.local, "/Microsoft/OneDrive/setup/logs", kAll, 14).take();
    // Group "danger".
    if (key == QStringLiteral("Crash dumpy"))
        return l.add(b.local, "/CrashDumps").admin(b.windows, "/Minidump", {QStringLiteral("*.dmp")}, 0, false).take();
    if (key == QStringLiteral("Historia PowerShell"))
        return l.add(b.roaming, "/Microsoft/Windows/PowerShell/PSReadLine/ConsoleHost_history.txt").take();
    if (key == QStringLiteral("Historia wyszukiwania Windows"))
        return l.add(b.local, "/Microsoft/Windows/ConnectedSearch/History").take();
    if (key == QStringLiteral("Ostatnio otwierane pliki"))
        return l.add(b.roaming, "/Microsoft/Windows/Recent", {QStringLiteral("*.lnk")}, 0, false).take();
    if (key == QStringLiteral("Historia RDP"))
        return l.add(b.local, "/Microsoft/Terminal Server Client/Cache").take();
    return {};
}

} // namespace

QString envDir(const char *name)
{
    return absoluteOrEmpty(QDir::fromNativeSeparators(qEnvironmentVariable(name)));
}

QString steamInstallDir()
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"),
                                        QStringLiteral("SteamPath"), &value)
        != 0)
        return {};
    const QString windowsPath = value.toString().trimmed();
    if (!platform::WinPath::isAbsolute(windowsPath))
        return {};
    return absoluteOrEmpty(QDir::fromNativeSeparators(platform::WinPath::toLocal(windowsPath)));
}

QList<CleanLocation> cleanLocationsFor(const QString &itemKey)
{
    Bases bases;
    bases.local = envDir("LOCALAPPDATA");
    bases.roaming = envDir("APPDATA");
    if (bases.local.isEmpty() || bases.roaming.isEmpty())
        return {};
    bases.programData = envDir("ProgramData");
    bases.windows = absoluteOrEmpty(windowsDir());
    bases.temp = absoluteOrEmpty(QDir::tempPath());
    // The user's profile as Windows names it: the host's home folder is not the machine's.
    bases.home = absoluteOrEmpty(QDir::fromNativeSeparators(platform::systemInfo().knownFolder(platform::KnownFolder::UserProfile)));
    return locationsOf(itemKey, bases);
}

DeleteTreeOptions deleteTreeOptionsFor(const CleanLocation &location, const std::atomic<bool> *cancel)
{
    DeleteTreeOptions options;
    options.minAgeDays = location.minAgeDays;
    options.patterns = location.patterns;
    options.recursive = location.recursive;
    options.cancel = cancel;
    options.now = platform::clock().currentDateTimeUtc();
    return options;
}
