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
    RegisterEffectivePowerModeNotifications,
    UnregisterEffectivePowerModeNotifications,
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
    quint8 systemStatusFlag = 0; // 1: Windows' energy saver (battery saver) is on
};

// The effective power mode Windows reports (EFFECTIVE_POWER_MODE): 0 battery saver, 1 better
// battery, 2 balanced, 3 high performance, 4 maximum performance, 5 game mode, 6 mixed reality.
// Version 2 of the notifications (EFFECTIVE_POWER_MODE_V2) reports the last two; older Windows
// only knows version 1.
constexpr quint32 EffectivePowerModeV1 = 1;
constexpr quint32 EffectivePowerModeV2 = 2;
// Called on a thread of Windows, never on the thread that registered, with the context given at
// registration.
using EffectivePowerModeCallback = void (*)(int mode, void *context);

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

    // PowerRegisterForEffectivePowerModeNotifications: 0 (S_OK) with *handle set, or a negative
    // HRESULT (a version this Windows does not know gives E_INVALIDARG). Windows calls the
    // callback once with the mode in force soon after registering, then at every change.
    virtual long registerEffectivePowerModeNotifications(quint32 version, EffectivePowerModeCallback callback,
                                                         void *context, void **handle) = 0;
    // PowerUnregisterFromEffectivePowerModeNotifications: once it returns, the callback is not
    // called again for that registration.
    virtual long unregisterEffectivePowerModeNotifications(void *handle) = 0;
};

} // namespace platform
