// Writes the starting corpora of the fuzz targets, one folder per target, from the tests' cases:
// Steam's text files in both library-list layouts and a manifest, app-information caches of every
// version the reader knows (with and without their end marker), the catalogue's own tweak
// documents, and the program's state files, soft restore points, imported game profiles, answers
// and command lines as its writers and the tests make them. A target that reads its first byte as
// a choice gets one seed per choice.

#include "features/booster/ProcessTuningJournal.h"
#include "features/input/AutoClickerConfig.h"
#include "features/nettools/DnsMessage.h"
#include "features/windowstools/ToolScript.h"
#include "playbook/SoftRestoreAction.h"
#include "playbook/SnapshotStoreFile.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/TestMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cstdio>

namespace {

class Corpus
{
public:
    explicit Corpus(const QString &root)
        : m_root(root)
    {
    }
    bool ok() const { return m_ok; }
    bool wrote(const QString &target) const { return m_written.contains(target); }

    void add(const QString &target, const QByteArray &bytes)
    {
        const QString folder = m_root + QLatin1Char('/') + target;
        // Seeds of an earlier run that this one no longer writes go.
        if (!m_written.contains(target)) {
            m_written.insert(target);
            QDir(folder).removeRecursively();
        }
        QFile file(folder + QStringLiteral("/seed-%1").arg(++m_count));
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            m_ok = false;
        }
    }
    // A seed of a target that reads its first byte as a choice.
    void add(const QString &target, char choice, const QByteArray &bytes) { add(target, QByteArray(1, choice) + bytes); }

private:
    QString m_root;
    QSet<QString> m_written;
    int m_count = 0;
    bool m_ok = true;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SteamFixture::AppInfoWriter games(quint32 magic)
{
    SteamFixture::AppInfoWriter writer(magic);
    writer.addApp(440, QStringLiteral(" Team Fortress 2 "), QStringLiteral("Team Fortress 2"));
    writer.addApp(570, QStringLiteral("Dota 2"), QStringLiteral("dota 2 beta"), 3);
    // Values of the other types: a wide name and a 64-bit number.
    const QByteArray common = writer.wide("name", QStringLiteral("Counter-Strike 2")) + writer.int64("size", 1ULL << 40);
    writer.addRecord(730, writer.block("appinfo", writer.block("common", common)) + writer.end());
    return writer;
}

void steamSeeds(Corpus &corpus)
{
    const QList<SteamFixture::Library> libraries{{QStringLiteral("C:\\Program Files (x86)\\Steam"), {228980, 440}},
                                                 {QStringLiteral("D:\\SteamLibrary"), {570}, false}};
    corpus.add(QStringLiteral("vdftext"), SteamFixture::libraryFolders(libraries));
    corpus.add(QStringLiteral("vdftext"), SteamFixture::libraryFolders(libraries, true));
    corpus.add(QStringLiteral("vdftext"), SteamFixture::appManifest(440, QStringLiteral("Team Fortress 2")));
    corpus.add(QStringLiteral("vdftext"),
               "\xEF\xBB\xBF// comment\n[$WIN32] \"a\" [$X] \"C:\\\\Games\\\\x\\t\" bare v//x\n\"b\" { \"c\" { } }\n");
    for (const quint32 magic : {0x07564427u, 0x07564428u, 0x07564429u}) {
        corpus.add(QStringLiteral("appinfo"), games(magic).bytes());
        corpus.add(QStringLiteral("appinfo"), games(magic).bytes(false));
    }
}

void tweakDocumentSeeds(Corpus &corpus)
{
    QDirIterator documents(QString::fromUtf8(PACEFIRE_SOURCE_DIR "/playbook/tweaks"), {QStringLiteral("*.yml")}, QDir::Files,
                           QDirIterator::Subdirectories);
    while (documents.hasNext()) {
        QFile file(documents.next());
        if (file.open(QIODevice::ReadOnly))
            corpus.add(QStringLiteral("tweakdocument"), file.readAll());
    }
    corpus.add(QStringLiteral("tweakdocument"),
               "title: 'It''s a test' # comment\nbuilds: [ '>=19045', '!22000' ]\ncpuArch: x64\nactions:\n"
               "  - !registryValue: {path: 'HKLM\\SOFTWARE\\Test', value: 'A', data: '1', type: REG_DWORD}\n"
               "  - !cmd:\n    command: |\n      echo one\n      echo two\n    exeDir: true\n"
               "  - !powerShell:\n    command: >\n      Get-Thing\n    runas: currentUser\n");
}

void snapshotStoreSeeds(Corpus &corpus)
{
    PlaybookSnapshot value;
    value.kind = QStringLiteral("RegistryValueAction");
    value.target = QStringLiteral("HKLM\\SOFTWARE\\Test\\A");
    value.originalValue = QStringLiteral("1");
    value.hasOriginalValue = true;
    value.originalKind = QStringLiteral("DWord");
    value.hasOriginalData = true;
    value.originalType = 4;
    value.originalData = QByteArray("\x01\x00\x00\x00", 4);
    value.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 15, 250), Qt::UTC);
    PlaybookSnapshot power;
    power.kind = QStringLiteral("PowerSettingAction");
    power.originalValue = QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e|0");
    power.hasOriginalValue = true;
    power.originalKind = QStringLiteral("PowerAC");
    const QJsonObject store{{QStringLiteral("reg|HKLM\\SOFTWARE\\Test|A"), SnapshotStoreFile::snapshotToJson(value)},
                            {QStringLiteral("power|sub|setting"), SnapshotStoreFile::snapshotToJson(power)}};
    const QByteArray lines = json({{QStringLiteral("key"), QStringLiteral("reg|HKLM\\SOFTWARE\\Test|A")},
                                   {QStringLiteral("snapshot"), SnapshotStoreFile::snapshotToJson(value)}})
        + "\n" + json({{QStringLiteral("key"), QStringLiteral("power|sub|setting")}, {QStringLiteral("removed"), true}}) + "\n{\"key\":";
    QByteArray protectedStore;
    SnapshotStoreFile::protectText(json(store), &protectedStore);
    corpus.add(QStringLiteral("snapshotstore"), 0, json(store));
    corpus.add(QStringLiteral("snapshotstore"), 1, protectedStore);
    corpus.add(QStringLiteral("snapshotstore"), 2, lines);
    // A journal of the current form: numbered records, a removal among them, and a last one cut
    // short.
    bool ok = false;
    QByteArray records = SnapshotStoreFile::journalRecordLine(1, QStringLiteral("reg|HKLM\\SOFTWARE\\Test|A"), &value, &ok)
        + SnapshotStoreFile::journalRecordLine(2, QStringLiteral("power|sub|setting"), nullptr, &ok);
    const QByteArray last = SnapshotStoreFile::journalRecordLine(3, QStringLiteral("power|sub|setting"), &power, &ok);
    records += last.left(last.size() / 2);
    corpus.add(QStringLiteral("snapshotstore"), 3, records);
}

