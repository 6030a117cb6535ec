#include "features/systools/DiskHealth.h"
#include "features/systools/SupportBundle.h"
#include "platform/ScriptFields.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The support bundle: its shape, its figures, what it never holds (seeded secrets, the home
// folder, the user name, the computer's name, MAC and IP addresses, undocumented keys), a table
// of free text that must never leave the machine and of text that must stay readable, no piece
// of a secret that the cut of a long text split, and its one-step write.
class TestSupportBundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shapeAndFigures();
    void holdsNoSecretOrIdentity();
    void redactsFreeText_data();
    void redactsFreeText();
    void freeTextInTheBundle_data();
    void freeTextInTheBundle();
    void secretsAcrossTheCut_data();
    void secretsAcrossTheCut();
    void writesInOneStep();

private:
    SupportBundleInputs seeded();

    std::unique_ptr<TestMachine> m_machine;
};

namespace {

const QString kSecret = QStringLiteral("s3cr3t-Value-42");
const QString kMac = QStringLiteral("D8:BB:C1:4A:7E:19");

} // namespace

void TestSupportBundle::initTestCase()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
}

SupportBundleInputs TestSupportBundle::seeded()
{
    SupportBundleInputs in;
    readSupportBundleMachineFacts(&in);
    in.nowUtc = QDateTime(QDate(2025, 3, 1), QTime(11, 22, 33, 444), Qt::UTC);
    in.appVersion = QStringLiteral("1.1.0");
    in.cpuUsage = 0.42;
    in.ramUsage = 0.5;
    in.ramTotalGb = 32;
    in.ramUsedGb = 16;
    in.networkLatencyMs = 23.5;
    in.playbookLoaded = true;
    in.playbookTweakCount = 57;
    const QString home = m_machine->sim().system().knownFolder(platform::KnownFolder::UserProfile);
    in.optimizationLog = {QVariantMap{{QStringLiteral("name"), QStringLiteral("Tweak at C:\\Users\\Player\\AppData\\x token=") + kSecret},
                                      {QStringLiteral("id"), QStringLiteral("t1")},
                                      {QStringLiteral("time"), QStringLiteral("10:00:00")},
                                      {QStringLiteral("at"), QStringLiteral("2025-03-01T10:00:00")},
                                      {QStringLiteral("status"), QStringLiteral("done")},
                                      {QStringLiteral("completed"), 1},
                                      {QStringLiteral("total"), 2},
                                      {QStringLiteral("macAddress"), kMac},
                                      {QStringLiteral("password"), kSecret}}};
    in.diskHealth = {QVariantMap{{QStringLiteral("name"), QStringLiteral("Samsung SSD")},
                                 {QStringLiteral("sizeGb"), QStringLiteral("932")},
                                 {QStringLiteral("smart"), QStringLiteral("Good")},
                                 {QStringLiteral("detailsNeedAdmin"), false},
                                 {QStringLiteral("serial"), QStringLiteral("S5GXNF0R123456")}}};
    in.networkDiagnostics = {QVariantMap{{QStringLiteral("server"), QStringLiteral("Google DNS")},
                                         {QStringLiteral("host"), QStringLiteral("8.8.8.8")},
                                         {QStringLiteral("resolved"), true},
                                         {QStringLiteral("sent"), 10},
                                         {QStringLiteral("received"), 10},
                                         {QStringLiteral("loss"), 0.0},
                                         {QStringLiteral("ping"), 14.5},
                                         {QStringLiteral("min"), 10.0},
                                         {QStringLiteral("max"), 19.0},
                                         {QStringLiteral("jitter"), 1.0},
                                         {QStringLiteral("localAddress"), QStringLiteral("192.168.1.23")}}};
    in.lastPerformanceReport = {{QStringLiteral("schemaVersion"), 1},
                                {QStringLiteral("before"), QVariantMap{{QStringLiteral("cpuUsagePercent"), 0.3}, {QStringLiteral("hostName"), QStringLiteral("GAMING-PC")}}},
                                {QStringLiteral("appliedTweakIds"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                                {QStringLiteral("settings"), QVariantMap{{QStringLiteral("analyticsClientId"), kSecret}}}};
    in.lastError = QStringLiteral("Cannot open %1/AppData/Local/x.json (Bearer %2) for Player at 192.168.1.23 / fe80::5d1c:3a2b:9f0e:1a2b, MAC %3")
                       .arg(home, kSecret, QString(kMac).replace(QLatin1Char(':'), QLatin1Char('-')));
    return in;
}

void TestSupportBundle::shapeAndFigures()
{
    SupportBundleInputs in = seeded();
    const QJsonObject bundle = buildSupportBundle(in);
    QCOMPARE(bundle.keys(), (QStringList{"appVersion", "diskHealth", "generatedAt", "lastError", "lastPerformanceReport", "metrics",
                                         "networkDiagnostics", "optimizationLog", "playbookLoaded", "playbookTweakCount", "privacy",
                                         "schemaVersion", "system"}));
    QCOMPARE(bundle.value(QStringLiteral("schemaVersion")), QJsonValue(1));
    QVERIFY(bundle.value(QStringLiteral("playbookLoaded")).isBool());
    QCOMPARE(bundle.value(QStringLiteral("playbookTweakCount")), QJsonValue(57));
    QCOMPARE(bundle.value(QStringLiteral("generatedAt")).toString(), QStringLiteral("2025-03-01T11:22:33Z"));
    const QJsonObject metrics = bundle.value(QStringLiteral("metrics")).toObject();
    QCOMPARE(metrics.value(QStringLiteral("cpuUsagePercent")).toDouble(), 0.42);
    QVERIFY(metrics.value(QStringLiteral("gpuTemperatureC")).isNull());
    QCOMPARE(metrics.value(QStringLiteral("networkLatencyMs")).toDouble(), 23.5);
    const QJsonObject system = bundle.value(QStringLiteral("system")).toObject();
    QCOMPARE(system.value(QStringLiteral("os")).toString(), QStringLiteral("Windows 11 Pro 23H2"));
    QCOMPARE(system.value(QStringLiteral("kernel")).toString(), QStringLiteral("10.0.22631.2861"));
    QCOMPARE(system.value(QStringLiteral("architecture")).toString(), QStringLiteral("x64"));
    // Only documented keys of each copied entry.
    QCOMPARE(bundle.value(QStringLiteral("optimizationLog")).toArray().first().toObject().keys(),
             (QStringList{"at", "completed", "id", "name", "status", "time", "total"}));
    QCOMPARE(bundle.value(QStringLiteral("diskHealth")).toArray().first().toObject().keys(),
             (QStringList{"detailsNeedAdmin", "name", "sizeGb", "smart"}));
    const QJsonObject diagnostics = bundle.value(QStringLiteral("networkDiagnostics")).toArray().first().toObject();
    QCOMPARE(diagnostics.keys().size(), 10);
    QCOMPARE(diagnostics.value(QStringLiteral("host")).toString(), QStringLiteral("8.8.8.8"));
    QVERIFY(diagnostics.value(QStringLiteral("resolved")).isBool());
    QCOMPARE(diagnostics.value(QStringLiteral("ping")).toDouble(), 14.5);
    const QJsonObject report = bundle.value(QStringLiteral("lastPerformanceReport")).toObject();
    QCOMPARE(report.keys(), (QStringList{"appliedTweakIds", "before", "schemaVersion"}));
    QCOMPARE(report.value(QStringLiteral("before")).toObject().keys(), QStringList{"cpuUsagePercent"});
    QCOMPARE(report.value(QStringLiteral("appliedTweakIds")).toArray().size(), 2);
    // Times stay times.
    QCOMPARE(bundle.value(QStringLiteral("optimizationLog")).toArray().first().toObject().value(QStringLiteral("time")).toString(),
             QStringLiteral("10:00:00"));

    // Nothing measured yet: empty lists and an empty report.
    const QJsonObject empty = buildSupportBundle(SupportBundleInputs());
    QCOMPARE(empty.value(QStringLiteral("diskHealth")).toArray().size(), 0);
    QCOMPARE(empty.value(QStringLiteral("networkDiagnostics")).toArray().size(), 0);
    QCOMPARE(empty.value(QStringLiteral("lastPerformanceReport")).toObject(), QJsonObject());
    QVERIFY(empty.value(QStringLiteral("metrics")).toObject().value(QStringLiteral("networkLatencyMs")).isNull());
}

void TestSupportBundle::holdsNoSecretOrIdentity()
{
    const SupportBundleInputs in = seeded();
    const QString text = QString::fromUtf8(QJsonDocument(buildSupportBundle(in)).toJson());
    const QString home = m_machine->sim().system().knownFolder(platform::KnownFolder::UserProfile);
    for (const QString &forbidden : {kSecret, kMac, QString(kMac).replace(QLatin1Char(':'), QLatin1Char('-')), home,
                                     QStringLiteral("C:\\\\Users\\\\Player"), QStringLiteral("Player"), QStringLiteral("192.168.1.23"),
                                     QStringLiteral("fe80::"), QStringLiteral("GAMING-PC"), QStringLiteral("S5GXNF0R123456")})
        QVERIFY2(!text.contains(forbidden, Qt::CaseInsensitive), qPrintable(forbidden + QStringLiteral(" in ") + text));
    const QString lastError = buildSupportBundle(in).value(QStringLiteral("lastError")).toString();
    QCOMPARE(lastError, QStringLiteral("Cannot open %USERPROFILE%/AppData/Local/x.json (Bearer [REDACTED] for <user> at [IP] / [IP], MAC [MAC]"));
}

void TestSupportBundle::redactsFreeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password pair") << "login password=hunter2 ok" << "login password=[REDACTED] ok";
    QTest::newRow("json token") << "{\"token\": \"abc.def\"}" << "{token=[REDACTED]\"}";
    QTest::newRow("windows home path") << "C:\\Users\\Player\\Desktop\\a.txt" << "%USERPROFILE%\\Desktop\\a.txt";
    QTest::newRow("user name as a word only") << "Player2 and player" << "Player2 and <user>";
    QTest::newRow("plain text untouched") << "Disk C: 93% full" << "Disk C: 93% full";
    // An account of a cloud directory has an identifier of another form, told by the machine.
    QTest::newRow("the user's identifier of another form") << "profile of S-1-12-1-1234567890-987654321-1122334455-6677889900 loaded"
                                                          << "profile of <SID> loaded";
    QTest::newRow("the computer's name in any case") << "desktop-7q2x9 went to sleep" << "<computer> went to sleep";
}

void TestSupportBundle::redactsFreeText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MachineIdentity identity;
    identity.userName = QStringLiteral("Player");
    identity.homeFolders = {QStringLiteral("C:\\Users\\Player")};
    identity.hostName = QStringLiteral("DESKTOP-7Q2X9");
    identity.userSid = QStringLiteral("S-1-12-1-1234567890-987654321-1122334455-6677889900");
    QCOMPARE(redactSupportText(text, identity), expected);
}

