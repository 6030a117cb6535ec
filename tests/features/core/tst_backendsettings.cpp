#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Registry.h"
#include "playbook/PlaybookEngine.h"
#include "platform/Win32Error.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace platform;

namespace {

QString settingsPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("settings.ini"));
}

// Writes settings before Backend opens the store, as an earlier run would have left them.
void presetSettings(const QVariantMap &values)
{
    SettingsFile settings(settingsPath());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

constexpr qint64 kNow = 1800000000000; // a fixed "now" for the clamping rules
constexpr qint64 kDay = 86400000;

} // namespace

class TestBackendSettings : public QObject
{
    Q_OBJECT

private slots:
    void olderStoreIsImportedOnce();
    void startupDefaults_data();
    void startupDefaults();
    void feedbackCountersAreClamped();
    void scheduleAndCleaningMigrations();
    void analyticsOffKeepsStoredQueue();
    void lostSettingsTurnNoOptOutOn_data();
    void lostSettingsTurnNoOptOutOn();
    void unusableSettingsAreToldByName();
    void setSettingRules();
    void selections();
    void resetKeepsForeignKeys();
    void appDataFollowsAppdata();
    void sessionHistoryLimits();
};

void TestBackendSettings::olderStoreIsImportedOnce()
{
    TestMachine machine;
    Registry &reg = machine.sim().registry();
    const QString older = QStringLiteral("Software\\Pacefire\\Pacefire");
    reg.createKey(RegHive::CurrentUser, older + QStringLiteral("\\feedback"), RegAccess::AllAccess);
    reg.setValue(RegHive::CurrentUser, older, QStringLiteral("appTheme"), RegValue::fromString(QStringLiteral("light")));
    reg.setValue(RegHive::CurrentUser, older, QStringLiteral("notifications"), RegValue::fromString(QStringLiteral("false")));
    reg.setValue(RegHive::CurrentUser, older, QStringLiteral("optimizationSelections"),
                 RegValue::fromMultiString({QStringLiteral("__initialized__"), QStringLiteral("privacy/telemetry")}));
    reg.setValue(RegHive::CurrentUser, older + QStringLiteral("\\feedback"), QStringLiteral("promptsShown"), RegValue::fromDword(2));
    {
        Backend backend;
        QCOMPARE(backend.appTheme(), QStringLiteral("light"));
        const QVariantMap map = backend.settingsMap();
        QCOMPARE(map.value(QStringLiteral("notifications")).toBool(), false);
        QCOMPARE(map.value(QStringLiteral("optimizationSelections")).toStringList(),
                 (QStringList{QStringLiteral("__initialized__"), QStringLiteral("privacy/telemetry")}));
        QCOMPARE(backend.settings().value(QStringLiteral("feedback/promptsShown")).toInt(), 2);
    }
    // A store that holds keys is never imported into again, even when the older store changed.
    reg.setValue(RegHive::CurrentUser, older, QStringLiteral("appTheme"), RegValue::fromString(QStringLiteral("dark")));
    reg.setValue(RegHive::CurrentUser, older, QStringLiteral("uiAnimations"), RegValue::fromString(QStringLiteral("false")));
    Backend again;
    QCOMPARE(again.appTheme(), QStringLiteral("light"));
    QVERIFY(!again.settings().contains(QStringLiteral("uiAnimations")));
}

void TestBackendSettings::startupDefaults_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("lightTheme"); // -1: the Windows value is missing
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    QTest::newRow("Polish system") << "pl-PL" << 0 << QVariantMap() << "pl" << "dark";
    QTest::newRow("German system") << "de-DE" << 1 << QVariantMap() << "en" << "light";
    QTest::newRow("theme value missing") << "en-US" << -1 << QVariantMap() << "en" << "dark";
    QTest::newRow("stored values kept") << "pl-PL" << 0 << QVariantMap{{"appLanguage", "en"}, {"appTheme", "light"}} << "en" << "light";
    // A window half in one language with no choice lit is no choice: what is outside a setting's
    // choices is read as the choice a first start makes, letter case aside.
    QTest::newRow("stored values in capitals") << "pl-PL" << 0 << QVariantMap{{"appLanguage", "EN"}, {"appTheme", "Light"}} << "en" << "light";
    QTest::newRow("stored values outside their choices")
        << "pl-PL" << 1 << QVariantMap{{"appLanguage", "de"}, {"appTheme", "purple"}, {"boostMode", "xyz"}} << "pl" << "light";
}

