#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/TestMachine.h"
#include "features/input/AutoClicker.h"
#include "features/input/ClickHotkey.h"
#include "features/input/SettingsStore.h"
#include "tests/qml/FakeAutoClicker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

// The auto clicker's configuration as the page changes it: clamps, refusals, derived rate values,
// hotkeys and their names, profiles and what the settings store keeps, and the countdown capture
// of click positions on the simulated desktop.
class TestAutoClicker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void options_data();
    void options();
    void refusedOptions_data();
    void refusedOptions();
    void unchangedOptionChangesNothing();
    void derivedRate_data();
    void derivedRate();
    void hotkeyRules_data();
    void hotkeyRules();
    void hotkeyFromKeyPress_data();
    void hotkeyFromKeyPress();
    void hotkeyFromMouse_data();
    void hotkeyFromMouse();
    void storedConfiguration_data();
    void storedConfiguration();
    void unreadableSettings_data();
    void unreadableSettings();
    void profilesRoundTrip();
    void profileNames_data();
    void profileNames();
    void storedProfiles();
    void pointsKeepThePosition();
    void captureRefusals();
    void captureFixedPoint();
    void captureInTheCornerChangesNothing();
    void fakeInStep();

private:
    // The saved settings of the group "autoClicker", written before the service reads them.
    void store(const QString &key, const QVariant &value);
    std::unique_ptr<AutoClicker> restart();

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<AutoClicker> m_clicker;
};

namespace {

QVariant configValue(const AutoClicker &clicker, const QString &key)
{
    return clicker.config().value(key);
}

QString json(const QJsonValue &value)
{
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

void TestAutoClicker::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(m_machine->isValid());
    m_clicker = std::make_unique<AutoClicker>();
}

void TestAutoClicker::cleanup()
{
    m_clicker.reset();
    m_machine.reset();
}

void TestAutoClicker::store(const QString &key, const QVariant &value)
{
    // The running service saves its own settings when it goes.
    m_clicker.reset();
    SettingsFile settings(settingsStorePath());
    settings.setValue(QStringLiteral("autoClicker/") + key, value);
}

std::unique_ptr<AutoClicker> TestAutoClicker::restart()
{
    m_clicker.reset();
    return std::make_unique<AutoClicker>();
}

void TestAutoClicker::options_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("cps 0 is raised to 0.1") << "cps" << QVariant(0) << QVariant(0.1);
    QTest::newRow("cps 12.34 keeps one decimal") << "cps" << QVariant(12.34) << QVariant(12.3);
    QTest::newRow("cps 5000 is lowered to 1000") << "cps" << QVariant(5000) << QVariant(1000.0);
    QTest::newRow("cps as text") << "cps" << QVariant(QStringLiteral("25")) << QVariant(25.0);
    QTest::newRow("intervalMs 0 is 1") << "intervalMs" << QVariant(0) << QVariant(1);
    QTest::newRow("intervalMs 2.5 rounds to 3") << "intervalMs" << QVariant(2.5) << QVariant(3);
    QTest::newRow("intervalMs above an hour") << "intervalMs" << QVariant(5e9) << QVariant(3600000);
    QTest::newRow("pressMs 600 is 500") << "pressMs" << QVariant(600) << QVariant(500);
    QTest::newRow("pressMs below 0 is 0") << "pressMs" << QVariant(-4) << QVariant(0);
    QTest::newRow("stopSeconds 100000 is a day") << "stopSeconds" << QVariant(100000) << QVariant(86400);
    QTest::newRow("stopClicks 0 is 1") << "stopClicks" << QVariant(0) << QVariant(1);
    QTest::newRow("stopClicks far below 0") << "stopClicks" << QVariant(-3e12) << QVariant(1);
    QTest::newRow("stopClicks above a million") << "stopClicks" << QVariant(2e6) << QVariant(1000000);
    QTest::newRow("mode Hold is a different word") << "mode" << QVariant(QStringLiteral("Hold")) << QVariant(QStringLiteral("toggle"));
    QTest::newRow("mode hold") << "mode" << QVariant(QStringLiteral("hold")) << QVariant(QStringLiteral("hold"));
    QTest::newRow("button right") << "button" << QVariant(QStringLiteral("right")) << QVariant(QStringLiteral("right"));
    QTest::newRow("button of another word") << "button" << QVariant(QStringLiteral("purple")) << QVariant(QStringLiteral("left"));
    QTest::newRow("clickType double") << "clickType" << QVariant(QStringLiteral("double")) << QVariant(QStringLiteral("double"));
    QTest::newRow("rateMode interval") << "rateMode" << QVariant(QStringLiteral("interval")) << QVariant(QStringLiteral("interval"));
    QTest::newRow("stopMode time") << "stopMode" << QVariant(QStringLiteral("time")) << QVariant(QStringLiteral("time"));
    QTest::newRow("position fixed") << "position" << QVariant(QStringLiteral("fixed")) << QVariant(QStringLiteral("fixed"));
    QTest::newRow("lockWindow") << "lockWindow" << QVariant(true) << QVariant(true);
}