void TestSupportBundle::freeTextInTheBundle_data()
{
    // What the bundle's free text holds for the machine's user Player (home C:\Users\Player) on
    // the computer GAMING-PC.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Never leaves the machine.
    QTest::newRow("basic credentials") << "Authorization: Basic dXNlcjpwYXNz" << "Authorization: Basic [REDACTED]";
    QTest::newRow("a header in JSON") << R"({"Authorization": "Basic dXNlcjpwYXNz"})" << R"({"Authorization": "Basic [REDACTED]"})";
    QTest::newRow("proxy credentials, other scheme") << "proxy-authorization: Negotiate YIIGhgYGKwYB; retry"
                                                    << "proxy-authorization: Negotiate [REDACTED]; retry";
    QTest::newRow("a bare credential") << "Authorization=0123456789abcdef" << "Authorization=[REDACTED]";
    QTest::newRow("a signed S3 address")
        << "GET https://cdn.example.com/p.zip?X-Amz-Credential=AKIAX%2F20250301&X-Amz-Date=20250301T000000Z&X-Amz-Signature=9f8e7d6c"
        << "GET https://cdn.example.com/p.zip?X-Amz-Credential=[REDACTED]&X-Amz-Date=20250301T000000Z&X-Amz-Signature=[REDACTED]";
    QTest::newRow("key and sig in a query") << "https://maps.example.com/api?key=AIzaSyA1b2&size=2&sig=abc123= failed"
                                            << "https://maps.example.com/api?key=[REDACTED]&size=2&sig=[REDACTED] failed";
    QTest::newRow("a shared access signature") << "https://x.blob.core.windows.net/c/f?sv=2022-11-02&sr=b&sig=Xy%2Bz%3D"
                                               << "https://x.blob.core.windows.net/c/f?sv=2022-11-02&sr=b&sig=[REDACTED]";
    QTest::newRow("credentials in an address") << "proxy https://jan:hunter2@proxy.local:8080/ refused"
                                               << "proxy https://[REDACTED]@proxy.local:8080/ refused";
    QTest::newRow("IPv4 inside IPv6") << "bound to ::ffff:10.0.0.5 port 443" << "bound to [IP] port 443";
    QTest::newRow("IPv4 after a colon") << "DNS:10.0.0.5, gateway 192.168.1.1:53" << "DNS:[IP], gateway [IP]:53";
    QTest::newRow("the home folder's short name") << "C:\\Users\\PLAYER~1\\AppData\\Local\\Temp\\x.tmp"
                                                  << "%USERPROFILE%\\AppData\\Local\\Temp\\x.tmp";
    QTest::newRow("a short name with an extension") << "C:\\Users\\PLAYER~1.DES\\x.tmp" << "%USERPROFILE%\\x.tmp";
    QTest::newRow("a hashed short name") << "C:\\Users\\PL4F2A~1\\x.tmp" << "%USERPROFILE%\\x.tmp";
    QTest::newRow("the home folder, other case and separators") << "c:/users/PLAYER//Desktop" << "%USERPROFILE%//Desktop";
    QTest::newRow("the home folder ends a sentence") << "Saved to C:\\Users\\Player." << "Saved to %USERPROFILE%.";
    QTest::newRow("an e-mail address") << "Licensed to jan.kowalski+gry@poczta.example.pl." << "Licensed to [EMAIL].";
    QTest::newRow("an e-mail address beyond ASCII") << "kontakt: żaneta@przykład.pl" << "kontakt: [EMAIL]";
    QTest::newRow("a product key") << "slmgr /ipk W269N-WFGWX-YVC9B-4J6C9-T83GX failed" << "slmgr /ipk [REDACTED] failed";
    QTest::newRow("a product key in lower case") << "key w269n-wfgwx-yvc9b-4j6c9-t83gx" << "key [REDACTED]";
    QTest::newRow("the computer's name") << "\\\\GAMING-PC\\share unreachable; gaming-pc.local did not answer"
                                         << "\\\\<computer>\\share unreachable; <computer>.local did not answer";
    QTest::newRow("the user's account identifier") << "HKEY_USERS\\S-1-5-21-3623811015-3361044348-30300820-1001\\Software"
                                                   << "HKEY_USERS\\<SID>\\Software";
    QTest::newRow("another account of the machine") << "owner S-1-5-21-3623811015-3361044348-30300820-1002" << "owner <SID>";
    // As they turn up in scripts' answers, logs and addresses.
    QTest::newRow("an e-mail address as an address encodes it")
        << "GET https://login.example.com/authorize?login_hint=john.doe%40example.com&prompt=none failed"
        << "GET https://login.example.com/authorize?login_hint=[EMAIL]&prompt=none failed";
    QTest::newRow("an e-mail address in a path") << "C:\\OneDrive\\john.doe@example.com\\x.txt" << "C:\\OneDrive\\[EMAIL]\\x.txt";
    QTest::newRow("a product key without its dashes") << "slmgr /ipk W269NWFGWXYVC9B4J6C9T83GX failed" << "slmgr /ipk [REDACTED] failed";
    QTest::newRow("a product key in quotes") << R"({"ProductKey": "w269nwfgwxyvc9b4j6c9t83gx"})" << R"({"ProductKey": "[REDACTED]"})";
    QTest::newRow("a work or school account") << "HKEY_USERS\\S-1-12-1-2233445566-1122334455-3344556677-4455667788\\Software"
                                              << "HKEY_USERS\\<SID>\\Software";
    QTest::newRow("the domain of a sign-in name") << "Logon failure for CORP\\Player (0xC000006D)" << "Logon failure for <domain>\\<user> (0xC000006D)";
    QTest::newRow("a sign-in name in quoted text") << R"({"account": "corp.example\\player"})" << R"({"account": "<domain>\\<user>"})";
    QTest::newRow("a sign-in name in an address") << "?account=CORP%5CPlayer&x=1" << "?account=<domain>%5C<user>&x=1";
    QTest::newRow("the home folder in an address") << "file:///C%3A%5CUsers%5CPlayer%5CDesktop%5Cx.txt failed"
                                                   << "file:///%USERPROFILE%%5CDesktop%5Cx.txt failed";
    QTest::newRow("the home folder in quotes") << "'C:\\Users\\Player\\Saved Games' is full" << "'%USERPROFILE%\\Saved Games' is full";
    // As a registry hive names an account's classes, and tokens that stand without a name.
    QTest::newRow("the user's classes hive") << "HKEY_USERS\\S-1-5-21-3623811015-3361044348-30300820-1001_Classes\\Local Settings"
                                             << "HKEY_USERS\\<SID>_Classes\\Local Settings";
    QTest::newRow("another account's classes hive") << "HKU\\S-1-5-21-1111111111-2222222222-3333333333-1002_Classes\\*\\shellex"
                                                    << "HKU\\<SID>_Classes\\*\\shellex";
    QTest::newRow("a work account's classes hive") << "S-1-12-1-2233445566-1122334455-3344556677-4455667788_Classes loaded"
                                                   << "<SID>_Classes loaded";
    QTest::newRow("a bare web token")
        << "retry with eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U failed"
        << "retry with [REDACTED] failed";
    QTest::newRow("an unsigned web token") << "id eyJhbGciOiJub25lIn0.eyJzdWIiOiJqYW4ifQ. ends" << "id [REDACTED] ends";
    QTest::newRow("a GitHub token") << "git: ghp_1A2b3C4d5E6f7G8h9I0j1K2l3M4n5O6p7Q8r rejected" << "git: [REDACTED] rejected";
    QTest::newRow("GitHub's other tokens") << "gho_16C7e42F292c6912E7710c838347Ae178B4a, ghs_16C7e42F292c6912E7710c838347Ae178B4a and "
                                              "github_pat_11ABCDEFG0123456789abc_xyzXYZ0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"
                                           << "[REDACTED], [REDACTED] and [REDACTED]";
    QTest::newRow("an e-mail address encoded twice") << "?login_hint=jan.kowalski%2540example.com&x=1" << "?login_hint=[EMAIL]&x=1";
    QTest::newRow("another account's sign-in name") << "Logon failure for CORP\\jan.kowalski (0xC000006D)."
                                                    << "Logon failure for <domain>\\<account> (0xC000006D).";
    QTest::newRow("another account at the end of a sentence") << "Owned by CORP\\jan.kowalski." << "Owned by <domain>\\<account>.";
    QTest::newRow("another account in quoted text") << R"({"owner": "CORP\\jan.kowalski"})" << R"({"owner": "<domain>\\<account>"})";
    QTest::newRow("another account in an access list") << "CORP\\jan.kowalski:(OI)(CI)(F)" << "<domain>\\<account>:(OI)(CI)(F)";
    QTest::newRow("another account of the computer") << "GAMING-PC\\Admin and gaming-pc\\łukasz" << "<computer>\\<account> and <computer>\\<account>";
    QTest::newRow("a directory account") << "AzureAD\\JanKowalski signed in" << "<domain>\\<account> signed in";
    QTest::newRow("the domain of a sign-in name with a slash") << "Logon failure for CORP/Player." << "Logon failure for <domain>/<user>.";

    // Stays readable.
    QTest::newRow("another folder under Users") << "C:\\Users\\Public\\Documents\\x.txt" << "C:\\Users\\Public\\Documents\\x.txt";
    QTest::newRow("a pair that is no secret") << "hotkey=F6, errorcode=5, sessionId=42" << "hotkey=F6, errorcode=5, sessionId=42";
    QTest::newRow("an ordinary query") << "https://pacefire.app/changelog?lang=pl&page=2" << "https://pacefire.app/changelog?lang=pl&page=2";
    QTest::newRow("the word basic") << "Microsoft Basic Display Adapter" << "Microsoft Basic Display Adapter";
    QTest::newRow("authorization as a word") << "authorization failed for the service" << "authorization failed for the service";
    QTest::newRow("versions and times") << "driver 32.0.15.6094 at 10:00:00, 93% full" << "driver 32.0.15.6094 at 10:00:00, 93% full";
    QTest::newRow("a class identifier") << "key {86ca1aa0-34aa-4e8b-a509-50c905bae2a2} written" << "key {86ca1aa0-34aa-4e8b-a509-50c905bae2a2} written";
    QTest::newRow("built-in accounts") << "runs as S-1-5-18 for S-1-5-32-544" << "runs as S-1-5-18 for S-1-5-32-544";
    QTest::newRow("an at sign that is no address") << "Wi-Fi @ 5 GHz, user@ and @home" << "Wi-Fi @ 5 GHz, user@ and @home";
    QTest::newRow("a name that only holds the computer's") << "GAMING-PC2 and PREGAMING-PC" << "GAMING-PC2 and PREGAMING-PC";
    QTest::newRow("a folder named after the user is no sign-in name") << "D:\\Games\\Player\\save.dat" << "D:\\Games\\<user>\\save.dat";
    QTest::newRow("a word that only looks like a key") << "ABCDEFGHIJKLMNOPQRSTUVWXY and 4444444444444444444444444"
                                                      << "ABCDEFGHIJKLMNOPQRSTUVWXY and 4444444444444444444444444";
    QTest::newRow("Windows' own accounts") << "NT AUTHORITY\\SYSTEM, BUILTIN\\Administrators, NT SERVICE\\TrustedInstaller"
                                           << "NT AUTHORITY\\SYSTEM, BUILTIN\\Administrators, NT SERVICE\\TrustedInstaller";
    QTest::newRow("registry, device and namespace paths") << "HKLM\\SOFTWARE, HKCU\\Software\\Pacefire, PCI\\VEN_10DE&DEV_2684, ROOT\\CIMV2"
                                                          << "HKLM\\SOFTWARE, HKCU\\Software\\Pacefire, PCI\\VEN_10DE&DEV_2684, ROOT\\CIMV2";
    QTest::newRow("relative paths") << "Logs\\app.log, DATA\\SAVES\\slot1 and Games/Player/save.dat"
                                    << "Logs\\app.log, DATA\\SAVES\\slot1 and Games/<user>/save.dat";
    QTest::newRow("slashes between capitals") << "TCP/IP, I/O and N/A" << "TCP/IP, I/O and N/A";
    QTest::newRow("words that only begin like tokens") << "eyJohn.smith.txt, ghp_short and github_pat_" << "eyJohn.smith.txt, ghp_short and github_pat_";
    QTest::newRow("a hive of no account") << "HKU\\.DEFAULT and S-1-5-18_Classes" << "HKU\\.DEFAULT and S-1-5-18_Classes";
}

