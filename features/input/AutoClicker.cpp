#include "features/input/AutoClicker.h"

#include "platform/Machine.h"
#include "platform/Processes.h"
#include "features/input/ClickEngine.h"
#include "features/input/ClickHotkey.h"
#include "features/input/SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

namespace {

constexpr double kIntLimit = 2000000000.0;

// Halves away from zero, to one decimal and to whole hundreds.
double roundToTenth(double value)
{
    return std::round(value * 10.0) / 10.0;
}

double roundToHundred(double value)
{
    return std::round(value / 100.0) * 100.0;
}

QString jsonText(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

} // namespace

AutoClicker::AutoClicker(QObject *parent)
    : QObject(parent)
{
    m_statusTimer.setInterval(100);
    connect(&m_statusTimer, &QTimer::timeout, this, &AutoClicker::onStatusTick);
    m_captureTimer.setInterval(1000);
    connect(&m_captureTimer, &QTimer::timeout, this, &AutoClicker::onCaptureTick);
    loadSettings();
    onStatusTick();
}

AutoClicker::~AutoClicker()
{
    stopEngine();
    saveSettings();
}

QVariantMap AutoClicker::config() const
{
    QVariantMap map = configToMap(m_config);
    const AutoClickerConfig normalized = normalizeConfig(m_config);
    const double effective = computeEffectiveIntervalMs(normalized);
    map.insert(QStringLiteral("hotkeyLabel"), hotkeyLabel(m_config.hotkeyVk, m_config.hotkeyMods));
    map.insert(QStringLiteral("hotkeyMouse"), isMouseHotkey(m_config.hotkeyVk));
    map.insert(QStringLiteral("effectiveIntervalMs"), effective);
    map.insert(QStringLiteral("effectiveCps"), 1000.0 / effective);
    map.insert(QStringLiteral("limited"), effective > nominalPeriodMs(normalized) + 0.001);
    return map;
}

// ---- Configuration ----

QString AutoClicker::setOption(const QString &key, const QVariant &value)
{
    AutoClickerConfig c = m_config;
    const QString s = value.toString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    const bool finite = ok && std::isfinite(number);
    const auto wholeNumber = [&](qint32 *field) {
        if (!finite)
            return false;
        *field = qint32(std::clamp(std::round(number), -kIntLimit, kIntLimit));
        return true;
    };
    if (key == QLatin1String("mode")) {
        c.mode = s == QLatin1String("hold") ? AutoClickerConfig::Hold : AutoClickerConfig::Toggle;
    } else if (key == QLatin1String("button")) {
        c.button = s == QLatin1String("right") ? AutoClickerConfig::Right
            : s == QLatin1String("middle")     ? AutoClickerConfig::Middle
                                               : AutoClickerConfig::Left;
    } else if (key == QLatin1String("clickType")) {
        c.clickType = s == QLatin1String("double");
    } else if (key == QLatin1String("rateMode")) {
        c.rateMode = s != QLatin1String("interval");
    } else if (key == QLatin1String("cps")) {
        if (!finite)
            return QStringLiteral("invalid");
        c.cps = number;
    } else if (key == QLatin1String("intervalMs")) {
        if (!wholeNumber(&c.intervalMs))
            return QStringLiteral("invalid");
    } else if (key == QLatin1String("pressMs")) {
        if (!wholeNumber(&c.pressMs))
            return QStringLiteral("invalid");
    } else if (key == QLatin1String("stopClicks")) {
        if (!wholeNumber(&c.stopClicks))
            return QStringLiteral("invalid");
    } else if (key == QLatin1String("stopSeconds")) {
        if (!wholeNumber(&c.stopSeconds))
            return QStringLiteral("invalid");
    } else if (key == QLatin1String("stopMode")) {
        c.stopMode = s == QLatin1String("clicks") ? AutoClickerConfig::StopAfterClicks
            : s == QLatin1String("time")          ? AutoClickerConfig::StopAfterTime
                                                  : AutoClickerConfig::StopNever;
    } else if (key == QLatin1String("position")) {
        c.position = s == QLatin1String("sequence") ? AutoClickerConfig::AlongSequence
            : s == QLatin1String("fixed")           ? AutoClickerConfig::AtFixedPoint
                                                    : AutoClickerConfig::AtCursor;
    } else if (key == QLatin1String("lockWindow")) {
        c.lockWindow = value.toBool();
    } else {
        return QStringLiteral("unknown");
    }
    // The middle button cannot both be clicked and start the clicking.
    if (c.hotkeyVk == kMiddleButtonHotkey && c.button == AutoClickerConfig::Middle)
        return QStringLiteral("conflict");
    applyConfig(c);
    return {};
}

QString AutoClicker::setHotkeyFromQt(int key, int modifiers, int nativeScanCode)
{
    if (modifiers & Qt::MetaModifier)
        return QStringLiteral("unsupported");
    int vk = 0;
    int mods = 0;
    // The physical key first, whatever the layout and Shift make of it: Shift with the 1 key is
    // the 1 key with Shift, not "!".
    const bool characterKey = key >= 0x20 && key <= 0xFFFFFF;
    if (nativeScanCode > 0 && characterKey && !(modifiers & Qt::KeypadModifier)) {
        vk = int(platform::desktop().virtualKeyFromScanCode(quint32(nativeScanCode)));
        mods = hotkeyModifiers(modifiers);
    }
    if (vk == 0) {
        const QtKeyMapping mapped = qtKeyToVirtualKey(key, modifiers);
        if (!mapped.ok)
            return QStringLiteral("unsupported");
        vk = mapped.virtualKey;
        mods = mapped.modifiers;
    }
    if (const QString refused = validateHotkey(vk, mods); !refused.isEmpty())
        return refused;
    applyHotkey(vk, mods);
    return {};
}

QString AutoClicker::setHotkeyMouse(int qtButton)
{
    const int vk = mouseButtonHotkey(qtButton);
    if (vk == 0)
        return QStringLiteral("unsupported");
    if (vk == kMiddleButtonHotkey && m_config.button == AutoClickerConfig::Middle)
        return QStringLiteral("conflict");
    applyHotkey(vk, 0);
    return {};
}

void AutoClicker::applyHotkey(int virtualKey, int modifiers)
{
    AutoClickerConfig c = m_config;
    c.hotkeyVk = virtualKey;
    c.hotkeyMods = modifiers;
    applyConfig(c);
}

void AutoClicker::removePoint(int index)
{
    if (index < 0 || index >= m_config.points.size())
        return;
    AutoClickerConfig c = m_config;
    c.points.removeAt(index);
    applyConfig(c);
}

void AutoClicker::clearPoints()
{
    if (m_config.points.isEmpty())
        return;
    AutoClickerConfig c = m_config;
    c.points.clear();
    applyConfig(c);
}

void AutoClicker::resetSettings()
{
    applyConfig(AutoClickerConfig());
}

void AutoClicker::applyConfig(const AutoClickerConfig &candidate)
{
    const AutoClickerConfig next = clampConfig(candidate);
    if (sameConfig(next, m_config))
        return;
    const bool hotkeyChanged = next.hotkeyVk != m_config.hotkeyVk || next.hotkeyMods != m_config.hotkeyMods;
    m_config = next;
    saveSettings();
    pushConfigToEngine();
    emit configChanged();
    // A new hotkey may resolve the failure the page still shows.
    if (!armed() && m_stopReason == QLatin1String("hotkeyTaken") && hotkeyChanged) {
        m_stopReason.clear();
        onStatusTick();
    }
}

void AutoClicker::pushConfigToEngine()
{
    if (!m_engine)
        return;
    {
        QMutexLocker locker(&m_engine->lock);
        m_engine->pending = normalizeConfig(m_config);
    }
    postToEngine(ClickEngineState::kApplyMessage);
}

void AutoClicker::postToEngine(quint32 message)
{
    if (const platform::WindowHandle window = m_engine->window.load())
        platform::desktop().postMessage(window, message, 0, 0);
}

// ---- Arming ----

void AutoClicker::setArmed(bool on)
{
    if (on == armed())
        return;
    if (!on) {
        stopEngine();
        m_stopReason.clear();
        onStatusTick();
        return;
    }
    startEngine();
}

void AutoClicker::startEngine()
{
    auto state = std::make_unique<ClickEngineState>();
    state->pending = normalizeConfig(m_config);
    state->captureFlag = !m_captureTarget.isEmpty();
    ClickEngineState *shared = state.get();
    state->thread = QThread::create([shared] { runClickEngine(*shared); });
    state->thread->setObjectName(QStringLiteral("PacefireAutoClicker"));
    // The set-up handshake is awaited only from a thread that really started: one the system
    // refused never signals it.
    if (!platform::processes().startThread(*state->thread, QThread::HighPriority)) {
        delete state->thread;
        m_stopReason = QStringLiteral("failed");
        onStatusTick();
        return;
    }
    state->started.acquire();
    m_engine = std::move(state);
    m_countedDelta = 0;
    m_rateSamples.clear();
    m_stopReason.clear();
    m_lastRunState = -1;
    m_statusTimer.start();
    onStatusTick();
}

void AutoClicker::stopEngine()
{
    if (!m_engine)
        return;
    postToEngine(ClickEngineState::kQuitMessage);
    m_engine->thread->wait();
    delete m_engine->thread;
    m_totalClicks += m_engine->clicksDelta - m_countedDelta;
    m_lastClicks = m_engine->currentClicks;
    const double start = m_engine->runStartMs;
    const double stop = m_engine->runStopMs;
    m_lastElapsedMs = start > 0 && start < stop ? stop - start : 0;
    m_engine.reset();
    m_countedDelta = 0;
    m_statusTimer.stop();
    saveSettings();
}

void AutoClicker::onStatusTick()
{
    if (m_engine && m_engine->hotkeyState < 0) {
        const bool taken = m_engine->hotkeyState == ClickEngineState::HotkeyTaken;
        stopEngine();
        m_stopReason = taken ? QStringLiteral("hotkeyTaken") : QStringLiteral("failed");
    }
    const double now = engineNowMs();
    QVariantMap map;
    if (m_engine) {
        const int runState = m_engine->runState;
        const qint64 delta = m_engine->clicksDelta;
        m_totalClicks += delta - m_countedDelta;
        m_countedDelta = delta;
        m_rateSamples.append({now, delta});
        while (m_rateSamples.size() > 2 && now - m_rateSamples.first().timeMs > 1000)
            m_rateSamples.removeFirst();
        const bool active = runState != ClickEngineState::Idle;
        const double span = m_rateSamples.last().timeMs - m_rateSamples.first().timeMs;
        const double rate = active && span >= 200 ? (m_rateSamples.last().delta - m_rateSamples.first().delta) * 1000.0 / span : 0;
        const double start = m_engine->runStartMs;
        const double stop = m_engine->runStopMs;
        const double elapsed = active ? (start > 0 ? now - start : 0) : (start > 0 && start < stop ? stop - start : 0);
        QString target;
        {
            QMutexLocker locker(&m_engine->lock);
            target = m_engine->targetName;
        }
        map = {
            {QStringLiteral("state"), runStateWord(runState)},
            {QStringLiteral("pauseReason"), pauseReasonWord(runState)},
            {QStringLiteral("clicks"), qlonglong(m_engine->currentClicks)},
            {QStringLiteral("cps"), roundToTenth(rate)},
            {QStringLiteral("elapsedMs"), roundToHundred(elapsed)},
            {QStringLiteral("stopReason"), active ? QString() : stopCodeWord(m_engine->stopCode)},
            {QStringLiteral("targetElevated"), active && m_engine->targetElevated},
            {QStringLiteral("targetName"), target},
            {QStringLiteral("totalClicks"), m_totalClicks},
        };
        // The click total is saved once each time clicking stops.
        const bool wasActive = m_lastRunState > ClickEngineState::Idle;
        if (wasActive && !active)
            saveSettings();
        m_lastRunState = runState;
    } else {
        m_rateSamples.clear();
        map = {
            {QStringLiteral("state"), QStringLiteral("off")},
            {QStringLiteral("pauseReason"), QString()},
            {QStringLiteral("clicks"), qlonglong(m_lastClicks)},
            {QStringLiteral("cps"), 0.0},
            {QStringLiteral("elapsedMs"), m_lastElapsedMs},
            {QStringLiteral("stopReason"), m_stopReason},
            {QStringLiteral("targetElevated"), false},
            {QStringLiteral("targetName"), QString()},
            {QStringLiteral("totalClicks"), m_totalClicks},
        };
    }
    if (map == m_status)
        return;
    m_status = map;
    emit statusChanged();
}

// ---- Capture of click positions ----

QString AutoClicker::capturePoint(const QString &target)
{
    if (target != QLatin1String("fixed") && target != QLatin1String("sequence"))
        return QStringLiteral("invalid");
    if (target == QLatin1String("sequence") && m_config.points.size() >= AutoClickerConfig::kMaxPoints)
        return QStringLiteral("full");
    m_captureTarget = target;
    m_captureError.clear();
    m_captureCountdown = 3;
    if (m_engine)
        m_engine->captureFlag.exchange(true);
    m_captureTimer.start();
    emit captureChanged();
    return {};
}

void AutoClicker::cancelCapture()
{
    if (m_captureTarget.isEmpty())
        return;
    m_captureTimer.stop();
    m_captureTarget.clear();
    m_captureCountdown = 0;
    if (m_engine) {
        {
            QMutexLocker locker(&m_engine->lock);
            m_engine->captureCancelled = true;
        }
        postToEngine(ClickEngineState::kApplyMessage);
    }
    emit captureChanged();
}

void AutoClicker::onCaptureTick()
{
    if (--m_captureCountdown > 0) {
        emit captureChanged();
        return;
    }
    m_captureCountdown = 0;
    m_captureTimer.stop();
    const QString target = std::exchange(m_captureTarget, QString());
    platform::Desktop &desktop = platform::desktop();
    platform::ScreenPoint cursor;
    if (!desktop.cursorPos(&cursor)) {
        m_captureError = QStringLiteral("invalid");
    } else if (inFailsafeCorner(desktop, cursor)) {
        m_captureError = QStringLiteral("corner");
    } else if (target == QLatin1String("fixed")) {
        AutoClickerConfig c = m_config;
        c.hasFixedPoint = true;
        c.fixedX = cursor.x;
        c.fixedY = cursor.y;
        if (c.position == AutoClickerConfig::AtCursor)
            c.position = AutoClickerConfig::AtFixedPoint;
        m_captureError.clear();
        applyConfig(c);
    } else if (target == QLatin1String("sequence") && m_config.points.size() < AutoClickerConfig::kMaxPoints) {
        AutoClickerConfig c = m_config;
        c.points << QPoint(cursor.x, cursor.y);
        c.position = AutoClickerConfig::AlongSequence;
        m_captureError.clear();
        applyConfig(c);
    } else {
        m_captureError = target == QLatin1String("sequence") ? QStringLiteral("full") : QStringLiteral("invalid");
    }
    if (m_engine) {
        {
            QMutexLocker locker(&m_engine->lock);
            m_engine->captureCancelled = true;
        }
        postToEngine(ClickEngineState::kApplyMessage);
    }
    emit captureChanged();
}

// ---- Profiles and the saved settings ----

QString AutoClicker::saveProfile(const QString &name)
{
    const QString n = clickerProfileName(name);
    if (n.isEmpty())
        return QStringLiteral("invalid");
    if (!m_profiles.contains(n) && m_profiles.size() >= kMaxClickerProfiles)
        return QStringLiteral("full");
    m_profiles.insert(n, configToMap(m_config));
    saveSettings();
    emit profilesChanged();
    return {};
}

QString AutoClicker::loadProfile(const QString &name)
{
    const auto found = m_profiles.constFind(name);
    if (found == m_profiles.cend())
        return QStringLiteral("missing");
    applyConfig(configFromMap(found->toMap()));
    return {};
}

QString AutoClicker::deleteProfile(const QString &name)
{
    if (m_profiles.remove(name) == 0)
        return QStringLiteral("missing");
    saveSettings();
    emit profilesChanged();
    return {};
}

void AutoClicker::saveSettings()
{
    QVariantMap profiles;
    for (auto it = m_profiles.cbegin(); it != m_profiles.cend(); ++it)
        profiles.insert(it.key(), it.value());
    SettingsFile settings(settingsStorePath());
    settings.beginGroup(QStringLiteral("autoClicker"));
    settings.setValue(QStringLiteral("config"), jsonText(configToMap(m_config)));
    settings.setValue(QStringLiteral("profiles"), jsonText(profiles));
    settings.setValue(QStringLiteral("totalClicks"), m_totalClicks);
    settings.endGroup();
}

void AutoClicker::loadSettings()
{
    SettingsFile settings(settingsStorePath());
    settings.beginGroup(QStringLiteral("autoClicker"));
    configFromText(settings.value(QStringLiteral("config")).toString(), &m_config);
    m_profiles = profilesFromText(settings.value(QStringLiteral("profiles")).toString());
    bool ok = false;
    const qlonglong total = settings.value(QStringLiteral("totalClicks")).toLongLong(&ok);
    m_totalClicks = ok && total >= 0 ? total : 0;
    settings.endGroup();
}