void TestAutoClicker::options()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QCOMPARE(m_clicker->setOption(key, value), QString());
    const QVariant now = configValue(*m_clicker, key);
    if (stored.typeId() == QMetaType::Double)
        QVERIFY2(qAbs(now.toDouble() - stored.toDouble()) < 1e-9, qPrintable(now.toString()));
    else
        QCOMPARE(now, stored);
    // What was stored is what the next start reads.
    QCOMPARE(configValue(*restart(), key), now);
}

void TestAutoClicker::refusedOptions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("code");

    QTest::newRow("cps that is not a number") << "cps" << QVariant(QStringLiteral("abc")) << "invalid";
    QTest::newRow("cps infinite") << "cps" << QVariant(std::numeric_limits<double>::infinity()) << "invalid";
    QTest::newRow("intervalMs NaN") << "intervalMs" << QVariant(std::nan("")) << "invalid";
    QTest::newRow("the hotkey is no option") << "hotkeyVk" << QVariant(0x76) << "unknown";
    QTest::newRow("nor is the fixed point") << "fixedX" << QVariant(10) << "unknown";
    QTest::newRow("nor an unknown key") << "speed" << QVariant(1) << "unknown";
}

void TestAutoClicker::refusedOptions()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QVariantMap before = m_clicker->config();
    QSignalSpy changed(m_clicker.get(), &AutoClicker::configChanged);
    QTEST(m_clicker->setOption(key, value), "code");
    QCOMPARE(m_clicker->config(), before);
    QCOMPARE(changed.count(), 0);
}

void TestAutoClicker::unchangedOptionChangesNothing()
{
    QSignalSpy changed(m_clicker.get(), &AutoClicker::configChanged);
    QCOMPARE(m_clicker->setOption(QStringLiteral("cps"), 10), QString());
    QCOMPARE(m_clicker->setOption(QStringLiteral("cps"), 10.04), QString()); // rounds to the same
    m_clicker->resetSettings();
    QCOMPARE(changed.count(), 0);
    QVERIFY(!SettingsFile(settingsStorePath()).contains(QStringLiteral("autoClicker/config")));

    // The middle button as hotkey and as the clicked button never meet.
    QCOMPARE(m_clicker->setHotkeyMouse(Qt::MiddleButton), QString());
    QCOMPARE(m_clicker->setOption(QStringLiteral("button"), QStringLiteral("middle")), QStringLiteral("conflict"));
    QCOMPARE(configValue(*m_clicker, QStringLiteral("button")).toString(), QStringLiteral("left"));
    QCOMPARE(m_clicker->setOption(QStringLiteral("button"), QStringLiteral("right")), QString());
    QCOMPARE(m_clicker->setHotkeyFromQt(Qt::Key_F7, Qt::NoModifier), QString());
    QCOMPARE(m_clicker->setOption(QStringLiteral("button"), QStringLiteral("middle")), QString());
    QCOMPARE(m_clicker->setHotkeyMouse(Qt::MiddleButton), QStringLiteral("conflict"));
    QCOMPARE(configValue(*m_clicker, QStringLiteral("hotkeyVk")).toInt(), 0x76);
}

