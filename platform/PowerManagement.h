#pragma once

#include <QString>
#include <QUuid>

namespace platform {

// The functions of the power management library (powrprof.dll) the program calls.
enum class PowerFunction {
    GetActiveScheme,
    SetActiveScheme,
    ReadAcValueIndex,
    WriteAcValueIndex,
    ReadDcValueIndex,
    WriteDcValueIndex,
    GetPwrCapabilities,
};

// What GetPwrCapabilities reports of the machine's batteries (SYSTEM_POWER_CAPABILITIES).
struct PowerCapabilities
{
    bool systemBatteriesPresent = false;
    // A battery that only bridges a short outage (an uninterruptible power supply).
    bool batteriesAreShortTerm = false;
};

// What GetSystemPowerStatus reports (SYSTEM_POWER_STATUS).
struct SystemPowerStatus
{
    quint8 acLineStatus = 1; // 0 offline, 1 online, 255 unknown
    quint8 batteryFlag = 128; // 128: no system battery; 255: unknown status
    quint8 batteryLifePercent = 255; // 255: unknown
};

// The exported name of a function ("PowerReadACValueIndex").
QString powerFunctionName(PowerFunction function);

// The power management functions: power schemes (plans), the active scheme, and the AC (mains)
// and DC (battery) value index of each setting in each scheme. Schemes, subgroups and settings
// are GUIDs. The functions answer with a Win32 error code (0 on success, 2 for a scheme or
// setting the machine does not have); every call stands for one with a null root power key.
class PowerManagement
{
public:
    virtual ~PowerManagement() = default;

    // Whether the library loads from the system folder and exports the function
    // (LoadLibraryEx + GetProcAddress). A function that is missing must not be called.
    virtual bool hasFunction(PowerFunction function) = 0;

    virtual quint32 getActiveScheme(QUuid *scheme) = 0;
    virtual quint32 setActiveScheme(const QUuid &scheme) = 0;
    virtual quint32 readAcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value) = 0;
    virtual quint32 writeAcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value) = 0;
    virtual quint32 readDcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value) = 0;
    virtual quint32 writeDcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value) = 0;

    // GetPwrCapabilities: true with *capabilities filled, false when the call fails.
    virtual bool getPwrCapabilities(PowerCapabilities *capabilities) = 0;
    // GetSystemPowerStatus (kernel32, always there): true with *status filled, false when the
    // call fails.
    virtual bool getSystemPowerStatus(SystemPowerStatus *status) = 0;
};

} // namespace platform