void TestSupportBundle::freeTextInTheBundle()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    SupportBundleInputs in = seeded();
    in.lastError = text;
    QCOMPARE(buildSupportBundle(in).value(QStringLiteral("lastError")).toString(), expected);
}

void TestSupportBundle::secretsAcrossTheCut_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("before"); // how much of it comes before the cut
    QTest::addColumn<QString>("lead"); // what stands before it: a blank, or the end of a word longer than a path
    const QStringList secrets{
        QStringLiteral("jan.kowalski@poczta.example.pl"),
        QStringLiteral("login_hint=jan.kowalski%40example.com"),
        QStringLiteral("W269N-WFGWX-YVC9B-4J6C9-T83GX"),
        QStringLiteral("W269NWFGWXYVC9B4J6C9T83GX"),
        QStringLiteral("\"token\":\"Zq7SecretValue\""),
        QStringLiteral("Bearer Zq7SecretValue"),
        QStringLiteral("https://jan:hunter2@proxy.local/"),
        QStringLiteral("C:\\Users\\Player\\AppData"),
        QStringLiteral("CORP\\Player"),
        QStringLiteral("S-1-12-1-2233445566-1122334455-3344556677-4455667788"),
        QStringLiteral("D8:BB:C1:4A:7E:19"),
    };
    // Inside one long word (a path of folders that goes on past the cut) the cut knows each kind
    // the masking replaces, not only the secrets; what follows an item is no part of it.
    const QList<std::pair<QString, QString>> inWords{
        {QStringLiteral("jan.kowalski@poczta.example.pl"), {}},
        {QStringLiteral("jan.kowalski%2540example.com"), {}},
        {QStringLiteral("token=Zq7SecretValue"), {}},
        {QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJqYW4ifQ.c2lnbmF0dXJl"), {}},
        {QStringLiteral("ghp_1A2b3C4d5E6f7G8h9I0j1K2l3M4n5O6p7Q8r"), {}},
        {QStringLiteral("GAMING-PC"), QStringLiteral("\\share")},
        {QStringLiteral("Player"), QStringLiteral("\\save.dat")},
        {QStringLiteral("C:\\Users\\Player"), QStringLiteral("\\AppData")},
        {QStringLiteral("192.168.1.23"), QStringLiteral("\\share")},
        {QStringLiteral("fe80::5d1c:3a2b:9f0e:1a2b"), {}},
        {QStringLiteral("D8-BB-C1-4A-7E-19"), {}},
        {QStringLiteral("S-1-5-21-3623811015-3361044348-30300820-1001"), QStringLiteral("_Classes\\Software")},
        {QStringLiteral("S-1-5-21-1111111111-2222222222-3333333333-1002"), QStringLiteral("_Classes")},
        {QStringLiteral("CORP\\jan.kowalski"), {}},
        {QStringLiteral("CORP/Player"), {}},
    };
    const auto addRows = [](const QString &secret, const QString &tail, const QString &lead) {
        for (const int before : {1, int(secret.size() / 2), int(secret.size() - 1)}) {
            QTest::addRow("%s, %d before the cut, after '%s'", qPrintable(secret), before, qPrintable(lead))
                << secret + tail << before << lead;
        }
    };
    for (const QString &secret : secrets)
        addRows(secret, {}, QStringLiteral(" "));
    for (const auto &[item, tail] : inWords)
        addRows(item, tail, QStringLiteral("="));
}