void TestAutoClicker::derivedRate_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<double>("intervalMs");
    QTest::addColumn<double>("cps");
    QTest::addColumn<bool>("limited");

    QTest::newRow("defaults") << QVariantMap{} << 100.0 << 10.0 << false;
    QTest::newRow("1000 cps with a 10 ms press")
        << QVariantMap{{"cps", 1000}, {"pressMs", 10}} << 11.0 << 1000.0 / 11 << true;
    QTest::newRow("1000 cps double clicks without a press")
        << QVariantMap{{"cps", 1000}, {"pressMs", 0}, {"clickType", "double"}} << 31.0 << 1000.0 / 31 << true;
    QTest::newRow("5 s interval, double clicks, 500 ms press")
        << QVariantMap{{"rateMode", "interval"}, {"intervalMs", 5000}, {"clickType", "double"}, {"pressMs", 500}} << 5000.0
        << 0.2 << false;
    QTest::newRow("interval shorter than the press")
        << QVariantMap{{"rateMode", "interval"}, {"intervalMs", 1}, {"pressMs", 40}} << 41.0 << 1000.0 / 41 << true;
}

void TestAutoClicker::derivedRate()
{
    QFETCH(QVariantMap, options);
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        QCOMPARE(m_clicker->setOption(it.key(), it.value()), QString());
    const QVariantMap config = m_clicker->config();
    QFETCH(double, intervalMs);
    QFETCH(double, cps);
    QVERIFY(qAbs(config.value(QStringLiteral("effectiveIntervalMs")).toDouble() - intervalMs) < 1e-9);
    QVERIFY(qAbs(config.value(QStringLiteral("effectiveCps")).toDouble() - cps) < 1e-9);
    QTEST(config.value(QStringLiteral("limited")).toBool(), "limited");
}

void TestAutoClicker::hotkeyRules_data()
{
    QTest::addColumn<int>("vk");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("code");

    QTest::newRow("F6") << 0x75 << 0 << "";
    QTest::newRow("F12 is reserved") << 0x7B << 2 << "reserved";
    QTest::newRow("F13") << 0x7C << 0 << "";
    QTest::newRow("F24") << 0x87 << 7 << "";
    QTest::newRow("a letter") << 0x41 << 0 << "";
    QTest::newRow("keypad minus") << 0x6D << 0 << "";
    QTest::newRow("keypad separator") << 0x6C << 0 << "unsupported";
    QTest::newRow("the key left of 1") << 0xC0 << 0 << "";
    QTest::newRow("Space alone") << 0x20 << 0 << "needsModifier";
    QTest::newRow("Ctrl with Space") << 0x20 << 2 << "";
    QTest::newRow("Enter alone") << 0x0D << 0 << "needsModifier";
    QTest::newRow("Escape") << 0x1B << 0 << "unsupported";
    QTest::newRow("Shift alone") << 0x10 << 0 << "unsupported";
    QTest::newRow("Num Lock") << 0x90 << 0 << "unsupported";
    QTest::newRow("the Windows key as a modifier") << 0x75 << 8 << "unsupported";
    QTest::newRow("negative modifiers") << 0x75 << -1 << "unsupported";
    QTest::newRow("mouse back button") << 5 << 0 << "";
    QTest::newRow("mouse button with Ctrl") << 5 << 2 << "mouseWithModifier";
    QTest::newRow("the left button") << 1 << 0 << "unsupported";
}

void TestAutoClicker::hotkeyRules()
{
    QFETCH(int, vk);
    QFETCH(int, mods);
    QTEST(validateHotkey(vk, mods), "code");
}

void TestAutoClicker::hotkeyFromKeyPress_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("vk");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("label");

    const int shift = Qt::ShiftModifier;
    const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // X11 numbers the 1 key 10 and the A key 38 (the PC scan code + 8).
    QTest::newRow("Shift with the 1 key and its scan code") << int(Qt::Key_Exclam) << shift << 10 << "" << 0x31 << 4 << "Shift + 1";
    QTest::newRow("the same press without a scan code") << int(Qt::Key_Exclam) << shift << 0 << "" << 0x31 << 4 << "Shift + 1";
    QTest::newRow("the A key on another layout") << int(Qt::Key_Q) << 0 << 38 << "" << 0x41 << 0 << "A";
    QTest::newRow("a scan code naming no key") << int(Qt::Key_Q) << 0 << 3 << "" << 0x51 << 0 << "Q";
    QTest::newRow("Ctrl and Alt with F6") << int(Qt::Key_F6) << ctrlAlt << 72 << "" << 0x75 << 3 << "Ctrl + Alt + F6";
    QTest::newRow("F12") << int(Qt::Key_F12) << 0 << 0 << "reserved" << 0x75 << 0 << "F6";
    QTest::newRow("F13") << int(Qt::Key_F13) << 0 << 0 << "" << 0x7C << 0 << "F13";
    QTest::newRow("Space alone") << int(Qt::Key_Space) << 0 << 65 << "needsModifier" << 0x75 << 0 << "F6";
    QTest::newRow("Ctrl with Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << 65 << "" << 0x20 << 2 << "Ctrl + Space";
    QTest::newRow("the Windows key held") << int(Qt::Key_F6) << int(Qt::MetaModifier) << 0 << "unsupported" << 0x75 << 0 << "F6";
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 84 << "" << 0x65 << 0 << "Num 5";
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 82 << "" << 0x6D << 0 << "Num -";
    QTest::newRow("the main minus key") << int(Qt::Key_Minus) << 0 << 0 << "unsupported" << 0x75 << 0 << "F6";
    QTest::newRow("an unmapped key") << int(Qt::Key_Escape) << 0 << 9 << "unsupported" << 0x75 << 0 << "F6";
}

