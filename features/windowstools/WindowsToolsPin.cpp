// The taskbar pin: the tip, the user's pin button and the one automatic request of an elevated
// run, through the pin flow and the hooks that bind it to this object.

#include "features/windowstools/WindowsTools.h"

#include "features/quick/ElevatedAsOtherUser.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/Desktop.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/statefile/SettingsFile.h"


namespace {

const QString kPinAutoTried = QStringLiteral("windowsTools/pinAutoTried");
const QString kPinTipDismissed = QStringLiteral("windowsTools/pinTipDismissed");

bool readFlag(const QString &key)
{
    return SettingsFile(toolsSettingsFilePath()).value(key, false).toBool();
}

void writeFlag(const QString &key)
{
    SettingsFile(toolsSettingsFilePath()).setValue(key, true);
}

} // namespace

PinHooks WindowsTools::pinHooks()
{
    PinHooks hooks;
    hooks.elevatedSameUser = [] { return platform::systemInfo().isElevated() && !elevatedAsOtherUser(); };
    hooks.gameCheck = [this] { return m_gameActive(); };
    hooks.foregroundIdle = [this] {
        const std::optional<platform::WindowInfo> front = platform::desktop().foregroundWindow();
        return front && front->processId == platform::HostProcesses::currentProcessId() && !mutating();
    };
    hooks.autoTried = [] { return readFlag(kPinAutoTried); };
    hooks.markAutoTried = [] { writeFlag(kPinAutoTried); };
    hooks.queryState = [this](std::function<void(PinState)> done) {
        queryTaskbarPin(this, [done](const TaskbarPinInfo &info) { done(pinStateFromInfo(info)); }, m_pinPollLimit);
    };
    hooks.startRequest = [this](std::function<void(PinResult)> done) { return requestTaskbarPin(this, done, m_pinPollLimit); };
    hooks.showTip = [this] {
        if (m_pinTipAllowed || readFlag(kPinTipDismissed))
            return;
        m_pinTipAllowed = true;
        emit changed();
    };
    hooks.reportStatus = [this](const QString &code, const QString &kind) {
        // A running script's status is not overwritten.
        if (m_process)
            emit changed();
        else
            setStatus(code, QString(), kind, QStringLiteral("pin"));
    };
    hooks.notifyChanged = [this] { emit changed(); };
    return hooks;
}

bool WindowsTools::pinTipVisible() const
{
    return m_pinTipAllowed && m_pinFlow.state != PinState::Pinned;
}

QString WindowsTools::pinState() const
{
    return pinStateText(m_pinFlow.state);
}

void WindowsTools::dismissPinTip()
{
    if (!m_pinTipAllowed)
        return;
    m_pinTipAllowed = false;
    writeFlag(kPinTipDismissed);
    emit changed();
}

void WindowsTools::refreshPinState()
{
    m_pinFlow.refresh();
}

void WindowsTools::requestPin()
{
    if (m_pinFlow.busy)
        return;
    if (m_process) {
        setStatus(QStringLiteral("busy"), QString(), QStringLiteral("error"), QStringLiteral("pin"));
        return;
    }
    if (elevatedAsOtherUser()) {
        setStatus(QStringLiteral("otherUser"), QString(), QStringLiteral("error"), QStringLiteral("pin"));
        return;
    }
    m_pinFlow.probe([this] { m_pinFlow.click(); });
}

bool WindowsTools::autoPinIfElevated()
{
    return m_pinFlow.autoPin();
}