void TestBackendSettings::startupDefaults()
{
    QFETCH(QString, locale);
    QFETCH(int, lightTheme);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, language);
    QFETCH(QString, theme);
    sim::SimMachine::Options options;
    options.locale = locale;
    TestMachine machine(options);
    const QString personalize = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
    if (lightTheme < 0)
        machine.sim().registry().deleteValue(RegHive::CurrentUser, personalize, QStringLiteral("AppsUseLightTheme"));
    else
        machine.sim().registry().setValue(RegHive::CurrentUser, personalize, QStringLiteral("AppsUseLightTheme"),
                                          RegValue::fromDword(quint32(lightTheme)));
    presetSettings(stored);

    Backend backend;
    QCOMPARE(backend.appLanguage(), language);
    QCOMPARE(backend.appTheme(), theme);
    QCOMPARE(backend.settings().value(QStringLiteral("appLanguage")).toString(), language);
    for (const char *key : {"autostart", "autoUpdate", "usageAnalytics"})
        QCOMPARE(backend.settings().value(QLatin1String(key)).toString(), QStringLiteral("true"));
    QCOMPARE(backend.boostMode(), QStringLiteral("balanced"));
    QVERIFY(!backend.settings().contains(QStringLiteral("boostMode")));
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend), QStringList{QStringLiteral("session_started:")});
}

void TestBackendSettings::feedbackCountersAreClamped()
{
    TestMachine machine;
    machine.sim().simClock().setManual(kNow, 1000);
    presetSettings({{"feedback/firstSeen", kNow + kDay},
                    {"feedback/promptsShown", 7},
                    {"feedback/launches", 1000000},
                    {"feedback/snoozeUntil", kNow + 60 * kDay},
                    {"feedback/lastPrompt", -5},
                    {"feedback/never", true}});
    {
        Backend backend;
        SettingsFile &s = backend.settings();
        QCOMPARE(s.value(QStringLiteral("feedback/firstSeen")).toLongLong(), kNow);
        QCOMPARE(s.value(QStringLiteral("feedback/promptsShown")).toInt(), 3);
        QCOMPARE(s.value(QStringLiteral("feedback/launches")).toInt(), 1000000);
        QCOMPARE(s.value(QStringLiteral("feedback/snoozeUntil")).toLongLong(), kNow + 21 * kDay);
        QCOMPARE(s.value(QStringLiteral("feedback/lastPrompt")).toLongLong(), 0);
        QCOMPARE(s.value(QStringLiteral("feedback/never")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("feedback/sent")).toBool(), false);
        s.setValue(QStringLiteral("feedback/launches"), 4);
    }
    Backend again;
    QCOMPARE(again.settings().value(QStringLiteral("feedback/launches")).toInt(), 5);
}

void TestBackendSettings::scheduleAndCleaningMigrations()
{
    TestMachine machine;
    machine.sim().simClock().setManual(kNow, 1000);
    presetSettings({{"scheduleCleanItems", QStringList{"Pamięć podręczna Steam", "Pliki tymczasowe"}},
                    {"scheduleInterval", "daily"},
                    {"cleaningSelectionsVersion", 1},
                    {"autoOptimize", true}});
    Backend backend;
    QCOMPARE(backend.scheduleCleanItems(), QStringList{QStringLiteral("Pliki tymczasowe")});
    QCOMPARE(backend.settings().value(QStringLiteral("scheduleCleanItems")).toStringList(),
             QStringList{QStringLiteral("Pliki tymczasowe")});
    QVERIFY(backend.scheduleEnabled());
    // An empty selection list only gets the new version.
    QCOMPARE(backend.settings().value(QStringLiteral("cleaningSelectionsVersion")).toInt(), 2);
    QVERIFY(!backend.settings().contains(QStringLiteral("cleaningSelections")));
    QCOMPARE(backend.settings().value(QStringLiteral("lastAutoOptimizeAt")).toString(),
             QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).toString(Qt::ISODate));
}

void TestBackendSettings::analyticsOffKeepsStoredQueue()
{
    TestMachine machine;
    const QByteArray stored = R"([{"event":"screen_dashboard","item":""}])";
    presetSettings({{"usageAnalytics", false}, {"analyticsQueue", stored}});
    Backend backend;
    // No "session_started", and the stored queue is loaded (it goes out when analytics is on again).
    backend.setSetting(QStringLiteral("usageAnalytics"), true);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend), (QStringList{QStringLiteral("screen_dashboard:"), QStringLiteral("analytics_enabled:")}));
}