void TestAutoClicker::hotkeyFromKeyPress()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, scanCode);
    QTEST(m_clicker->setHotkeyFromQt(key, modifiers, scanCode), "code");
    const QVariantMap config = m_clicker->config();
    QTEST(config.value(QStringLiteral("hotkeyVk")).toInt(), "vk");
    QTEST(config.value(QStringLiteral("hotkeyMods")).toInt(), "mods");
    QTEST(config.value(QStringLiteral("hotkeyLabel")).toString(), "label");
    QVERIFY(!config.value(QStringLiteral("hotkeyMouse")).toBool());
}

void TestAutoClicker::hotkeyFromMouse_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("vk");
    QTest::addColumn<QString>("label");

    QTest::newRow("middle") << int(Qt::MiddleButton) << "" << 4 << "Mouse 3";
    QTest::newRow("back") << int(Qt::BackButton) << "" << 5 << "Mouse 4";
    QTest::newRow("forward") << int(Qt::ForwardButton) << "" << 6 << "Mouse 5";
    QTest::newRow("left") << int(Qt::LeftButton) << "unsupported" << 0x75 << "F6";
    QTest::newRow("right") << int(Qt::RightButton) << "unsupported" << 0x75 << "F6";
}

void TestAutoClicker::hotkeyFromMouse()
{
    QFETCH(int, button);
    QFETCH(QString, code);
    QCOMPARE(m_clicker->setHotkeyFromQt(Qt::Key_F9, Qt::ControlModifier), QString());
    m_clicker->resetSettings();
    QTEST(m_clicker->setHotkeyMouse(button), "code");
    const QVariantMap config = m_clicker->config();
    QTEST(config.value(QStringLiteral("hotkeyVk")).toInt(), "vk");
    QCOMPARE(config.value(QStringLiteral("hotkeyMods")).toInt(), 0);
    QTEST(config.value(QStringLiteral("hotkeyLabel")).toString(), "label");
    QCOMPARE(config.value(QStringLiteral("hotkeyMouse")).toBool(), code.isEmpty());
}

