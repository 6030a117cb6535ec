#include "features/input/RawInputWorker.h"

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QMutexLocker>
#include <QThread>

namespace {
constexpr qsizetype kReportReserve = 8192;
// Messages handled per wake before the stop event is looked at again.
constexpr int kMessagesPerWake = 256;
} // namespace

InputTools::Worker::Worker()
{
    reports.reserve(kReportReserve);
    spare.reserve(kReportReserve);
}

InputTools::Worker::~Worker()
{
    if (thread) {
        stop();
        thread->wait();
        delete thread;
    }
}

void InputTools::Worker::stop()
{
    m_stopRequested = true;
    QMutexLocker locker(&m_windowMutex);
    if (m_window)
        m_window->signal();
}

void InputTools::Worker::run()
{
    platform::Desktop &desktop = platform::desktop();
    long error = 0;
    std::unique_ptr<platform::MessageWindow> window =
        desktop.createMessageWindow(QStringLiteral("PacefireRawInputProbe"), &error);
    ok = window && desktop.registerRawMouseInput(window->handle()) == platform::win32::Success;
    if (ok) {
        QMutexLocker locker(&m_windowMutex);
        m_window = window.get();
    }
    started.release();
    if (ok) {
        while (!m_stopRequested && window->wait(-1) == platform::WaitResult::Message) {
            for (int handled = 0; handled < kMessagesPerWake; ++handled) {
                const std::optional<platform::WindowMessage> message = window->takeMessage();
                if (!message)
                    break;
                onMessage(*message);
            }
        }
        desktop.registerRawMouseInput(0);
        QMutexLocker locker(&m_windowMutex);
        m_window = nullptr;
    }
}

void InputTools::Worker::onMessage(const platform::WindowMessage &message)
{
    if (message.message != platform::WindowMessageId::Input)
        return;
    // The time is taken first, before anything else can delay it.
    const double now = platform::clock().performanceCounterMs();
    platform::RawMouseReport report;
    if (!platform::desktop().rawInputData(message.lParam, &report) || (report.lastX == 0 && report.lastY == 0))
        return;
    // Movement without a physical device (remote desktop, a virtual machine, a tablet) is
    // counted, not timed.
    if (report.device == 0 || (report.flags & platform::RawMouseMoveAbsolute)) {
        ++virtualCount;
        return;
    }
    QMutexLocker locker(&mutex);
    reports.append({report.device, now});
}
