#include "features/input/ClickEngine.h"

#include "platform/Clock.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "features/input/ClickHotkey.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using platform::ScreenPoint;
using platform::WindowHandle;
using platform::WindowInfo;

namespace {

constexpr int kVkMenu = 0x12;
constexpr int kVkLeftWin = 0x5B;
constexpr int kVkRightWin = 0x5C;
constexpr double kLockSettleMs = 300;
constexpr double kHoldUnreadableMs = 60;
constexpr double kSecondClickGapMs = 30;

// Windows of the shell that are in front while the user switches tasks; never a target.
const char *const kShellClasses[] = {
    "MultitaskingViewFrame", "XamlExplorerHostIslandWindow", "TaskSwitcherWnd", "ForegroundStaging",
    "Shell_TrayWnd", "Shell_SecondaryTrayWnd", "TaskListThumbnailWnd", "Progman", "WorkerW",
    "Windows.UI.Core.CoreWindow", "NotifyIconOverflowWindow", "TopLevelWindowForOverflowXamlIsland",
};

struct ClickStep
{
    double offsetMs = 0;
    bool press = false;
    bool release = false;
};

QList<ClickStep> clickSchedule(const AutoClickerConfig &c)
{
    const int press = std::clamp(c.pressMs, 0, 500);
    QList<ClickStep> steps;
    if (press <= 0) {
        steps << ClickStep{0, true, true};
        if (c.clickType)
            steps << ClickStep{kSecondClickGapMs, true, true};
    } else {
        steps << ClickStep{0, true, false} << ClickStep{double(press), false, true};
        if (c.clickType)
            steps << ClickStep{press + kSecondClickGapMs, true, false} << ClickStep{2.0 * press + kSecondClickGapMs, false, true};
    }
    return steps;
}

quint32 downFlag(int button)
{
    switch (button) {
    case AutoClickerConfig::Right: return platform::MouseEventFlag::RightDown;
    case AutoClickerConfig::Middle: return platform::MouseEventFlag::MiddleDown;
    default: return platform::MouseEventFlag::LeftDown;
    }
}

// The matching "up" flag is the next bit up.
quint32 upFlag(int button)
{
    return downFlag(button) << 1;
}

int distance(ScreenPoint a, ScreenPoint b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// Whether a process runs with higher rights than this one may reach.
bool processElevated(quint32 processId)
{
    if (processId == 0 || processId == platform::HostProcesses::currentProcessId() || platform::systemInfo().isElevated())
        return false;
    bool elevated = false;
    const long error = platform::desktop().processElevation(processId, &elevated);
    return error == platform::win32::Success ? elevated : error == platform::win32::AccessDenied;
}

QString executableName(quint32 processId)
{
    QString path;
    if (platform::processes().imageName(processId, &path) != platform::win32::Success)
        return {};
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The click thread: everything here but the shared record belongs to the thread alone.
class ClickThread
{
public:
    explicit ClickThread(ClickEngineState &state)
        : m_state(state)
        , m_desktop(platform::desktop())
        , m_ownPid(platform::HostProcesses::currentProcessId())
    {
    }

    void run();

private:
    void applyConfiguration();
    void setUpHotkey();
    void onHotkey();
    void pollHotkey();
    void startClicking();
    void stopClicking(int code);
    void pause(int runState);
    void clickStep();
    bool send(const ClickStep &step);
    void advance(double now);
    void armTimer();
    bool releaseButton();
    bool mouseMoved(ScreenPoint cursor, double now);
    void tryLock(ScreenPoint point, double now);
    bool qualifies(const WindowInfo &window);
    int refusedCode();
    bool foregroundElevated();
    quint32 rootOwnerProcess(const std::optional<WindowInfo> &window);

    ClickEngineState &m_state;
    platform::Desktop &m_desktop;
    const quint32 m_ownPid;
    std::unique_ptr<platform::MessageWindow> m_window;
    platform::TimerKind m_timer = platform::TimerKind::None;

    AutoClickerConfig m_active;
    QList<ClickStep> m_schedule;
    double m_periodMs = 100;

    bool m_periodRaised = false;
    bool m_hotkeyRegistered = false;
    bool m_clicking = false;
    bool m_buttonHeld = false;
    int m_heldButton = AutoClickerConfig::Left;

    qsizetype m_step = 0;
    quint64 m_sequence = 0;
    double m_nextDue = 0;
    double m_clickStart = 0;
    double m_lastClickStart = -1;

    WindowHandle m_lockedWindow = 0;
    WindowHandle m_lockCandidate = 0;
    double m_candidateSince = 0;
    WindowHandle m_lastForeground = 0;

    bool m_mouseHotkeyDown = false;
    bool m_holdKeySeen = false;
    double m_holdStart = 0;

    bool m_lastSetValid = false;
    ScreenPoint m_lastSet;
    double m_accumulated = 0;
    double m_lastSample = 0;
    bool m_userMoved = false;
    ScreenPoint m_movementPos;
    double m_lastMovement = 0;
};

void ClickThread::run()
{
    long error = 0;
    m_window = m_desktop.createMessageWindow(QStringLiteral("PacefireAutoClicker"), &error);
    if (m_window)
        m_timer = m_window->createTimer();
    if (!m_window || m_timer == platform::TimerKind::None) {
        m_state.hotkeyState = ClickEngineState::HotkeyThreadFailed;
        m_window.reset();
        m_state.started.release();
        return;
    }
    m_state.window = m_window->handle();
    applyConfiguration();
    m_state.started.release();

    for (bool leave = false; !leave;) {
        const bool polling = m_clicking || isMouseHotkey(m_active.hotkeyVk) || m_buttonHeld;
        const platform::WaitResult woke = m_window->wait(polling ? 10 : -1);
        if (woke == platform::WaitResult::Failed)
            QThread::msleep(10);
        while (const std::optional<platform::WindowMessage> message = m_window->takeMessage()) {
            if (message->message == ClickEngineState::kQuitMessage || message->message == platform::WindowMessageId::Quit) {
                leave = true;
                break;
            }
            if (message->message == ClickEngineState::kApplyMessage)
                applyConfiguration();
            else if (message->message == platform::WindowMessageId::Hotkey && message->wParam == ClickEngineState::kHotkeyId)
                onHotkey();
        }
        if (leave)
            break;
        if (woke == platform::WaitResult::Timer && m_clicking)
            clickStep();
        if (m_buttonHeld && !m_clicking)
            releaseButton();
        pollHotkey();
        ScreenPoint cursor;
        if (m_clicking && m_desktop.cursorPos(&cursor) && inFailsafeCorner(m_desktop, cursor))
            stopClicking(ClickEngineState::StopFailsafe);
    }

    if (m_clicking)
        stopClicking(ClickEngineState::StopThreadEnded);
    // A button the game still sees held would keep it firing: try hard to let it go.
    for (int attempt = 0; attempt < 50 && m_buttonHeld; ++attempt) {
        if (!releaseButton())
            QThread::msleep(10);
    }
    if (m_hotkeyRegistered)
        m_desktop.unregisterHotKey(m_window->handle(), ClickEngineState::kHotkeyId);
    m_state.window = 0;
    m_window.reset();
}

void ClickThread::applyConfiguration()
{
    AutoClickerConfig next;
    bool captureCancelled = false;
    {
        QMutexLocker locker(&m_state.lock);
        next = m_state.pending;
        captureCancelled = m_state.captureCancelled;
        m_state.captureCancelled = false;
    }
    const bool sameHotkey = next.hotkeyVk == m_active.hotkeyVk && next.hotkeyMods == m_active.hotkeyMods
        && next.mode == m_active.mode && m_state.hotkeyState != ClickEngineState::HotkeyPending;
    if (sameHotkey && m_clicking) {
        // The current click starts again with the new settings.
        m_window->cancelTimer();
        releaseButton();
        m_step = 0;
    } else if (!sameHotkey && m_clicking) {
        stopClicking(ClickEngineState::StopUser);
    }
    m_active = next;
    m_schedule = clickSchedule(m_active);
    m_periodMs = computeEffectiveIntervalMs(m_active);
    if (captureCancelled)
        m_state.captureFlag = false;
    if (!sameHotkey)
        setUpHotkey();
    if (!m_clicking)
        return;
    if (!m_active.lockWindow) {
        m_lockedWindow = 0;
        QMutexLocker locker(&m_state.lock);
        m_state.targetName.clear();
    }
    m_lockCandidate = 0;
    m_lastSetValid = false;
    m_userMoved = false;
    m_accumulated = 0;
    const double now = engineNowMs();
    m_nextDue = m_lastClickStart < 0 ? now + std::min(50.0, m_periodMs) : std::max(m_lastClickStart + m_periodMs, now + 1);
    armTimer();
}

void ClickThread::setUpHotkey()
{
    if (m_hotkeyRegistered) {
        m_desktop.unregisterHotKey(m_window->handle(), ClickEngineState::kHotkeyId);
        m_hotkeyRegistered = false;
    }
    if (isMouseHotkey(m_active.hotkeyVk)) {
        // Polled, never registered, so the button keeps working in the game.
        m_mouseHotkeyDown = m_desktop.keyDown(m_active.hotkeyVk);
        m_state.hotkeyState = ClickEngineState::HotkeyActive;
        return;
    }
    const long error = m_desktop.registerHotKey(m_window->handle(), ClickEngineState::kHotkeyId,
                                                quint32(m_active.hotkeyMods) | platform::HotkeyModifier::NoRepeat,
                                                quint32(m_active.hotkeyVk));
    m_hotkeyRegistered = error == platform::win32::Success;
    m_state.hotkeyState = m_hotkeyRegistered ? ClickEngineState::HotkeyActive : ClickEngineState::HotkeyTaken;
}

void ClickThread::onHotkey()
{
    if (m_active.mode == AutoClickerConfig::Toggle) {
        if (m_clicking)
            stopClicking(ClickEngineState::StopUser);
        else
            startClicking();
        return;
    }
    if (m_clicking)
        return;
    startClicking();
    m_holdKeySeen = m_desktop.keyDown(m_active.hotkeyVk);
    m_holdStart = engineNowMs();
}

void ClickThread::pollHotkey()
{
    if (isMouseHotkey(m_active.hotkeyVk)) {
        const bool down = m_desktop.keyDown(m_active.hotkeyVk);
        const bool pressed = down && !m_mouseHotkeyDown;
        m_mouseHotkeyDown = down;
        if (m_active.mode == AutoClickerConfig::Toggle) {
            if (pressed && m_clicking)
                stopClicking(ClickEngineState::StopUser);
            else if (pressed)
                startClicking();
        } else if (pressed && !m_clicking) {
            startClicking();
        } else if (!down && m_clicking) {
            stopClicking(ClickEngineState::StopUser);
        }
        return;
    }
    if (m_active.mode != AutoClickerConfig::Hold || !m_clicking)
        return;
    if (m_desktop.keyDown(m_active.hotkeyVk)) {
        m_holdKeySeen = true;
    } else if (m_holdKeySeen) {
        stopClicking(ClickEngineState::StopUser);
    } else if (engineNowMs() - m_holdStart > kHoldUnreadableMs) {
        // The key never read as down: a window with higher rights in front hides the keyboard.
        stopClicking(foregroundElevated() ? ClickEngineState::StopElevated : ClickEngineState::StopUser);
    }
}

void ClickThread::startClicking()
{
    if (m_clicking)
        return;
    m_clicking = true;
    m_step = 0;
    m_sequence = 0;
    m_state.currentClicks = 0;
    m_state.stopCode = ClickEngineState::NoStop;
    m_lastSetValid = false;
    m_userMoved = false;
    m_accumulated = 0;
    const double now = engineNowMs();
    m_state.runStartMs = now;
    m_nextDue = now;
    m_lastClickStart = -1;
    m_state.runStopMs = 0;
    m_lastForeground = 0;
    m_lockedWindow = 0;
    m_lockCandidate = 0;
    QString target;
    if (m_active.lockWindow) {
        if (const std::optional<WindowInfo> front = m_desktop.foregroundWindow()) {
            const std::optional<WindowInfo> root = m_desktop.window(m_desktop.rootOwner(front->handle));
            if (root && root->processId != m_ownPid && qualifies(*root)) {
                m_lockedWindow = root->handle;
                target = executableName(root->processId);
            }
        }
    }
    {
        QMutexLocker locker(&m_state.lock);
        m_state.targetName = target;
    }
    if (m_timer != platform::TimerKind::HighResolution) {
        m_desktop.setTimerPeriodRaised(true);
        m_periodRaised = true;
    }
    m_state.runState = ClickEngineState::Running;
    armTimer();
}

void ClickThread::stopClicking(int code)
{
    m_window->cancelTimer();
    releaseButton();
    m_clicking = false;
    m_step = 0;
    if (m_periodRaised) {
        m_desktop.setTimerPeriodRaised(false);
        m_periodRaised = false;
    }
    m_state.runStopMs = engineNowMs();
    m_state.stopCode = code;
    m_state.runState = ClickEngineState::Idle;
}

void ClickThread::pause(int runState)
{
    releaseButton();
    m_step = 0;
    m_state.runState = runState;
    m_nextDue = engineNowMs() + std::min(50.0, m_periodMs);
    armTimer();
}

void ClickThread::armTimer()
{
    double due = m_nextDue;
    if (m_active.stopMode == AutoClickerConfig::StopAfterTime)
        due = std::min(due, m_state.runStartMs.load() + m_active.stopSeconds * 1000.0);
    m_window->setTimer(due - engineNowMs());
}

bool ClickThread::qualifies(const WindowInfo &window)
{
    if (!window.visible || (window.exStyle & (platform::ExStyle::ToolWindow | platform::ExStyle::NoActivate)))
        return false;
    const QString className = window.className.left(96);
    for (const char *shellClass : kShellClasses) {
        if (className == QLatin1String(shellClass))
            return false;
    }
    return true;
}

bool ClickThread::foregroundElevated()
{
    const std::optional<WindowInfo> front = m_desktop.foregroundWindow();
    return front && processElevated(front->processId);
}

int ClickThread::refusedCode()
{
    return m_state.targetElevated || foregroundElevated() ? ClickEngineState::StopElevated : ClickEngineState::StopBlocked;
}

quint32 ClickThread::rootOwnerProcess(const std::optional<WindowInfo> &window)
{
    if (!window)
        return 0;
    const std::optional<WindowInfo> root = m_desktop.window(m_desktop.rootOwner(window->handle));
    return root ? root->processId : 0;
}

void ClickThread::clickStep()
{
    const double now = engineNowMs();
    if (m_step >= m_schedule.size())
        m_step = 0;
    const ClickStep step = m_schedule.at(m_step);
    const bool firstStep = m_step == 0;
    if (firstStep) {
        const qint64 clicks = m_state.currentClicks;
        if (m_active.stopMode == AutoClickerConfig::StopAfterClicks && clicks >= m_active.stopClicks) {
            stopClicking(ClickEngineState::StopClicks);
            return;
        }
        if (m_active.stopMode == AutoClickerConfig::StopAfterTime && now - m_state.runStartMs >= m_active.stopSeconds * 1000.0) {
            stopClicking(ClickEngineState::StopTime);
            return;
        }
        if (m_nextDue - now > 0.05) {
            armTimer();
            return;
        }
    }
    if (step.release && !step.press) {
        if (send(step))
            advance(now);
        return;
    }

    ScreenPoint cursor;
    const bool cursorRead = m_desktop.cursorPos(&cursor);
    const bool positioning = m_active.position != AutoClickerConfig::AtCursor;
    ScreenPoint point = cursor;
    if (positioning && firstStep) {
        const QPoint target = m_active.position == AutoClickerConfig::AtFixedPoint
            ? QPoint(m_active.fixedX, m_active.fixedY)
            : m_active.points.at(qsizetype(m_sequence % quint64(m_active.points.size())));
        point = {target.x(), target.y()};
    } else if (positioning) {
        point = m_lastSet;
    }

    if (cursorRead && inFailsafeCorner(m_desktop, cursor)) {
        stopClicking(ClickEngineState::StopFailsafe);
        return;
    }
    if (m_state.captureFlag) {
        pause(ClickEngineState::PausedCapturing);
        return;
    }
    if (positioning && cursorRead && mouseMoved(cursor, now)) {
        pause(ClickEngineState::PausedMouseMoved);
        return;
    }
    const std::optional<WindowInfo> front = m_desktop.foregroundWindow();
    const WindowHandle frontHandle = front ? front->handle : 0;
    if (frontHandle != m_lastForeground) {
        m_lastForeground = frontHandle;
        m_state.targetElevated = front && processElevated(front->processId);
    }
    const std::optional<WindowInfo> underPoint = m_desktop.windowFromPoint(point);
    if ((front && front->processId == m_ownPid) || rootOwnerProcess(underPoint) == m_ownPid
        || (positioning && cursorRead && rootOwnerProcess(m_desktop.windowFromPoint(cursor)) == m_ownPid)) {
        pause(ClickEngineState::PausedPacefire);
        return;
    }
    if (m_active.lockWindow) {
        if (m_lockedWindow == 0) {
            tryLock(point, now);
            pause(ClickEngineState::PausedOtherWindow);
            return;
        }
        if (!m_desktop.window(m_lockedWindow)) {
            stopClicking(ClickEngineState::StopWindowClosed);
            return;
        }
        const WindowHandle frontRoot = front ? m_desktop.rootOwner(front->handle) : 0;
        const WindowHandle pointRoot = underPoint ? m_desktop.rootOwner(underPoint->handle) : 0;
        if (frontRoot != m_lockedWindow || pointRoot != m_lockedWindow) {
            pause(ClickEngineState::PausedOtherWindow);
            return;
        }
    }

    if (positioning && firstStep) {
        if (!m_desktop.monitorFromPoint(point)) {
            stopClicking(ClickEngineState::StopOffscreen);
            return;
        }
        ScreenPoint landed;
        if (!cursorRead || !m_desktop.setCursorPos(point) || !m_desktop.cursorPos(&landed)) {
            stopClicking(refusedCode());
            return;
        }
        if (std::abs(landed.x - point.x) > 6 || std::abs(landed.y - point.y) > 6) {
            stopClicking(ClickEngineState::StopOffscreen);
            return;
        }
        m_lastSetValid = true;
        m_lastSet = landed;
        m_userMoved = false;
        m_accumulated = 0;
        if (m_active.position == AutoClickerConfig::AlongSequence)
            ++m_sequence;
    }

    m_state.runState = ClickEngineState::Running;
    if (firstStep) {
        m_clickStart = std::max(now, m_nextDue);
        m_lastClickStart = m_clickStart;
    }
    if (send(step))
        advance(now);
}

bool ClickThread::send(const ClickStep &step)
{
    QList<platform::MouseInput> events;
    if (step.press)
        events << platform::MouseInput{downFlag(m_active.button), ClickEngineState::kInputMark};
    if (step.release)
        events << platform::MouseInput{upFlag(m_active.button), ClickEngineState::kInputMark};
    const quint32 sent = m_desktop.sendInput(events);
    if (step.press && sent >= 1) {
        m_buttonHeld = true;
        m_heldButton = m_active.button;
    }
    if (sent == quint32(events.size()) && step.release)
        m_buttonHeld = false;
    if (sent < quint32(events.size())) {
        stopClicking(refusedCode());
        return false;
    }
    return true;
}

void ClickThread::advance(double now)
{
    if (m_step + 1 < m_schedule.size()) {
        ++m_step;
        m_window->setTimer(m_clickStart + m_schedule.at(m_step).offsetMs - now);
        return;
    }
    m_step = 0;
    const qint64 clicks = ++m_state.currentClicks;
    ++m_state.clicksDelta;
    if (m_active.stopMode == AutoClickerConfig::StopAfterClicks && clicks >= m_active.stopClicks) {
        stopClicking(ClickEngineState::StopClicks);
        return;
    }
    m_nextDue += m_periodMs;
    // Late clicks are not made up in a burst.
    if (m_nextDue < now - m_periodMs)
        m_nextDue = now;
    armTimer();
}

bool ClickThread::releaseButton()
{
    if (!m_buttonHeld)
        return true;
    if (m_desktop.sendInput({platform::MouseInput{upFlag(m_heldButton), ClickEngineState::kInputMark}}) != 1)
        return false;
    m_buttonHeld = false;
    return true;
}

bool ClickThread::mouseMoved(ScreenPoint cursor, double now)
{
    if (m_userMoved) {
        // The pause lasts until the mouse rests for 500 ms.
        if (distance(cursor, m_movementPos) > 2) {
            m_movementPos = cursor;
            m_lastMovement = now;
        }
        if (now - m_lastMovement < 500)
            return true;
        m_userMoved = false;
        m_accumulated = 0;
        return false;
    }
    bool detected = false;
    if (m_lastSetValid) {
        const int offset = distance(cursor, m_lastSet);
        if (offset > 6) {
            detected = true;
        } else if (offset >= 1) {
            m_accumulated += offset;
            m_lastSample = now;
            detected = m_accumulated > 6;
        } else if (now - m_lastSample > 150) {
            m_accumulated = 0;
        }
    }
    if (detected) {
        m_userMoved = true;
        m_movementPos = cursor;
        m_lastMovement = now;
    }
    return detected;
}

void ClickThread::tryLock(ScreenPoint point, double now)
{
    const std::optional<WindowInfo> front = m_desktop.foregroundWindow();
    const std::optional<WindowInfo> candidate = front ? m_desktop.window(m_desktop.rootOwner(front->handle)) : std::nullopt;
    const std::optional<WindowInfo> underPoint = m_desktop.windowFromPoint(point);
    const bool switching = m_desktop.keyDown(kVkMenu) || m_desktop.keyDown(kVkLeftWin) || m_desktop.keyDown(kVkRightWin);
    if (!candidate || switching || !qualifies(*candidate) || !underPoint
        || m_desktop.rootOwner(underPoint->handle) != candidate->handle) {
        m_lockCandidate = 0;
        return;
    }
    if (candidate->handle != m_lockCandidate) {
        m_lockCandidate = candidate->handle;
        m_candidateSince = now;
        return;
    }
    if (now - m_candidateSince < kLockSettleMs)
        return;
    m_lockedWindow = candidate->handle;
    const QString name = executableName(candidate->processId);
    QMutexLocker locker(&m_state.lock);
    m_state.targetName = name;
}

} // namespace

void runClickEngine(ClickEngineState &state)
{
    ClickThread(state).run();
}

double engineNowMs()
{
    return platform::clock().performanceCounterMs();
}

bool inFailsafeCorner(platform::Desktop &desktop, ScreenPoint point)
{
    const std::optional<platform::MonitorInfo> monitor = desktop.monitorFromPoint(point);
    if (!monitor || point.x - monitor->rect.left > 2 || point.y - monitor->rect.top > 2)
        return false;
    return !desktop.monitorFromPoint({monitor->rect.left - 1, point.y})
        && !desktop.monitorFromPoint({point.x, monitor->rect.top - 1});
}

QString stopCodeWord(int code)
{
    switch (code) {
    case ClickEngineState::StopUser: return QStringLiteral("user");
    case ClickEngineState::StopClicks: return QStringLiteral("clicks");
    case ClickEngineState::StopTime: return QStringLiteral("time");
    case ClickEngineState::StopFailsafe: return QStringLiteral("failsafe");
    case ClickEngineState::StopBlocked: return QStringLiteral("blocked");
    case ClickEngineState::StopElevated: return QStringLiteral("elevated");
    case ClickEngineState::StopOffscreen: return QStringLiteral("offscreen");
    case ClickEngineState::StopWindowClosed: return QStringLiteral("windowClosed");
    default: return QString();
    }
}

QString runStateWord(int runState)
{
    if (runState == ClickEngineState::Idle)
        return QStringLiteral("armed");
    return runState == ClickEngineState::Running ? QStringLiteral("running") : QStringLiteral("paused");
}

QString pauseReasonWord(int runState)
{
    switch (runState) {
    case ClickEngineState::PausedPacefire: return QStringLiteral("pacefire");
    case ClickEngineState::PausedOtherWindow: return QStringLiteral("otherWindow");
    case ClickEngineState::PausedMouseMoved: return QStringLiteral("mouseMoved");
    case ClickEngineState::PausedCapturing: return QStringLiteral("capturing");
    default: return QString();
    }
}