void TestAutoClicker::storedConfiguration_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("loaded");

    QJsonArray points;
    for (int i = 0; i < 25; ++i)
        points << QJsonObject{{"x", i}, {"y", -i}};
    QTest::newRow("a press of 10.9 ms is cut to 10") << QJsonObject{{"pressMs", 10.9}} << "pressMs" << QVariant(10);
    QTest::newRow("12.345 cps keeps one decimal") << QJsonObject{{"cps", 12.345}} << "cps" << QVariant(12.3);
    QTest::newRow("cps that is not a number") << QJsonObject{{"cps", "fast"}} << "cps" << QVariant(10.0);
    QTest::newRow("a number as text") << QJsonObject{{"intervalMs", "250"}} << "intervalMs" << QVariant(250);
    QTest::newRow("a huge press") << QJsonObject{{"pressMs", 1e300}} << "pressMs" << QVariant(500);
    QTest::newRow("a word in capitals") << QJsonObject{{"mode", "HOLD"}} << "mode" << QVariant(QStringLiteral("toggle"));
    QTest::newRow("a point without y is dropped")
        << QJsonObject{{"points", QJsonArray{QJsonObject{{"x", 5}}, QJsonObject{{"x", 1}, {"y", 2}}}}} << "points"
        << QVariant(QVariantList{QVariantMap{{"x", 1}, {"y", 2}}});
    QTest::newRow("25 points load as 20") << QJsonObject{{"points", points}} << "pointCount" << QVariant(20);
    QTest::newRow("F12 loads as F6") << QJsonObject{{"hotkeyVk", 123}} << "hotkeyVk" << QVariant(0x75);
    QTest::newRow("modifiers 8 load as F6") << QJsonObject{{"hotkeyVk", 0x41}, {"hotkeyMods", 8}} << "hotkeyVk" << QVariant(0x75);
    QTest::newRow("the middle button clicked by its own hotkey")
        << QJsonObject{{"hotkeyVk", 4}, {"button", "middle"}} << "hotkeyVk" << QVariant(0x75);
    QTest::newRow("modifiers without a key are ignored") << QJsonObject{{"hotkeyMods", 2}} << "hotkeyMods" << QVariant(0);
    QTest::newRow("a valid hotkey stays") << QJsonObject{{"hotkeyVk", 0x41}, {"hotkeyMods", 6}} << "hotkeyLabel"
                                          << QVariant(QStringLiteral("Ctrl + Shift + A"));
}

void TestAutoClicker::storedConfiguration()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, loaded);
    store(QStringLiteral("config"), json(stored));
    const std::unique_ptr<AutoClicker> clicker = restart();
    const QVariantMap config = clicker->config();
    if (key == QLatin1String("pointCount")) {
        QCOMPARE(config.value(QStringLiteral("points")).toList().size(), loaded.toInt());
        QCOMPARE(config.value(QStringLiteral("points")).toList().last().toMap().value(QStringLiteral("x")).toInt(), 19);
    } else if (loaded.typeId() == QMetaType::Double) {
        QVERIFY(qAbs(config.value(key).toDouble() - loaded.toDouble()) < 1e-9);
    } else {
        QCOMPARE(config.value(key), loaded);
    }
}

void TestAutoClicker::unreadableSettings_data()
{
    QTest::addColumn<QVariant>("config");
    QTest::addColumn<QVariant>("totalClicks");
    QTest::addColumn<qlonglong>("loadedClicks");

    QTest::newRow("not JSON") << QVariant(QStringLiteral("{cps: 5")) << QVariant(12) << 12LL;
    QTest::newRow("a JSON array") << QVariant(QStringLiteral("[1,2]")) << QVariant(-3) << 0LL;
    QTest::newRow("a JSON number") << QVariant(QStringLiteral("42")) << QVariant(QStringLiteral("many")) << 0LL;
}

void TestAutoClicker::unreadableSettings()
{
    QFETCH(QVariant, config);
    QFETCH(QVariant, totalClicks);
    store(QStringLiteral("config"), config);
    store(QStringLiteral("totalClicks"), totalClicks);
    const std::unique_ptr<AutoClicker> clicker = restart();
    QCOMPARE(clicker->config().value(QStringLiteral("cps")).toDouble(), 10.0);
    QCOMPARE(clicker->config().value(QStringLiteral("hotkeyLabel")).toString(), QStringLiteral("F6"));
    QTEST(clicker->totalClicks(), "loadedClicks");
    QCOMPARE(clicker->status().value(QStringLiteral("state")).toString(), QStringLiteral("off"));
}