void stateFileSeeds(Corpus &corpus)
{
    const QJsonObject keys{{QStringLiteral("power-plan"), QJsonArray{QStringLiteral("power|a|b"), QStringLiteral("reg|HKCU\\X|Y")}},
                           {QStringLiteral("adv-0"), QJsonArray{QStringLiteral("cmd|x")}}};
    corpus.add(QStringLiteral("quickstate"),
               json({{QStringLiteral("schemaVersion"), 2}, {QStringLiteral("state"), QStringLiteral("running")},
                     {QStringLiteral("planned"), QJsonArray{QStringLiteral("power-plan"), QStringLiteral("adv-0")}},
                     {QStringLiteral("applied"), QJsonArray{QStringLiteral("power-plan")}}, {QStringLiteral("current"), QStringLiteral("adv-0")},
                     {QStringLiteral("keysBefore"), keys}, {QStringLiteral("ownedKeys"), keys}, {QStringLiteral("changeKeys"), keys},
                     {QStringLiteral("updatedAt"), QStringLiteral("2026-03-01 12:00:00")}}));
    corpus.add(QStringLiteral("quickstate"), "{\"schemaVersion\":1,\"planned\":[1,null,\"x\"],\"ownedKeys\":{\"\":[]}}");
    corpus.add(QStringLiteral("optimizationjournal"),
               json({{QStringLiteral("state"), QStringLiteral("running")}, {QStringLiteral("updatedAt"), QStringLiteral("2026-03-01T12:00:00Z")},
                     {QStringLiteral("baseline"), QJsonObject{{QStringLiteral("ramFreeMb"), 1024}}}, {QStringLiteral("schemaVersion"), 2},
                     {QStringLiteral("lastAppliedTweakIds"), QJsonArray{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}},
                     {QStringLiteral("completedTweakIds"), QJsonArray{QStringLiteral("a"), 5, QString()}}}));
    corpus.add(QStringLiteral("optimizationjournal"), "{\"state\":\"completed\",\"appliedTweakIds\":[\"x\",\"y\"]}");

    TunedProcess claims;
    claims.created = 5000;
    claims.priorityHeld = true;
    claims.originalPriority = 32;
    claims.appliedPriority = 16384;
    claims.priorityTime = 6000;
    claims.memoryHeld = true;
    claims.originalMemoryPriority = 5;
    claims.appliedMemoryPriority = 2;
    corpus.add(QStringLiteral("tuningjournal"), serialiseTuningJournal({{8, claims}}));
    corpus.add(QStringLiteral("tuningjournal"), R"([{"pid":8,"created":"5","original":32,"applied":16384}])");
    corpus.add(QStringLiteral("tuningjournal"), R"([5,"x",null,[],{"v":2,"pid":"8","created":"5","priority":{"o":32,"a":16384}}])");

    corpus.add(QStringLiteral("sessionhistory"),
               "{\"version\":1,\"sessions\":[{\"game\":\"Game 0\",\"seconds\":3600,\"exe\":\"game.exe\",\"avgFps\":144.5},"
               "{\"game\":\"\",\"seconds\":-1},{\"game\":\"Game 1\",\"seconds\":\"x\",\"samples\":[1,2,3]}]}");
    corpus.add(QStringLiteral("gamescache"),
               "{\"games\":[{\"name\":\" Team Fortress 2 \",\"installPath\":\"C:\\\\Games\\\\TF2\\\\\"},"
               "{\"name\":\"\",\"installPath\":\"D:\\\\x\"},{\"name\":\"Y\"},5]}");
    corpus.add(QStringLiteral("displayjournal"),
               "{\"device\":\"\\\\\\\\.\\\\DISPLAY1\",\"monitor\":\"DEL40F6\",\"w\":1920,\"h\":1080,\"bpp\":32,"
               "\"oldHz\":60,\"newHz\":144,\"pending\":true}");
    // Monitor names near and past the length a journal is read back to.
    for (const qsizetype length : {3900, 4100})
        corpus.add(QStringLiteral("displayjournal"), "{\"device\":\"\\\\\\\\.\\\\DISPLAY2\",\"monitor\":\"" + QByteArray(length, 'm')
                                                         + "\",\"w\":1920,\"h\":1080,\"bpp\":32,\"oldHz\":60,\"newHz\":144}");
    corpus.add(QStringLiteral("displayjournal"), "{\"device\":\"\\\\\\\\.\\\\DISPLAY0\",\"w\":1.5,\"h\":1e10,\"bpp\":\"32\",\"oldHz\":0}");
}