void TestBackendSettings::lostSettingsTurnNoOptOutOn_data()
{
    QTest::addColumn<bool>("runValue");
    QTest::newRow("started with Windows") << true;
    QTest::newRow("not started with Windows") << false;
}

// A settings file emptied while the program's other state lies beside it, with no good copy
// left, is the loss of the settings rather than a first start: no opt-out becomes an opt-in.
void TestBackendSettings::lostSettingsTurnNoOptOutOn()
{
    QFETCH(bool, runValue);
    TestMachine machine;
    const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    {
        // A machine the program has run on and changed: the user had switched everything off.
        Backend backend;
        PlaybookSnapshot previous;
        previous.kind = QStringLiteral("ServiceAction");
        previous.originalValue = QStringLiteral("2");
        previous.hasOriginalValue = true;
        QVERIFY(backend.engine().recordSnapshot(QStringLiteral("svc|DiagTrack"), previous));
        backend.setSetting(QStringLiteral("usageAnalytics"), false);
        backend.setSetting(QStringLiteral("autoUpdate"), false);
        backend.setSetting(QStringLiteral("autostart"), false);
        backend.settings().flush();
    }
    Registry &reg = machine.sim().registry();
    if (runValue) {
        reg.createKey(RegHive::CurrentUser, run, RegAccess::AllAccess);
        reg.setValue(RegHive::CurrentUser, run, QStringLiteral("Pacefire"), RegValue::fromString(QStringLiteral("\"C:\\Pacefire.exe\"")));
    }
    QVERIFY(QFile::remove(settingsPath() + QStringLiteral(".good")));
    QFile emptied(settingsPath());
    QVERIFY(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
    emptied.close();

    {
        Backend backend;
        BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
        QSignalSpy posted(&backend, &Backend::notificationReady);
        QCOMPARE(backend.settings().value(QStringLiteral("usageAnalytics")).toString(), QStringLiteral("false"));
        QCOMPARE(backend.settings().value(QStringLiteral("autoUpdate")).toString(), QStringLiteral("false"));
        QCOMPARE(backend.settings().value(QStringLiteral("autostart")).toBool(), runValue);
        QCOMPARE(BackendTestAccess::queuedUsageEvents(backend), QStringList());
        // The Run value stays as it stands.
        BackendTestAccess::syncAutostartAtStart(backend);
        platform::RegValue value;
        QCOMPARE(reg.queryValue(RegHive::CurrentUser, run, QStringLiteral("Pacefire"), &value) == platform::win32::Success, runValue);
        // Told once, saying what became of the opt-outs.
        QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kPatienceMs);
        const QString message = posted.first().first().toString();
        QVERIFY2(message.contains(QLatin1String("settings.ini")) && message.contains(QLatin1String("usage analytics and automatic updates stay off")),
                 qPrintable(message));
        backend.settings().flush();
    }
    Backend again;
    QSignalSpy posted(&again, &Backend::notificationReady);
    QCoreApplication::processEvents();
    QCOMPARE(posted.size(), 0);
    QCOMPARE(again.settings().value(QStringLiteral("usageAnalytics")).toString(), QStringLiteral("false"));
}