void TestAutoClicker::profilesRoundTrip()
{
    QSignalSpy profilesChanged(m_clicker.get(), &AutoClicker::profilesChanged);
    QCOMPARE(m_clicker->setOption(QStringLiteral("cps"), 55), QString());
    QCOMPARE(m_clicker->setOption(QStringLiteral("clickType"), QStringLiteral("double")), QString());
    QCOMPARE(m_clicker->setHotkeyFromQt(Qt::Key_G, Qt::AltModifier), QString());
    QCOMPARE(m_clicker->saveProfile(QStringLiteral("Fast")), QString());
    const QVariantMap fast = m_clicker->config();
    m_clicker->resetSettings();
    QCOMPARE(m_clicker->saveProfile(QStringLiteral("slow")), QString());
    QCOMPARE(profilesChanged.count(), 2);
    QCOMPARE(m_clicker->profiles(), (QStringList{QStringLiteral("Fast"), QStringLiteral("slow")}));

    // Profiles and the configuration survive a restart and load back exactly.
    const std::unique_ptr<AutoClicker> again = restart();
    QCOMPARE(again->profiles(), (QStringList{QStringLiteral("Fast"), QStringLiteral("slow")}));
    QSignalSpy changed(again.get(), &AutoClicker::configChanged);
    QCOMPARE(again->loadProfile(QStringLiteral("fast")), QStringLiteral("missing"));
    QCOMPARE(again->loadProfile(QStringLiteral("Fast ")), QStringLiteral("missing"));
    QCOMPARE(again->loadProfile(QStringLiteral("Fast")), QString());
    QCOMPARE(again->config(), fast);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(again->loadProfile(QStringLiteral("Fast")), QString());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(again->deleteProfile(QStringLiteral("slow")), QString());
    QCOMPARE(again->deleteProfile(QStringLiteral("slow")), QStringLiteral("missing"));
    QCOMPARE(again->profiles(), QStringList{QStringLiteral("Fast")});

    // 20 profiles at most; an existing name can always be overwritten.
    for (int i = 0; i < 19; ++i)
        QCOMPARE(again->saveProfile(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'))), QString());
    QCOMPARE(again->saveProfile(QStringLiteral("one more")), QStringLiteral("full"));
    QCOMPARE(again->saveProfile(QStringLiteral("p07")), QString());
    QCOMPARE(again->profiles().size(), 20);
}

void TestAutoClicker::profileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");

    QTest::newRow("spaces simplified") << "  Boss   fight" << "" << "Boss fight";
    QTest::newRow("40 characters") << QString(40, QLatin1Char('x')) << "" << QString(32, QLatin1Char('x'));
    QTest::newRow("cut before a space") << QString(QString(31, QLatin1Char('y')) + QStringLiteral(" tail")) << ""
                                        << QString(31, QLatin1Char('y'));
    QTest::newRow("spaces only") << "   " << "invalid" << "";
    QTest::newRow("a control character") << QString(QStringLiteral("bad") + QChar(1) + QStringLiteral("name")) << "invalid" << "";
}

void TestAutoClicker::profileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QTEST(m_clicker->saveProfile(name), "code");
    QCOMPARE(m_clicker->profiles(), stored.isEmpty() ? QStringList() : QStringList{stored});
}