// A disk's name as the scan reads it is cut to 600 characters long before the bundle masks it:
// the cut leaves nothing of a secret or of the user's or machine's identity it would split,
// which the masking could no longer tell.
void TestSupportBundle::secretsAcrossTheCut()
{
    QFETCH(QString, secret);
    QFETCH(int, before);
    QFETCH(QString, lead);
    QString kept = QStringLiteral("Disk ");
    if (lead == QLatin1String(" ")) {
        kept += QString(600 - before - 6, QLatin1Char('~'));
    } else {
        kept += QStringLiteral("\\\\?\\Volume");
        while (kept.size() < 600 - before - 1)
            kept += QStringLiteral("\\dir");
        kept.truncate(600 - before - 1);
    }
    kept += lead;
    QCOMPARE(kept.size() + before, 600);
    // As the script prints a field: its "%" escaped.
    const QString field = platform::ScriptFields::escape(kept + secret + QStringLiteral(" end"));
    const DiskHealthResult scan = parseDiskHealthOutput(field + QStringLiteral("|1|Healthy|N/A|Good"), false);
    QCOMPARE(scan.disks.size(), 1);
    SupportBundleInputs in = seeded();
    in.diskHealth = scan.disks;
    const QString name = buildSupportBundle(in).value(QStringLiteral("diskHealth")).toArray().first().toObject().value(QStringLiteral("name")).toString();
    QCOMPARE(name.trimmed(), kept.trimmed());
}

void TestSupportBundle::writesInOneStep()
{
    QTemporaryDir desktop;
    const QDateTime local(QDate(2025, 3, 1), QTime(12, 0, 5));
    const QString path = desktop.path() + QStringLiteral("/Pacefire_Support_20250301_120005.json");
    QJsonObject first = buildSupportBundle(seeded());
    QVERIFY(writeSupportBundle(desktop.path(), local, first));
    // A second export within the same second replaces the first as a whole.
    QJsonObject second = first;
    second.insert(QStringLiteral("lastError"), QStringLiteral("second"));
    QVERIFY(writeSupportBundle(desktop.path(), local, second));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(QJsonDocument::fromJson(bytes).object(), second);
    QVERIFY(bytes.contains("\n    \"appVersion\""));
    QCOMPARE(QDir(desktop.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pacefire_Support_20250301_120005.json")});
    // No desktop folder: not written, nothing left behind.
    QVERIFY(!writeSupportBundle(desktop.path() + QStringLiteral("/missing"), local, first));
    QVERIFY(!QDir(desktop.path() + QStringLiteral("/missing")).exists());
}

QTEST_GUILESS_MAIN(TestSupportBundle)
#include "tst_supportbundle.moc"
