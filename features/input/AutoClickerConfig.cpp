#include "features/input/AutoClickerConfig.h"

#include "features/input/ClickHotkey.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIntLimit = 2000000000.0;
constexpr int kMaxProfileName = 32;

const char *const kModeWords[] = {"toggle", "hold"};
const char *const kButtonWords[] = {"left", "right", "middle"};
const char *const kStopWords[] = {"none", "clicks", "time"};
const char *const kPositionWords[] = {"cursor", "fixed", "sequence"};

template<std::size_t N>
QString word(const char *const (&words)[N], qint32 value)
{
    return QString::fromLatin1(words[value >= 0 && std::size_t(value) < N ? value : 0]);
}

// The index of the word among the words; 0 (the first) for any other value.
template<std::size_t N>
qint32 fromWord(const char *const (&words)[N], const QVariant &value)
{
    const QString text = value.toString();
    for (std::size_t i = 1; i < N; ++i) {
        if (text == QLatin1String(words[i]))
            return qint32(i);
    }
    return 0;
}

// A stored number: finite, limited to ±2,000,000,000, truncated toward zero.
bool storedInt(const QVariantMap &map, const char *key, qint32 *out)
{
    const auto found = map.constFind(QString::fromLatin1(key));
    if (found == map.cend())
        return false;
    bool ok = false;
    const double value = found->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = qint32(std::trunc(std::clamp(value, -kIntLimit, kIntLimit)));
    return true;
}

} // namespace

AutoClickerConfig clampConfig(AutoClickerConfig c)
{
    if (std::isfinite(c.cps))
        c.cps = std::clamp(std::round(c.cps * 10.0) / 10.0, 0.1, 1000.0);
    else
        c.cps = 10.0;
    c.intervalMs = std::clamp(c.intervalMs, 1, 3600000);
    c.pressMs = std::clamp(c.pressMs, 0, 500);
    c.stopClicks = std::clamp(c.stopClicks, 1, 1000000);
    c.stopSeconds = std::clamp(c.stopSeconds, 1, 86400);
    if (c.points.size() > AutoClickerConfig::kMaxPoints)
        c.points.resize(AutoClickerConfig::kMaxPoints);
    if (!validateHotkey(c.hotkeyVk, c.hotkeyMods).isEmpty()) {
        c.hotkeyVk = AutoClickerConfig::kDefaultHotkey;
        c.hotkeyMods = 0;
    }
    return c;
}

AutoClickerConfig normalizeConfig(const AutoClickerConfig &config)
{
    AutoClickerConfig c = clampConfig(config);
    if ((c.position == AutoClickerConfig::AtFixedPoint && !c.hasFixedPoint)
        || (c.position == AutoClickerConfig::AlongSequence && c.points.isEmpty())) {
        c.position = AutoClickerConfig::AtCursor;
    }
    return c;
}

double nominalPeriodMs(const AutoClickerConfig &c)
{
    if (!c.rateMode)
        return double(std::clamp(c.intervalMs, 1, 3600000));
    if (!std::isfinite(c.cps))
        return 100.0;
    if (c.cps < 0.1)
        return 10000.0;
    if (c.cps > 1000.0)
        return 1.0;
    return 1000.0 / c.cps;
}

double computeEffectiveIntervalMs(const AutoClickerConfig &c)
{
    const int press = std::clamp(c.pressMs, 0, 500);
    // The last button event of the cycle, plus 1 ms.
    const double cycle = c.clickType ? 2.0 * press + 31.0 : press + 1.0;
    return std::max(cycle, nominalPeriodMs(c));
}

