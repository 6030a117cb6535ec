#include "FakeAutoClicker.h"

FakeAutoClicker::FakeAutoClicker(QObject *parent)
    : FakeService(parent)
    , m_config{
          {QStringLiteral("mode"), QStringLiteral("toggle")},
          {QStringLiteral("button"), QStringLiteral("left")},
          {QStringLiteral("clickType"), QStringLiteral("single")},
          {QStringLiteral("rateMode"), QStringLiteral("cps")},
          {QStringLiteral("cps"), 10.0},
          {QStringLiteral("intervalMs"), 100},
          {QStringLiteral("pressMs"), 10},
          {QStringLiteral("stopMode"), QStringLiteral("none")},
          {QStringLiteral("stopClicks"), 100},
          {QStringLiteral("stopSeconds"), 60},
          {QStringLiteral("position"), QStringLiteral("cursor")},
          {QStringLiteral("hasFixedPoint"), false},
          {QStringLiteral("fixedX"), 0},
          {QStringLiteral("fixedY"), 0},
          {QStringLiteral("points"), QVariantList()},
          {QStringLiteral("lockWindow"), false},
          {QStringLiteral("hotkeyVk"), 0x75},
          {QStringLiteral("hotkeyMods"), 0},
          {QStringLiteral("hotkeyLabel"), QStringLiteral("F6")},
          {QStringLiteral("hotkeyMouse"), false},
          {QStringLiteral("effectiveIntervalMs"), 100.0},
          {QStringLiteral("effectiveCps"), 10.0},
          {QStringLiteral("limited"), false},
      }
    , m_status{
          {QStringLiteral("state"), QStringLiteral("off")},
          {QStringLiteral("pauseReason"), QString()},
          {QStringLiteral("stopReason"), QString()},
          {QStringLiteral("clicks"), 0},
          {QStringLiteral("cps"), 0.0},
          {QStringLiteral("elapsedMs"), 0.0},
          {QStringLiteral("targetElevated"), false},
          {QStringLiteral("targetName"), QString()},
          {QStringLiteral("totalClicks"), 0},
      }
{
    keepDefaults();
}

QString FakeAutoClicker::answer(const QString &name, const QVariantList &arguments)
{
    record(name, arguments);
    return m_answers.value(name).toString();
}

void FakeAutoClicker::setArmed(bool on)
{
    record(QStringLiteral("setArmed"), {on});
}

QString FakeAutoClicker::setOption(const QString &key, const QVariant &value)
{
    return answer(QStringLiteral("setOption"), {key, value});
}

QString FakeAutoClicker::setHotkeyFromQt(int key, int modifiers, int nativeScanCode)
{
    return answer(QStringLiteral("setHotkeyFromQt"), {key, modifiers, nativeScanCode});
}

QString FakeAutoClicker::setHotkeyMouse(int qtButton)
{
    return answer(QStringLiteral("setHotkeyMouse"), {qtButton});
}

QString FakeAutoClicker::capturePoint(const QString &target)
{
    return answer(QStringLiteral("capturePoint"), {target});
}

void FakeAutoClicker::cancelCapture()
{
    record(QStringLiteral("cancelCapture"));
}

void FakeAutoClicker::removePoint(int index)
{
    record(QStringLiteral("removePoint"), {index});
}

void FakeAutoClicker::clearPoints()
{
    record(QStringLiteral("clearPoints"));
}

QString FakeAutoClicker::saveProfile(const QString &name)
{
    return answer(QStringLiteral("saveProfile"), {name});
}

QString FakeAutoClicker::loadProfile(const QString &name)
{
    return answer(QStringLiteral("loadProfile"), {name});
}

QString FakeAutoClicker::deleteProfile(const QString &name)
{
    return answer(QStringLiteral("deleteProfile"), {name});
}

void FakeAutoClicker::resetSettings()
{
    record(QStringLiteral("resetSettings"));
}