// Settings edited by hand: what the program cannot use is told by name, in one message, and falls
// back to its default (an opt-out to off); every other setting stays.
void TestBackendSettings::unusableSettingsAreToldByName()
{
    TestMachine machine;
    {
        Backend backend;
        backend.setAppLanguage(QStringLiteral("en"));
        backend.setSetting(QStringLiteral("minimizeToTray"), false);
        backend.settings().flush();
    }
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.contains("[General]\n"));
    QVERIFY(text.contains("\nappTheme=") && text.contains("\nusageAnalytics=true\n"));
    text.replace("[General]\n", "[General]\nuiAnimations=maybe\nnotifications off\nboostMode=turbo\n"
                                 "scheduleInterval=hourly\nvendorBaseUrl=http://vendor.example\n");
    text.replace("\nusageAnalytics=true\n", "\nusageAnalytics=perhaps\n");
    text = QString::fromUtf8(text).replace(QRegularExpression(QStringLiteral("\nappTheme=[a-z]*\n")), QStringLiteral("\nappTheme=purple\n")).toUtf8();
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    {
        Backend backend;
        QSignalSpy posted(&backend, &Backend::notificationReady);
        QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kPatienceMs);
        QCoreApplication::processEvents();
        QCOMPARE(posted.size(), 1);
        const QString message = posted.first().first().toString();
        for (const char *named : {"appTheme (“purple”)", "uiAnimations (“maybe”)", "usageAnalytics (“perhaps”)", "boostMode (“turbo”)",
                                  "scheduleInterval (“hourly”)", "vendorBaseUrl (“http://vendor.example”)", "notifications (“notifications off”)"})
            QVERIFY2(message.contains(QString::fromUtf8(named)), qPrintable(message));
        const QVariantMap map = backend.settingsMap();
        QCOMPARE(map.value(QStringLiteral("uiAnimations")).toBool(), true);
        QCOMPARE(map.value(QStringLiteral("notifications")).toBool(), true);
        QCOMPARE(map.value(QStringLiteral("usageAnalytics")).toBool(), false);
        QCOMPARE(map.value(QStringLiteral("minimizeToTray")).toBool(), false);
        QCOMPARE(backend.appLanguage(), QStringLiteral("en"));
        QCOMPARE(backend.boostMode(), QStringLiteral("balanced"));
        QCOMPARE(backend.scheduleInterval(), QStringLiteral("off"));
        QVERIFY(!backend.settings().contains(QStringLiteral("vendorBaseUrl")));
        backend.settings().flush();
        // The record the user finds in the audit log says what became of the opt-out, and
        // nowhere that its default (on) is used.
        QFile audit(QDir(appDataDir()).filePath(QStringLiteral("audit.log")));
        QVERIFY(audit.open(QIODevice::ReadOnly));
        const QStringList records = QString::fromUtf8(audit.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral(" | state-file | ")).filter(QStringLiteral("usageAnalytics"));
        QCOMPARE(records.size(), 1);
        QVERIFY2(records.first().contains(QStringLiteral("what you can opt out of stays off"))
                     && records.first().contains(QStringLiteral("the value of usageAnalytics is none of its values, so Pacefire does not use "
                                                                "it"))
                     && !records.first().contains(QStringLiteral("default is used")),
                 qPrintable(records.first()));
    }
    // Once fallen back, nothing is told again.
    Backend again;
    QSignalSpy posted(&again, &Backend::notificationReady);
    QCoreApplication::processEvents();
    QCOMPARE(posted.size(), 0);
}

void TestBackendSettings::setSettingRules()
{
    TestMachine machine;
    machine.sim().simClock().setManual(kNow, 1000);
    Backend backend;
    QSignalSpy changed(&backend, &Backend::settingsChanged);
    const QStringList before = backend.settings().allKeys();

    backend.setSetting(QStringLiteral("appTheme"), true); // not one of the ten
    backend.setSetting(QStringLiteral("Notifications"), true); // case counts
    QCOMPARE(changed.count(), 0);
    QCOMPARE(backend.settings().allKeys(), before);

    backend.setSetting(QStringLiteral("notifications"), true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(BackendTestAccess::queuedUsageEvents(backend).contains(QStringLiteral("setting_changed:notifications_on")));

    backend.setSetting(QStringLiteral("autoOptimize"), false);
    QVERIFY(!backend.settings().contains(QStringLiteral("lastAutoOptimizeAt")));
    backend.setSetting(QStringLiteral("autoOptimize"), true);
    QCOMPARE(backend.settings().value(QStringLiteral("lastAutoOptimizeAt")).toString(),
             QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).toString(Qt::ISODate));

    backend.settings().setValue(QStringLiteral("analyticsClientId"), QStringLiteral("abc"));
    backend.setSetting(QStringLiteral("usageAnalytics"), false);
    QVERIFY(!backend.settings().contains(QStringLiteral("analyticsQueue")));
    QVERIFY(!backend.settings().contains(QStringLiteral("analyticsClientId")));
    QCOMPARE(backend.settingsMap().value(QStringLiteral("usageAnalytics")).toBool(), false);
    // With analytics off nothing is queued, "setting_changed" included.
    backend.setSetting(QStringLiteral("uiAnimations"), false);
    QVERIFY(BackendTestAccess::queuedUsageEvents(backend).isEmpty());
}

