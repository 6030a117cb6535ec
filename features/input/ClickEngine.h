#pragma once

#include "platform/Desktop.h"
#include "features/input/AutoClickerConfig.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <semaphore>

class QThread;

// The record the auto clicker (on the GUI thread) and its click thread share while armed. The GUI
// thread writes the pending configuration and the capture-cancelled flag, and reads the target
// name, only under the lock; the rest is atomics the click thread writes and the GUI thread reads,
// except the capture flag, which the GUI thread sets and the click thread clears.
struct ClickEngineState
{
    // Run states: 0 idle, 1 running, 2 to 5 paused (the pause reasons below).
    enum RunState { Idle = 0, Running = 1, PausedPacefire = 2, PausedOtherWindow = 3, PausedMouseMoved = 4, PausedCapturing = 5 };
    // Why clicking last stopped.
    enum StopCode {
        NoStop = 0,
        StopUser = 1,
        StopClicks = 2,
        StopTime = 3,
        StopFailsafe = 4,
        StopBlocked = 5,
        StopThreadEnded = 6,
        StopElevated = 7,
        StopOffscreen = 8,
        StopWindowClosed = 9,
    };
    // Hotkey states: not yet set up, active, registering failed, the thread could not set up.
    enum HotkeyState { HotkeyPending = 0, HotkeyActive = 1, HotkeyTaken = -1, HotkeyThreadFailed = -2 };

    // Messages to the engine's window.
    static constexpr quint32 kApplyMessage = platform::WindowMessageId::App + 1;
    static constexpr quint32 kQuitMessage = platform::WindowMessageId::App + 2;
    static constexpr int kHotkeyId = 0x4B43;
    // Marks the program's own synthetic input.
    static constexpr quint64 kInputMark = 0x4B574443;

    QMutex lock;
    AutoClickerConfig pending;
    QString targetName;
    bool captureCancelled = false;

    std::atomic<int> runState{Idle};
    std::atomic<qint64> currentClicks{0};
    std::atomic<qint64> clicksDelta{0};
    std::atomic<double> runStartMs{0};
    std::atomic<double> runStopMs{0};
    std::atomic<int> stopCode{NoStop};
    std::atomic<int> hotkeyState{HotkeyPending};
    std::atomic<bool> targetElevated{false};
    std::atomic<bool> captureFlag{false};
    std::atomic<platform::WindowHandle> window{0};
    // Released once by the click thread when its set-up is finished, successful or not. A standard
    // semaphore, not QSemaphore: Qt's is built without the sanitizer's annotations, so a thread
    // sanitizer could not see the hand-over it makes.
    std::counting_semaphore<> started{0};
    QThread *thread = nullptr;
};

// The click thread's body: sets up its message-only window, timer and hotkey, signals `started`,
// and clicks until it is told to leave (ClickEngineState::kQuitMessage).
void runClickEngine(ClickEngineState &state);

// The word the status shows for a stop code.
QString stopCodeWord(int code);
// The state and pause words for a run state.
QString runStateWord(int runState);
QString pauseReasonWord(int runState);

// The top-left corner of the desktop (not a corner shared with another screen): the cursor there
// stops clicking.
bool inFailsafeCorner(platform::Desktop &desktop, platform::ScreenPoint point);

// Performance-counter milliseconds, the time base of the engine and of its status.
double engineNowMs();