void moreStateFileSeeds(Corpus &corpus)
{
    // The step log and the report, as a selective optimization writes them.
    const QJsonObject step{{QStringLiteral("time"), QStringLiteral("12:00:05")}, {QStringLiteral("at"), QStringLiteral("2026-03-01T12:00:05")},
                           {QStringLiteral("name"), QStringLiteral("Disable mouse acceleration (C:\\Users\\Player\\x token=abc)")},
                           {QStringLiteral("id"), QStringLiteral("qol.disable-mouse-accel")}, {QStringLiteral("status"), QStringLiteral("done")},
                           {QStringLiteral("completed"), 1}, {QStringLiteral("total"), 2}};
    const QJsonObject cancel{{QStringLiteral("time"), QStringLiteral("12:00:06")}, {QStringLiteral("name"), QStringLiteral("CANCELLED")},
                             {QStringLiteral("status"), QStringLiteral("cancelled")}, {QStringLiteral("applied"), 1}, {QStringLiteral("skipped"), 1}};
    corpus.add(QStringLiteral("optimizationlog"), QJsonDocument(QJsonArray{step, cancel}).toJson());
    corpus.add(QStringLiteral("optimizationlog"), "[5,\"x\",null,[{\"name\":[\"a\",{\"b\":1}]}],{\"password\":\"p\",\"status\":1e400}]");
    const QJsonObject snapshot{{QStringLiteral("capturedAt"), QStringLiteral("2026-03-01T12:00:00Z")}, {QStringLiteral("cpuUsagePercent"), 12.5},
                               {QStringLiteral("ramUsagePercent"), 40.0}, {QStringLiteral("systemHealthPercent"), 87},
                               {QStringLiteral("networkLatencyMs"), QJsonValue()}, {QStringLiteral("gpuTemperatureC"), 61.0}};
    corpus.add(QStringLiteral("performancereport"),
               QJsonDocument(QJsonObject{{QStringLiteral("generatedAt"), QStringLiteral("2026-03-01T12:00:10Z")}, {QStringLiteral("schemaVersion"), 1},
                                         {QStringLiteral("appVersion"), QStringLiteral("1.1.0")},
                                         {QStringLiteral("measurementNote"), QStringLiteral("System snapshots; not a guarantee of in-game FPS improvement.")},
                                         {QStringLiteral("before"), snapshot}, {QStringLiteral("after"), snapshot},
                                         {QStringLiteral("appliedTweakIds"), QJsonArray{QStringLiteral("qol.disable-mouse-accel")}}})
                   .toJson());
    corpus.add(QStringLiteral("performancereport"),
               "{\"schemaVersion\":1,\"before\":{\"cpuUsagePercent\":0.3,\"hostName\":\"GAMING-PC\"},\"appliedTweakIds\":[\"a\",\"b\"],"
               "\"settings\":{\"analyticsClientId\":\"secret\"},\"after\":[1,2]}");

    // The restore-point frequency journal: a job's record, one of a value that did not exist, and
    // one without a record.
    corpus.add(QStringLiteral("restorefrequency"), 0,
               "{\"existed\":true,\"value\":60,\"savedAtUtc\":\"2024-05-01T10:20:30Z\",\"pid\":4242,\"token\":\"mine\"}");
    corpus.add(QStringLiteral("restorefrequency"), 1, "{\"existed\":false,\"value\":0,\"pid\":1,\"token\":\"theirs\"}");
    corpus.add(QStringLiteral("restorefrequency"), 2, "{\"pid\":4242,\"token\":\"job\"}");
    corpus.add(QStringLiteral("restorefrequency"), 3, "{\"existed\":\"yes\",\"value\":-1.5e12,\"pid\":\"x\"}");

    // Soft restore files as the engine writes them and as the tests leave them, and the restore
    // point query's output.
    SoftRestoreAction value;
    value.key = QStringLiteral("reg|HKCU\\Control Panel\\Mouse|MouseSpeed");
    value.kind = QStringLiteral("RegistryValue");
    value.target = QStringLiteral("HKCU\\Control Panel\\Mouse\\MouseSpeed");
    value.value = QStringLiteral("1");
    value.valueKind = QStringLiteral("String");
    value.exists = true;
    SoftRestoreAction command;
    command.key = QStringLiteral("cmd|tweak on");
    command.kind = QStringLiteral("Command");
    command.restorable = false;
    const QJsonObject tweak{{QStringLiteral("id"), QStringLiteral("qol.disable-mouse-accel")},
                            {QStringLiteral("actions"), QJsonArray{value.toJson(), command.toJson()}}};
    corpus.add(QStringLiteral("softrestore"), 0,
               QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("Before tweaks")}, {QStringLiteral("notes"), QStringLiteral("n")},
                                         {QStringLiteral("savedAtUtc"), QStringLiteral("2024-06-01T08:00:00Z")}, {QStringLiteral("version"), 2},
                                         {QStringLiteral("tweaks"), QJsonArray{tweak}}})
                   .toJson());
    corpus.add(QStringLiteral("softrestore"), 0, "{\"version\":\"two\",\"tweaks\":[{\"id\":\"a\",\"actions\":[{},{}]},{\"id\":\"b\",\"actions\":[{}]}]}");
    corpus.add(QStringLiteral("softrestore"), 0, "{\"version\":2.5,\"name\":5,\"savedAtUtc\":\"bad\",\"tweaks\":{}}");
    corpus.add(QStringLiteral("softrestore"), 0, "{\"version\":1e300,\"tweaks\":[]}");
    corpus.add(QStringLiteral("softrestore"), 1, "{\"SequenceNumber\":57,\"Description\":\"x\",\"CreationTime\":\"2024-05-01T10:20:30\"}");
    corpus.add(QStringLiteral("softrestore"), 1,
               "[{\"SequenceNumber\":3,\"Description\":\"a\",\"CreationTime\":\"bad\"},"
               "{\"SequenceNumber\":4,\"Description\":\"b\",\"CreationTime\":\"2024-05-01T10:20:30\"}]");
    corpus.add(QStringLiteral("softrestore"), 1, "Get-ComputerRestorePoint : Access denied");
}