void TestAutoClicker::storedProfiles()
{
    const QJsonObject profile{{"cps", 20}};
    QJsonObject stored;
    for (int i = 0; i < 30; ++i)
        stored.insert(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')), profile);
    stored.insert(QStringLiteral("A  twin"), QJsonObject{{"cps", 1}});
    stored.insert(QStringLiteral("A twin"), QJsonObject{{"cps", 2}});
    const QString bell = QStringLiteral("Bad") + QChar(7) + QStringLiteral("bell");
    stored.insert(bell, profile);
    stored.insert(QStringLiteral("Not an object"), 5);
    store(QStringLiteral("profiles"), json(stored));
    std::unique_ptr<AutoClicker> clicker = restart();
    const QStringList names = clicker->profiles();
    QCOMPARE(names.size(), 20);
    QCOMPARE(names.first(), QStringLiteral("A twin"));
    QVERIFY(!names.contains(bell));
    QVERIFY(!names.contains(QStringLiteral("Not an object")));
    QCOMPARE(names.last(), QStringLiteral("n18"));
    // The later of two names that simplify alike wins.
    QCOMPARE(clicker->loadProfile(QStringLiteral("A twin")), QString());
    QCOMPARE(clicker->config().value(QStringLiteral("cps")).toDouble(), 2.0);

    clicker.reset();
    store(QStringLiteral("profiles"), QStringLiteral("{\"broken\": "));
    clicker = restart();
    QVERIFY(clicker->profiles().isEmpty());
}

void TestAutoClicker::pointsKeepThePosition()
{
    store(QStringLiteral("config"), json(QJsonObject{{"position", "sequence"},
                                                     {"points", QJsonArray{QJsonObject{{"x", 1}, {"y", 1}},
                                                                           QJsonObject{{"x", 2}, {"y", 2}},
                                                                           QJsonObject{{"x", 3}, {"y", 3}}}}}));
    const std::unique_ptr<AutoClicker> clicker = restart();
    QSignalSpy changed(clicker.get(), &AutoClicker::configChanged);
    clicker->removePoint(-1);
    clicker->removePoint(3);
    QCOMPARE(changed.count(), 0);
    clicker->removePoint(1);
    QCOMPARE(clicker->storedConfig().points, (QList<QPoint>{{1, 1}, {3, 3}}));
    clicker->clearPoints();
    clicker->clearPoints();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(clicker->config().value(QStringLiteral("position")).toString(), QStringLiteral("sequence"));
    // With nothing to click at, the engine would click at the cursor; the choice stays.
    QCOMPARE(normalizeConfig(clicker->storedConfig()).position, int(AutoClickerConfig::AtCursor));
}

void TestAutoClicker::captureRefusals()
{
    QSignalSpy capture(m_clicker.get(), &AutoClicker::captureChanged);
    QCOMPARE(m_clicker->capturePoint(QStringLiteral("Fixed")), QStringLiteral("invalid"));
    m_clicker->cancelCapture();
    QCOMPARE(capture.count(), 0);
    QJsonArray points;
    for (int i = 0; i < 20; ++i)
        points << QJsonObject{{"x", i}, {"y", i}};
    store(QStringLiteral("config"), json(QJsonObject{{"points", points}}));
    const std::unique_ptr<AutoClicker> clicker = restart();
    QCOMPARE(clicker->capturePoint(QStringLiteral("sequence")), QStringLiteral("full"));
    QCOMPARE(clicker->capturePoint(QStringLiteral("fixed")), QString());
    QCOMPARE(clicker->captureCountdown(), 3);
    clicker->cancelCapture();
    QCOMPARE(clicker->captureTarget(), QString());
    QCOMPARE(clicker->captureCountdown(), 0);
}

void TestAutoClicker::captureFixedPoint()
{
    m_machine->sim().simDesktop().moveCursor({640, 360});
    QSignalSpy capture(m_clicker.get(), &AutoClicker::captureChanged);
    QCOMPARE(m_clicker->capturePoint(QStringLiteral("fixed")), QString());
    QCOMPARE(m_clicker->captureTarget(), QStringLiteral("fixed"));
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->captureTarget(), QString(), 10000);
    QCOMPARE(capture.count(), 4); // started, 2, 1, done
    const QVariantMap config = m_clicker->config();
    QCOMPARE(m_clicker->captureError(), QString());
    QVERIFY(config.value(QStringLiteral("hasFixedPoint")).toBool());
    QCOMPARE(config.value(QStringLiteral("fixedX")).toInt(), 640);
    QCOMPARE(config.value(QStringLiteral("fixedY")).toInt(), 360);
    QCOMPARE(config.value(QStringLiteral("position")).toString(), QStringLiteral("fixed"));
}

void TestAutoClicker::captureInTheCornerChangesNothing()
{
    m_machine->sim().simDesktop().moveCursor({1, 2});
    const QVariantMap before = m_clicker->config();
    QCOMPARE(m_clicker->capturePoint(QStringLiteral("sequence")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->captureError(), QStringLiteral("corner"), 10000);
    QCOMPARE(m_clicker->config(), before);
}

// The QML tests' stand-in offers every member of the service, with the same types.
void TestAutoClicker::fakeInStep()
{
    const QMetaObject &real = AutoClicker::staticMetaObject;
    const QMetaObject &fake = FakeAutoClicker::staticMetaObject;
    for (int i = real.propertyOffset(); i < real.propertyCount(); ++i) {
        const QMetaProperty property = real.property(i);
        const int index = fake.indexOfProperty(property.name());
        QVERIFY2(index >= 0, property.name());
        QCOMPARE(fake.property(index).metaType(), property.metaType());
        QCOMPARE(QByteArray(fake.property(index).notifySignal().name()), QByteArray(property.notifySignal().name()));
    }
    for (int i = real.methodOffset(); i < real.methodCount(); ++i) {
        const QMetaMethod method = real.method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        const int index = fake.indexOfMethod(method.methodSignature().constData());
        QVERIFY2(index >= 0, method.methodSignature().constData());
        QCOMPARE(fake.method(index).methodType(), method.methodType());
        QCOMPARE(fake.method(index).returnMetaType(), method.returnMetaType());
    }
}

QTEST_GUILESS_MAIN(TestAutoClicker)
#include "tst_autoclicker.moc"
