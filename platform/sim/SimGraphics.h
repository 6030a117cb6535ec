#pragma once

#include "platform/Graphics.h"
#include "platform/sim/SimStateFile.h"

#include <QList>

#include <optional>

namespace platform::sim {

class SimFaults;

// The graphics adapters and displays of the simulated machine, kept in "graphics.json" of its
// folder. Each display source belongs to an adapter, may be attached to the desktop or not, is
// shown on its monitors (two for a clone), and has the driver's mode list, the mode in use and
// the mode stored in the registry. A mode the list does not hold is refused (bad mode); a
// temporary switch changes only the mode in use, a persistent one the stored mode too. Faults of
// facility "graphics": op "dxgi" makes the adapter enumeration fail, "cim" the video-controller
// query, "queryDisplayConfig" the display configuration (error: its Win32 code); ops
// "sourceName", "targetName", "currentSettings", "registrySettings" with the source's device name
// as target make those calls fail; ops "test", "temporary" and "persistent" with the device name
// make the driver refuse that kind of change with the fault's error as DISP_CHANGE code.
class SimGraphics final : public Graphics
{
public:
    SimGraphics(const QString &path, SimFaults &faults);

    bool enumerateAdapters(QList<GpuAdapterDesc> *adapters) override;
    bool videoControllers(QList<VideoControllerInfo> *controllers) override;
    long queryActivePaths(QList<DisplayConfigPath> *paths) override;
    long sourceName(const DisplayConfigPath &path, QString *gdiDeviceName) override;
    long targetName(const DisplayConfigPath &path, DisplayTargetName *name) override;
    bool displayDevice(const QString &device, quint32 index, DisplayDevice *result) override;
    bool displaySettings(const QString &device, int modeIndex, DisplayDeviceMode *mode) override;
    long changeDisplaySettings(const QString &device, const DisplayDeviceMode &mode, DisplayModeChange change) override;

    // Set-up of the machine and tests.
    struct Adapter
    {
        GpuAdapterDesc desc;
        QString driverVersion; // "32.0.15.6094"; also gives desc.driverVersion
        QString driverDate; // "yyyy-MM-dd" or empty
    };
    struct Monitor
    {
        QString friendlyName; // empty: the display configuration names none
        QString deviceString = QStringLiteral("Generic PnP Monitor");
        quint32 outputTechnology = OutputTechnology::DisplayPortExternal;
    };
    struct Display
    {
        QString device; // "\\.\DISPLAY1"
        int adapter = 0; // index into the adapters
        bool attached = true;
        bool primary = false;
        QList<Monitor> monitors;
        DisplayDeviceMode current;
        std::optional<DisplayDeviceMode> saved; // none: the registry mode cannot be read
        QList<DisplayDeviceMode> modes;
    };
    void setAdapters(const QList<Adapter> &adapters);
    void setDisplays(const QList<Display> &displays);
    QList<Display> displays();
    std::optional<Display> display(const QString &device);
    // The mode in use and the stored mode of a display change as the Windows settings change
    // them, without the driver's checks.
    void setModes(const QString &device, const DisplayDeviceMode &current, const std::optional<DisplayDeviceMode> &saved);
    // Whether DXGI and the display configuration answer at all.
    void setDxgiAvailable(bool available);
    void setDisplayConfigAvailable(bool available);

    // What a new machine holds: one NVIDIA adapter and one 1920×1080 display at 60 Hz whose
    // driver also offers 144 Hz.
    static QJsonObject defaultContent();

    static DisplayDeviceMode mode(quint32 width, quint32 height, quint32 hz, quint32 bitsPerPixel = 32, bool interlaced = false);

private:
    std::optional<Display> sourceOf(const QString &device);
    long fault(const char *op, const QString &target);

    SimStateFile m_file;
    SimFaults &m_faults;
};

} // namespace platform::sim