void gameProfileSeeds(Corpus &corpus)
{
    const auto element = [](const char *name, const char *exe, const char *exePath, const char *profile) {
        return QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("exe"), QString::fromUtf8(exe)},
                           {QStringLiteral("exePath"), QString::fromUtf8(exePath)}, {QStringLiteral("profile"), QString::fromUtf8(profile)}};
    };
    // An export, and the import cases of the tests: control characters and spaces, paths of other
    // files and network paths, launchers, repeated names and wrong types.
    corpus.add(QStringLiteral("gameprofiles"), 0,
               QJsonDocument(QJsonArray{element("Elden Ring", "eldenring.exe", "D:\\ER\\eldenring.exe", "fps"),
                                        element("Counter-Strike 2", "cs2.exe", "C:\\Games\\CS2\\cs2.exe", "competitive")})
                   .toJson());
    corpus.add(QStringLiteral("gameprofiles"), 1,
               QJsonDocument(QJsonArray{element(" Ga\tme\n ", "  game.exe  ", "", "fps"), element("Game", "game.exe", "D:\\Games\\other.exe", "fps"),
                                        element("Far", "far.exe", "\\\\nas\\games\\far.exe", "fps"),
                                        element("Game2", "game.exe", "//host/s/game.exe", "light"), element("B", "steam.exe", "", "fps"),
                                        element("portal", "PORTAL.EXE", "C:\\x\\portal.exe", "smooth"), element("D", "d.bat", "", "FPS")})
                   .toJson(QJsonDocument::Compact));
    corpus.add(QStringLiteral("gameprofiles"), 0,
               "[5,\"text\",[],{\"name\":5,\"exe\":\"a.exe\",\"profile\":\"fps\"},{\"name\":\"Typed\",\"exe\":true,\"profile\":\"fps\"},"
               "{\"name\":\"\\u0001 x \",\"exe\":\"x.exe\",\"exePath\":\"\\u0001 C:\\\\x.exe\",\"profile\":\"aggressive\"}]");
    corpus.add(QStringLiteral("gameprofiles"), 1, "{\"name\":\"not an array\"}");
}

