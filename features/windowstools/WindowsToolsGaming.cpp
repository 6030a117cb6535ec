// The effective power mode, kept current by Windows' notification, and the gaming-related
// Windows settings, read on request.

#include "features/windowstools/WindowsTools.h"

#include "features/windowstools/GamingSettings.h"
#include "platform/Machine.h"
#include "platform/PowerManagement.h"

void WindowsTools::registerPowerMode()
{
    platform::PowerManagement &power = platform::power();
    if (!power.hasFunction(platform::PowerFunction::RegisterEffectivePowerModeNotifications)
        || !power.hasFunction(platform::PowerFunction::UnregisterEffectivePowerModeNotifications)) {
        return;
    }
    m_powerModeUnregister = true;
    void *handle = nullptr;
    if (power.registerEffectivePowerModeNotifications(platform::EffectivePowerModeV2, &WindowsTools::powerModeCallback, this, &handle) < 0
        && power.registerEffectivePowerModeNotifications(platform::EffectivePowerModeV1, &WindowsTools::powerModeCallback, this, &handle) < 0) {
        handle = nullptr;
    }
    m_powerModeHandle = handle;
}

void WindowsTools::unregisterPowerMode()
{
    if (!m_powerModeHandle || !m_powerModeUnregister)
        return;
    platform::power().unregisterEffectivePowerModeNotifications(m_powerModeHandle);
    m_powerModeHandle = nullptr;
}

void WindowsTools::powerModeCallback(int mode, void *context)
{
    // A thread of Windows: nothing of the object is touched here, the mode is handed over.
    QMetaObject::invokeMethod(static_cast<QObject *>(context), "applyPowerMode", Qt::QueuedConnection, Q_ARG(int, mode));
}

void WindowsTools::applyPowerMode(int mode)
{
    const QString text = powerModeText(mode);
    if (text == m_powerMode)
        return;
    m_powerMode = text;
    emit powerModeChanged();
}

void WindowsTools::refreshGaming()
{
    const QVariantMap gaming = readGamingSettings();
    if (gaming == m_gaming)
        return;
    m_gaming = gaming;
    emit gamingChanged();
}
