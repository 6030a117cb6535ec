#pragma once

#include <QList>
#include <QPoint>
#include <QVariantMap>

// The auto clicker's configuration: which button, single or double clicks, the rate, the press
// duration, when to stop, where to click and the global hotkey. A stored configuration always
// satisfies clampConfig.
struct AutoClickerConfig
{
    enum Mode { Toggle = 0, Hold = 1 };
    enum Button { Left = 0, Right = 1, Middle = 2 };
    enum StopMode { StopNever = 0, StopAfterClicks = 1, StopAfterTime = 2 };
    enum Position { AtCursor = 0, AtFixedPoint = 1, AlongSequence = 2 };

    static constexpr int kMaxPoints = 20;
    static constexpr int kDefaultHotkey = 0x75; // F6

    qint32 mode = Toggle;
    qint32 button = Left;
    bool clickType = false; // true: a double click per cycle
    bool rateMode = true; // true: the rate is cps, false: intervalMs
    double cps = 10.0;
    qint32 intervalMs = 100;
    qint32 pressMs = 10;
    qint32 stopMode = StopNever;
    qint32 stopClicks = 100;
    qint32 stopSeconds = 60;
    qint32 position = AtCursor;
    bool hasFixedPoint = false;
    qint32 fixedX = 0;
    qint32 fixedY = 0;
    QList<QPoint> points;
    bool lockWindow = false;
    qint32 hotkeyVk = kDefaultHotkey;
    qint32 hotkeyMods = 0;
};

// Rounds and limits every number to its range, keeps at most 20 points and replaces a hotkey that
// is not allowed by F6.
AutoClickerConfig clampConfig(AutoClickerConfig config);
// clampConfig, then a fixed point or a sequence that has nothing to click at falls back to the
// cursor: the form the engine clicks with.
AutoClickerConfig normalizeConfig(const AutoClickerConfig &config);
// Milliseconds from the start of one click cycle to the start of the next that the rate asks for.
double nominalPeriodMs(const AutoClickerConfig &config);
// The period the engine keeps: the nominal one, or longer when the press duration (and the second
// click of a double click) do not fit in it.
double computeEffectiveIntervalMs(const AutoClickerConfig &config);

// The map form: the `config` property without its derived keys, profiles and the saved settings.
QVariantMap configToMap(const AutoClickerConfig &config);
// Reads a map form tolerantly: a missing or unreadable key keeps its default; the result is
// clamped.
AutoClickerConfig configFromMap(const QVariantMap &map);
// Two configurations are the same when their map forms are.
bool sameConfig(const AutoClickerConfig &a, const AutoClickerConfig &b);

// The stored forms: the settings store keeps the configuration and the profiles as compact JSON.
constexpr int kMaxClickerProfiles = 20;
// A profile name as it is stored: whitespace simplified, at most 32 UTF-16 units. Empty when
// nothing is left, or when the name holds a control character (it could not be shown or typed).
QString clickerProfileName(const QString &name);
// Reads the stored configuration text into *config (clamped); false, with *config untouched,
// when the text is not a JSON object.
bool configFromText(const QString &text, AutoClickerConfig *config);
// The stored profiles text: at most 20 profiles by their names as clickerProfileName gives them,
// each a map form as it was saved (configFromMap reads it when the profile is loaded). Members
// whose name is not usable or whose value is not an object are left out, as is anything but an
// object.
QMap<QString, QVariant> profilesFromText(const QString &text);
