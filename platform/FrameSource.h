#pragma once

#include <QtGlobal>

#include <memory>

namespace platform {

// DXGI's answers the frame capture tells apart (DXGI_ERROR_*).
namespace DxgiStatus {
constexpr long NotFound = long(0x887A0002);
constexpr long Unsupported = long(0x887A0004);
constexpr long NotCurrentlyAvailable = long(0x887A0022);
constexpr long AccessLost = long(0x887A0026);
constexpr long WaitTimeout = long(0x887A0027);
} // namespace DxgiStatus

// One composed frame as AcquireNextFrame describes it (DXGI_OUTDUPL_FRAME_INFO).
struct ComposedFrame
{
    // The performance-counter value when the frame was presented; 0 when only the mouse pointer
    // moved.
    qint64 lastPresentTime = 0;
    // How many presents the frame gathers since the last one acquired; 0 counts as one.
    quint32 accumulatedFrames = 0;
};

// A desktop duplication of one output (IDXGIOutputDuplication, with the Direct3D 11 device it was
// made on). Destroying it releases both.
class DesktopDuplication
{
public:
    virtual ~DesktopDuplication() = default;

    // The duplicated output's refresh rate (DXGI_OUTDUPL_DESC.ModeDesc.RefreshRate), read when the
    // duplication opened.
    virtual quint32 refreshNumerator() const = 0;
    virtual quint32 refreshDenominator() const = 0;
    // AcquireNextFrame with the time-out; on success the frame's resource is released and
    // ReleaseFrame called before it returns (the desktop image is never read). 0 with *frame set,
    // DxgiStatus::WaitTimeout when nothing was composed in time, another failure (AccessLost after
    // a mode change, the secure desktop or a lock) when the duplication is no longer usable.
    virtual long acquireNextFrame(int timeoutMs, ComposedFrame *frame) = 0;
};

// Where the frame capture reads composed frames: the performance counter, the monitor of the
// foreground window and the desktop duplication of that monitor's output. The calls come from
// the capture's own thread.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // QueryPerformanceFrequency: counter ticks per second.
    virtual qint64 counterFrequency() = 0;
    // QueryPerformanceCounter.
    virtual qint64 counter() = 0;
    // MonitorFromWindow(GetForegroundWindow(), MONITOR_DEFAULTTOPRIMARY): an opaque monitor handle.
    virtual quintptr foregroundMonitor() = 0;
    // CreateDXGIFactory1, the adapters (EnumAdapters1) and their outputs (EnumOutputs) in order
    // until an output's description names the monitor, IDXGIOutput1 of it, D3D11CreateDevice on
    // its adapter and DuplicateOutput. 0 with *duplication set; otherwise the failing call's
    // result (DxgiStatus::NotFound when no output shows the monitor).
    virtual long duplicateOutput(quintptr monitor, std::unique_ptr<DesktopDuplication> *duplication) = 0;
    // Sleep.
    virtual void sleep(int ms) = 0;
};

} // namespace platform
