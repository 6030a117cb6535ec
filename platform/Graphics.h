#pragma once

#include <QList>
#include <QString>

namespace platform {

// One graphics adapter as DXGI describes it (IDXGIAdapter1::GetDesc1, DXGI_ADAPTER_DESC1).
struct GpuAdapterDesc
{
    QString description;
    quint32 vendorId = 0; // PCI vendor: 0x10DE NVIDIA, 0x1002 AMD, 0x8086 Intel
    quint32 deviceId = 0;
    quint32 subSysId = 0;
    quint32 revision = 0;
    quint64 dedicatedVideoMemory = 0;
    quint64 dedicatedSystemMemory = 0;
    quint64 sharedSystemMemory = 0;
    quint64 luid = 0;
    bool software = false; // DXGI_ADAPTER_FLAG_SOFTWARE
    // The user-mode driver version CheckInterfaceSupport(IDXGIDevice) reports; 0 when the call
    // fails.
    quint64 driverVersion = 0;
};

// What the video-controller class of CIM (Win32_VideoController) tells of an adapter beyond
// DXGI: the identifiers a script reads.
struct VideoControllerInfo
{
    QString name;
    QString pnpDeviceId; // "PCI\VEN_10DE&DEV_2786&…"
    QString adapterCompatibility; // "NVIDIA", "Advanced Micro Devices, Inc.", "Intel Corporation"
    QString driverVersion; // "32.0.15.6094"
    QString driverDate; // "yyyy-MM-dd", empty when the driver has none
};

// One display source or monitor as EnumDisplayDevicesW reports it (DISPLAY_DEVICEW).
struct DisplayDevice
{
    QString deviceName; // "\\.\DISPLAY1" for a source, "\\.\DISPLAY1\Monitor0" for a monitor
    QString deviceString; // the adapter's or the monitor's description
    quint32 stateFlags = 0;
};

namespace DisplayDeviceFlag {
constexpr quint32 AttachedToDesktop = 0x00000001;
constexpr quint32 PrimaryDevice = 0x00000004;
} // namespace DisplayDeviceFlag

// The part of a DEVMODEW the program reads and sets.
struct DisplayDeviceMode
{
    quint32 width = 0;
    quint32 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 frequency = 0; // 0 and 1 stand for the hardware's default rate
    quint32 displayFlags = 0;

    bool operator==(const DisplayDeviceMode &) const = default;
};

// DM_INTERLACED in DEVMODEW's dmDisplayFlags.
constexpr quint32 DisplayFlagInterlaced = 0x00000002;

// The mode index of EnumDisplaySettingsExW that reads the mode in use or the one stored in the
// registry instead of an entry of the driver's list.
constexpr int CurrentSettings = -1; // ENUM_CURRENT_SETTINGS
constexpr int RegistrySettings = -2; // ENUM_REGISTRY_SETTINGS

// How ChangeDisplaySettingsExW is asked to change a mode: only ask the driver whether it would
// work (CDS_TEST), switch without storing (flags 0), or switch and store in the registry
// (CDS_UPDATEREGISTRY), which is what Windows restores at the next start.
enum class DisplayModeChange { Test, Temporary, Persistent };

// ChangeDisplaySettingsExW's answers (DISP_CHANGE_*).
namespace DisplayChange {
constexpr long Successful = 0;
constexpr long Restart = 1;
constexpr long Failed = -1;
constexpr long BadMode = -2;
constexpr long NotUpdated = -3;
constexpr long BadFlags = -4;
constexpr long BadParam = -5;
} // namespace DisplayChange

// One active path of the display configuration (QueryDisplayConfig with QDC_ONLY_ACTIVE_PATHS):
// a source of an adapter shown on a target (a monitor). A source shown on two monitors (clone)
// has a path for each.
struct DisplayConfigPath
{
    quint64 sourceAdapterId = 0;
    quint32 sourceId = 0;
    quint64 targetAdapterId = 0;
    quint32 targetId = 0;
};

// DisplayConfigGetDeviceInfo with DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME.
struct DisplayTargetName
{
    QString monitorFriendlyName;
    quint32 outputTechnology = 0; // DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY
};

// The output technologies that mean a panel built into the machine.
namespace OutputTechnology {
constexpr quint32 Hdmi = 5;
constexpr quint32 DisplayPortExternal = 10;
constexpr quint32 DisplayPortEmbedded = 11;
constexpr quint32 UdiEmbedded = 13;
constexpr quint32 Internal = 0x80000000;
} // namespace OutputTechnology

// The graphics adapters and the displays of the machine: DXGI's adapter list, the display
// configuration and the GDI display functions, shaped as the Windows calls answer.
class Graphics
{
public:
    virtual ~Graphics() = default;

    // CreateDXGIFactory1, then EnumAdapters1 and GetDesc1 for index 0, 1, … until there is no
    // adapter; an adapter whose description cannot be read is left out. False when no factory
    // can be made (the list stays empty).
    virtual bool enumerateAdapters(QList<GpuAdapterDesc> *adapters) = 0;
    // The instances of Win32_VideoController, in the order CIM lists them. False when the query
    // fails.
    virtual bool videoControllers(QList<VideoControllerInfo> *controllers) = 0;

    // GetDisplayConfigBufferSizes and QueryDisplayConfig, both with QDC_ONLY_ACTIVE_PATHS:
    // 0 with the active paths, or the failure's Win32 code.
    virtual long queryActivePaths(QList<DisplayConfigPath> *paths) = 0;
    // DisplayConfigGetDeviceInfo with DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME: the GDI device
    // name of the path's source ("\\.\DISPLAY1").
    virtual long sourceName(const DisplayConfigPath &path, QString *gdiDeviceName) = 0;
    // DisplayConfigGetDeviceInfo with DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME.
    virtual long targetName(const DisplayConfigPath &path, DisplayTargetName *name) = 0;

    // EnumDisplayDevicesW: with an empty device, the display sources of every adapter by index;
    // with a source's device name, that source's monitors. False when there is no device at the
    // index.
    virtual bool displayDevice(const QString &device, quint32 index, DisplayDevice *result) = 0;
    // EnumDisplaySettingsExW with flags 0: the mode at an index of the driver's list, or with
    // CurrentSettings / RegistrySettings the mode in use or stored. False when there is none.
    virtual bool displaySettings(const QString &device, int modeIndex, DisplayDeviceMode *mode) = 0;
    // ChangeDisplaySettingsExW for the device with a mode whose field mask holds the width,
    // height, colour depth and frequency: a DisplayChange code.
    virtual long changeDisplaySettings(const QString &device, const DisplayDeviceMode &mode, DisplayModeChange change) = 0;
};

} // namespace platform