void TestBackendSettings::selections()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy changed(&backend, &Backend::settingsChanged);
    const QString marker = QStringLiteral("__initialized__");

    backend.setSelection(QStringLiteral("optimization"), QStringLiteral("a"), false);
    QCOMPARE(backend.settingsMap().value(QStringLiteral("optimizationSelections")).toStringList(), QStringList{marker});
    backend.setSelection(QStringLiteral("optimization"), QStringLiteral("a"), true);
    backend.setSelection(QStringLiteral("optimization"), QStringLiteral("b"), true);
    backend.setSelection(QStringLiteral("optimization"), QStringLiteral("a"), true);
    QCOMPARE(backend.settingsMap().value(QStringLiteral("optimizationSelections")).toStringList(),
             (QStringList{marker, QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(changed.count(), 4);

    // Any other group, "Optimization" included, is the cleaning list.
    backend.setSelection(QStringLiteral("Optimization"), QStringLiteral("x"), true);
    QCOMPARE(backend.settingsMap().value(QStringLiteral("cleaningSelections")).toStringList(), (QStringList{marker, QStringLiteral("x")}));

    changed.clear();
    backend.setSelections(QStringLiteral("cleaning"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), marker});
    QCOMPARE(backend.settingsMap().value(QStringLiteral("cleaningSelections")).toStringList(),
             (QStringList{marker, QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(changed.count(), 1);
    backend.setSelections(QStringLiteral("cleaning"), {QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(changed.count(), 1);
}

void TestBackendSettings::resetKeepsForeignKeys()
{
    sim::SimMachine::Options options;
    options.locale = QStringLiteral("pl-PL");
    TestMachine machine(options);
    presetSettings({{"appLanguage", "en"}, {"notifications", false}, {"optimizationSelections", QStringList{"__initialized__"}},
                    {"cleaningSelectionsVersion", 2}, {"gameProfiles", "kept"}, {"scheduleInterval", "weekly"}});
    Backend backend;
    QSignalSpy languageChanged(&backend, &Backend::appLanguageChanged);
    backend.resetAllSettings();
    const QVariantMap map = backend.settingsMap();
    for (const char *key : {"autostart", "notifications", "minimizeToTray", "uiAnimations", "usageAnalytics",
                            "restoreBeforeChanges", "tweakGuardNotify"})
        QCOMPARE(map.value(QLatin1String(key)).toBool(), true);
    QCOMPARE(map.value(QStringLiteral("autoOptimize")).toBool(), false);
    QCOMPARE(map.value(QStringLiteral("optimizationSelections")).toStringList(), QStringList());
    QCOMPARE(map.value(QStringLiteral("appLanguage")).toString(), QStringLiteral("pl"));
    QCOMPARE(backend.appLanguage(), QStringLiteral("pl"));
    QCOMPARE(backend.scheduleInterval(), QStringLiteral("off"));
    QVERIFY(!backend.scheduleEnabled());
    QCOMPARE(backend.settings().value(QStringLiteral("cleaningSelectionsVersion")).toInt(), 2);
    QCOMPARE(backend.settings().value(QStringLiteral("gameProfiles")).toString(), QStringLiteral("kept"));
    QCOMPARE(languageChanged.count(), 1);
}

void TestBackendSettings::appDataFollowsAppdata()
{
    TestMachine machine;
    const QString appData = machine.sim().system().knownFolder(KnownFolder::RoamingAppData);
    QCOMPARE(appDataDir(), appData + QStringLiteral("/Pacefire"));
    QVERIFY(QDir(appData + QStringLiteral("/Pacefire")).exists());
    const QByteArray saved = qgetenv("APPDATA");
    qputenv("APPDATA", "");
    const QString fallback = appDataDir();
    qputenv("APPDATA", saved);
    QVERIFY(!fallback.isEmpty());
    QVERIFY(QDir(fallback).exists());
    QCOMPARE(fallback, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void TestBackendSettings::sessionHistoryLimits()
{
    TestMachine machine;
    QJsonArray sessions;
    for (int i = 0; i < 25; ++i)
        sessions.append(QJsonObject{{QStringLiteral("game"), QStringLiteral("g%1").arg(i)}});
    {
        QFile file(sessionHistoryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("sessions"), sessions}}).toJson());
    }
    {
        Backend backend;
        QCOMPARE(backend.sessionHistory().size(), 20);
        QCOMPARE(backend.sessionHistory().first().toMap().value(QStringLiteral("game")).toString(), QStringLiteral("g0"));
    }
    {
        QFile file(sessionHistoryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray big = QJsonDocument(QJsonObject{{QStringLiteral("sessions"), sessions}}).toJson();
        big.append(QByteArray(1048577 - big.size(), ' '));
        QCOMPARE(big.size(), 1048577);
        file.write(big);
    }
    Backend tooBig;
    QVERIFY(tooBig.sessionHistory().isEmpty());
}

QTEST_GUILESS_MAIN(TestBackendSettings)
#include "tst_backendsettings.moc"