void answerSeeds(Corpus &corpus)
{
    corpus.add(QStringLiteral("updatemanifest"),
               "{\"version\":\" 2.0.0-beta \",\"url\":\"https://updates.example.com/pacefire-2.0.0.exe\","
               "\"sha256\":\"ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789\",\"notes_pl\":\"Nowości\","
               "\"notes_en\":\"What is new\",\"required\":false}");
    corpus.add(QStringLiteral("updatemanifest"), "{\"version\":\"1.2.3.4.5.6\",\"required\":\"yes\"}");
    corpus.add(QStringLiteral("updatemanifest"), "{\"version\":\"9999999999.0\"}");

    const QByteArray query = buildDnsQuery(QStringLiteral("pacefire.example.com"), 0x5A17);
    QByteArray answer = query;
    answer[2] = char(0x81);
    answer[3] = char(0x80);
    answer[7] = 1; // one answer
    answer += QByteArray("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\x0a\x00\x00\x01", 16);
    corpus.add(QStringLiteral("dnsreply"), answer);
    QByteArray failed = query;
    failed[2] = char(0x81);
    failed[3] = char(0x83);
    corpus.add(QStringLiteral("dnsreply"), failed);

    corpus.add(QStringLiteral("toolscript"), 0, "progress\n{\"ok\":true,\"code\":\"scanned\",\"items\":[{\"name\":\"a\"}],\"inventory\":{\"x\":1}}\n");
    corpus.add(QStringLiteral("toolscript"), 3, QByteArray("{\"ok\":false,\"code\":\"denied\",\"detail\":\"no\",\"changed\":false}\n") + '\0' + "#< CLIXML\n<Objs/>");
    corpus.add(QStringLiteral("toolscript"), char(0x81), QByteArray("partial output") + '\0' + "Access is denied.\r\n");

    corpus.add(QStringLiteral("systemtools"), 0,
               "Samsung SSD 980|1000204886016|Healthy|35|Good|SSD|NVMe|1200|12|0|0|0|ok\n"
               "D|1073741824|Warning|N/A|Warning\nDRIVELETTER:C|476.3|273.9|202.4\nDRIVELETTER:F|lots|1.0|2.0\n");
    corpus.add(QStringLiteral("systemtools"), 1,
               "OS|Windows 11 Pro|23H2|22631\nRAM|15,9|DDR5|4800|4800|2\nRAM|96||||22\nCPU|AMD Ryzen 7|8|16\n|x\nnothing\n");
    corpus.add(QStringLiteral("systemtools"), 2,
               "START|DISM\nRESULT|DISM|ok|No component store corruption detected.\nSTART|SFC\nRESULT|SFC|warning|a|b\nSTART|CHKDSK\n");
    corpus.add(QStringLiteral("systemtools"), 3, QByteArray("\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
}

void clickerSeeds(Corpus &corpus)
{
    AutoClickerConfig config;
    config.mode = AutoClickerConfig::Hold;
    config.button = AutoClickerConfig::Right;
    config.clickType = true;
    config.rateMode = false;
    config.intervalMs = 250;
    config.stopMode = AutoClickerConfig::StopAfterTime;
    config.position = AutoClickerConfig::AlongSequence;
    config.points = {QPoint(10, 20), QPoint(-5, 3000)};
    config.hotkeyVk = 0x77;
    config.hotkeyMods = 2;
    const QJsonObject map = QJsonObject::fromVariantMap(configToMap(config));
    corpus.add(QStringLiteral("autoclicker"), json(map));
    corpus.add(QStringLiteral("autoclicker"), json({{QStringLiteral("Farm  run"), map}, {QStringLiteral(" "), map},
                                                    {QStringLiteral("x"), 5}, {QStringLiteral("Default"), QJsonObject()}}));
    // Names past the length limit, in letters outside the Basic Multilingual Plane.
    const QString game = QStringLiteral("\U0001F3AE");
    corpus.add(QStringLiteral("autoclicker"), json({{QString(20, QChar(0x0107)) + game.repeated(7), map},
                                                    {QString(17, QLatin1Char('a')) + game.repeated(10), map}}));
    corpus.add(QStringLiteral("autoclicker"), "{\"cps\":1e308,\"intervalMs\":-7,\"points\":[[1,2],{\"x\":1e12,\"y\":\"a\"}],\"hotkeyVk\":1}");
}

void standinSeeds(Corpus &corpus)
{
    corpus.add(QStringLiteral("standin_powershell"),
               "try { $ProgressPreference = 'SilentlyContinue'; [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false); "
               "$OutputEncoding = [Console]::OutputEncoding } catch {}; Set-Thing -Name 'It''s' -Value 42\n"
               "$x = @{ a = 'b;c' }; Write-Output (\"x\" + 'y')");
    corpus.add(QStringLiteral("standin_powershell"), toolScriptBootstrap(QStringLiteral("scan")).toUtf8());
    corpus.add(QStringLiteral("standin_powershell"), QStringLiteral("Remove-Item \u2018C:\\a\u2019\u2019b\u201B; ('open").toUtf8());
    corpus.add(QStringLiteral("standin_commandline"), "/d /s /c \"\"C:\\Program Files\\x.exe\" \"a b\" c\"");
    corpus.add(QStringLiteral("standin_commandline"), "-NoProfile -Command \"Get-Item \\\"C:\\\\x\\\\\\\" \"\"q\"\" a\\\\\\\"b");
    const QString script = QStringLiteral("Get-Date");
    QByteArray utf16;
    for (const QChar c : script) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    corpus.add(QStringLiteral("standin_commandline"), utf16.toBase64());
}

void settingsSeeds(Corpus &corpus)
{
    // As the program writes its settings, and as a user edits them.
    corpus.add(QStringLiteral("settingsini"),
               "[General]\nappLanguage=pl\nautostart=false\noptimizationSelections=__initialized__, \"a, b\", c\n"
               "vendorKey=@ByteArray(\\0\\xff\\\"x)\nwindow=@Rect(1 2 3 4)\n\n[gameProfiles]\n1\\name=Portal 2\nsize=1\n");
    corpus.add(QStringLiteral("settingsini"),
               "\xEF\xBB\xBF; a note\r\n[General]\r\nvendorBaseUrl = https://vendor.example \r\nuiAnimations=false ; off\r\n"
               "a=\"  spaced ; kept \"\nb=first \\\n  second\njust words\nw%U0105ski%20klucz=1\n[GENERAL]\nc=@Point(3 4)\n");
    corpus.add(QStringLiteral("settingsini"), "[General\na=\"unfinished\nb=\\x41\\101\\q caf\xe9\n[%General]\n\xff\xfe=@Invalid()");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // The snapshot store protects its files for the simulated user.
    TestMachine machine;
    Corpus corpus(QFile::decodeName(argv[1]));
    steamSeeds(corpus);
    tweakDocumentSeeds(corpus);
    snapshotStoreSeeds(corpus);
    stateFileSeeds(corpus);
    moreStateFileSeeds(corpus);
    gameProfileSeeds(corpus);
    answerSeeds(corpus);
    clickerSeeds(corpus);
    standinSeeds(corpus);
    settingsSeeds(corpus);
    // A target without seeds would be fuzzed from nothing and replayed over nothing but its
    // kept findings, which would pass whatever its reader now does.
    bool everyTarget = true;
    for (const QString &target : QStringLiteral(PACEFIRE_FUZZ_TARGET_NAMES).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!corpus.wrote(target)) {
            std::fprintf(stderr, "FAIL: no seeds for fuzz_%s\n", qPrintable(target));
            everyTarget = false;
        }
    }
    return corpus.ok() && everyTarget ? 0 : 1;
}
