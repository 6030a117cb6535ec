#pragma once

#include "platform/ServiceManager.h"
#include "platform/sim/SimStateFile.h"

#include <QList>

#include <optional>

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The Service Control Manager of the simulated machine, its services kept in "services.json" of
// the machine's folder. Faults: facility "scm", ops "openManager", "openService", "queryConfig"
// and "changeConfig", target the service name.
class SimServices final : public ServiceManager
{
public:
    SimServices(const QString &path, SimSystemInfo &system, SimFaults &faults);

    long openManager(quint32 access) override;
    long openService(const QString &name, quint32 access) override;
    long queryConfig(const QString &name, ServiceConfig *config) override;
    long changeStartType(const QString &name, quint32 startType) override;

    struct Service
    {
        QString name;
        QString displayName;
        quint32 startType = ServiceStartType::OnDemand;
    };
    // Installs services, or replaces those of the same names (set-up of the machine and tests).
    void add(const QList<Service> &services);
    void add(const QString &name, const QString &displayName, quint32 startType) { add({{name, displayName, startType}}); }
    // Uninstalls a service (tests: a program removed after a change).
    void remove(const QString &name);
    // The configured start type; nothing for a service the machine does not have.
    std::optional<quint32> startType(const QString &name);

private:
    long fault(const char *op, const QString &name);

    SimStateFile m_file;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
};

} // namespace platform::sim