QVariantMap configToMap(const AutoClickerConfig &c)
{
    QVariantList points;
    for (const QPoint &p : c.points)
        points << QVariantMap{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
    return {
        {QStringLiteral("mode"), word(kModeWords, c.mode)},
        {QStringLiteral("button"), word(kButtonWords, c.button)},
        {QStringLiteral("clickType"), c.clickType ? QStringLiteral("double") : QStringLiteral("single")},
        {QStringLiteral("rateMode"), c.rateMode ? QStringLiteral("cps") : QStringLiteral("interval")},
        {QStringLiteral("cps"), c.cps},
        {QStringLiteral("intervalMs"), c.intervalMs},
        {QStringLiteral("pressMs"), c.pressMs},
        {QStringLiteral("stopMode"), word(kStopWords, c.stopMode)},
        {QStringLiteral("stopClicks"), c.stopClicks},
        {QStringLiteral("stopSeconds"), c.stopSeconds},
        {QStringLiteral("position"), word(kPositionWords, c.position)},
        {QStringLiteral("hasFixedPoint"), c.hasFixedPoint},
        {QStringLiteral("fixedX"), c.fixedX},
        {QStringLiteral("fixedY"), c.fixedY},
        {QStringLiteral("points"), points},
        {QStringLiteral("lockWindow"), c.lockWindow},
        {QStringLiteral("hotkeyVk"), c.hotkeyVk},
        {QStringLiteral("hotkeyMods"), c.hotkeyMods},
    };
}

AutoClickerConfig configFromMap(const QVariantMap &m)
{
    AutoClickerConfig c;
    c.mode = fromWord(kModeWords, m.value(QStringLiteral("mode")));
    c.button = fromWord(kButtonWords, m.value(QStringLiteral("button")));
    c.clickType = m.value(QStringLiteral("clickType")).toString() == QLatin1String("double");
    c.rateMode = m.value(QStringLiteral("rateMode")).toString() != QLatin1String("interval");
    c.stopMode = fromWord(kStopWords, m.value(QStringLiteral("stopMode")));
    c.position = fromWord(kPositionWords, m.value(QStringLiteral("position")));
    bool ok = false;
    if (const double cps = m.value(QStringLiteral("cps")).toDouble(&ok); ok && std::isfinite(cps))
        c.cps = cps;
    storedInt(m, "intervalMs", &c.intervalMs);
    storedInt(m, "pressMs", &c.pressMs);
    storedInt(m, "stopClicks", &c.stopClicks);
    storedInt(m, "stopSeconds", &c.stopSeconds);
    storedInt(m, "fixedX", &c.fixedX);
    storedInt(m, "fixedY", &c.fixedY);
    c.hasFixedPoint = m.value(QStringLiteral("hasFixedPoint")).toBool();
    c.lockWindow = m.value(QStringLiteral("lockWindow")).toBool();
    for (const QVariant &element : m.value(QStringLiteral("points")).toList()) {
        const QVariantMap point = element.toMap();
        if (point.contains(QStringLiteral("x")) && point.contains(QStringLiteral("y")))
            c.points << QPoint(point.value(QStringLiteral("x")).toInt(), point.value(QStringLiteral("y")).toInt());
    }
    if (m.contains(QStringLiteral("hotkeyVk"))) {
        qint32 vk = 0;
        qint32 mods = 0;
        storedInt(m, "hotkeyVk", &vk);
        storedInt(m, "hotkeyMods", &mods);
        if (validateHotkey(vk, mods).isEmpty()) {
            c.hotkeyVk = vk;
            c.hotkeyMods = mods;
        }
    }
    // The middle button cannot both be clicked and start the clicking.
    if (c.hotkeyVk == kMiddleButtonHotkey && c.button == AutoClickerConfig::Middle)
        c.hotkeyVk = AutoClickerConfig::kDefaultHotkey;
    return clampConfig(c);
}

bool sameConfig(const AutoClickerConfig &a, const AutoClickerConfig &b)
{
    return configToMap(a) == configToMap(b);
}

QString clickerProfileName(const QString &name)
{
    const QString simplified = name.simplified().left(kMaxProfileName).trimmed();
    for (const QChar c : simplified) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return simplified;
}

bool configFromText(const QString &text, AutoClickerConfig *config)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    *config = configFromMap(document.object().toVariantMap());
    return true;
}

QMap<QString, QVariant> profilesFromText(const QString &text)
{
    QMap<QString, QVariant> profiles;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject stored = document.object();
    for (auto it = stored.begin(); it != stored.end() && profiles.size() < kMaxClickerProfiles; ++it) {
        const QString name = clickerProfileName(it.key());
        if (name.isEmpty() || !it.value().isObject())
            continue;
        profiles.insert(name, it.value().toObject().toVariantMap());
    }
    return profiles;
}
