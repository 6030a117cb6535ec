#pragma once

#include "platform/PowerManagement.h"
#include "platform/sim/SimStateFile.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::sim {

class SimFaults;

// The power management of the simulated machine, kept in "power.json" of its folder: whether the
// library is there and which functions it lacks, the schemes with the AC and DC value of each
// setting, and the active scheme. A setting a scheme does not hold reads and writes as missing
// (error 2). The machine's battery, if any, is there too (a new machine has none). Faults: facility
// "power", ops "getActiveScheme", "setActiveScheme", "readAcValueIndex", "writeAcValueIndex",
// "readDcValueIndex", "writeDcValueIndex", target "<scheme>\<subgroup>\<setting>" (GUIDs in lower
// case without braces; the scheme alone for the scheme calls); ops "getPwrCapabilities" and
// "getSystemPowerStatus" (no target) make those calls fail. The effective power mode lives there
// too, with the highest notification version this Windows knows; each registration for its
// notifications watches the file from a thread of its own, as Windows calls back from one of its
// threads. Fault op "registerEffectivePowerMode" makes the registration fail with its error.
class SimPower final : public PowerManagement
{
public:
    SimPower(const QString &path, SimFaults &faults);

    bool hasFunction(PowerFunction function) override;
    quint32 getActiveScheme(QUuid *scheme) override;
    quint32 setActiveScheme(const QUuid &scheme) override;
    quint32 readAcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value) override;
    quint32 writeAcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value) override;
    quint32 readDcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value) override;
    quint32 writeDcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value) override;
    bool getPwrCapabilities(PowerCapabilities *capabilities) override;
    bool getSystemPowerStatus(SystemPowerStatus *status) override;
    long registerEffectivePowerModeNotifications(quint32 version, EffectivePowerModeCallback callback, void *context,
                                                 void **handle) override;
    long unregisterEffectivePowerModeNotifications(void *handle) override;
    ~SimPower() override;

    // Set-up of the machine and tests.
    void setLibraryPresent(bool present);
    // Functions the library does not export, by exported name ("PowerWriteACValueIndex").
    void setMissingFunctions(const QStringList &names);
    struct Setting
    {
        QUuid subgroup;
        QUuid setting;
        quint32 ac = 0;
        quint32 dc = 0;
    };
    // Adds a scheme, or renames it, with the settings given (others it holds stay).
    void addScheme(const QUuid &scheme, const QString &name, const QList<Setting> &settings = {});
    struct SchemeInfo
    {
        QUuid guid;
        QString name;
        QString description;
    };
    // The schemes in the order of their GUIDs.
    QList<SchemeInfo> schemeList();
    // A new scheme under `to` with the settings, name and description of `from` (powercfg
    // /duplicatescheme); false when `from` is missing or `to` exists.
    bool duplicateScheme(const QUuid &from, const QUuid &to);
    // powercfg /changename; false for a missing scheme.
    bool renameScheme(const QUuid &scheme, const QString &name, const QString &description);
    // powercfg /delete; false for a missing or the active scheme.
    bool deleteScheme(const QUuid &scheme);
    // Makes a scheme active without the checks of setActiveScheme; a null GUID leaves the
    // machine without an active scheme.
    void setActiveSchemeDirect(const QUuid &scheme);
    void setValues(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 ac, quint32 dc);
    std::optional<quint32> acValue(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting);
    // Gives the machine a battery (a laptop's, or with shortTerm a UPS's), or takes it away.
    void setBattery(bool present, bool shortTerm = false);
    // Turns Windows' energy saver on or off (SYSTEM_POWER_STATUS.SystemStatusFlag).
    void setEnergySaver(bool on);
    // Unplugs the machine from the mains (it then runs on its battery) or plugs it in again.
    void setOnBattery(bool onBattery);
    // Windows reports a new effective power mode (or the same one again) to every registration.
    void reportEffectivePowerMode(int mode);
    // The highest version of the notifications Windows knows (2 by default; 1 on older builds).
    void setEffectivePowerModeMaxVersion(quint32 version);

private:
    std::optional<QJsonObject> settingEntry(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting);
    // Runs change on one scheme and its settings and stores them when it returns true.
    bool editScheme(const QUuid &scheme, const std::function<bool(QJsonObject &schemeObject, QJsonObject &settings)> &change);
    quint32 readValue(const char *op, const char *member, const QUuid &scheme, const QUuid &subgroup,
                      const QUuid &setting, quint32 *value);
    quint32 writeValue(const char *op, const char *member, const QUuid &scheme, const QUuid &subgroup,
                       const QUuid &setting, quint32 value);
    quint32 fault(const char *op, const QString &target);

    struct Registration;

    SimStateFile m_file;
    SimFaults &m_faults;
    std::mutex m_registrationsMutex;
    QList<Registration *> m_registrations;
};

} // namespace platform::sim
