// powershell.exe running the game booster's game scan: the stand-in answers only for the program's
// own script, which it holds too, with the Steam libraries the program writes to its standard
// input (read to its end first, as the script reads them), and reads the machine's launcher data
// as that script does: those libraries, the GOG and EA registry values, the launchers' files on
// the drive (paths taken literally), the app packages, the running processes and the Start-menu
// shortcuts.

#include "Invocation.h"

#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace standin {

namespace {

using platform::RegHive;
using platform::WinPath::toLocal;

struct Game
{
    QString name;
    QString platform;
    QString color;
    QString exe;
    QString exePath;
    QString installPath;
};

QRegularExpression pattern(const QString &text)
{
    return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
}

QString normalised(const QString &name)
{
    QString n;
    for (const QChar c : name) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            n.append(c.toLower());
    }
    return n;
}

bool isRooted(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/'))
        || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

QString baseName(const QString &windowsPath)
{
    const QString file = platform::WinPath::fileName(windowsPath);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.left(dot) : file;
}

bool isFolder(const QString &windowsPath)
{
    return !windowsPath.isEmpty() && QFileInfo(toLocal(windowsPath)).isDir();
}

bool isFile(const QString &windowsPath)
{
    return !windowsPath.isEmpty() && QFileInfo(toLocal(windowsPath)).isFile();
}

// The entries of a folder (a Windows path, taken literally), by their full names as a listing
// gives them: spelled as the folder was given, with its runs of separators read as one, as
// Windows reads them.
QStringList entries(const QString &windowsFolder, const QStringList &nameFilters, QDir::Filters filters)
{
    QStringList found;
    if (!isFolder(windowsFolder))
        return found;
    const QDir dir(toLocal(windowsFolder));
    for (const QString &name : dir.entryList(nameFilters, filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        found.append(platform::WinPath::fullPath(windowsFolder + QLatin1Char('\\') + name));
    return found;
}

QString readText(const QString &windowsPath)
{
    QFile file(toLocal(windowsPath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The script's VdfValue: the quoted value after the quoted key, with "\\", "\"", "\n" and "\t"
// read as Steam writes them; any other backslash stays.
QString vdfValue(const QString &text, const QString &key)
{
    const QRegularExpression quoted(QStringLiteral("\"%1\"\\s+\"((?:[^\"\\\\]|\\\\.)*)\"").arg(QRegularExpression::escape(key)),
                                    QRegularExpression::CaseInsensitiveOption);
    const QString raw = quoted.match(text).captured(1);
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar next = i + 1 < raw.size() ? raw.at(i + 1) : QChar();
        if (raw.at(i) == QLatin1Char('\\') && (next == QLatin1Char('\\') || next == QLatin1Char('"') || next == QLatin1Char('n') || next == QLatin1Char('t'))) {
            value.append(next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('t') ? QChar(u'\t') : next);
            ++i;
            continue;
        }
        value.append(raw.at(i));
    }
    return value;
}

QString registryText(platform::Registry &registry, RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    return registry.queryValue(hive, key, name, &value) == 0 ? value.toString() : QString();
}

class Scan
{
public:
    Scan(platform::sim::SimMachine &machine, const QStringList &steamLibraries)
        : m_machine(machine)
        , m_steamLibraries(steamLibraries)
    {
    }

    QByteArray run()
    {
        steam();
        epic();
        registryGames(QStringLiteral("GOG"));
        registryGames(QStringLiteral("EA app"));
        store();
        riot();
        battleNet();
        running();
        shortcuts();
        return output();
    }

private:
    void add(const QString &name, const QString &platform, const QString &color, const QString &exe = {}, const QString &path = {})
    {
        static const QRegularExpression uninstaller = pattern(QStringLiteral("(uninstall|unins[0-9]*|uninstaller|deinstalator|odinstaluj)"));
        if (name.isEmpty() || name.startsWith(QLatin1String("ms-resource:"), Qt::CaseInsensitive) || uninstaller.match(name).hasMatch())
            return;
        QString exePath = exe;
        if (!exe.isEmpty() && !isRooted(exe) && !path.isEmpty())
            exePath = path.endsWith(QLatin1Char('\\')) ? path + exe : path + QLatin1Char('\\') + exe;
        m_games.append({name, platform, color, exe.isEmpty() ? QString() : platform::WinPath::fileName(exe), exePath, path});
    }

    QString findGameExe(const QString &dir, const QString &name)
    {
        static const QRegularExpression skip = pattern(QStringLiteral(
            "unins|crash|report|launcher|setup|install|redist|vcredist|unitycrash|easyanticheat|battleye|vconsole|helper|server|editor|benchmark|cefprocess"));
        static const QHash<QString, QString> aliases = {
            {QStringLiteral("counterstrike2"), QStringLiteral("cs2")},
            {QStringLiteral("grandtheftautov"), QStringLiteral("gta5")},
            {QStringLiteral("grandtheftauto5"), QStringLiteral("gta5")},
            {QStringLiteral("gtav"), QStringLiteral("gta5")},
            {QStringLiteral("assettocorsa"), QStringLiteral("acs")},
            {QStringLiteral("assettocorsacompetizione"), QStringLiteral("acc")},
            {QStringLiteral("eurotrucksimulator2"), QStringLiteral("eurotrucks2")},
            {QStringLiteral("citycardriving"), QStringLiteral("citycardriving")},
            {QStringLiteral("reddeadredemption2"), QStringLiteral("rdr2")},
            {QStringLiteral("thewitcher3wildhunt"), QStringLiteral("witcher3")},
            {QStringLiteral("baldursgate3"), QStringLiteral("bg3")},
            {QStringLiteral("apexlegends"), QStringLiteral("r5apex")},
        };
        if (!isFolder(dir))
            return {};
        const QString n = normalised(name);
        const QString wanted = aliases.value(n, n);
        QStringList found;
        for (const char *rel : {"", "bin", "bin\\x64", "bin\\win_x64", "bin\\win_x86", "Binaries\\Win64", "game\\bin\\win64", "x64", "win64"})
            found += entries(*rel ? dir + QLatin1Char('\\') + QLatin1String(rel) : dir, {QStringLiteral("*.exe")}, QDir::Files);
        for (const QString &sub : entries(dir, {}, QDir::Dirs)) {
            found += entries(sub + QStringLiteral("\\Binaries\\Win64"), {QStringLiteral("*.exe")}, QDir::Files);
            found += entries(sub + QStringLiteral("\\bin\\win64"), {QStringLiteral("*.exe")}, QDir::Files);
        }
        QStringList candidates;
        for (const QString &path : std::as_const(found)) {
            if (!skip.match(baseName(path)).hasMatch() && !candidates.contains(path, Qt::CaseInsensitive))
                candidates.append(path);
        }
        std::sort(candidates.begin(), candidates.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QString best;
        qint64 bestSize = -1;
        for (const QString &path : std::as_const(candidates)) {
            const QString b = normalised(baseName(path));
            const bool matches = b == wanted || (!b.isEmpty() && n.size() >= 5 && (b.contains(n) || n.contains(b)));
            const qint64 size = QFileInfo(toLocal(path)).size();
            if (matches && size > bestSize) {
                best = path;
                bestSize = size;
            }
        }
        if (best.isEmpty() && candidates.size() == 1)
            best = candidates.first();
        return best;
    }

    void steamLibrary(const QString &library)
    {
        static const QRegularExpression tools = pattern(QStringLiteral("^(Proton|Steam|Runtime|Linux)"));
        const QString apps = library + QStringLiteral("\\steamapps");
        for (const QString &acf : entries(apps, {QStringLiteral("*.acf")}, QDir::Files)) {
            const QString text = readText(acf);
            const QString name = vdfValue(text, QStringLiteral("name"));
            const QString dir = vdfValue(text, QStringLiteral("installdir"));
            if (name.isEmpty() || tools.match(name).hasMatch())
                continue;
            const QString folder = dir.isEmpty() ? QString() : apps + QStringLiteral("\\common\\") + dir;
            add(name, QStringLiteral("Steam"), QStringLiteral("#1b2838"), findGameExe(folder, name), folder);
        }
    }

    // The libraries the program read from Steam's files and handed the script.
    void steam()
    {
        for (const QString &library : std::as_const(m_steamLibraries)) {
            if (!library.isEmpty())
                steamLibrary(library);
        }
    }

    QString knownFolder(platform::KnownFolder folder)
    {
        return platform::WinPath::toWindows(m_machine.system().knownFolder(folder));
    }

    void epic()
    {
        static const QRegularExpression hexName(QStringLiteral("^[a-f0-9]{24,}$"), QRegularExpression::CaseInsensitiveOption);
        const QString installed = knownFolder(platform::KnownFolder::ProgramData) + QStringLiteral("\\Epic\\UnrealEngineLauncher\\LauncherInstalled.dat");
        if (!isFile(installed))
            return;
        const QJsonDocument document = QJsonDocument::fromJson(readText(installed).toUtf8());
        for (const QJsonValue &value : document.object().value(QStringLiteral("InstallationList")).toArray()) {
            const QJsonObject item = value.toObject();
            const QString location = item.value(QStringLiteral("InstallLocation")).toString();
            QString name = item.value(QStringLiteral("DisplayName")).toString();
            if (name.isEmpty() || hexName.match(name).hasMatch()) {
                QString trimmed = location;
                while (trimmed.endsWith(QLatin1Char('\\')) || trimmed.endsWith(QLatin1Char('/')))
                    trimmed.chop(1);
                name = platform::WinPath::fileName(trimmed);
            }
            if (!name.isEmpty())
                add(name, QStringLiteral("Epic Games"), QStringLiteral("#2a2a2a"), findGameExe(location, name), location);
        }
    }

    void registryGames(const QString &store)
    {
        const bool gog = store == QLatin1String("GOG");
        const QStringList roots = gog ? QStringList{QStringLiteral("SOFTWARE\\WOW6432Node\\GOG.com\\Games"), QStringLiteral("SOFTWARE\\GOG.com\\Games")}
                                      : QStringList{QStringLiteral("SOFTWARE\\WOW6432Node\\EA Games"), QStringLiteral("SOFTWARE\\EA Games")};
        platform::Registry &registry = m_machine.registry();
        for (const QString &root : roots) {
            QStringList keys;
            if (registry.enumSubKeys(RegHive::LocalMachine, root, &keys) != 0)
                continue;
            for (const QString &key : std::as_const(keys)) {
                const QString path = root + QLatin1Char('\\') + key;
                if (gog) {
                    QString name = registryText(registry, RegHive::LocalMachine, path, QStringLiteral("gameName"));
                    if (name.isEmpty())
                        name = registryText(registry, RegHive::LocalMachine, path, QStringLiteral("GAME"));
                    const QString location = registryText(registry, RegHive::LocalMachine, path, QStringLiteral("path"));
                    add(name, QStringLiteral("GOG"), QStringLiteral("#86328a"), findGameExe(location, name), location);
                } else {
                    const QString location = registryText(registry, RegHive::LocalMachine, path, QStringLiteral("InstallDir"));
                    add(key, QStringLiteral("EA app"), QStringLiteral("#ff4747"), findGameExe(location, key), location);
                }
            }
        }
    }

    void store()
    {
        static const QRegularExpression games = pattern(QStringLiteral("Game|Xbox|Minecraft|Forza|Halo|Flight|CallofDuty|FIFA|Racing|Shooter|Sports"));
        static const QRegularExpression system = pattern(QStringLiteral("^(Microsoft\\.|Xbox\\.|Windows\\.)"));
        if (m_machine.cmdlets().packageQueryFails())
            return;
        int taken = 0;
        for (const auto &package : m_machine.cmdlets().packages()) {
            if (!games.match(package.name).hasMatch() || taken >= 40)
                continue;
            ++taken;
            if (package.name.startsWith(QLatin1String("ms-resource:"), Qt::CaseInsensitive) || system.match(package.name).hasMatch())
                continue;
            add(package.name, QStringLiteral("Microsoft Store"), QStringLiteral("#107c10"));
        }
    }

    void riot()
    {
        const QString riot = knownFolder(platform::KnownFolder::LocalAppData) + QStringLiteral("\\Riot Games");
        if (!isFile(riot + QStringLiteral("\\Riot Client\\RiotClientServices.exe")))
            return;
        for (const QString &folder : entries(riot, {}, QDir::Dirs)) {
            const QString name = platform::WinPath::fileName(folder);
            if (name != QLatin1String("Riot Client") && name != QLatin1String("Metadata"))
                add(name, QStringLiteral("Riot Games"), QStringLiteral("#d13639"));
        }
    }

    void battleNet()
    {
        static const QRegularExpression line(QStringLiteral("name=(.+)"), QRegularExpression::CaseInsensitiveOption);
        const QString products = knownFolder(platform::KnownFolder::ProgramData) + QStringLiteral("\\Battle.net\\Agent\\product.db");
        if (!isFile(products))
            return;
        for (const QString &text : readText(products).split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            QString value = m.captured(1);
            while (value.startsWith(QLatin1Char('"')))
                value.remove(0, 1);
            while (value.endsWith(QLatin1Char('"')))
                value.chop(1);
            if (value.compare(QLatin1String("agent"), Qt::CaseInsensitive) != 0 && value.compare(QLatin1String("battle.net"), Qt::CaseInsensitive) != 0)
                add(value, QStringLiteral("Battle.net"), QStringLiteral("#00aef0"));
        }
    }

    void running()
    {
        static const char *const table[][2] = {
            {"cs2", "Counter-Strike 2"}, {"valorant-win64-shipping", "VALORANT"}, {"cyberpunk2077", "Cyberpunk 2077"},
            {"fortniteclient-win64-shipping", "Fortnite"}, {"cod", "Call of Duty"}, {"gta5", "GTA V"}, {"eldenring", "Elden Ring"},
            {"witcher3", "The Witcher 3"}, {"bg3", "Baldur's Gate 3"}, {"r5apex", "Apex Legends"}, {"league of legends", "League of Legends"},
            {"dota2", "Dota 2"}, {"overwatch", "Overwatch 2"}, {"rocketleague", "Rocket League"}, {"minecraft", "Minecraft"},
            {"starfield", "Starfield"}, {"fivem", "FiveM"}, {"reddeadredemption2", "Red Dead Redemption 2"},
            {"Minecraft.Windows", "Minecraft"}, {"FortniteClient-Win64-Shipping", "Fortnite"},
        };
        QList<platform::ProcessSnapshotEntry> processes;
        m_machine.processes().snapshot(&processes);
        QStringList names;
        for (const auto &process : std::as_const(processes)) {
            QString name = process.exeFile;
            if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
                name.chop(4);
            if (!names.contains(name))
                names.append(name);
        }
        for (const QString &name : std::as_const(names)) {
            for (const auto &row : table) {
                if (name.compare(QLatin1String(row[0]), Qt::CaseInsensitive) == 0)
                    add(QString::fromUtf8(row[1]), QStringLiteral("Running"), QStringLiteral("#39e991"), name + QStringLiteral(".exe"));
            }
        }
    }

    void shortcuts()
    {
        static const QRegularExpression launcherName = pattern(QStringLiteral("launcher|klient|client|battle\\.net|steam|epic games|ea app|ubisoft connect"));
        static const QRegularExpression launcherTarget = pattern(QStringLiteral("launcher|client|updater|bootstrap"));
        static const QRegularExpression gameTarget = pattern(QStringLiteral("steamapps|epic|gog|riot games|ea games|ubisoft|battle\\.net|\\\\games\\\\"));
        static const QStringList startsLauncher = {"explorer", "steam", "cmd", "powershell", "pwsh", "rundll32", "upc", "galaxyclient", "epicgameslauncher"};
        for (const auto folder : {platform::KnownFolder::CommonStartMenuPrograms, platform::KnownFolder::StartMenuPrograms}) {
            const QString programs = m_machine.system().knownFolder(folder);
            if (programs.isEmpty() || !QFileInfo(programs).isDir())
                continue;
            QStringList links;
            QDirIterator it(programs, {QStringLiteral("*.lnk")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext() && links.size() < 400)
                links.append(it.next());
            for (const QString &link : std::as_const(links)) {
                QFile file(link);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QJsonObject shortcut = QJsonDocument::fromJson(file.readAll()).object();
                if (!shortcut.value(QStringLiteral("shellLink")).toInt())
                    continue;
                const QString target = shortcut.value(QStringLiteral("target")).toString();
                const QString arguments = shortcut.value(QStringLiteral("arguments")).toString();
                const QString name = QFileInfo(link).completeBaseName();
                const QString targetBase = baseName(target);
                if (launcherName.match(name).hasMatch() || launcherTarget.match(targetBase).hasMatch()
                    || !target.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
                    continue;
                }
                if (!gameTarget.match(target).hasMatch() && !arguments.contains(QLatin1String("steam://rungameid"), Qt::CaseInsensitive))
                    continue;
                if (arguments.contains(QLatin1String("://")) || startsLauncher.contains(targetBase, Qt::CaseInsensitive)) {
                    add(name, QStringLiteral("Shortcut"), QStringLiteral("#596275"));
                    continue;
                }
                add(name, QStringLiteral("Shortcut"), QStringLiteral("#596275"), platform::WinPath::fileName(target),
                    platform::WinPath::parent(target));
            }
        }
    }

    QByteArray output()
    {
        QList<Game> games;
        for (const Game &game : std::as_const(m_games)) {
            if (!game.name.isEmpty())
                games.append(game);
        }
        std::stable_sort(games.begin(), games.end(), [](const Game &a, const Game &b) { return a.name.toLower() < b.name.toLower(); });
        QJsonArray array;
        QString previous;
        for (const Game &game : std::as_const(games)) {
            if (!array.isEmpty() && game.name.toLower() == previous)
                continue;
            previous = game.name.toLower();
            array.append(QJsonObject{{QStringLiteral("name"), game.name},
                                     {QStringLiteral("platform"), game.platform},
                                     {QStringLiteral("coverColor"), game.color},
                                     {QStringLiteral("exe"), game.exe},
                                     {QStringLiteral("exePath"), game.exePath},
                                     {QStringLiteral("installPath"), game.installPath}});
        }
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }

    platform::sim::SimMachine &m_machine;
    QStringList m_steamLibraries;
    QList<Game> m_games;
};

QString shippedScript()
{
    QFile file(QStringLiteral(":/booster/game-scan.ps1"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The libraries the script reads from its standard input: UTF-8 text, one a line, blank lines
// passed over as the script's filter passes them.
QStringList steamLibrariesOf(const QByteArray &input)
{
    return QString::fromUtf8(input).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

bool gameScanHandler(const Invocation &invocation, Reply &reply)
{
    static const QString preamble = QStringLiteral(
        "try { $ProgressPreference = 'SilentlyContinue'; [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false); "
        "$OutputEncoding = [Console]::OutputEncoding } catch {}; ");
    const QString shipped = shippedScript();
    if (shipped.isEmpty() || !invocation.commandText.startsWith(preamble) || QStringView(invocation.commandText).mid(preamble.size()) != shipped)
        return false;
    reply.output = Scan(*invocation.machine, steamLibrariesOf(standardInput())).run() + "\r\n";
    return true;
}

} // namespace standin
